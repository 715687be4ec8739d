// The channel operations on the named devices and on character devices opened by path, with
// the screen, the keys and the ports replaced by recording fakes.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "channels/channel_table.hpp"
#include "channels/program_end.hpp"
#include "platform/posix_file_system.hpp"
#include "support/empty_file_system.hpp"
#include "support/faulty_file_system.hpp"
#include "support/scripted_key_source.hpp"

namespace velinterp {
namespace {

using test_support::EmptyFileSystem;
using test_support::ScriptedKeySource;

// Passed as the location to the channel calls in these tests, so that failure_of can check that an
// error carries back the location its caller gave.
constexpr FailureLocation AT = 764;
constexpr auto INPUT = ChannelDirection::input;
constexpr auto OUTPUT = ChannelDirection::output;
constexpr ChannelNumber CHANNEL = 3;
constexpr ChannelNumber OTHER = 4;

// Runs the action and turns a RunError into its number, with 0 for no error. The location check is
// an EXPECT, so a wrong location fails the test but the number is still returned. ProgramEnd is
// not handled here, which is why the break key tests catch it themselves.
int failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    EXPECT_EQ(error.location, AT);
    return error.number;
  }
  return 0;
}

class RecordingScreen : public ScreenWriter {
 public:
  // The right-hand += runs first, so the closing bracket joins the copy of the text before that
  // copy is appended. Each call leaves its own pair of brackets: "ab" gives "[ab]" and an empty
  // text gives "[]", so calls can be counted as well as read.
  void print_text(std::string_view text) override { (shown += '[') += std::string(text) += ']'; }
  void end_line() override { shown += "|"; }
  void flush() override { ++flushes; }

  std::string shown;
  int flushes = 0;
};

// Printer ports have the handles 11 to 13, serial ports 21 to 24.
class FakeDevices : public CharacterDevices {
 public:
  PortResult<PortHandle> open_printer(int port) override {
    // Ports count from 1 and the arrays from 0, so LPT1: looks at entry 0. An absent port returns
    // before open_ports is raised, which keeps that count equal to the ports still to be closed.
    if (!printer_present[port - 1])
      return {-1, PortCondition::unavailable};
    ++open_ports;
    return {10 + port};
  }
  PortResult<PortHandle> open_serial(int port, const SerialSettings& settings) override {
    if (!serial_present[port - 1])
      return {-1, PortCondition::unavailable};
    ++open_ports;
    // Kept only for an open that succeeds, so a test can see what the list after the colon was
    // turned into.
    serial_settings[port - 1] = settings;
    return {20 + port};
  }
  PortResult<Done> send_byte(PortHandle port, std::uint8_t byte) override {
    // The count goes up before the comparison, so with failing_byte 3 the first two bytes are
    // stored and the third is counted but not stored. This also holds when send_failure is none:
    // the send then reports success, and printer_status is left to report the fault.
    if (++bytes_sent == failing_byte)
      return {{}, send_failure};
    sent[port] += static_cast<char>(byte);
    return {};
  }
  PortCondition printer_status(PortHandle) override {
    // Reports the fault only while the failing byte is the last one sent. A printer fault can thus
    // come from the send itself or from the status asked for after it.
    return bytes_sent == failing_byte ? status_failure : PortCondition::none;
  }
  PortResult<std::optional<std::uint8_t>> receive_byte(PortHandle) override {
    // An empty queue gives no byte and no failure, which is different from a queued entry that
    // holds a failure.
    if (received.empty())
      return {std::nullopt};
    // Copied before pop_front, which destroys the queue's own element.
    const PortResult<std::optional<std::uint8_t>> next = received.front();
    received.pop_front();
    // Sets the break request before the interrupted result is returned, as if the key had been
    // pressed during the wait. The caller finds the request when it looks for the cause of the
    // interruption.
    if (next.failure == PortCondition::interrupted)
      request_break();
    return next;
  }
  bool receive_queue_empty(PortHandle) override { return received.empty(); }
  void close_port(PortHandle) override { --open_ports; }
  FileResult<Done> write_standard_output(std::uint8_t byte) override {
    if (standard_output_failure != FileCondition::none)
      return {{}, standard_output_failure};
    standard_output.push_back(static_cast<char>(byte));
    ++standard_output_calls;
    return {};
  }
  void begin_raw_transfer(FileHandle handle) override { raw.push_back(handle); }
  // The negative handle marks the end of a transfer, so one vector shows both the pairing and the
  // order: begin and end on handle 5 leave 5, -5.
  void end_raw_transfer(FileHandle handle) override { raw.push_back(-handle); }

