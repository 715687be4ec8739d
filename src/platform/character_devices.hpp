// The machine's character devices as the device channels reach them, besides the file system:
// printer and serial ports opened by their number, standard output one byte at a time, and the
// transfer mode of a character device that the file system opened.
//
// Which device a port number names is the implementation's configuration. Sending waits until
// the device takes the byte, at most a time-out; receiving waits for the next byte until it
// comes or a signal (the break key) interrupts the wait. Bytes pass unchanged both ways.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/file_system.hpp"

namespace velinterp {

inline constexpr int PRINTER_PORT_COUNT = 3;
inline constexpr int SERIAL_PORT_COUNT = 4;

// What a port reported when it could not do its work.
enum class PortCondition {
  none,
  unavailable,       // the port's device cannot be opened or set up
  out_of_paper,      // the printer says so
  device_fault,      // an input/output fault: printer off-line or in error, a receive fault
  timed_out,         // the device did not take a byte within the time-out
  receive_overflow,  // received bytes were lost because the receive queue was full
  interrupted,       // a signal ended the wait for a received byte
  refused,           // the system refused a serial port's write, for the reason in refusal
};

template <class T>
struct PortResult {
  T value{};
  PortCondition failure = PortCondition::none;
  FileCondition refusal = FileCondition::none;  // when failure is refused
  bool ok() const { return failure == PortCondition::none; }
};

using PortHandle = int;

// The speeds a serial port can be set to, in bits per second.
inline constexpr std::uint32_t SERIAL_SPEEDS[] = {
    50,     75,     110,     134,     150,     200,     300,     600,     1200,    1800,
    2400,   4800,   9600,    19200,   38400,   57600,   115200,  230400,  460800,  500000,
    576000, 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000,
};

enum class SerialParity { none, even, odd, space, mark };

// How a serial port is to be set up; an item left out keeps the port's own setting.
struct SerialSettings {
  std::optional<std::uint32_t> speed;  // bits per second
  std::optional<SerialParity> parity;
  std::optional<int> data_bits;      // 5 to 8
  std::optional<int> stop_bits;      // 1 or 2
  bool hardware_handshake = false;   // bytes go out only while the other side is clear to send
  bool request_to_send_off = false;  // the request-to-send line is not raised
  bool check_parity = false;         // a received byte with a parity error is a receive fault
};

class CharacterDevices {
 public:
  virtual ~CharacterDevices() = default;

  // Printer port 1 to PRINTER_PORT_COUNT, for output.
  virtual PortResult<PortHandle> open_printer(int port) = 0;
  // Serial port 1 to SERIAL_PORT_COUNT, for both directions, set up as asked.
  virtual PortResult<PortHandle> open_serial(int port, const SerialSettings& settings) = 0;
  // Waits until the device takes the byte. A printer that refuses it is out of paper (the
  // system says the device is full) or faulty; a serial port's refusal is the file system's.
  virtual PortResult<Done> send_byte(PortHandle port, std::uint8_t byte) = 0;
  // The state a printer reports: none, out_of_paper or device_fault. A device that reports
  // no state is taken as ready.
  virtual PortCondition printer_status(PortHandle port) = 0;
  // Waits for the next received byte; none when the line has hung up.
  virtual PortResult<std::optional<std::uint8_t>> receive_byte(PortHandle port) = 0;
  // Whether no received byte is waiting; does not wait and takes nothing.
  virtual bool receive_queue_empty(PortHandle port) = 0;
  // Puts the port's own settings back and closes it.
  virtual void close_port(PortHandle port) = 0;

  // One byte to the process's standard output, as it is.
  virtual FileResult<Done> write_standard_output(std::uint8_t byte) = 0;

  // A character device that the file system opened for input is read in raw transfer: no
  // character interpreted, nothing echoed. end_raw_transfer puts its modes back before it is
  // closed. Nothing happens on a device without modes.
  virtual void begin_raw_transfer(FileHandle handle) = 0;
  virtual void end_raw_transfer(FileHandle handle) = 0;
};

}  // namespace velinterp
