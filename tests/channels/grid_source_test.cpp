/*
 * Checks when a grid file read once may be used again without reading it anew, and when it may
 * not. A station opens the file with open_unchanged, reads it through the channel table if it is
 * not the kept one, then calls keep_what_was_read and closes. The source and the tests share one
 * channel number, so the bytes are taken from the very file the source opened. The kept number
 * stands for one reading: it stays the same while the file does, changes after a rewrite, and is
 * absent when nothing is kept.
 */
#include "channels/grid_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/posix_file_system.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::TempDir;

constexpr FailureLocation AT = 1542;
constexpr ChannelNumber GRID = 2;

class GridSourceTest : public testing::Test {
 protected:
  // Each grid written gets a modification time of its own, so that a rewrite is seen.
  void write_grid(std::string_view bytes) {
    dir_.write_file("grid.txt", bytes);
    // The first write is stamped one second ahead, the second two, so two quick writes never share
    // a time.
    std::filesystem::last_write_time(
        dir_ / "grid.txt",
        std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++grids_written_));
  }
  // Every byte of the open grid, as a full read takes them.
  std::string read_all() {
    std::string bytes;
    while (const std::optional<std::uint8_t> byte = channels_.peek_channel_byte(GRID, AT)) {
      bytes += static_cast<char>(*byte);
      channels_.advance_channel_byte(GRID);
    }
    return bytes;
  }
  // A station's open: whether it found the kept file; a file it had to read is read, kept
  // when it may be, and closed.
  bool station_open() {
    const bool unchanged = source_.open_unchanged(AT);
    if (!unchanged) {
      read_all();
      if (source_.may_keep())
        source_.keep_what_was_read(AT);
    }
    // Runs on both paths, since open_unchanged leaves the file open even when it is the kept one.
    source_.close(AT);
    return unchanged;
  }

  // Order matters: the name comes from the directory, the table uses the files, and the source
  // uses both table and name.
  TempDir dir_;
  int grids_written_ = 0;
  PosixFileSystem files_;
  ChannelTable channels_{files_};
  std::string name_ = (dir_ / "grid.txt").string();
  GridSource source_{channels_, name_, GRID};
};

TEST_F(GridSourceTest, TheFileReadOnceIsUnchangedUntilItIsRewritten) {
  write_grid("Grid\r\n50, 10, 1, 2\r\n");
  EXPECT_FALSE(source_.kept_number());
  EXPECT_FALSE(station_open());
  const std::optional<KeptGridNumber> first = source_.kept_number();
  ASSERT_TRUE(first);
  EXPECT_TRUE(station_open());
  EXPECT_TRUE(station_open());
  EXPECT_EQ(source_.kept_number(), first);

  // The same length as before, so the size alone could not show the change.
  write_grid("Grid\r\n51, 11, 1, 2\r\n");
  EXPECT_FALSE(station_open());
  ASSERT_TRUE(source_.kept_number());
  EXPECT_NE(source_.kept_number(), first);
  EXPECT_TRUE(station_open());
}

TEST_F(GridSourceTest, AFileThatChangesWhileItIsReadIsNotKept) {
  write_grid("Grid\r\n50, 10, 1, 2\r\n");
  EXPECT_FALSE(source_.open_unchanged(AT));
  // Written directly while the source has the file open, so the contents no longer match those
  // found at the open.
  dir_.write_file("grid.txt", "Grid\r\n50, 10, 1, 2\r\n51, 11, 3, 4\r\n");
  EXPECT_EQ(read_all(), "Grid\r\n50, 10, 1, 2\r\n51, 11, 3, 4\r\n");
  EXPECT_FALSE(source_.keep_what_was_read(AT));
  source_.close(AT);
  EXPECT_FALSE(source_.kept_number());
  EXPECT_FALSE(station_open());
  EXPECT_TRUE(station_open());
}

TEST_F(GridSourceTest, AFileTooLargeToKeepIsNotTriedAgainUntilItChanges) {
  write_grid("Grid\r\n50, 10, 1, 2\r\n");
  EXPECT_FALSE(source_.open_unchanged(AT));
  EXPECT_TRUE(source_.may_keep());
  source_.mark_too_large();
  EXPECT_FALSE(source_.may_keep());
  source_.close(AT);
  // The mark outlasts the close: the unchanged file may still not be kept.
  EXPECT_FALSE(source_.open_unchanged(AT));
  EXPECT_FALSE(source_.may_keep());
  source_.close(AT);

  write_grid("Grid\r\n");
  EXPECT_FALSE(source_.open_unchanged(AT));
  EXPECT_TRUE(source_.may_keep());
  source_.close(AT);
}

TEST_F(GridSourceTest, KeptRecordsGivenUpAreReadAgainOnTheSameOpen) {
  write_grid("Grid\r\n50, 10, 1, 2\r\n");
  station_open();
  ASSERT_TRUE(source_.open_unchanged(AT));
  // Drops the kept number but leaves the file open at its first byte.
  source_.read_from_start(AT);
  EXPECT_FALSE(source_.kept_number());
  EXPECT_EQ(read_all(), "Grid\r\n50, 10, 1, 2\r\n");
  source_.close(AT);
}

}  // namespace
}  // namespace velinterp