  std::array<bool, 3> printer_present{true, true, true};
  std::array<bool, 4> serial_present{true, true, true, true};
  std::array<SerialSettings, 4> serial_settings{};
  // Indexed by port handle, not by port number; the highest handle given out is 24, for the fourth
  // serial port.
  std::array<std::string, 30> sent{};
  std::deque<PortResult<std::optional<std::uint8_t>>> received;
  std::size_t bytes_sent = 0;
  std::size_t failing_byte = 0;  // counted over all ports from 1; 0 for none
  PortCondition send_failure = PortCondition::none;
  PortCondition status_failure = PortCondition::none;
  std::string standard_output;
  int standard_output_calls = 0;
  FileCondition standard_output_failure = FileCondition::none;
  std::vector<FileHandle> raw;  // begun (handle) and ended (-handle)
  int open_ports = 0;
};

constexpr PortHandle LPT1 = 11;
constexpr PortHandle LPT2 = 12;
constexpr PortHandle COM1 = 21;

// Joins one channel table to recording fakes, with short forms of the channel calls that use
// CHANNEL unless told otherwise. The table is declared last, so it is built after the fakes it
// points to and destroyed before them.
class DeviceChannels : public ::testing::Test {
 protected:
  // The break request lives outside the fixture, so one left by a test would end a wait in the
  // next. It is cleared on both sides of each test.
  void SetUp() override { clear_break(); }
  void TearDown() override { clear_break(); }

  void open(std::string_view name, ChannelDirection direction, ChannelNumber number = CHANNEL) {
    channels.open_channel(name, number, direction, AT);
  }
  // An open that succeeds returns 0 and leaves CHANNEL open, so the caller has to close it before
  // using the number again.
  int open_failure(std::string_view name, ChannelDirection direction) {
    return failure_of([&] { open(name, direction); });
  }
  void print(std::string_view text, ChannelNumber number = CHANNEL) {
    channels.write_channel_bytes(number, text, AT);
  }
  void end_line(ChannelNumber number = CHANNEL) { channels.end_channel_line(number, AT); }

  EmptyFileSystem files;
  RecordingScreen screen;
  ScriptedKeySource keys{std::vector<Key>{}};
  FakeDevices devices;
  ChannelTable channels{files, DeviceAccess{&screen, &keys, &devices}};
};

TEST_F(DeviceChannels, EachNamedDeviceOpensOnlyInTheDirectionsItAllows) {
  struct DirectionCase {
    std::string_view name;
    // 0 means that the open succeeds; 54 is the failure for a direction the device does not allow.
    int input_failure;
    int output_failure;
  };
  constexpr DirectionCase CASES[] = {
      {"NULL:", 54, 0}, {"KYBD:", 0, 54}, {"SCRN:", 54, 0}, {"CONS:", 54, 0},
      {"LPT1:", 54, 0}, {"LPT3:", 54, 0}, {"COM1:", 0, 0},  {"COM4:", 0, 0},
  };
  for (const DirectionCase& c : CASES) {
    EXPECT_EQ(open_failure(c.name, INPUT), c.input_failure) << c.name;
    // Runs after a refused open too, so closing a channel that is not open must do no harm here.
    // For COM1: it also frees the port, which the output open below needs.
    channels.close_channel(CHANNEL, AT);
    EXPECT_EQ(open_failure(c.name, OUTPUT), c.output_failure) << c.name;
    channels.close_channel(CHANNEL, AT);
  }
  // Nothing reached the file system, and every port opened was closed again.
  EXPECT_EQ(files.opens, 0);
  EXPECT_EQ(devices.open_ports, 0);
}

