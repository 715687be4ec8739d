/*
 * Runs a ChannelTable on real files in a temporary directory, with a FaultyFileSystem in between
 * that counts the calls and can refuse a chosen one. A plan entry {n, condition} refuses the n-th
 * call of its kind, counted from the creation of the file system, and later calls go through
 * again. The calls that an open makes itself count too: the first read for an input, the cut to
 * length zero for an output. Failures arrive as RunError, and failure_of turns them into numbers,
 * so a test can go on with the same table and check what the refusal left behind.
 */
#include "channels/channel_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix_file_system.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::FaultPlan;
using test_support::FaultyFileSystem;
using test_support::TempDir;

// One location is passed to every call, so that failure_of can check that the error carries it.
constexpr FailureLocation AT = 764;
constexpr auto INPUT = ChannelDirection::input;
constexpr auto OUTPUT = ChannelDirection::output;

// The failure number that an action raises, 0 when it raises none.
int failure_of(const std::function<void()>& action) {
  // Other exceptions than RunError pass through and fail the test, so they cannot be mistaken for
  // a numbered failure.
  try {
    action();
  } catch (const RunError& error) {
    EXPECT_EQ(error.location, AT);
    return error.number;
  }
  return 0;
}

// Every byte a channel gives, taken one by one until none is left.
std::string drain(ChannelTable& channels, ChannelNumber number) {
  std::string bytes;
  // The loop tests whether there is a byte, not its value, so a zero byte would not end it. The
  // advance is what moves on: without it, the same byte would be peeked for ever.
  while (const std::optional<std::uint8_t> byte = channels.peek_channel_byte(number, AT)) {
    bytes += static_cast<char>(*byte);
    channels.advance_channel_byte(number);
  }
  return bytes;
}

// The order of directory entries is unspecified, so a comparison with the whole list is reliable
// for at most one file; more names would have to be sorted first.
std::vector<std::string> files_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(PrepareFileName, CapitalsOnlyForLettersAndNothingTrimmed) {
  EXPECT_EQ(prepare_file_name("velogrid.txt", AT), "VELOGRID.TXT");
  EXPECT_EQ(prepare_file_name(" my report.Txt ", AT), " MY REPORT.TXT ");
  // The bytes 0x81 and 0xe4 stay as they are: capitals are made for ASCII letters and not for
  // letters of the code page.
  EXPECT_EQ(prepare_file_name("z\x81\xe4-0_9/a\\b", AT), "Z\x81\xe4-0_9/A\\B");
  EXPECT_EQ(prepare_file_name(std::string(300, 'n'), AT), std::string(255, 'N'));
  // A wildcard that the cut removes does no harm.
  EXPECT_EQ(prepare_file_name(std::string(255, 'n') + "*", AT), std::string(255, 'N'));
}

TEST(PrepareFileName, EmptyNamesAndWildcardsAreBadNames) {
  // The wildcards stand at the start, in the middle and at the end, since one in any place makes
  // the name bad.
  for (const char* name : {"", "*.txt", "stations?.txt", "report*", "?"}) {
    EXPECT_EQ(failure_of([&] { prepare_file_name(name, AT); }), FAILURE_BAD_FILE_NAME) << name;
  }
}

// The order of the members matters: channels uses file_system, which uses disk, so each is built
// after what it needs. Destruction runs backwards, so the directory goes last, after the table.
// The 4-byte buffer makes short contents cross refills, and the expected counts of reads rest on
// it.
class Channels : public ::testing::Test {
 protected:
  std::string path(std::string_view name) const { return (dir / name).string(); }

  TempDir dir;
  PosixFileSystem disk;
  FaultyFileSystem file_system{disk};
  ChannelTable channels{file_system, 4};
};

TEST_F(Channels, BadNamesFailBeforeAnythingIsOpened) {
  for (const std::string& name : {std::string(), path("*.txt"), path("a?b")}) {
    EXPECT_EQ(failure_of([&] { channels.open_channel(name, REPORT_CHANNEL, OUTPUT, AT); }),
              FAILURE_BAD_FILE_NAME);
  }
  // The name is checked before the file system is asked, so neither an open nor a create was
  // counted.
  EXPECT_EQ(file_system.counts().opens + file_system.counts().creates, 0u);
  EXPECT_FALSE(channels.is_open(REPORT_CHANNEL));
  EXPECT_TRUE(files_in(dir).empty());
}

