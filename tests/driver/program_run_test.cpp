// The top of the program on a test screen and keyboard: how each way of ending a run ends
// (exit status, message, channels, display), which a piped run cannot show.
#include "driver/program_run.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "channels/program_end.hpp"
#include "platform/posix_file_system.hpp"
#include "support/empty_file_system.hpp"
#include "support/faulty_file_system.hpp"
#include "support/recording_rendering.hpp"
#include "support/scripted_key_source.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::EmptyFileSystem;
using test_support::FaultPlan;
using test_support::RecordingRendering;
using test_support::ScriptedKeySource;

std::string after_banner(const RecordingRendering& screen) {
  // The banner is 18 rows, then two empty ones.
  const std::string& text = screen.transcript();
  std::size_t position = 0;
  for (int row = 0; row < 20; ++row)
    position = text.find('\n', position) + 1;
  return text.substr(position);
}

class ProgramRunEnd : public ::testing::Test {
 protected:
  void TearDown() override { clear_break(); }

  EmptyFileSystem files;
  RecordingRendering screen;
};

TEST_F(ProgramRunEnd, StopAnswerEndsNormallyWithStatusZero) {
  ScriptedKeySource keys("n\rok\r");
  EXPECT_EQ(run_velinterp(files, screen, keys), 0);
  EXPECT_EQ(after_banner(screen),
            "Enter coordinates file name for interpolation or k for keyboard: n\n"
            "- File name 'n' stops the program without any computation, o.k.? ok\nEND\n");
  EXPECT_EQ(files.opens, 0);
  EXPECT_TRUE(screen.restored());
  EXPECT_FALSE(screen.failure_colours());
}

TEST_F(ProgramRunEnd, BreakKeyAtAQuestionEndsSilentlyWithStatusZero) {
  ScriptedKeySource keys("stat");
  keys.break_at_wait(2);
  EXPECT_EQ(run_velinterp(files, screen, keys), 0);
  EXPECT_EQ(after_banner(screen),
            "Enter coordinates file name for interpolation or k for keyboard: st");
  EXPECT_EQ(keys.keys_left(), 0u);  // the keys typed ahead are dropped
  EXPECT_FALSE(break_requested());
  EXPECT_TRUE(screen.restored());
  EXPECT_EQ(files.opens, 0);
}

TEST_F(ProgramRunEnd, FailureIsReportedWithItsLocationAndStatusOne) {
  ScriptedKeySource keys("stations.txt\rreport.txt\r");
  EXPECT_EQ(run_velinterp(files, screen, keys), 1);
  EXPECT_EQ(after_banner(screen),
            "Enter coordinates file name for interpolation or k for keyboard: stations.txt\n"
            "\nError 53 at pgm-ctr: 719");
  EXPECT_TRUE(screen.failure_colours());
  EXPECT_TRUE(screen.restored());
  EXPECT_EQ(keys.keys_left(), std::string("report.txt\r").size());
}

TEST_F(ProgramRunEnd, ExhaustedMemoryIsFailureSevenAtTheCallInProgress) {
  files.out_of_memory = true;
  ScriptedKeySource keys("stations.txt\r");
  EXPECT_EQ(run_velinterp(files, screen, keys), 1);
  EXPECT_EQ(after_banner(screen),
            "Enter coordinates file name for interpolation or k for keyboard: stations.txt\n"
            "\nError 7 at pgm-ctr: 719");
}

TEST_F(ProgramRunEnd, BreakFlagLeftFromBeforeTheRunIsIgnored) {
  request_break();
  ScriptedKeySource keys("n\r\r");
  EXPECT_EQ(run_velinterp(files, screen, keys), 0);
  EXPECT_NE(screen.transcript().find("END\n"), std::string::npos);
}

// A run on real files in a fresh directory, made the current one for the test (the grid file
// is always looked up there), through a file system that fails on demand.
class ProgramRunOnDisk : public ::testing::Test {
 protected:
  ProgramRunOnDisk() : previous_directory_(std::filesystem::current_path()) {
    dir.write_file("velogrid.txt",
                   "Small grid\r\n0, 0, 0.0150, 0.0200\r\n0, 1, 0.0150, 0.0200\r\n");
    std::filesystem::current_path(dir.path());
  }
  ~ProgramRunOnDisk() override {
    std::filesystem::current_path(previous_directory_);
    clear_break();
  }

  test_support::TempDir dir;
  PosixFileSystem disk;
  RecordingRendering screen;

 private:
  std::filesystem::path previous_directory_;
};