TEST_F(DeviceChannels, NamesInSmallLettersAndWithTextAfterTheColonAreDevices) {
  open("null:report.txt", OUTPUT);
  print("discarded");
  end_line();
  channels.close_channel(CHANNEL, AT);
  open("lpt2:", OUTPUT);
  print("x");
  EXPECT_EQ(devices.sent[LPT2], "x");
  EXPECT_EQ(files.opens, 0);
}

TEST_F(DeviceChannels, OutputDevicesRefuseReadsAndTheEndOfInputQuestion) {
  for (std::string_view name : {"NULL:", "SCRN:", "CONS:", "LPT1:"}) {
    open(name, OUTPUT);
    // The refusal comes from the read, not from the open: the channel is properly open for output
    // at this point.
    EXPECT_EQ(failure_of([&] { channels.peek_channel_byte(CHANNEL, AT); }), 54) << name;
    EXPECT_EQ(failure_of([&] { channels.channel_has_input(CHANNEL, AT); }), 54) << name;
    channels.close_channel(CHANNEL, AT);
  }
}

TEST_F(DeviceChannels, TheKeyboardGivesKeystrokesWithoutEchoAndAnswersNoEndOfInput) {
  // A character code of 0 with scan code 0x48, which the channel has to deliver as the two bytes 0
  // and 0x48.
  const Key up_arrow{0, false, 0x48};
  ScriptedKeySource typed({Key{'H', false}, Key{'i', false}, test_support::left_arrow_key(),
                           up_arrow, test_support::key_without_code(), Key{KEY_ENTER, false}});
  ChannelTable keyboard{files, DeviceAccess{&screen, &typed, &devices}};
  keyboard.open_channel("KYBD:", CHANNEL, INPUT, AT);
  std::string bytes;
  // Ends when the typed keys run out and the peek gives no byte. The zero bytes do not end it,
  // because the condition tests whether the optional holds a value and not the value itself.
  while (const std::optional<std::uint8_t> byte = keyboard.peek_channel_byte(CHANNEL, AT)) {
    // A byte looked at again is the same byte; taken, it is gone.
    EXPECT_EQ(keyboard.peek_channel_byte(CHANNEL, AT), byte);
    bytes += static_cast<char>(*byte);
    keyboard.advance_channel_byte(CHANNEL);
  }
  // A key without character code gives 0, then its scan code (unknown ones 0 as well).
  EXPECT_EQ(bytes, std::string("Hi\0\x4b\0\x48\0\0\r", 9));
  EXPECT_EQ(screen.shown, "");
  EXPECT_EQ(failure_of([&] { keyboard.channel_has_input(CHANNEL, AT); }), 54);
  EXPECT_EQ(failure_of([&] { keyboard.write_channel_bytes(CHANNEL, "x", AT); }), 54);
  EXPECT_EQ(failure_of([&] { keyboard.end_channel_line(CHANNEL, AT); }), 54);
}

TEST_F(DeviceChannels, TheBreakKeyEndsAKeyboardWait) {
  ScriptedKeySource typed("abc");
  // The first key still arrives; the break comes at the peek after it, with "b" and "c" not yet
  // read.
  typed.break_at_wait(1);
  ChannelTable keyboard{files, DeviceAccess{&screen, &typed, &devices}};
  keyboard.open_channel("KYBD:", CHANNEL, INPUT, AT);
  EXPECT_EQ(keyboard.peek_channel_byte(CHANNEL, AT), 'a');
  keyboard.advance_channel_byte(CHANNEL);
  try {
    keyboard.peek_channel_byte(CHANNEL, AT);
    // Reached only if the peek returns, so a break that is ignored cannot pass unnoticed.
    ADD_FAILURE() << "the break key did not end the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason, EndReason::break_key);
  }
  EXPECT_GE(typed.discards(), 1);
}

TEST_F(DeviceChannels, ScreenOutputGoesThroughTheConsoleAndNullOutputNowhere) {
  open("SCRN:", OUTPUT);
  print("Station");
  // An empty text is still passed on to the screen, which shows as "[]" in the record.
  print("");
  end_line();
  open("NULL:", OUTPUT, OTHER);
  print("lost", OTHER);
  end_line(OTHER);
  EXPECT_EQ(screen.shown, "[Station][]|");
  EXPECT_EQ(devices.standard_output, "");
}

