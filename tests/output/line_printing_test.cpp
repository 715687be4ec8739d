/*
 * Checks that a LinePrinter sends the same two calls, text and line end, either to an open channel
 * or to the console, depending on the print target. Channel output goes through a ChannelTable
 * into files in memory, where each write is kept apart; console output ends up in a recording
 * rendering. Channel lines are neither wrapped nor stopped by a break, while console lines follow
 * the console's rules.
 */
#include "output/line_printing.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "channels/program_end.hpp"
#include "support/recording_rendering.hpp"

namespace velinterp {
namespace {

// Files in memory; every write call is kept, so the test sees how the bytes were handed over.
class MemoryFileSystem : public FileSystem {
 public:
  FileResult<FileHandle> open_existing(std::string_view, FileAccess) override {
    return {0, FileCondition::file_not_found};
  }
  FileResult<FileHandle> create(std::string_view name) override {
    // The later writes carry just the handle, so the name is noted here to file them under it.
    names[next_handle] = std::string(name);
    return {next_handle++};
  }
  FileResult<Done> set_position(FileHandle, std::uint64_t) override { return {}; }
  FileResult<std::size_t> read(FileHandle, std::byte*, std::size_t) override { return {0}; }
  FileResult<std::size_t> write(FileHandle handle, const std::byte* from,
                                std::size_t size) override {
    // A write of zero bytes cuts the file off; opening for output does that.
    if (size > 0)
      writes[names[handle]].emplace_back(reinterpret_cast<const char*>(from), size);
    // Reports the full size as written, also for zero bytes, so no write looks like a full disk.
    return {size};
  }
  FileResult<Done> close(FileHandle) override { return {}; }
  bool is_character_device(FileHandle) override { return false; }
  FileResult<FileStamp> stamp(FileHandle) override { return {}; }
  FileResult<FileStamp> stamp_of_name(std::string_view) override {
    return {{}, FileCondition::file_not_found};
  }

  // Per file name, one string for each write that had bytes, in the order of the calls.
  std::map<std::string, std::vector<std::string>> writes;

 private:
  std::map<FileHandle, std::string> names;
  FileHandle next_handle = 5;
};

class LinePrintingTest : public ::testing::Test {
 protected:
  // The report channel is opened here, so tests can print to it at once; the file then exists but
  // has no kept writes.
  void SetUp() override {
    clear_break();
    console.set_up_screen();
    channels.open_channel("REPORT.TXT", REPORT_CHANNEL, ChannelDirection::output, 764);
  }
  void TearDown() override { clear_break(); }

  // Looking up a name that was never written to adds an empty list, so this also works before the
  // first output.
  const std::vector<std::string>& report_writes() { return files.writes["REPORT.TXT"]; }

  // The order of these members matters: the console is built from the screen, the channel table
  // from the files, and the printer from the console and the table.
  test_support::RecordingRendering screen;
  Console console{screen};
  MemoryFileSystem files;
  ChannelTable channels{files};
  LinePrinter printer{console, channels};
  const PrintTarget report = PrintTarget::channel_number(REPORT_CHANNEL);
};

// Two texts and two line ends must arrive as four writes. Joining the pieces or splitting the
// carriage return from the line feed would change the list, though not the bytes in the file.
TEST_F(LinePrintingTest, ChannelGetsEachTextInOneWriteThenCarriageReturnLineFeed) {
  printer.print_text(report, "Interpolated from ", 1010);
  printer.print_text(report, "Sample grid", 1022);
  printer.end_line(report, 1026);
  printer.end_line(report, 1054);
  const std::vector<std::string> expected = {"Interpolated from ", "Sample grid", "\r\n", "\r\n"};
  EXPECT_EQ(report_writes(), expected);
  EXPECT_EQ(screen.transcript(), "");
}

// 120 characters would wrap after column 80 on the console; here they stay one write.
TEST_F(LinePrintingTest, ChannelLinesAreNeverWrapped) {
  const std::string long_line(120, 'x');
  printer.print_text(report, long_line, 2137);
  printer.end_line(report, 2245);
  const std::vector<std::string> expected = {long_line, "\r\n"};
  EXPECT_EQ(report_writes(), expected);
}

TEST_F(LinePrintingTest, ChannelOutputDoesNotLookAtTheBreakFlag) {
  request_break();
  printer.print_text(report, "STA1", 2137);
  printer.end_line(report, 2245);
  EXPECT_TRUE(break_requested());
  // The flag is still set after the channel output, and the first console text then ends the
  // program before showing anything.
  EXPECT_THROW(printer.print_text(PrintTarget::console(), "STA1", 2301), ProgramEnd);
  EXPECT_EQ(screen.transcript(), "");
}

TEST_F(LinePrintingTest, ConsoleTargetPrintsThroughTheConsoleModel) {
  printer.print_text(PrintTarget::console(), "END", 2352);
  printer.end_line(PrintTarget::console(), 2352);
  printer.end_line(PrintTarget::console(), 2352);
  EXPECT_EQ(screen.transcript(), "END\n\n");
  EXPECT_TRUE(report_writes().empty());
}

// SetUp opens no channel but the report's. The error must carry the location given to this call,
// 2274, since the message shown to the user names it.
TEST_F(LinePrintingTest, AChannelThatIsNotOpenFailsWhereItWasCalled) {
  try {
    printer.end_line(PrintTarget::channel_number(4), 2274);
    ADD_FAILURE() << "no failure";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, FAILURE_CHANNEL_NOT_OPEN);
    EXPECT_EQ(error.location, 2274);
  }
}

}  // namespace
}  // namespace velinterp