TEST_F(ProgramRunOnDisk, FailureWhileClosingAtTheEndIsNotReported) {
  FaultPlan plan;
  plan.close = {2, FileCondition::general_failure};  // the report; the 1st is the grid file
  test_support::FaultyFileSystem files(disk, plan);
  ScriptedKeySource keys("k\rreport.txt\rHeading\rEND\r");

  EXPECT_EQ(run_velinterp(files, screen, keys), 0);
  EXPECT_EQ(files.counts().closes, 2u);
  EXPECT_FALSE(screen.failure_colours());
  const std::string& transcript = screen.transcript();
  EXPECT_EQ(transcript.substr(transcript.size() - 4), "END\n");
}

// Standard error as a test sees it: the lines, and whether the screen was put back before.
class RecordingDiagnostics final : public OutputSink {
 public:
  explicit RecordingDiagnostics(const RecordingRendering& screen) : screen_(screen) {}
  void write_all(std::string_view bytes) override {
    text += bytes;
    after_screen_restored = screen_.restored();
  }
  std::string text;
  bool after_screen_restored = false;

 private:
  const RecordingRendering& screen_;
};

struct FaultWordsCase {
  const char* what;
  FaultPlan plan;
  std::string words;
};

// Failures that only a failing disk gives, told in words once the screen is back.
TEST_F(ProgramRunOnDisk, AFailureIsToldInWordsAfterTheScreenIsPutBack) {
  dir.write_file("stations.txt", "Stations\r\nORIGIN, 0, 0\r\n");
  FaultPlan full_disk;
  full_disk.disk_capacity = 440;  // the header block is 436 bytes
  FaultPlan open_refused;
  // The coordinates file, the report's name looked up, then the grid for line 6.
  open_refused.open = {3, FileCondition::too_many_open_files};
  FaultPlan read_fault;
  read_fault.read = {3, FileCondition::general_failure};  // coordinates, grid header, grid scan
  FaultPlan close_fault;
  close_fault.close = {1, FileCondition::general_failure};  // the grid after line 6
  const FaultWordsCase cases[] = {
      {"full disk", full_disk,
       "velinterp: cannot write the report file \"report.txt\": the disk is full (error 61 at "
       "2137)\n"},
      {"open refused", open_refused,
       "velinterp: cannot open the grid file \"velogrid.txt\": too many files are open (error 67 "
       "at 976)\n"},
      {"read fault", read_fault,
       "velinterp: cannot open the grid file \"velogrid.txt\": input/output error (error 57 "
       "at 1542)\n"},
      {"close fault", close_fault,
       "velinterp: cannot close the grid file \"velogrid.txt\": input/output error (error 57 at "
       "1033)\n"},
  };
  for (const FaultWordsCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "report.txt");
    RecordingRendering run_screen;
    RecordingDiagnostics diagnostics(run_screen);
    test_support::FaultyFileSystem files(disk, c.plan);
    ScriptedKeySource keys("stations.txt\rreport.txt\r");
    RunSettings settings;
    settings.diagnostics = &diagnostics;
    EXPECT_EQ(run_velinterp(files, run_screen, keys, settings), 1);
    EXPECT_EQ(diagnostics.text, c.words);
    EXPECT_TRUE(diagnostics.after_screen_restored);
  }
}

// Standard output that refuses the console's text (a full disk, a pipe whose reader has gone):
// a report sent to the screen fails at once as one sent to CONS: does, at the place of its
// first line; the console itself goes on without being seen, and the run ends with status 1
// and a line on standard error.
TEST_F(ProgramRunOnDisk, ConsoleTextThatStandardOutputRefusesIsNotLostInSilence) {
  struct StringSink final : OutputSink {
    void write_all(std::string_view bytes) override { text += bytes; }
    std::string text;
  };
  const std::string console_lost =
      "velinterp: standard output refused the console's text (error 61); the run went on "
      "without showing it\n";
  struct Case {
    const char* answers;
    const char* console_end;
  };
  const Case CASES[] = {
      {"k\rSCRN:\rHeading\rEND\r", "\nError 61 at pgm-ctr: 781"},
      {"k\rreport.txt\rHeading\rEND\r", "END\n"},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.answers);
    RecordingRendering refusing;
    refusing.refuse_output(FileCondition::disk_full);
    ScriptedKeySource keys(c.answers);
    StringSink standard_error;
    RunSettings settings;
    settings.diagnostics = &standard_error;
    EXPECT_EQ(run_velinterp(disk, refusing, keys, settings), 1);
    EXPECT_TRUE(refusing.transcript().ends_with(c.console_end)) << refusing.transcript();
    EXPECT_TRUE(standard_error.text.ends_with(console_lost)) << standard_error.text;
  }
  EXPECT_NE(dir.read_file("report.txt").find("Heading\r\n"), std::string::npos);
}