TEST_F(DeviceChannels, ConsoleOutputGoesToStandardOutputByteByByteAfterTheScreen) {
  open("CONS:", OUTPUT);
  print("ab");
  end_line();
  EXPECT_EQ(devices.standard_output, "ab\r\n");
  // Two letters, a carriage return and a line feed make four calls, one for each byte, so nothing
  // is gathered before it is written.
  EXPECT_EQ(devices.standard_output_calls, 4);
  EXPECT_GE(screen.flushes, 2);
  // Set after the earlier output has gone out, so only the next byte meets the full disk.
  devices.standard_output_failure = FileCondition::disk_full;
  EXPECT_EQ(failure_of([&] { print("c"); }), FAILURE_DISK_FULL);
}

TEST_F(DeviceChannels, PrinterColumnsAreKeptPerPortAcrossChannels) {
  open("LPT1:", OUTPUT);
  print(std::string(50, 'a'));
  channels.close_channel(CHANNEL, AT);
  open("LPT2:", OUTPUT, OTHER);
  // Opened between the two uses of LPT1: to show that the columns of one port do not count for
  // another: LPT2: gets its 50 characters with no line end.
  print(std::string(50, 'c'), OTHER);
  // LPT1: again: its line still holds 50 columns, so 40 more start a new line.
  open("LPT1:", OUTPUT);
  print(std::string(40, 'b'));
  end_line();
  // The line end goes in front of the whole second run; the 40 characters are not split to fill up
  // the first line.
  EXPECT_EQ(devices.sent[LPT1], std::string(50, 'a') + "\r\n" + std::string(40, 'b') + "\r\n");
  EXPECT_EQ(devices.sent[LPT2], std::string(50, 'c'));
}

TEST_F(DeviceChannels, PrinterAndSerialFailuresHaveTheirNumbers) {
  struct PortFault {
    // One fault at a time, either in the send result or in the printer status. The serial rows use
    // the send result only.
    std::string_view name;
    PortCondition send;
    PortCondition status;
    int number;
  };
  constexpr PortFault FAULTS[] = {
      {"LPT1:", PortCondition::timed_out, PortCondition::none, FAILURE_DEVICE_TIMEOUT},
      {"LPT1:", PortCondition::none, PortCondition::out_of_paper, FAILURE_OUT_OF_PAPER},
      {"LPT1:", PortCondition::none, PortCondition::device_fault, FAILURE_DEVICE_FAULT},
      {"LPT1:", PortCondition::out_of_paper, PortCondition::none, FAILURE_OUT_OF_PAPER},
      {"COM1:", PortCondition::timed_out, PortCondition::none, FAILURE_DEVICE_TIMEOUT},
      {"COM1:", PortCondition::device_fault, PortCondition::none, FAILURE_DEVICE_FAULT},
  };
  for (const PortFault& fault : FAULTS) {
    // Assigned in place, so the table's pointer to the devices stays valid while counts, records
    // and faults start afresh for each row.
    devices = FakeDevices{};
    devices.failing_byte = 3;
    devices.send_failure = fault.send;
    devices.status_failure = fault.status;
    open(fault.name, OUTPUT);
    // The third byte fails, in a run or in a line end; the bytes before it are out.
    EXPECT_EQ(failure_of([&] { print("abcd"); }), fault.number) << fault.name;
    channels.close_channel(CHANNEL, AT);
    // The first part has already counted up to the failing byte, and the fake compares for
    // equality. Starting again from 0 lets "ab" use bytes 1 and 2, so that the first byte of the
    // line end is the third.
    devices.bytes_sent = 0;
    open(fault.name, OUTPUT);
    print("ab");
    EXPECT_EQ(failure_of([&] { end_line(); }), fault.number) << fault.name;
    channels.close_channel(CHANNEL, AT);
  }
}