TEST_F(Channels, AMissingInputFailsWith53AndCreatesNothing) {
  EXPECT_EQ(failure_of([&] {
              channels.open_channel(path("stations.txt"), COORDINATES_CHANNEL, INPUT, AT);
            }),
            FAILURE_FILE_NOT_FOUND);
  EXPECT_FALSE(channels.is_open(COORDINATES_CHANNEL));
  EXPECT_TRUE(files_in(dir).empty());
  // The number is free again.
  dir.write_file("stations.txt", "S");
  // Were the number still taken by the failed open, this would raise FAILURE_CHANNEL_ALREADY_OPEN.
  channels.open_channel(path("stations.txt"), COORDINATES_CHANNEL, INPUT, AT);
  EXPECT_EQ(drain(channels, COORDINATES_CHANNEL), "S");
}

// A file read from start to end is positioned once, at its first read; every block after it
// follows on, and a read after the end reads again.
TEST_F(Channels, AFileReadThroughIsPositionedOnlyAtItsFirstRead) {
  dir.write_file("grid.txt", "0123456789");
  channels.open_channel(path("grid.txt"), GRID_CHANNEL, INPUT, AT);
  EXPECT_EQ(drain(channels, GRID_CHANNEL), "0123456789");
  // This peek after the end costs one more read, the second of the two empty ones counted below.
  EXPECT_FALSE(channels.peek_channel_byte(GRID_CHANNEL, AT));
  EXPECT_EQ(file_system.counts().set_positions, 1u);
  EXPECT_EQ(file_system.counts().reads, 5u);  // 4, 4, 2, then nothing twice
}

TEST_F(Channels, AnOpenNumberCannotBeOpenedAgain) {
  dir.write_file("a.txt", "first");
  dir.write_file("b.txt", "second");
  channels.open_channel(path("a.txt"), COORDINATES_CHANNEL, INPUT, AT);
  EXPECT_EQ(
      failure_of([&] { channels.open_channel(path("b.txt"), COORDINATES_CHANNEL, INPUT, AT); }),
      FAILURE_CHANNEL_ALREADY_OPEN);
  // The refused open leaves the first channel as it was, still at its first byte.
  EXPECT_EQ(drain(channels, COORDINATES_CHANNEL), "first");
}

TEST_F(Channels, AnExistingReportIsCutToLengthZeroAtTheOpen) {
  dir.write_file("report.txt", "an old report\r\n");
  channels.open_channel(path("report.txt"), REPORT_CHANNEL, OUTPUT, AT);
  // The old content is gone before anything is written, so a run that stops here leaves an empty
  // report.
  EXPECT_EQ(dir.read_file("report.txt"), "");
  channels.write_channel_bytes(REPORT_CHANNEL, "Station", AT);
  channels.end_channel_line(REPORT_CHANNEL, AT);
  // Written through: in the file before the channel is closed.
  EXPECT_EQ(dir.read_file("report.txt"), "Station\r\n");
  channels.close_channel(REPORT_CHANNEL, AT);
  EXPECT_EQ(dir.read_file("report.txt"), "Station\r\n");
}

TEST_F(Channels, ANewReportIsCreatedUnderTheNameAsTyped) {
  channels.open_channel(path("My Report.Txt"), REPORT_CHANNEL, OUTPUT, AT);
  channels.close_all_channels(AT);
  // Capitals are made for prepare_file_name's result; the file on disk keeps the spelling that was
  // given.
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"My Report.Txt"});
  EXPECT_EQ(file_system.counts().creates, 1u);
}

// A missing file is no failure for an output, as it is created. A missing directory is one, with
// 76 and not the 53 of a missing input.
TEST_F(Channels, AReportInAMissingDirectoryFailsWith76) {
  EXPECT_EQ(failure_of([&] {
              channels.open_channel(path("no/such/report.txt"), REPORT_CHANNEL, OUTPUT, AT);
            }),
            FAILURE_PATH_NOT_FOUND);
  EXPECT_FALSE(channels.is_open(REPORT_CHANNEL));
  EXPECT_TRUE(files_in(dir).empty());
}

