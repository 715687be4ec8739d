// The character devices of this machine behind the CharacterDevices seam.
//
// Printer and serial ports are the character devices that DevicePaths names: by default
// /dev/lp0 to /dev/lp2 and /dev/ttyS0 to /dev/ttyS3, each replaceable through the environment
// variables VELINTERP_LPT1 to VELINTERP_LPT3 and VELINTERP_COM1 to VELINTERP_COM4, which only
// the program's entry reads; a path that is no character device (a file, a pipe) is no port.
// A port that is a terminal is switched to raw transfer, so line ends reach it as sent (the
// program's own terminal keeps its break key); a serial port gets the speed, parity, data and
// stop bits asked for through termios. Every port is opened without blocking and waited on with
// poll, so that a printer that takes no byte within the send time-out fails instead of hanging the
// run. A printer's paper and error state, and a serial port's receive faults, are asked of the
// device where its driver reports them (a line printer, a serial driver with counters).
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/character_devices.hpp"

namespace velinterp {

// How long a printer or serial port may take to accept one byte.
inline constexpr std::chrono::milliseconds PORT_SEND_TIME_OUT{30000};

struct DevicePaths {
  std::array<std::string, PRINTER_PORT_COUNT> printers{"/dev/lp0", "/dev/lp1", "/dev/lp2"};
  std::array<std::string, SERIAL_PORT_COUNT> serial_ports{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                                          "/dev/ttyS3"};
};

// Raw transfer on top of a device's own modes: no byte interpreted, nothing echoed, one byte
// per read; the line's speed, character size and parity are left as they are.
void make_raw_transfer(termios& modes);
// A serial port's modes: raw transfer, then the settings of its parameter list; what the list
// leaves out stays as the port had it. False when the list asks what termios lacks.
bool set_serial_modes(termios& modes, const SerialSettings& settings);

// The receive faults that a serial driver counts.
struct ReceiveFaultCounts {
  long framing = 0;
  long parity = 0;
  long overruns = 0;  // bytes lost in the port or because the receive queue was full
};
// The receive fault that arose between two counts: an overflow before a framing error, and a
// parity error only on a port that checks parity (the option PE); none when nothing arose.
PortCondition receive_fault_between(const ReceiveFaultCounts& before, const ReceiveFaultCounts& now,
                                    bool check_parity);

// The defaults, with each port named by a variable that is set and not empty replaced.
// lookup is getenv in the program; tests hand in a table.
DevicePaths device_paths_from_environment(const std::function<const char*(const char*)>& lookup);

class PosixCharacterDevices final : public CharacterDevices {
 public:
  explicit PosixCharacterDevices(DevicePaths paths,
                                 std::chrono::milliseconds send_time_out = PORT_SEND_TIME_OUT);
  PosixCharacterDevices(const PosixCharacterDevices&) = delete;
  PosixCharacterDevices& operator=(const PosixCharacterDevices&) = delete;

  PortResult<PortHandle> open_printer(int port) override;
  PortResult<PortHandle> open_serial(int port, const SerialSettings& settings) override;
  PortResult<Done> send_byte(PortHandle port, std::uint8_t byte) override;
  PortCondition printer_status(PortHandle port) override;
  PortResult<std::optional<std::uint8_t>> receive_byte(PortHandle port) override;
  bool receive_queue_empty(PortHandle port) override;
  void close_port(PortHandle port) override;
  FileResult<Done> write_standard_output(std::uint8_t byte) override;
  void begin_raw_transfer(FileHandle handle) override;
  void end_raw_transfer(FileHandle handle) override;

 private:
  struct ReceiveFaults {
    ReceiveFaultCounts counted;
    bool check_parity = false;
  };
  PortCondition new_receive_fault(PortHandle port);
  PortResult<Done> refused_send(PortHandle port, int error_number) const;

  DevicePaths paths_;
  std::chrono::milliseconds send_time_out_;
  std::map<int, termios> saved_modes_;           // the modes to put back, per descriptor
  std::map<int, ReceiveFaults> receive_faults_;  // serial ports whose driver counts them
  std::set<int> serial_ports_open_;
};

}  // namespace velinterp