TEST_F(DeviceChannels, AMissingPortOrMissingDevicesFailWith68) {
  // Entry 0 is LPT1: and entry 1 is COM2:, the two names opened below.
  devices.printer_present[0] = false;
  devices.serial_present[1] = false;
  EXPECT_EQ(open_failure("LPT1:", OUTPUT), FAILURE_DEVICE_UNAVAILABLE);
  EXPECT_EQ(open_failure("COM2:9600", INPUT), FAILURE_DEVICE_UNAVAILABLE);
  // A refused open must not leave the channel number taken.
  EXPECT_FALSE(channels.is_open(CHANNEL));

  // Built without any device access, so each device that needs a screen, keys or ports is
  // unavailable. NULL: needs none of them and still opens and takes output.
  ChannelTable bare{files};
  for (std::string_view name : {"SCRN:", "CONS:", "LPT2:", "COM1:"}) {
    EXPECT_EQ(failure_of([&] { bare.open_channel(name, CHANNEL, OUTPUT, AT); }),
              FAILURE_DEVICE_UNAVAILABLE)
        << name;
  }
  EXPECT_EQ(failure_of([&] { bare.open_channel("KYBD:", CHANNEL, INPUT, AT); }),
            FAILURE_DEVICE_UNAVAILABLE);
  bare.open_channel("NULL:", CHANNEL, OUTPUT, AT);
  bare.write_channel_bytes(CHANNEL, "x", AT);
}

TEST_F(DeviceChannels, ASerialPortIsSetUpFromItsListAndUsedOnceAtATime) {
  EXPECT_EQ(open_failure("COM1:9600,X", OUTPUT), FAILURE_BAD_FILE_NAME);
  // A list with an unknown entry leaves no port open behind it.
  EXPECT_EQ(devices.open_ports, 0);
  open("COM1:9600,E,7,2,CS", INPUT);
  EXPECT_EQ(devices.serial_settings[0].speed, 9600u);
  EXPECT_EQ(devices.serial_settings[0].parity, SerialParity::even);
  EXPECT_TRUE(devices.serial_settings[0].hardware_handshake);
  // In use: refused without a second open of the device, whatever the direction or list.
  EXPECT_EQ(failure_of([&] { open("COM1:", OUTPUT, OTHER); }), FAILURE_CHANNEL_ALREADY_OPEN);
  EXPECT_EQ(devices.open_ports, 1);
  // A second port can be open beside the first. This also shows that the refused open above did
  // not take the number OTHER.
  open("COM2:", OUTPUT, OTHER);
  channels.close_channel(CHANNEL, AT);
  // Released by the close.
  open("COM1:", OUTPUT);
  channels.close_all_channels(AT);
  EXPECT_EQ(devices.open_ports, 0);
}

TEST_F(DeviceChannels, SerialLineEndsAreCarriageReturnsUnlessTheListAsksForLineFeeds) {
  open("COM1:9600,N,8,1", OUTPUT);
  print("A");
  end_line();
  channels.close_channel(CHANNEL, AT);
  open("com1:9600,n,8,1,lf", OUTPUT);
  print("B");
  end_line();
  // The record runs on over both opens: "A" and a carriage return from the first, then "B" with
  // carriage return and line feed from the second, whose list has the entry in small letters.
  EXPECT_EQ(devices.sent[COM1], "A\rB\r\n");
}

TEST_F(DeviceChannels, ASerialChannelIsReadAndWrittenWhicheverDirectionItWasOpened) {
  devices.received = {{'4'}, {'7'}};
  open("COM1:", OUTPUT);
  EXPECT_TRUE(channels.channel_has_input(CHANNEL, AT));
  EXPECT_EQ(channels.peek_channel_byte(CHANNEL, AT), '4');
  // The byte fetched is held: the queue is empty now, but the channel still has input.
  EXPECT_TRUE(channels.channel_has_input(CHANNEL, AT));
  channels.advance_channel_byte(CHANNEL);
  EXPECT_EQ(channels.peek_channel_byte(CHANNEL, AT), '7');
  channels.advance_channel_byte(CHANNEL);
  EXPECT_FALSE(channels.channel_has_input(CHANNEL, AT));
  print("x");
  channels.close_channel(CHANNEL, AT);
  // The record of sent bytes is kept across the close, so "y" written on this input channel joins
  // the "x" written on the output channel.
  open("COM1:", INPUT);
  print("y");
  EXPECT_EQ(devices.sent[COM1], "xy");
}

