// Result files that fail while the stations are written: the run stops there with the
// failure's number and location, and the report and the result files keep what was written.
#include "driver/result_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "channels/program_end.hpp"
#include "driver/program_run.hpp"
#include "output/csv_results.hpp"
#include "platform/forwarding_file_system.hpp"
#include "platform/posix_file_system.hpp"
#include "support/recording_rendering.hpp"
#include "support/scripted_key_source.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::RecordingRendering;
using test_support::ScriptedKeySource;
using test_support::TempDir;

// The disk, except that the Nth write to the file opened or created under one name finds the
// disk full.
class FailingFile final : public ForwardingFileSystem {
 public:
  FailingFile(FileSystem& disk, std::string name, int failing_write)
      : ForwardingFileSystem(disk), name_(std::move(name)), failing_write_(failing_write) {}

  FileResult<FileHandle> open_existing(std::string_view name, FileAccess access) override {
    return watch(name, ForwardingFileSystem::open_existing(name, access));
  }
  FileResult<OpenedFile> open_existing_described(std::string_view name,
                                                 FileAccess access) override {
    FileResult<OpenedFile> opened = ForwardingFileSystem::open_existing_described(name, access);
    if (opened.ok() && name == name_)
      watched_ = opened.value.handle;
    return opened;
  }
  FileResult<FileHandle> create(std::string_view name) override {
    return watch(name, ForwardingFileSystem::create(name));
  }
  FileResult<std::size_t> write(FileHandle handle, const std::byte* from,
                                std::size_t size) override {
    if (handle == watched_ && size > 0 && ++writes_ == failing_write_)
      return refused<std::size_t>(FileCondition::disk_full);
    return ForwardingFileSystem::write(handle, from, size);
  }

 private:
  FileResult<FileHandle> watch(std::string_view name, FileResult<FileHandle> opened) {
    if (opened.ok() && name == name_)
      watched_ = opened.value;
    return opened;
  }

  std::string name_;
  int failing_write_;
  FileHandle watched_ = -1;
  int writes_ = 0;
};

class ResultFileFailure : public testing::Test {
 protected:
  ResultFileFailure() : previous_directory_(std::filesystem::current_path()) {
    dir_.write_file("velogrid.txt", "Grid\r\n47, 7, 0.0151, 0.0203\r\n47, 8, 0.0153, 0.0207\r\n");
    dir_.write_file("stations.txt",
                    "Stations\r\nONE, 47.1, 7.2\r\nTWO, 47.2, 7.3\r\nTHREE, 47.3, 7.4\r\n");
    std::filesystem::current_path(dir_.path());
  }
  ~ResultFileFailure() override {
    std::filesystem::current_path(previous_directory_);
    clear_break();
  }

  TempDir dir_;

 private:
  std::filesystem::path previous_directory_;
};

TEST_F(ResultFileFailure, FullDiskAtAStationsRowStopsTheRunWithTheReportAsFarAsItGot) {
  PosixFileSystem disk;
  FailingFile files(disk, "out.csv", 3);  // the header row, ONE's row, then TWO's
  RecordingRendering screen;
  ScriptedKeySource keys("stations.txt\rreport.txt\r");
  RunSettings settings;
  settings.options.csv = "out.csv";

  EXPECT_EQ(run_velinterp(files, screen, keys, settings), 1);
  const std::string& console = screen.transcript();
  const std::string failure = "Error 61 at pgm-ctr: 2333";
  ASSERT_GE(console.size(), failure.size());
  EXPECT_EQ(console.substr(console.size() - failure.size()), failure);

  // TWO's report line was written before its row failed; THREE was never read.
  const std::string report = dir_.read_file("report.txt");
  EXPECT_NE(report.find("\r\nTWO "), std::string::npos);
  EXPECT_EQ(report.find("THREE"), std::string::npos);
  const std::string csv = dir_.read_file("out.csv");
  EXPECT_EQ(csv.rfind(csv_header_row(), 0), 0u);
  EXPECT_NE(csv.find("\nONE,"), std::string::npos);
  EXPECT_EQ(csv.find("TWO"), std::string::npos);
}

}  // namespace
}  // namespace velinterp