TEST_F(Channels, OnlyTheFirst255CharactersOfANameAreUsed) {
  const std::string prefix = path("");
  ASSERT_LT(prefix.size(), 200u);
  // The prefix and the stem together fill the limit exactly: with a prefix of 40 characters the
  // stem has 215. The 45 characters added at the open lie past the cut, so the open must find the
  // file named by the stem alone. The assertion above keeps the subtraction from wrapping round.
  const std::string stem(MAX_FILE_NAME_LENGTH - prefix.size(), 'g');
  dir.write_file(stem, "grid");
  channels.open_channel(prefix + stem + std::string(45, 'x'), GRID_CHANNEL, INPUT, AT);
  EXPECT_EQ(drain(channels, GRID_CHANNEL), "grid");
}

TEST_F(Channels, InputBytesComeUnchangedAcrossBufferRefills) {
  // Buffers of 4 bytes: empty, part of one, exactly one, exactly two, two and a bit.
  for (const std::string& content : {std::string(""), std::string("ab\x1a"), std::string("abcd"),
                                     std::string("ab\x1a\r\nfgh"), std::string("012345678")}) {
    dir.write_file("in.txt", content);
    channels.open_channel(path("in.txt"), GRID_CHANNEL, INPUT, AT);
    // Byte 0x1a, the end-of-file mark of DOS text files, must come through as data, both at the
    // end of the content and in its middle.
    EXPECT_EQ(drain(channels, GRID_CHANNEL), content);
    // None again, and again: the end is asked of the file each time.
    EXPECT_FALSE(channels.peek_channel_byte(GRID_CHANNEL, AT));
    // The end test must agree with the peek before it: no byte to peek means no input.
    EXPECT_FALSE(channels.channel_has_input(GRID_CHANNEL, AT));
    channels.close_channel(GRID_CHANNEL, AT);
  }
}

TEST_F(Channels, APeekDoesNotTakeTheByte) {
  dir.write_file("in.txt", "xy");
  channels.open_channel(path("in.txt"), GRID_CHANNEL, INPUT, AT);
  EXPECT_EQ(channels.peek_channel_byte(GRID_CHANNEL, AT), 'x');
  // The end test takes nothing either, so the peek after it still gives the first byte.
  EXPECT_TRUE(channels.channel_has_input(GRID_CHANNEL, AT));
  EXPECT_EQ(channels.peek_channel_byte(GRID_CHANNEL, AT), 'x');
  channels.advance_channel_byte(GRID_CHANNEL);
  EXPECT_EQ(channels.peek_channel_byte(GRID_CHANNEL, AT), 'y');
}

TEST_F(Channels, TheEndOfTheDataIsNotRemembered) {
  dir.write_file("in.txt", "abcd");
  channels.open_channel(path("in.txt"), GRID_CHANNEL, INPUT, AT);
  EXPECT_EQ(drain(channels, GRID_CHANNEL), "abcd");
  dir.write_file("in.txt", "abcdef");  // the file grows after its end was met
  // The channel goes on from position 4, so it gives the two new bytes and not the content from
  // the start.
  EXPECT_EQ(drain(channels, GRID_CHANNEL), "ef");
}

// The fixture's table has 4-byte buffers, so this test builds its own with the default size. An
// end of data that falls exactly on a buffer or block boundary is the case where a refill finds
// nothing; the last size goes one byte past a boundary.
TEST(ChannelTableBlocks, FilesOfWholeBufferSizesWithTheDefaultBuffer) {
  TempDir dir;
  PosixFileSystem disk;
  FaultyFileSystem file_system(disk);
  ChannelTable channels(file_system);
  for (const std::size_t size : {INPUT_BUFFER_SIZE, 2 * INPUT_BUFFER_SIZE, INPUT_READ_BLOCK_SIZE,
                                 2 * INPUT_READ_BLOCK_SIZE + 1}) {
    std::string content(size, '7');
    // The last byte differs from the rest, so a lost or doubled byte at the boundary shows in the
    // comparison.
    content[size - 1] = '\x1a';
    dir.write_file("grid.txt", content);
    channels.open_channel((dir / "grid.txt").string(), GRID_CHANNEL, INPUT, AT);
    EXPECT_EQ(drain(channels, GRID_CHANNEL), content) << size;
    EXPECT_FALSE(channels.channel_has_input(GRID_CHANNEL, AT));
    channels.close_channel(GRID_CHANNEL, AT);
  }
}