TEST_F(DeviceChannels, SerialReceiveFaultsAndTheBreakKeyDuringAWait) {
  // Each peek takes one entry from the queue. The second peek therefore meets the second fault,
  // and the channel stays open after the first.
  devices.received = {{std::nullopt, PortCondition::device_fault},
                      {std::nullopt, PortCondition::receive_overflow}};
  open("COM1:", INPUT);
  EXPECT_EQ(failure_of([&] { channels.peek_channel_byte(CHANNEL, AT); }), FAILURE_DEVICE_FAULT);
  EXPECT_EQ(failure_of([&] { channels.peek_channel_byte(CHANNEL, AT); }), FAILURE_RECEIVE_OVERFLOW);
  // An interrupted wait goes on unless the break key was pressed.
  devices.received = {{std::nullopt, PortCondition::interrupted}};
  EXPECT_THROW(channels.peek_channel_byte(CHANNEL, AT), ProgramEnd);
}

TEST(DeviceStreams, ACharacterDeviceIsReadInRawTransferAndWrittenThrough) {
  PosixFileSystem disk;
  FakeDevices devices;
  // No screen and no keys: a character device opened by path needs only the device access, here
  // for the raw transfer.
  ChannelTable channels{disk, DeviceAccess{nullptr, nullptr, &devices}};
  channels.open_channel("/dev/null", COORDINATES_CHANNEL, INPUT, AT);
  channels.open_channel("/dev/null", REPORT_CHANNEL, OUTPUT, AT);
  // Two streams are open but only the input one began a raw transfer. This is an ASSERT because
  // the next line reads the first element.
  ASSERT_EQ(devices.raw.size(), 1u);
  const FileHandle input = devices.raw[0];
  EXPECT_FALSE(channels.channel_has_input(COORDINATES_CHANNEL, AT));
  EXPECT_FALSE(channels.peek_channel_byte(COORDINATES_CHANNEL, AT));
  // A stream opened for output answers the end-of-input question, but cannot be read.
  EXPECT_FALSE(channels.channel_has_input(REPORT_CHANNEL, AT));
  EXPECT_EQ(failure_of([&] { channels.peek_channel_byte(REPORT_CHANNEL, AT); }), 54);
  EXPECT_EQ(failure_of([&] { channels.write_channel_bytes(COORDINATES_CHANNEL, "x", AT); }), 54);
  EXPECT_EQ(failure_of([&] { channels.end_channel_line(COORDINATES_CHANNEL, AT); }), 54);
  channels.write_channel_bytes(REPORT_CHANNEL, "nowhere", AT);
  channels.end_channel_line(REPORT_CHANNEL, AT);
  channels.close_all_channels(AT);
  // The handle and then its negative: the transfer was ended once, by the close, and the output
  // stream never took part.
  EXPECT_EQ(devices.raw, (std::vector<FileHandle>{input, -input}));
}

TEST(DeviceStreams, AStreamThatTakesFewerBytesThanAskedFailsWith57) {
  PosixFileSystem disk;
  test_support::FaultPlan plan;
  // "Station" takes 7 of the 8 bytes, so only the first of the two line end bytes fits and the
  // write comes back short, which is a device fault. After that no byte fits at all, and the next
  // write fails as disk full instead.
  plan.disk_capacity = 8;
  test_support::FaultyFileSystem file_system{disk, plan};
  ChannelTable channels{file_system};
  channels.open_channel("/dev/null", REPORT_CHANNEL, OUTPUT, AT);
  channels.write_channel_bytes(REPORT_CHANNEL, "Station", AT);
  EXPECT_EQ(failure_of([&] { channels.end_channel_line(REPORT_CHANNEL, AT); }),
            FAILURE_DEVICE_FAULT);
  EXPECT_EQ(failure_of([&] { channels.write_channel_bytes(REPORT_CHANNEL, "more", AT); }),
            FAILURE_DISK_FULL);
}

}  // namespace
}  // namespace velinterp
