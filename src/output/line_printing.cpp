#include "output/line_printing.hpp"

namespace velinterp {

void LinePrinter::print_text(PrintTarget target, std::string_view text, FailureLocation at) {
  if (target.to_console) {
    console_.print_text(text);
  } else {
    channels_.write_channel_bytes(target.channel, text, at);
  }
}

void LinePrinter::end_line(PrintTarget target, FailureLocation at) {
  if (target.to_console) {
    console_.end_line();
  } else {
    channels_.end_channel_line(target.channel, at);
  }
}

}  // namespace velinterp