TEST_F(Channels, AChannelUsedAgainstItsDirectionOrNotOpen) {
  dir.write_file("in.txt", "data");
  channels.open_channel(path("in.txt"), COORDINATES_CHANNEL, INPUT, AT);
  channels.open_channel(path("out.txt"), REPORT_CHANNEL, OUTPUT, AT);
  // Each entry holds the failure number its action must raise: 54 for a channel open in the other
  // direction, 52 for one that is not open, and 0 for closing a closed channel, which is allowed.
  struct Misuse {
    const char* what;
    std::function<void()> action;
    int number;
  };
  const Misuse misuses[] = {
      {"read output", [&] { channels.peek_channel_byte(REPORT_CHANNEL, AT); }, 54},
      {"end test of output", [&] { channels.channel_has_input(REPORT_CHANNEL, AT); }, 54},
      {"write input", [&] { channels.write_channel_bytes(COORDINATES_CHANNEL, "x", AT); }, 54},
      {"line end on input", [&] { channels.end_channel_line(COORDINATES_CHANNEL, AT); }, 54},
      {"read closed", [&] { channels.peek_channel_byte(GRID_CHANNEL, AT); }, 52},
      {"end test of closed", [&] { channels.channel_has_input(GRID_CHANNEL, AT); }, 52},
      {"write closed", [&] { channels.write_channel_bytes(GRID_CHANNEL, "x", AT); }, 52},
      {"line end on closed", [&] { channels.end_channel_line(GRID_CHANNEL, AT); }, 52},
      {"close closed", [&] { channels.close_channel(GRID_CHANNEL, AT); }, 0},
  };
  for (const Misuse& misuse : misuses) {
    EXPECT_EQ(failure_of(misuse.action), misuse.number) << misuse.what;
  }
  // The refused calls had no effect: nothing reached the output, and the input still starts at its
  // first byte.
  EXPECT_EQ(dir.read_file("out.txt"), "");
  EXPECT_EQ(drain(channels, COORDINATES_CHANNEL), "data");
}

TEST_F(Channels, EachWriteIsOneCallAndAnEmptyRunWritesNothing) {
  channels.open_channel(path("out.txt"), REPORT_CHANNEL, OUTPUT, AT);
  EXPECT_EQ(file_system.counts().writes, 1u);  // the cut at the open
  channels.write_channel_bytes(REPORT_CHANNEL, "  47.1000", AT);
  channels.write_channel_bytes(REPORT_CHANNEL, "", AT);
  // The empty run made no call, so the count went from 1 to 2 and not to 3.
  EXPECT_EQ(file_system.counts().writes, 2u);
  // Carriage return and line feed go out in a single write.
  channels.end_channel_line(REPORT_CHANNEL, AT);
  EXPECT_EQ(file_system.counts().writes, 3u);
  channels.close_all_channels(AT);
  EXPECT_EQ(file_system.counts().writes, 4u);  // the zero-byte write at the close
  // Nine bytes of text and two of the line end; the cut and the write at the close add none.
  EXPECT_EQ(file_system.counts().bytes_written, 11u);
  EXPECT_EQ(dir.read_file("out.txt"), "  47.1000\r\n");
}

TEST_F(Channels, DiskFullKeepsEveryByteWrittenBeforeIt) {
  // The first line takes 6 + 2 = 8 bytes, which leaves room for 2 of the second, so "Li" is stored
  // and the write still counts as failed.
  file_system.plan().disk_capacity = 10;
  channels.open_channel(path("out.txt"), REPORT_CHANNEL, OUTPUT, AT);
  channels.write_channel_bytes(REPORT_CHANNEL, "Line 1", AT);
  channels.end_channel_line(REPORT_CHANNEL, AT);
  EXPECT_EQ(failure_of([&] { channels.write_channel_bytes(REPORT_CHANNEL, "Line 2", AT); }),
            FAILURE_DISK_FULL);
  EXPECT_EQ(failure_of([&] { channels.end_channel_line(REPORT_CHANNEL, AT); }), FAILURE_DISK_FULL);
  // Closing succeeds on the full disk, since its zero-byte write needs no room.
  channels.close_all_channels(AT);
  EXPECT_EQ(dir.read_file("out.txt"), "Line 1\r\nLi");
}

