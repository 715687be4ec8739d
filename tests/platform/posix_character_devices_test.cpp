// The Linux ports on pseudo-terminals: what the program sends arrives unchanged, serial
// settings reach termios, the terminal's own modes come back at the close, and a port that
// takes nothing times out.
#include "platform/posix_character_devices.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/pty_pair.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::PtyPair;

// Compares the four flag words; speeds and control characters are left out.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

// Every printer and serial port leads to the same path, so the port number a test opens makes no
// difference to the device it reaches.
DevicePaths ports_on(const std::string& path) {
  DevicePaths paths;
  paths.printers.fill(path);
  paths.serial_ports.fill(path);
  return paths;
}

TEST(DevicePaths, VariablesThatAreSetAndNotEmptyReplaceTheDefaults) {
  const std::map<std::string, const char*> environment = {{"VELINTERP_LPT2", "/dev/usb/lp0"},
                                                          {"VELINTERP_COM1", "/dev/ttyUSB0"},
                                                          {"VELINTERP_COM4", ""}};
  // Answers as getenv does, with null for a variable that is not set. VELINTERP_COM4 is set but
  // empty, which must count as not set and keep "/dev/ttyS3".
  const DevicePaths paths = device_paths_from_environment([&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second;
  });
  EXPECT_EQ(paths.printers[0], "/dev/lp0");
  // Port numbers start at 1 and the array at 0, so VELINTERP_LPT2 lands in element 1.
  EXPECT_EQ(paths.printers[1], "/dev/usb/lp0");
  EXPECT_EQ(paths.printers[2], "/dev/lp2");
  EXPECT_EQ(paths.serial_ports[0], "/dev/ttyUSB0");
  EXPECT_EQ(paths.serial_ports[2], "/dev/ttyS2");
  EXPECT_EQ(paths.serial_ports[3], "/dev/ttyS3");
}

TEST(PosixCharacterDevices, APortThatCannotBeOpenedIsUnavailable) {
  test_support::TempDir dir;
  PosixCharacterDevices devices(ports_on((dir / "no-such-device").string()));
  EXPECT_EQ(devices.open_printer(1).failure, PortCondition::unavailable);
  EXPECT_EQ(devices.open_serial(4, {}).failure, PortCondition::unavailable);
}

TEST(PosixCharacterDevices, APrinterOnATerminalGetsEveryByteAsSentAndItsModesBack) {
  PtyPair pty;
  // Taken before the port is opened, as opening it changes the modes that closing must bring back.
  const termios before = pty.modes();
  PosixCharacterDevices devices(ports_on(pty.slave_path()));
  const PortResult<PortHandle> printer = devices.open_printer(2);
  ASSERT_TRUE(printer.ok());
  // A terminal's usual output processing would send LF as CR LF and make these six bytes eight.
  // Reading them back as sent shows that it is off.
  for (const char byte : std::string_view("A\r\nB\n\x1b"))
    ASSERT_TRUE(devices.send_byte(printer.value, static_cast<std::uint8_t>(byte)).ok());
  // A terminal reports no paper state: ready.
  EXPECT_EQ(devices.printer_status(printer.value), PortCondition::none);
  devices.close_port(printer.value);
  EXPECT_EQ(pty.read_sent(6), "A\r\nB\n\x1b");
  EXPECT_TRUE(same_modes(pty.modes(), before));
}

TEST(PosixCharacterDevices, SerialSettingsReachTheTerminalAndReceivedBytesComeOneByOne) {
  PtyPair pty;
  const termios before = pty.modes();
  PosixCharacterDevices devices(ports_on(pty.slave_path()));
  SerialSettings settings;
  settings.speed = 9600;
  settings.parity = SerialParity::even;
  settings.data_bits = 7;
  settings.stop_bits = 2;
  const PortResult<PortHandle> port = devices.open_serial(1, settings);
  ASSERT_TRUE(port.ok());
  const termios set = pty.modes();
  EXPECT_EQ(cfgetospeed(&set), B9600);
  // A pseudo-terminal keeps 8 data bits without parity whatever it is asked; speed and stop
  // bits it keeps as set.
  EXPECT_NE(set.c_cflag & CSTOPB, 0u);
  // Without ICANON a byte can be read before its line is finished, and without ECHO received bytes
  // are not sent back.
  EXPECT_EQ(set.c_lflag & (ICANON | ECHO), 0u);

  EXPECT_TRUE(devices.receive_queue_empty(port.value));
  // The CR must come out as CR; with ICRNL still set the terminal would hand over an LF instead.
  pty.type("4\r");
  const PortResult<std::optional<std::uint8_t>> first = devices.receive_byte(port.value);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value, '4');
  const PortResult<std::optional<std::uint8_t>> second = devices.receive_byte(port.value);
  EXPECT_EQ(second.value, '\r');
  // The two bytes typed have been taken, so the queue reports empty again.
  EXPECT_TRUE(devices.receive_queue_empty(port.value));
  devices.close_port(port.value);
  EXPECT_TRUE(same_modes(pty.modes(), before));
}

