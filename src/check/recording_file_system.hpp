// The file system of a check: every call goes to the real one, and the bytes read from each
// open file are kept, so that the check can show what the readers were given.
//
// The channels read an input file from its start, block after block; the copy kept is the
// bytes of the file opened last, from offset 0 up to the last one read, exactly as the
// readers saw them, even when the file is a pipe that cannot be read twice.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forwarding_file_system.hpp"

namespace velinterp {

class RecordingFileSystem final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  // The bytes read so far from the file opened last (empty before any open).
  const std::string& bytes_read() const { return recording_.bytes; }

  FileResult<FileHandle> open_existing(std::string_view name, FileAccess access) override;
  FileResult<OpenedFile> open_existing_described(std::string_view name, FileAccess access) override;
  FileResult<Done> set_position(FileHandle handle, std::uint64_t offset) override;
  FileResult<std::size_t> read(FileHandle handle, std::byte* into, std::size_t size) override;

 private:
  struct Recording {
    FileHandle handle = -1;
    std::uint64_t position = 0;
    std::string bytes;
  };

  void start_recording(FileHandle handle) { recording_ = Recording{handle, 0, {}}; }

  Recording recording_;
};

}  // namespace velinterp
