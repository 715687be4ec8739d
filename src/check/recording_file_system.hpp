// The file system of a check: every call goes to the real one, and the bytes read from each
// open file are kept, so that the check can show what the readers were given.
//
// The channels read an input file from its start, block after block; the copy kept is the
// bytes of the file opened last, from offset 0 up to the last one read, exactly as the
// readers saw them, even when the file is a pipe that cannot be read twice.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.hpp"

namespace velinterp {

class RecordingFileSystem final : public FileSystem {
 public:
  explicit RecordingFileSystem(FileSystem& file_system) : file_system_(file_system) {}

  // The bytes read so far from the file opened last (empty before any open).
  const std::string& bytes_read() const { return recording_.bytes; }

  FileResult<FileHandle> open_existing(std::string_view name, FileAccess access) override;
  FileResult<FileHandle> create(std::string_view name) override;
  FileResult<Done> set_position(FileHandle handle, std::uint64_t offset) override;
  FileResult<std::size_t> read(FileHandle handle, std::byte* into, std::size_t size) override;
  FileResult<std::size_t> write(FileHandle handle, const std::byte* from,
                                std::size_t size) override;
  FileResult<Done> close(FileHandle handle) override;
  bool is_character_device(FileHandle handle) override;
  FileResult<FileStamp> stamp(FileHandle handle) override;
  FileResult<FileStamp> stamp_of_name(std::string_view name) override;
  FileResult<OpenedFile> open_existing_described(std::string_view name, FileAccess access) override;

 private:
  struct Recording {
    FileHandle handle = -1;
    std::uint64_t position = 0;
    std::string bytes;
  };

  void start_recording(FileHandle handle) { recording_ = Recording{handle, 0, {}}; }

  FileSystem& file_system_;
  Recording recording_;
};

}  // namespace velinterp
