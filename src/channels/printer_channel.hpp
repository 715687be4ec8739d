// LPT1: to LPT3:, a printer port. The line of the port (its column) is shared by every channel
// that prints on it and kept between them, so that a report stays within the printer's width.
#pragma once

#include "channels/port_channel.hpp"
#include "channels/printer_line.hpp"

namespace velinterp {

class PrinterChannel final : public PortChannel {
 public:
  PrinterChannel(ChannelNumber number, ChannelDirection direction, const DeviceAccess& access,
                 int port, PrinterLine& line)
      : PortChannel(number, ChannelKind::printer, direction, access, port), line_(line) {}

  void open(const DeviceOpening& opening, FailureLocation at) override;
  void write(std::string_view bytes, FailureLocation at) override;
  void end_line(FailureLocation at) override;

 protected:
  // After each byte the printer's status: a printer out of paper or at fault fails at once.
  void send(std::uint8_t byte, FailureLocation at) override;

 private:
  PrinterLine& line_;
};

}  // namespace velinterp