TEST_F(ProgramRunOnDisk, FullDiskStopsTheStationLineWhereItStands) {
  const std::string header_and_first_piece =
      "Interpolated Station Velocities From 1 Degree * 1 Degree Velocity Field Grid\r\n"
      "----------------------------------------------------------------------------\r\n"
      "Geographic v(Lat), v(Long)  and geocentric v(X), v(Y), v(Z) velocities [m/a]\r\n"
      "\r\n"
      "Heading\r\n"
      "Interpolated from Small grid\r\n"
      "\r\n"
      "Station  Latitude Longitude    v(Lat)  v(Long)    v(X)     v(Y)     v(Z)  no\r\n"
      "----------------------------------------------------------------------------\r\n"
      "\r\n"
      "ORIGIN    ";
  FaultPlan plan;
  plan.disk_capacity = header_and_first_piece.size() + 3;
  test_support::FaultyFileSystem files(disk, plan);
  ScriptedKeySource keys("k\rreport.txt\rHeading\rORIGIN, 0, 0\rEND\r");

  EXPECT_EQ(run_velinterp(files, screen, keys), 1);
  const std::string& transcript = screen.transcript();
  const std::string message = "ORIGIN, 0, 0\n\nError 61 at pgm-ctr: 2150";
  EXPECT_EQ(transcript.substr(transcript.size() - message.size()), message);
  EXPECT_EQ(dir.read_file("report.txt"), header_and_first_piece + "  0");
}

// What a run leaves: the report file, the console and the exit status (the failure number
// and location are in the console's last line).
struct RunOutcome {
  std::string report;
  std::string console;
  int status = 0;
  std::size_t writes = 0;
  bool operator==(const RunOutcome& other) const {
    return report == other.report && console == other.console && status == other.status;
  }
  friend void PrintTo(const RunOutcome& outcome, std::ostream* out) {
    const std::size_t last_row = outcome.console.rfind('\n', outcome.console.size() - 2);
    *out << "status " << outcome.status << ", " << outcome.report.size()
         << " report bytes, console ending "
         << testing::PrintToString(outcome.console.substr(last_row + 1));
  }
};

class ReportLineWriting : public ProgramRunOnDisk {
 protected:
  ReportLineWriting() {
    dir.write_file("stations.txt", "Stations\r\nORIGIN, 0, 0\r\nFAR, 40, 40\r\nEAST, 0.5, 0.7\r\n");
  }

  RunOutcome run(std::string_view answers, const FaultPlan& plan, bool gather) {
    std::filesystem::remove(dir / "report.txt");
    test_support::FaultyFileSystem files(disk, plan);
    RecordingRendering console;
    ScriptedKeySource keys(answers);
    RunOutcome outcome;
    outcome.status = run_velinterp(files, console, keys, RunSettings{nullptr, LineWriting{gather}});
    outcome.report = dir.read_file("report.txt");
    outcome.console = console.transcript();
    outcome.writes = files.counts().writes;
    return outcome;
  }
};

// A disk that is full, or cannot be written, from every byte of the report on: the gathered
// lines leave what the texts written one by one leave.
TEST_F(ReportLineWriting, EveryFailingByteEndsTheRunAsTheWriteThrough) {
  struct Dialogue {
    const char* mode;
    std::string_view answers;
  };
  const Dialogue dialogues[] = {
      {"file mode", "stations.txt\rreport.txt\r"},
      {"keyboard mode", "k\rreport.txt\rHeading\rORIGIN, 0, 0\rFAR, 40, 40\rEAST, 0.5, 0.7\rEND\r"},
  };
  for (const auto& [mode, answers] : dialogues) {
    const RunOutcome whole = run(answers, {}, true);
    ASSERT_EQ(whole.status, 0);
    ASSERT_NE(whole.report.find("Useless extrapolation"), std::string::npos);
    // One write per report line (14 of them), the cut at the open and the one at the close.
    EXPECT_EQ(whole.writes, 14u + 2u);
    EXPECT_GT(run(answers, {}, false).writes, whole.writes);
    for (std::uint64_t byte = 0; byte < whole.report.size(); ++byte) {
      FaultPlan disk_full;
      disk_full.disk_capacity = byte;
      FaultPlan bad_spot;
      bad_spot.bad_spot = test_support::BadSpot{byte, FileCondition::general_failure};
      for (const FaultPlan& plan : {disk_full, bad_spot}) {
        const RunOutcome gathered = run(answers, plan, true);
        const RunOutcome written_through = run(answers, plan, false);
        ASSERT_EQ(gathered.status, 1) << mode << ", byte " << byte;
        ASSERT_EQ(gathered, written_through) << mode << ", byte " << byte;
        ASSERT_EQ(gathered.report, whole.report.substr(0, gathered.report.size()));
      }
    }
  }
}

}  // namespace
}  // namespace velinterp
