// A line gathered into one write: when the file system does not take all of it, the rest goes
// piece by piece, and the failure, its location and the bytes in the file are those of the
// pieces written one by one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "channels/channel_table.hpp"
#include "platform/posix_file_system.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::BadSpot;
using test_support::FaultPlan;
using test_support::FaultyFileSystem;
using test_support::TempDir;
using LinePiece = ChannelTable::LinePiece;

constexpr FailureLocation AT_OPEN = 700;
constexpr FailureLocation AT_END = 805;
// "ABCDEF\r\n": an empty piece between the first two, each piece its own location.
const std::vector<LinePiece> PIECES = {{"AB", 801}, {"", 802}, {"CDE", 803}, {"F", 804}};

enum class Writing { gathered, piece_by_piece };

struct Outcome {
  std::string file;
  int failure = 0;
  FailureLocation location = 0;
  std::size_t line_writes = 0;  // write calls for the line
  bool operator==(const Outcome& other) const {
    return file == other.file && failure == other.failure && location == other.location;
  }
};

// One line written on a fresh report, with the plan's faults applying to the line only.
Outcome write_line(const TempDir& dir, Writing writing, const std::vector<LinePiece>& pieces,
                   const FaultPlan& plan, std::string_view file_name = "report.txt") {
  PosixFileSystem disk;
  FaultyFileSystem file_system(disk);
  Outcome outcome;
  {
    ChannelTable channels(file_system);
    channels.open_channel((dir / file_name).string(), REPORT_CHANNEL, ChannelDirection::output,
                          AT_OPEN);
    // Write calls of the plan count from the line's first one.
    const std::size_t writes_before = file_system.counts().writes;
    file_system.plan() = plan;
    for (std::size_t* call :
         {&file_system.plan().write.call, &file_system.plan().short_write.call}) {
      *call += *call != 0 ? writes_before : 0;
    }
    try {
      if (writing == Writing::gathered) {
        channels.write_gathered_line(REPORT_CHANNEL, pieces, AT_END);
      } else {
        for (const LinePiece& piece : pieces) {
          channels.write_channel_bytes(REPORT_CHANNEL, piece.bytes, piece.at);
        }
        channels.end_channel_line(REPORT_CHANNEL, AT_END);
      }
    } catch (const RunError& error) {
      outcome.failure = error.number;
      outcome.location = error.location;
    }
    outcome.line_writes = file_system.counts().writes - writes_before;
  }
  if (file_name != "/dev/null") {
    outcome.file = dir.read_file(file_name);
  }
  return outcome;
}

FaultPlan bad_spot_at(std::uint64_t offset) {
  FaultPlan plan;
  plan.bad_spot = BadSpot{offset, FileCondition::general_failure};
  return plan;
}

FaultPlan disk_full_at(std::uint64_t offset) {
  FaultPlan plan;
  plan.disk_capacity = offset;
  return plan;
}

TEST(GatheredLine, ARefusedOrShortWriteEndsAsThePieceByPieceWrite) {
  struct Case {
    const char* what;
    FaultPlan plan;
    Outcome expected;
  };
  const Case cases[] = {
      {"no fault", {}, {"ABCDEF\r\n", 0, 0}},
      // The gathered write is refused with nothing taken; so is the first piece written again.
      {"refused at the start", bad_spot_at(0), {"", FAILURE_DEVICE_FAULT, 801}},
      {"refused at a piece boundary", bad_spot_at(2), {"AB", FAILURE_DEVICE_FAULT, 803}},
      {"refused inside a piece", bad_spot_at(3), {"AB", FAILURE_DEVICE_FAULT, 803}},
      {"refused inside the line end", bad_spot_at(7), {"ABCDEF", FAILURE_DEVICE_FAULT, AT_END}},
      // A short gathered write: the rest of the piece it stopped in is written again.
      {"short at a piece boundary", disk_full_at(2), {"AB", FAILURE_DISK_FULL, 803}},
      {"short inside a piece", disk_full_at(4), {"ABCD", FAILURE_DISK_FULL, 803}},
      {"short inside the line end", disk_full_at(7), {"ABCDEF\r", FAILURE_DISK_FULL, AT_END}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Outcome gathered = write_line(dir, Writing::gathered, PIECES, c.plan);
    const Outcome piece_by_piece = write_line(dir, Writing::piece_by_piece, PIECES, c.plan);
    EXPECT_EQ(gathered, c.expected) << c.what;
    EXPECT_EQ(piece_by_piece, c.expected) << c.what;
  }
  EXPECT_EQ(write_line(dir, Writing::gathered, PIECES, {}).line_writes, 1u);
  EXPECT_EQ(write_line(dir, Writing::piece_by_piece, PIECES, {}).line_writes, 4u);
}

TEST(GatheredLine, AfterAWriteTheFileSystemRecoversFromTheLineIsWholeOnce) {
  struct Case {
    const char* what;
    FaultPlan plan;
    std::size_t line_writes;
  };
  FaultPlan refused_once;
  refused_once.write = {1, FileCondition::general_failure};
  FaultPlan short_in_a_piece;
  short_in_a_piece.short_write = {1, 3};  // then "DE", "F", the line end
  FaultPlan short_in_the_line_end;
  short_in_the_line_end.short_write = {1, 7};  // then "\n"
  const Case cases[] = {
      {"refused once", refused_once, 5},
      {"short inside a piece", short_in_a_piece, 4},
      {"short inside the line end", short_in_the_line_end, 2},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Outcome outcome = write_line(dir, Writing::gathered, PIECES, c.plan);
    EXPECT_EQ(outcome, (Outcome{"ABCDEF\r\n", 0, 0})) << c.what;
    EXPECT_EQ(outcome.line_writes, c.line_writes) << c.what;
  }
}

TEST(GatheredLine, ALineLongerThanTheSmallBufferIsWrittenTheSameWay) {
  const std::string line = "x" + std::string(5000, 'h') + "\r\n";
  const std::vector<LinePiece> pieces = {{std::string_view(line).substr(0, 1), 801},
                                         {std::string_view(line).substr(1, 5000), 802}};
  TempDir dir;
  EXPECT_EQ(write_line(dir, Writing::gathered, pieces, {}).file, line);
  const Outcome cut = write_line(dir, Writing::gathered, pieces, disk_full_at(3000));
  EXPECT_EQ(cut, (Outcome{line.substr(0, 3000), FAILURE_DISK_FULL, 802}));
}

TEST(GatheredLine, ADeviceGetsThePiecesOneByOne) {
  TempDir dir;
  // /dev/null is a character device: a device stream, not a disk file.
  const Outcome device = write_line(dir, Writing::gathered, PIECES, {}, "/dev/null");
  EXPECT_EQ(device.failure, 0);
  EXPECT_EQ(device.line_writes, 4u);
}

}  // namespace
}  // namespace velinterp
