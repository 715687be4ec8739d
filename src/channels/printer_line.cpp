/*
 * Sends a run byte by byte through the caller's function and breaks the line at the printer's
 * width.
 */
#include "channels/printer_line.hpp"

#include "platform/line_end.hpp"

namespace velinterp {

namespace {

constexpr std::uint8_t FIRST_PRINTABLE = 0x20;

}  // namespace

void PrinterLine::print_run(std::string_view run, const SendByte& send) {
  const auto length = static_cast<long long>(run.size());
  // At column 75 a run of 10 moves to a new line; one of 81 starts where it is.
  if (length > PRINTER_LINE_WIDTH - column_ && length <= PRINTER_LINE_WIDTH)
    end_line(send);
  for (const char c : run) {
    const auto byte = static_cast<std::uint8_t>(c);
    send(byte);
    if (byte >= FIRST_PRINTABLE && ++column_ == PRINTER_LINE_WIDTH)
      end_line(send);
  }
}

void PrinterLine::end_line(const SendByte& send) {
  send(CARRIAGE_RETURN);
  send(LINE_FEED);
  column_ = 0;
}

}  // namespace velinterp
