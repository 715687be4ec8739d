// The line of one printer port: the column counter that every channel printing on the port
// shares, and the rules that keep a report within PRINTER_LINE_WIDTH printable characters.
//
// Before a run is sent, a run that does not fit on the rest of the line but fits on an empty
// one starts on a new line. Every byte from 0x20 up takes a column; when the line is full a
// line end is sent and the count starts again, so a printer never has to wrap by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace velinterp {

inline constexpr int PRINTER_LINE_WIDTH = 80;

class PrinterLine {
 public:
  // Hands one byte to the port; a failure is raised from there.
  using SendByte = std::function<void(std::uint8_t)>;

  void print_run(std::string_view run, const SendByte& send);
  // CR LF; the column goes back to 0.
  void end_line(const SendByte& send);

  int column() const { return column_; }

 private:
  int column_ = 0;
};

}  // namespace velinterp
