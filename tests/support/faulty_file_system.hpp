// A file system for tests that passes every call to another one and fails on demand, the
// way a full disk, a failing drive or a process out of file handles would.
//
// Calls of each kind are counted from 1, over all handles together; a CallFault names the
// call of its kind that is refused (and, with and_after, every later one too). A refused call
// does not reach the wrapped file system, except close, which closes the handle all the same
// so that a test leaks nothing. Typical use:
//
//   PosixFileSystem disk;
//   FaultPlan plan;
//   plan.disk_capacity = 100;                                      // short write at byte 100
//   plan.bad_spot = BadSpot{200, FileCondition::general_failure};  // a write over byte 200 fails
//   plan.read = {3, FileCondition::general_failure};               // 3rd read fails
//   plan.open = {2, FileCondition::too_many_open_files, true};     // 2nd open and later fail
//   FaultyFileSystem faulty(disk, plan);
//   ... run the code under test on faulty ...
//   EXPECT_EQ(faulty.counts().bytes_written, 100u);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/file_system.hpp"

namespace velinterp::test_support {

struct CallFault {
  std::size_t call = 0;  // the refused call of its kind, 1 for the first; 0 for none
  FileCondition condition = FileCondition::general_failure;
  bool and_after = false;  // refuse every later call of the kind as well

  bool hits(std::size_t call_number) const {
    return call != 0 && (call_number == call || (and_after && call_number > call));
  }
};

// A spot on the disk that cannot be written, like a bad sector: a write that would put a byte
// at this offset, counted in bytes written through this file system (all files together), is
// refused whole with the condition and takes nothing.
struct BadSpot {
  std::uint64_t offset = 0;
  FileCondition condition = FileCondition::general_failure;
};

// One write call that takes only the first bytes it is given and returns their count, as a
// write interrupted by a signal may; later writes are whole again.
struct ShortWrite {
  std::size_t call = 0;  // the write call cut, 1 for the first; 0 for none
  std::size_t bytes = 0;
};

struct FaultPlan {
  // Room on the disk, in bytes written through this file system (all files together). The
  // write that would go past it takes only the bytes up to it and returns that count; a later
  // write of one byte or more takes nothing and reports disk_full. Zero-byte writes (cutting
  // a file) pass.
  std::optional<std::uint64_t> disk_capacity;
  std::optional<BadSpot> bad_spot;
  ShortWrite short_write;
  CallFault open;  // open_existing and open_existing_described
  CallFault create;
  CallFault set_position;
  CallFault read;
  CallFault write;  // zero-byte writes count as write calls
  CallFault close;
  CallFault stamp;  // stamp of a handle, also the one that open_existing_described gives
  CallFault stamp_of_name;
};

// Every call made, refused ones included; the byte counts are what the calls took or gave.
struct FileCallCounts {
  std::size_t opens = 0;
  std::size_t creates = 0;
  std::size_t set_positions = 0;
  std::size_t reads = 0;
  std::size_t writes = 0;
  std::size_t closes = 0;
  std::size_t stamps = 0;
  std::size_t stamps_of_names = 0;
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;
};

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& wrapped, FaultPlan plan = {});

  // The plan may be changed between calls; the counts go on.
  FaultPlan& plan() { return plan_; }
  const FileCallCounts& counts() const { return counts_; }

  FileResult<FileHandle> open_existing(std::string_view name, FileAccess access) override;
  // The open that the channels make for input: counted and refused as an open, and its stamp
  // as a stamp call, which when refused leaves the file opened without a stamp.
  FileResult<OpenedFile> open_existing_described(std::string_view name, FileAccess access) override;
  FileResult<FileHandle> create(std::string_view name) override;
  FileResult<Done> set_position(FileHandle handle, std::uint64_t offset) override;
  FileResult<std::size_t> read(FileHandle handle, std::byte* into, std::size_t size) override;
  FileResult<std::size_t> write(FileHandle handle, const std::byte* from,
                                std::size_t size) override;
  FileResult<Done> close(FileHandle handle) override;
  bool is_character_device(FileHandle handle) override;
  FileResult<FileStamp> stamp(FileHandle handle) override;
  FileResult<FileStamp> stamp_of_name(std::string_view name) override;

 private:
  FileSystem& wrapped_;
  FaultPlan plan_;
  FileCallCounts counts_;
};

}  // namespace velinterp::test_support
