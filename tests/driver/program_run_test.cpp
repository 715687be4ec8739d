// The top of the program on a test screen and keyboard: how each way of ending a run ends
// (exit status, message, channels, display), which a piped run cannot show.
#include "driver/program_run.hpp"

#include <gtest/gtest.h>

#include <string>

#include "channels/program_end.hpp"
#include "support/empty_file_system.hpp"
#include "support/recording_rendering.hpp"
#include "support/scripted_key_source.hpp"

namespace velinterp {
namespace {

using test_support::EmptyFileSystem;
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

}  // namespace
}  // namespace velinterp