TEST_F(Channels, ALineEndThatDoesNotFitWholeIsDiskFull) {
  // After "ab" one byte is left, so the carriage return is stored without its line feed. A write
  // that stores part of its bytes must be reported like one that stores none.
  file_system.plan().disk_capacity = 3;
  channels.open_channel(path("out.txt"), REPORT_CHANNEL, OUTPUT, AT);
  channels.write_channel_bytes(REPORT_CHANNEL, "ab", AT);
  EXPECT_EQ(failure_of([&] { channels.end_channel_line(REPORT_CHANNEL, AT); }), FAILURE_DISK_FULL);
  channels.close_all_channels(AT);
  EXPECT_EQ(dir.read_file("out.txt"), "ab\r");
}

TEST_F(Channels, AnExistingFileThatCannotBeOpenedForWritingIsLeftAlone) {
  dir.write_file("read-only.txt", "keep");
  // The refusal is injected, so the test does not depend on the file's permissions or on the user
  // running it.
  file_system.plan().open = {1, FileCondition::access_denied};
  EXPECT_EQ(
      failure_of([&] { channels.open_channel(path("read-only.txt"), REPORT_CHANNEL, OUTPUT, AT); }),
      FAILURE_ACCESS_REFUSED);
  // A refused open must not lead on to a create: the file exists, and its content has to stay.
  EXPECT_EQ(file_system.counts().creates, 0u);
  EXPECT_EQ(dir.read_file("read-only.txt"), "keep");
}

TEST_F(Channels, AFailedOpenGivesItsHandleBackAndLeavesTheNumberFree) {
  dir.write_file("in.txt", "data");
  // The first block is read during the open, so this refusal strikes after the file system has
  // given out a handle.
  file_system.plan().read = {1, FileCondition::general_failure};
  EXPECT_EQ(failure_of([&] { channels.open_channel(path("in.txt"), GRID_CHANNEL, INPUT, AT); }),
            FAILURE_DEVICE_FAULT);
  EXPECT_FALSE(channels.is_open(GRID_CHANNEL));
  // The one close shows that the handle was given back, although the caller never got a channel to
  // close.
  EXPECT_EQ(file_system.counts().closes, 1u);
  channels.open_channel(path("in.txt"), GRID_CHANNEL, INPUT, AT);
  EXPECT_EQ(drain(channels, GRID_CHANNEL), "data");
}

TEST_F(Channels, AFailedCloseStillReleasesTheChannel) {
  channels.open_channel(path("out.txt"), REPORT_CHANNEL, OUTPUT, AT);
  channels.write_channel_bytes(REPORT_CHANNEL, "x", AT);
  // The cut at the open was write 1 and the "x" write 2, so write 3 is the one made by the close.
  file_system.plan().write = {3, FileCondition::write_protected};  // the zero-byte write
  EXPECT_EQ(failure_of([&] { channels.close_channel(REPORT_CHANNEL, AT); }),
            FAILURE_PERMISSION_DENIED);
  EXPECT_FALSE(channels.is_open(REPORT_CHANNEL));
  // The handle is closed even though the write before it failed; otherwise it would stay open with
  // no channel left to reach it.
  EXPECT_EQ(file_system.counts().closes, 1u);
  EXPECT_EQ(dir.read_file("out.txt"), "x");
}

TEST_F(Channels, ClosingAllStopsAtTheFirstFailingClose) {
  dir.write_file("in.txt", "data");
  channels.open_channel(path("in.txt"), COORDINATES_CHANNEL, INPUT, AT);
  channels.open_channel(path("out.txt"), REPORT_CHANNEL, OUTPUT, AT);
  file_system.plan().close = {1, FileCondition::general_failure};
  EXPECT_EQ(failure_of([&] { channels.close_all_channels(AT); }), FAILURE_DEVICE_FAULT);
  // The most recently opened channel went first; the walk stopped after it.
  EXPECT_FALSE(channels.is_open(REPORT_CHANNEL));
  // The walk can be taken up again: the second call closes the channels that the first one left
  // open.
  EXPECT_TRUE(channels.is_open(COORDINATES_CHANNEL));
  channels.close_all_channels(AT);
  EXPECT_FALSE(channels.is_open(COORDINATES_CHANNEL));
}

