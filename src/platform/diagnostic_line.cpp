/*
 * Puts the fixed prefix before the text and passes the text with its line feed to the sink in one
 * write_all call.
 */
#include "platform/diagnostic_line.hpp"

namespace velinterp {

std::string diagnostic_text(std::string_view text) {
  std::string line(DIAGNOSTIC_PREFIX);
  line += text;
  return line;
}

void write_diagnostic_line(OutputSink* sink, std::string_view text) {
  if (sink == nullptr)
    return;
  std::string line = diagnostic_text(text);
  line += '\n';
  sink->write_all(line);
}

}  // namespace velinterp
