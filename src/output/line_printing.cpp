/*
 * Sends texts and line ends to the console or to a numbered channel, as the target says.
 */
#include "output/line_printing.hpp"

namespace velinterp {

void LinePrinter::print_text(PrintTarget target, std::string_view text, FailureLocation at) {
  if (target.to_console()) {
    console_.print_text(text);
  } else {
    channels_.write_channel_bytes(target.channel(), text, at);
  }
}

void LinePrinter::end_line(PrintTarget target, FailureLocation at) {
  if (target.to_console()) {
    console_.end_line();
  } else {
    channels_.end_channel_line(target.channel(), at);
  }
}

void LinePrinter::print_line(PrintTarget target, std::span<const LinePiece> pieces,
                             FailureLocation end_at) {
  // The gathered write includes the line end, hence the return before end_line. Each piece keeps
  // its own failure location, and end_at serves the line end.
  if (!target.to_console() && writing_.gather_file_lines) {
    channels_.write_gathered_line(target.channel(), pieces, end_at);
    return;
  }
  for (const LinePiece& piece : pieces) {
    print_text(target, piece.bytes, piece.at);
  }
  end_line(target, end_at);
}

}  // namespace velinterp