// Where a refusal of the file system is injected.
enum class Step {
  open_input,
  first_read,
  first_position,
  // The second read, made once the 4 bytes loaded at the open are used up.
  refill_read,
  open_output,
  create,
  cut_at_open,
  write,
  line_end,
  close_output,
  close_input,
};

// A condition, the step at which it strikes, and the failure number that the RunError must then
// carry.
struct FailureCase {
  FileCondition condition;
  int number;
  Step step;
};

// The number depends on the condition and not on the step: general_failure gives 57 at a seek, a
// read, a write and a close alike. Two conditions may share a number, as write_protected and
// sharing_violation do with 70.
constexpr FailureCase FAILURE_CASES[] = {
    {FileCondition::access_denied, 75, Step::open_output},
    {FileCondition::file_not_found, 53, Step::open_input},
    {FileCondition::path_not_found, 76, Step::create},
    {FileCondition::too_many_open_files, 67, Step::open_input},
    {FileCondition::insufficient_memory, 7, Step::first_read},
    {FileCondition::invalid_drive, 68, Step::open_output},
    {FileCondition::general_failure, 57, Step::first_position},
    {FileCondition::write_protected, 70, Step::cut_at_open},
    {FileCondition::sharing_violation, 70, Step::open_output},
    {FileCondition::general_failure, 57, Step::refill_read},
    {FileCondition::general_failure, 57, Step::line_end},
    {FileCondition::general_failure, 57, Step::close_input},
    {FileCondition::disk_full, 61, Step::close_output},
    {FileCondition::disk_full, 61, Step::write},
    {FileCondition::bad_name, 64, Step::create},
};

// Builds its own directory, files and table, so that call counts start at zero and no refusal
// carries over from one case to the next. The action ends at the refused call; were nothing
// refused, the result would be 0 and match no case.
int failure_at(Step step, FileCondition condition) {
  TempDir dir;
  dir.write_file("in.txt", "0123456789");
  dir.write_file("old.txt", "old");
  PosixFileSystem disk;
  FaultyFileSystem file_system(disk);
  ChannelTable channels(file_system, 4);
  FaultPlan& plan = file_system.plan();
  const std::string input = (dir / "in.txt").string();
  const std::string existing = (dir / "old.txt").string();
  const std::string fresh = (dir / "new.txt").string();
  return failure_of([&] {
    switch (step) {
      case Step::open_input:
        plan.open = {1, condition};
        channels.open_channel(input, GRID_CHANNEL, INPUT, AT);
        break;
      case Step::first_read:
        plan.read = {1, condition};
        channels.open_channel(input, GRID_CHANNEL, INPUT, AT);
        break;
      case Step::first_position:
        // Only the first read is positioned: the blocks after it follow without a seek.
        plan.set_position = {1, condition};
        channels.open_channel(input, GRID_CHANNEL, INPUT, AT);
        break;
      case Step::refill_read:
        // Read 1 happens in the open and loads 4 of the 10 bytes; draining past them asks for read
        // 2.
        plan.read = {2, condition};
        channels.open_channel(input, GRID_CHANNEL, INPUT, AT);
        drain(channels, GRID_CHANNEL);
        break;
      case Step::open_output:
        plan.open = {1, condition};
        channels.open_channel(existing, REPORT_CHANNEL, OUTPUT, AT);
        break;
      case Step::create:
        // new.txt does not exist, so the open for output goes on to a create, which an existing
        // file would not reach.
        plan.create = {1, condition};
        channels.open_channel(fresh, REPORT_CHANNEL, OUTPUT, AT);
        break;
      case Step::cut_at_open:
        plan.write = {1, condition};
        channels.open_channel(existing, REPORT_CHANNEL, OUTPUT, AT);
        break;
      case Step::write:
      case Step::line_end:
        // Write 1 is the cut at the open even for a new file, so the first write of text or of a
        // line end is number 2.
        plan.write = {2, condition};
        channels.open_channel(fresh, REPORT_CHANNEL, OUTPUT, AT);
        if (step == Step::write) {
          channels.write_channel_bytes(REPORT_CHANNEL, "x", AT);
        } else {
          channels.end_channel_line(REPORT_CHANNEL, AT);
        }
        break;
      case Step::close_output:
      case Step::close_input:
        plan.close = {1, condition};
        // The two closing steps differ in file and direction alone; GRID_CHANNEL serves for the
        // output as well, since a number does not fix a direction.
        channels.open_channel(step == Step::close_input ? input : fresh, GRID_CHANNEL,
                              step == Step::close_input ? INPUT : OUTPUT, AT);
        channels.close_channel(GRID_CHANNEL, AT);
        break;
    }
  });
}