// A pseudo-terminal forces 8 data bits without parity, so the framing is shown on modes alone.
TEST(PortModes, RawTransferKeepsTheLineFramingAndTheListChangesOnlyWhatItNames) {
  // The bits that make up the framing: character size, parity and stop bits. The comparison below
  // masks with them, so other control flags cannot disturb it.
  constexpr tcflag_t FRAMING = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
  constexpr tcflag_t SEVEN_ODD_TWO = CS7 | PARENB | PARODD | CSTOPB;
  SerialSettings eight_none;
  eight_none.parity = SerialParity::none;
  eight_none.data_bits = 8;
  SerialSettings mark;
  mark.parity = SerialParity::mark;
  struct FramingCase {
    const SerialSettings* list;  // none: raw transfer alone
    tcflag_t own;
    tcflag_t expected;
  };
  const SerialSettings nothing_asked;
  // With eight_none, seven bits with odd parity and two stop bits become eight bits without
  // parity; CSTOPB stays because the list names no stop bits. With mark, the six data bits stay,
  // and mark parity is expressed as PARENB, PARODD and CMSPAR together.
  const FramingCase CASES[] = {
      {nullptr, SEVEN_ODD_TWO, SEVEN_ODD_TWO},
      {&nothing_asked, SEVEN_ODD_TWO, SEVEN_ODD_TWO},
      {&nothing_asked, CS8, CS8},
      {&eight_none, SEVEN_ODD_TWO, CS8 | CSTOPB},
      {&mark, CS6, CS6 | PARENB | PARODD | CMSPAR},
  };
  for (const FramingCase& c : CASES) {
    termios modes{};
    modes.c_cflag = c.own;
    // The flags that raw transfer must clear are set first, so that finding them cleared proves
    // something. Both make_raw_transfer and set_serial_modes have to clear them.
    modes.c_lflag = ICANON | ECHO | ISIG;
    modes.c_iflag = ICRNL;
    if (c.list == nullptr)
      make_raw_transfer(modes);
    else
      ASSERT_TRUE(set_serial_modes(modes, *c.list));
    EXPECT_EQ(modes.c_cflag & FRAMING, c.expected) << std::oct << c.own;
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(modes.c_iflag & ICRNL, 0u);
  }
}

// A pseudo-terminal counts no receive faults, so the counts are handed in.
TEST(ReceiveFaults, OverflowsAndFramingErrorsFailAndParityErrorsOnlyWhenChecked) {
  struct FaultCase {
    ReceiveFaultCounts now;
    bool check_parity;
    PortCondition fault;
  };
  // The counts are framing errors, parity errors and overruns, in this order. They are running
  // totals, so a fault is a count that has grown: equal counts are no fault although they are not
  // zero. Where all three have grown, the overflow is the one reported.
  constexpr ReceiveFaultCounts BEFORE{2, 3, 4};
  constexpr FaultCase CASES[] = {
      {{2, 3, 4}, true, PortCondition::none},
      {{2, 3, 5}, false, PortCondition::receive_overflow},
      {{3, 4, 5}, true, PortCondition::receive_overflow},
      {{3, 3, 4}, false, PortCondition::device_fault},
      {{2, 4, 4}, true, PortCondition::device_fault},
      {{2, 4, 4}, false, PortCondition::none},
  };
  for (const FaultCase& c : CASES) {
    EXPECT_EQ(receive_fault_between(BEFORE, c.now, c.check_parity), c.fault)
        << c.now.framing << ' ' << c.now.parity << ' ' << c.now.overruns << ' ' << c.check_parity;
  }
}

TEST(PosixCharacterDevices, ASpeedTheTerminalCannotTakeLeavesThePortUnavailable) {
  PtyPair pty;
  PosixCharacterDevices devices(ports_on(pty.slave_path()));
  SerialSettings settings;
  // termios has a constant for 9600 but none for 9601.
  settings.speed = 9601;
  EXPECT_EQ(devices.open_serial(1, settings).failure, PortCondition::unavailable);
}

TEST(PosixCharacterDevices, APortThatTakesNoMoreTimesOut) {
  PtyPair pty;
  // A short time limit keeps the test quick, since the last send has to wait it out in full.
  PosixCharacterDevices devices(ports_on(pty.slave_path()), std::chrono::milliseconds(50));
  const PortResult<PortHandle> printer = devices.open_printer(1);
  ASSERT_TRUE(printer.ok());
  // Nobody reads the master side: the terminal's buffers fill up, then a byte waits in vain.
  PortResult<Done> sent;
  std::size_t count = 0;
  // The count ends the loop if the sends never fail; the expectation after it then reports that.
  while (sent.ok() && count < 4'000'000) {
    sent = devices.send_byte(printer.value, 'x');
    ++count;
  }
  EXPECT_EQ(sent.failure, PortCondition::timed_out);
  devices.close_port(printer.value);
}

TEST(PosixCharacterDevices, RawTransferOnACharacterDeviceIsPutBack) {
  PtyPair pty;
  const termios before = pty.modes();
  // No port is opened here: raw transfer works on a descriptor that is already open, so the paths
  // can stay empty.
  PosixCharacterDevices devices(DevicePaths{});
  devices.begin_raw_transfer(pty.slave());
  EXPECT_EQ(pty.modes().c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(pty.modes().c_iflag & ICRNL, 0u);
  devices.end_raw_transfer(pty.slave());
  EXPECT_TRUE(same_modes(pty.modes(), before));
  // A device without modes is left as it is.
  devices.begin_raw_transfer(-1);
  devices.end_raw_transfer(-1);
}

}  // namespace
}  // namespace velinterp
