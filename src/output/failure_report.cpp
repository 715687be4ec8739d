#include "output/failure_report.hpp"

#include <cstdint>

namespace velinterp {

namespace {

// A number in decimal without leading zeros, after its sign position.
void append_signed(std::string& text, std::int64_t value) {
  text += value < 0 ? '-' : ' ';
  text += std::to_string(value < 0 ? -value : value);
}

}  // namespace

std::string failure_message(const RunError& error) {
  std::string text = "Error";
  append_signed(text, error.number);
  text += " at pgm-ctr:";
  append_signed(text, error.location);
  return text;
}

void report_run_error(Console& console, const RunError& error) {
  console.begin_failure_message();
  console.end_line();
  for (const char byte : failure_message(error)) {
    console.echo_character(static_cast<std::uint8_t>(byte));
  }
  console.flush();
}

}  // namespace velinterp