TEST(FileSystemFailures, EachConditionHasItsNumber) {
  for (const FailureCase& c : FAILURE_CASES) {
    EXPECT_EQ(failure_at(c.step, c.condition), c.number)
        << "condition " << static_cast<int>(c.condition) << " at step " << static_cast<int>(c.step);
  }
  // With no condition there is nothing to translate, so the number for an unexpected code comes
  // back.
  EXPECT_EQ(file_system_failure_number(FileCondition::none), FAILURE_UNEXPECTED_SYSTEM_CODE);
}

TEST_F(Channels, AnOpenInputCannotBeOpenedForOutput) {
  dir.write_file("stations.txt", "Stations\r\nSTA1, 47.1, 8.2\r\n");
  // A hard link is a second name for the same file, so comparing names would miss it; the check
  // has to recognise the file itself.
  std::filesystem::create_hard_link(dir / "stations.txt", dir / "linked.txt");
  channels.open_channel(path("stations.txt"), COORDINATES_CHANNEL, INPUT, AT);
  for (const char* name : {"stations.txt", "linked.txt"}) {
    EXPECT_EQ(failure_of([&] { channels.open_channel(path(name), REPORT_CHANNEL, OUTPUT, AT); }),
              FAILURE_PERMISSION_DENIED)
        << name;
    EXPECT_FALSE(channels.is_open(REPORT_CHANNEL));
  }
  EXPECT_EQ(dir.read_file("stations.txt"), "Stations\r\nSTA1, 47.1, 8.2\r\n");
  // No write was counted, so the refusal came before the cut that would have emptied the input.
  EXPECT_EQ(file_system.counts().writes, 0u);
  // Once the input is closed, the file may be written again.
  channels.close_channel(COORDINATES_CHANNEL, AT);
  channels.open_channel(path("linked.txt"), REPORT_CHANNEL, OUTPUT, AT);
  // The cut made through linked.txt shows under the other name, as both lead to the same content.
  EXPECT_EQ(dir.read_file("stations.txt"), "");
}

// The program never reads what it writes: an input open that finds the file open for output,
// under any of its names, is refused whichever way it opens, and the number stays free.
TEST_F(Channels, AnOpenOutputCannotBeOpenedForInput) {
  channels.open_channel(path("report.txt"), REPORT_CHANNEL, OUTPUT, AT);
  std::filesystem::create_hard_link(dir / "report.txt", dir / "linked.txt");
  for (const char* name : {"report.txt", "linked.txt"}) {
    EXPECT_EQ(failure_of([&] { channels.open_channel(path(name), GRID_CHANNEL, INPUT, AT); }),
              FAILURE_PERMISSION_DENIED)
        << name;
    // open_input_unread is the other way to open an input and has to make the same check.
    EXPECT_EQ(failure_of([&] { channels.open_input_unread(path(name), GRID_CHANNEL, AT); }),
              FAILURE_PERMISSION_DENIED)
        << name;
    EXPECT_FALSE(channels.is_open(GRID_CHANNEL));
  }
  channels.close_channel(REPORT_CHANNEL, AT);
  // With the output closed, the same file opens for input; the test passes here by not throwing.
  channels.open_channel(path("report.txt"), GRID_CHANNEL, INPUT, AT);
}

