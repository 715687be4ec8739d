/*
 * Finds, opens and drives the printer and serial ports, and carries single bytes to and from them.
 * Opening looks a port's path up by number, accepts only a character device, and switches a
 * terminal to raw transfer after its own modes are kept in saved_modes_. Sending and receiving try
 * the non-blocking call first and wait in poll only when the device is not ready. The descriptor
 * is the key of all the state shared between calls, so closing a port must put its modes back and
 * drop its entries before the number is free for reuse.
 */
#include "platform/posix_character_devices.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <iterator>
#include <utility>

#include "platform/posix_file_system.hpp"

namespace velinterp {

namespace {

// A device that reports itself ready but refuses the byte is asked again after this pause,
// so that a busy printer does not keep the processor busy until the time-out.
constexpr long BUSY_RETRY_PAUSE_NS = 10'000'000;

// Pairs a rate in bits per second with the constant that termios takes for it.
struct SerialSpeed {
  std::uint32_t rate;
  speed_t code;
};
// The entries stand in the same order as SERIAL_SPEEDS, which the check below enforces at compile
// time: adding a speed to one table alone stops the build.
constexpr SerialSpeed SPEED_CODES[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

constexpr bool speed_codes_cover_every_speed() {
  if (std::size(SPEED_CODES) != std::size(SERIAL_SPEEDS))
    return false;
  for (std::size_t entry = 0; entry < std::size(SERIAL_SPEEDS); ++entry) {
    if (SPEED_CODES[entry].rate != SERIAL_SPEEDS[entry])
      return false;
  }
  return true;
}
static_assert(speed_codes_cover_every_speed());

// Builds a refusal that carries only the condition; the result's other members keep their
// defaults.
template <class T>
PortResult<T> port_failure(PortCondition condition) {
  PortResult<T> result;
  result.failure = condition;
  return result;
}

bool is_character_device(const struct stat& status) {
  return S_ISCHR(status.st_mode);
}

// A port is a character device: a variable that names a regular file (the stations, the grid)
// or a pipe names no port, and nothing is opened on it. The path is looked at before the open,
// so that nothing else is ever opened, and the descriptor after it, in case the path changed.
int open_device(const std::string& path, int access) {
  // stat follows symbolic links, so a link that leads to a character device is accepted as a port.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !is_character_device(status))
    return -1;
  int fd;
  do {
    // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
    // EAGAIN, on which the waiting loops rely. O_NOCTTY keeps a terminal opened here from becoming
    // the program's controlling one.
    fd = ::open(path.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && (::fstat(fd, &status) != 0 || !is_character_device(status))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The program's own terminal (a printer variable naming /dev/tty, say) keeps its interrupt
// character: raw transfer there must not take the break key away from the user.
void keep_break_key_on_controlling_terminal(int fd, termios& modes) {
  if (::tcgetsid(fd) == ::getsid(0))
    modes.c_lflag |= ISIG;
}

bool apply_modes(int fd, const termios& modes) {
  return ::tcsetattr(fd, TCSANOW, &modes) == 0;
}

// Takes the modes by value, so the break key's flag is added to this copy and not to the caller's.
bool apply_raw_modes(int fd, termios modes) {
  keep_break_key_on_controlling_terminal(fd, modes);
  return apply_modes(fd, modes);
}

// Only the structure changes here; the device sees the speed when the modes are applied. A rate
// without an entry, such as 14400, gives false.
bool set_speed(termios& modes, std::uint32_t rate) {
  for (const SerialSpeed& speed : SPEED_CODES) {
    if (speed.rate == rate)
      return ::cfsetispeed(&modes, speed.code) == 0 && ::cfsetospeed(&modes, speed.code) == 0;
  }
  return false;
}

// All three flags are cleared first, since a leftover PARODD or CMSPAR would turn one parity into
// another. With CMSPAR the parity bit is constant, and PARODD then chooses mark (1) over space
// (0).
void set_parity(termios& modes, SerialParity parity) {
  modes.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
  switch (parity) {
    case SerialParity::none:
      break;
    case SerialParity::even:
      modes.c_cflag |= PARENB;
      break;
    case SerialParity::odd:
      modes.c_cflag |= PARENB | PARODD;
      break;
    case SerialParity::space:
      modes.c_cflag |= PARENB | CMSPAR;
      break;
    case SerialParity::mark:
      modes.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
  }
}

// bits must be 5 to 8, which set_serial_modes checks before the call: 7 takes SIZES[2], which is
// CS7, while 4 or 9 would index outside the array.
void set_data_bits(termios& modes, int bits) {
  constexpr tcflag_t SIZES[] = {CS5, CS6, CS7, CS8};
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
  modes.c_cflag |= SIZES[bits - 5];
}

}  // namespace

void make_raw_transfer(termios& modes) {
  // Raw transfer is about how bytes are interpreted; the line's character size and parity
  // are the device's and stay.
  constexpr tcflag_t FRAMING = CSIZE | PARENB | PARODD | CMSPAR;
  // cfmakeraw forces eight data bits without parity, so a line set to seven bits and even parity
  // would lose its framing if these flags were not put back afterwards.
  const tcflag_t framing = modes.c_cflag & FRAMING;
  ::cfmakeraw(&modes);
  modes.c_cflag = (modes.c_cflag & ~FRAMING) | framing;
  // One byte is enough to complete a read and no timer runs, so a byte is handed over as soon as
  // it arrives.
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
}

// Raw transfer comes first, because the requested settings are laid over it. After false the modes
// may be partly changed, so they must not be applied; open_serial closes the port instead.
bool set_serial_modes(termios& modes, const SerialSettings& settings) {
  make_raw_transfer(modes);
  // CREAD turns the receiver on, and CLOCAL makes the line ignore the modem's carrier signal.
  modes.c_cflag |= CREAD | CLOCAL;
  if (settings.speed && !set_speed(modes, *settings.speed))
    return false;
  if (settings.parity)
    set_parity(modes, *settings.parity);
  if (settings.data_bits) {
    if (*settings.data_bits < 5 || *settings.data_bits > 8)
      return false;
    set_data_bits(modes, *settings.data_bits);
  }
  if (settings.stop_bits) {
    if (*settings.stop_bits == 2)
      modes.c_cflag |= CSTOPB;
    else
      modes.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  }
  if (settings.hardware_handshake)
    modes.c_cflag |= CRTSCTS;
  else
    modes.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  if (settings.check_parity)
    modes.c_iflag |= INPCK;
  return true;
}

namespace {

// Rounds down to whole milliseconds and never goes below 0, because a negative time-out would make
// poll wait without end. With 0.4 ms left the result is 0, which send_byte takes as timed out.
int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void pause_briefly() {
  timespec pause{0, BUSY_RETRY_PAUSE_NS};
  ::nanosleep(&pause, nullptr);
}

// Adds both kinds of lost bytes, those overrun in the port and those the full buffer dropped: 2
// and 3 become 5 overruns. The sum is formed in long, so it does not overflow int where long is
// wider.
ReceiveFaultCounts fault_counts(const serial_icounter_struct& counts) {
  return {counts.frame, counts.parity, static_cast<long>(counts.overrun) + counts.buf_overrun};
}

}  // namespace

// Tests for a difference, not an increase, so a counter that wraps around still shows a fault. If
// framing goes from 2 to 3 and overruns from 0 to 1, the answer is receive_overflow.
PortCondition receive_fault_between(const ReceiveFaultCounts& before, const ReceiveFaultCounts& now,
                                    bool check_parity) {
  if (now.overruns != before.overruns)
    return PortCondition::receive_overflow;
  if (now.framing != before.framing || (check_parity && now.parity != before.parity))
    return PortCondition::device_fault;
  return PortCondition::none;
}

DevicePaths device_paths_from_environment(const std::function<const char*(const char*)>& lookup) {
  constexpr const char* PRINTER_VARIABLES[] = {"VELINTERP_LPT1", "VELINTERP_LPT2",
                                               "VELINTERP_LPT3"};
  constexpr const char* SERIAL_VARIABLES[] = {"VELINTERP_COM1", "VELINTERP_COM2", "VELINTERP_COM3",
                                              "VELINTERP_COM4"};
  DevicePaths paths;
  // Copies the value into the path at once, so nothing points into the lookup's storage later. An
  // unset or empty variable leaves the default.
  const auto take = [&lookup](const char* variable, std::string& path) {
    if (const char* value = lookup(variable); value != nullptr && *value != '\0')
      path = value;
  };
  for (int port = 0; port < PRINTER_PORT_COUNT; ++port)
    take(PRINTER_VARIABLES[port], paths.printers[port]);
  for (int port = 0; port < SERIAL_PORT_COUNT; ++port)
    take(SERIAL_VARIABLES[port], paths.serial_ports[port]);
  return paths;
}

PosixCharacterDevices::PosixCharacterDevices(DevicePaths paths,
                                             std::chrono::milliseconds send_time_out)
    : paths_(std::move(paths)), send_time_out_(send_time_out) {}

// Ports count from 1, so port 1 uses printers[0]. A number out of range and a path that cannot be
// opened as a device give the same condition, unavailable.
PortResult<PortHandle> PosixCharacterDevices::open_printer(int port) {
  if (port < 1 || port > PRINTER_PORT_COUNT)
    return port_failure<PortHandle>(PortCondition::unavailable);
  const int fd = open_device(paths_.printers[port - 1], O_WRONLY);
  if (fd < 0)
    return port_failure<PortHandle>(PortCondition::unavailable);
  // A printer on a terminal line gets every byte as sent, CR LF included.
  termios modes{};
  if (::tcgetattr(fd, &modes) == 0) {
    saved_modes_[fd] = modes;
    make_raw_transfer(modes);
    apply_raw_modes(fd, modes);
  }
  return {fd};
}

PortResult<PortHandle> PosixCharacterDevices::open_serial(int port,
                                                          const SerialSettings& settings) {
  if (port < 1 || port > SERIAL_PORT_COUNT)
    return port_failure<PortHandle>(PortCondition::unavailable);
  const int fd = open_device(paths_.serial_ports[port - 1], O_RDWR);
  if (fd < 0)
    return port_failure<PortHandle>(PortCondition::unavailable);
  termios modes{};
  // A device that has no terminal modes is still opened as a port, but the requested settings are
  // then not applied.
  if (::tcgetattr(fd, &modes) == 0) {
    const termios own = modes;
    if (!set_serial_modes(modes, settings) || !apply_raw_modes(fd, modes)) {
      ::close(fd);
      return port_failure<PortHandle>(PortCondition::unavailable);
    }
    // Stored only once the new modes are in force, so a failed open leaves no entry behind for a
    // descriptor number that may be reused.
    saved_modes_[fd] = own;
    if (settings.request_to_send_off) {
      const int line = TIOCM_RTS;
      ::ioctl(fd, TIOCMBIC, &line);
    }
  }
  serial_ports_open_.insert(fd);
  // The driver's fault counters, where it keeps them, tell a receive fault after it happened.
  serial_icounter_struct counts{};
  // This first count is the baseline: faults counted before the port was opened are not reported
  // for its first byte.
  if (::ioctl(fd, TIOCGICOUNT, &counts) == 0)
    receive_faults_[fd] = {fault_counts(counts), settings.check_parity};
  return {fd};
}

// The deadline is fixed once, so retries do not extend it: with a time-out of 30000 ms, a retry
// after 12 seconds waits at most 18000 ms. The write is tried before any waiting, so a ready
// device gets the byte without a poll.
PortResult<Done> PosixCharacterDevices::send_byte(PortHandle port, std::uint8_t byte) {
  const auto deadline = std::chrono::steady_clock::now() + send_time_out_;
  bool reported_ready = false;
  for (;;) {
    const ssize_t written = ::write(port, &byte, 1);
    if (written == 1)
      return {};
    if (written < 0 && errno != EAGAIN && errno != EINTR)
      return refused_send(port, errno);
    // Reached with the flag set only when poll announced room and the write still took nothing;
    // without the pause this loop would spin.
    if (reported_ready)
      pause_briefly();
    const int wait = milliseconds_until(deadline);
    if (wait == 0)
      return port_failure<Done>(PortCondition::timed_out);
    pollfd ready{port, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, wait);
    if (polled == 0)
      return port_failure<Done>(PortCondition::timed_out);
    // An error reported together with POLLOUT is left to the next write, whose errno tells the
    // cause more exactly.
    if (polled > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 &&
        (ready.revents & POLLOUT) == 0)
      return port_failure<Done>(PortCondition::device_fault);
    reported_ready = polled > 0;
  }
}

// A printer's driver says "no space" when the paper is out; a serial line has no paper, and
// its refusals mean what they mean for a file.
PortResult<Done> PosixCharacterDevices::refused_send(PortHandle port, int error_number) const {
  if (serial_ports_open_.count(port) != 0) {
    PortResult<Done> refused = port_failure<Done>(PortCondition::refused);
    refused.refusal = file_condition_of_errno(error_number);
    return refused;
  }
  return port_failure<Done>(error_number == ENOSPC ? PortCondition::out_of_paper
                                                   : PortCondition::device_fault);
}

PortCondition PosixCharacterDevices::printer_status(PortHandle port) {
  int status = 0;
  // A device that does not answer this request reports no fault here, so trouble shows only when a
  // byte is sent.
  if (::ioctl(port, LPGETSTATUS, &status) != 0)
    return PortCondition::none;
  if ((status & LP_POUTPA) != 0)
    return PortCondition::out_of_paper;
  // Selected and no error are reported as set lines; a printer off-line or in error clears one.
  if ((status & LP_PSELECD) == 0 || (status & LP_PERRORP) == 0)
    return PortCondition::device_fault;
  return PortCondition::none;
}

// Waits without a time limit until a byte, the end of the input, a fault or a signal arrives. An
// empty optional in a successful result means the end; a signal gives interrupted, so the caller
// can react to the break key.
PortResult<std::optional<std::uint8_t>> PosixCharacterDevices::receive_byte(PortHandle port) {
  using Received = std::optional<std::uint8_t>;
  for (;;) {
    std::uint8_t byte = 0;
    const ssize_t count = ::read(port, &byte, 1);
    if (count == 1) {
      // A fault counted since the last check replaces the byte just read, which is not delivered.
      if (const PortCondition fault = new_receive_fault(port); fault != PortCondition::none)
        return port_failure<Received>(fault);
      return {byte};
    }
    if (count == 0)
      return {std::nullopt};
    if (errno == EINTR)
      return port_failure<Received>(PortCondition::interrupted);
    if (errno != EAGAIN)
      return port_failure<Received>(PortCondition::device_fault);
    pollfd ready{port, POLLIN, 0};
    if (::poll(&ready, 1, -1) < 0 && errno == EINTR)
      return port_failure<Received>(PortCondition::interrupted);
    // A hang-up ends the input only when no bytes are left to read; otherwise the loop goes on and
    // reads them first.
    if ((ready.revents & POLLIN) == 0 && (ready.revents & POLLHUP) != 0)
      return {std::nullopt};
  }
}

PortCondition PosixCharacterDevices::new_receive_fault(PortHandle port) {
  const auto known = receive_faults_.find(port);
  serial_icounter_struct counts{};
  if (known == receive_faults_.end() || ::ioctl(port, TIOCGICOUNT, &counts) != 0)
    return PortCondition::none;
  // Storing the new counts while taking the old ones makes each fault show up once; the next byte
  // is compared with the counts of this one.
  const ReceiveFaultCounts before = std::exchange(known->second.counted, fault_counts(counts));
  return receive_fault_between(before, known->second.counted, known->second.check_parity);
}

// Asks for the number of waiting bytes, and where the device cannot tell, polls with a time-out of
// 0, so the call does not wait. A failing poll counts as empty.
bool PosixCharacterDevices::receive_queue_empty(PortHandle port) {
  int waiting = 0;
  if (::ioctl(port, FIONREAD, &waiting) == 0)
    return waiting == 0;
  pollfd ready{port, POLLIN, 0};
  return ::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0;
}

void PosixCharacterDevices::close_port(PortHandle port) {
  // The modes go back while the descriptor is still open, and the entries go before the close,
  // since the system may give the same number to the next file opened.
  end_raw_transfer(port);
  receive_faults_.erase(port);
  serial_ports_open_.erase(port);
  ::close(port);
}

FileResult<Done> PosixCharacterDevices::write_standard_output(std::uint8_t byte) {
  for (;;) {
    const ssize_t written = ::write(STDOUT_FILENO, &byte, 1);
    if (written == 1)
      return {};
    if (written < 0 && errno == EINTR)
      continue;
    FileResult<Done> refused;
    // A write that takes no byte and reports no error leaves no errno to translate, so it counts
    // as a full disk.
    refused.failure = written < 0 ? file_condition_of_errno(errno) : FileCondition::disk_full;
    return refused;
  }
}

// A handle that is no terminal is left alone and gets no entry, so the matching end_raw_transfer
// does nothing for it.
void PosixCharacterDevices::begin_raw_transfer(FileHandle handle) {
  termios modes{};
  if (::tcgetattr(handle, &modes) != 0)
    return;
  saved_modes_[handle] = modes;
  make_raw_transfer(modes);
  apply_raw_modes(handle, modes);
}

void PosixCharacterDevices::end_raw_transfer(FileHandle handle) {
  const auto saved = saved_modes_.find(handle);
  if (saved == saved_modes_.end())
    return;
  apply_modes(handle, saved->second);
  // With the entry gone, a second call for the same handle changes nothing.
  saved_modes_.erase(saved);
}

}  // namespace velinterp