// One output never cuts off another: a second open for output of a file open for output,
// under any of its names, is refused before anything is cut, and the first keeps its bytes.
TEST_F(Channels, AnOpenOutputCannotBeOpenedForOutputAgain) {
  // The second output needs a number of its own: with REPORT_CHANNEL the open would fail because
  // the channel is in use, and the check of the file would not be reached.
  constexpr ChannelNumber SECOND_OUTPUT = 4;
  channels.open_channel(path("report.txt"), REPORT_CHANNEL, OUTPUT, AT);
  channels.write_channel_bytes(REPORT_CHANNEL, "written", AT);
  std::filesystem::create_hard_link(dir / "report.txt", dir / "linked.txt");
  // The name in capitals leads to the same report.txt, so a different spelling does not get round
  // the refusal.
  for (const char* name : {"report.txt", "REPORT.TXT", "linked.txt"}) {
    EXPECT_EQ(failure_of([&] { channels.open_channel(path(name), SECOND_OUTPUT, OUTPUT, AT); }),
              FAILURE_PERMISSION_DENIED)
        << name;
    EXPECT_FALSE(channels.is_open(SECOND_OUTPUT));
  }
  EXPECT_EQ(dir.read_file("report.txt"), "written");
  // Two outputs may be open at once as long as they are different files.
  channels.open_channel(path("other.txt"), SECOND_OUTPUT, OUTPUT, AT);
  channels.close_channel(REPORT_CHANNEL, AT);
  channels.close_channel(SECOND_OUTPUT, AT);
  channels.open_channel(path("linked.txt"), SECOND_OUTPUT, OUTPUT, AT);
  EXPECT_EQ(dir.read_file("report.txt"), "");
}

// A file read without a channel, such as the keys on standard input, is protected by its handle.
TEST_F(Channels, AProtectedOpenFileCannotBeOpenedForOutput) {
  dir.write_file("answers.txt", "k\n");
  // The file is opened on the disk directly, so the table has no channel for it and learns of it
  // from the handle alone.
  const FileResult<FileHandle> answers =
      disk.open_existing(path("answers.txt"), FileAccess::read_only);
  ASSERT_TRUE(answers.ok());
  channels.protect_open_file_from_output(answers.value);
  EXPECT_EQ(
      failure_of([&] { channels.open_channel(path("ANSWERS.TXT"), REPORT_CHANNEL, OUTPUT, AT); }),
      FAILURE_PERMISSION_DENIED);
  EXPECT_EQ(dir.read_file("answers.txt"), "k\n");
  // The handle still belongs to the test, which closes it itself.
  disk.close(answers.value);
}

TEST_F(Channels, AProtectedFileCannotBeOpenedForOutput) {
  dir.write_file("velogrid.txt", "Grid\r\n47, 8, 0.01, 0.02\r\n");
  // Protection by name needs no open channel: the file is refused for output although nothing has
  // opened it yet.
  channels.protect_from_output(path("velogrid.txt"));
  EXPECT_EQ(
      failure_of([&] { channels.open_channel(path("velogrid.txt"), REPORT_CHANNEL, OUTPUT, AT); }),
      FAILURE_PERMISSION_DENIED);
  EXPECT_EQ(dir.read_file("velogrid.txt"), "Grid\r\n47, 8, 0.01, 0.02\r\n");
  // Other files are opened and cut as usual, and the grid can still be read.
  dir.write_file("report.txt", "old");
  channels.open_channel(path("report.txt"), REPORT_CHANNEL, OUTPUT, AT);
  EXPECT_EQ(dir.read_file("report.txt"), "");
  channels.open_channel(path("velogrid.txt"), GRID_CHANNEL, INPUT, AT);
  EXPECT_EQ(drain(channels, GRID_CHANNEL), "Grid\r\n47, 8, 0.01, 0.02\r\n");
}

TEST_F(Channels, AProtectedNameWithoutAFileProtectsNothing) {
  // No file of this name exists at the time of the call, so there is nothing to protect, and the
  // later open for output creates the file as usual.
  channels.protect_from_output(path("velogrid.txt"));
  channels.open_channel(path("velogrid.txt"), REPORT_CHANNEL, OUTPUT, AT);
  channels.write_channel_bytes(REPORT_CHANNEL, "r", AT);
  channels.close_all_channels(AT);
  EXPECT_EQ(dir.read_file("velogrid.txt"), "r");
}

}  // namespace
}  // namespace velinterp
