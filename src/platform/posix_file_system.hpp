// The file system of this machine behind the FileSystem seam: POSIX calls on file
// descriptors, names matched to the files present as name_resolution.hpp describes.
//
// Files are opened with close-on-exec and never become the controlling terminal; a name is
// never expanded (no patterns, no shell). A call interrupted by a signal is made again, except
// an open, which waits only on a FIFO and reports the interruption (see FileSystem). An
// existing file is first opened under its name as typed, so that the file opened for every
// station costs one call to find.
#pragma once

#include "platform/file_system.hpp"

namespace velinterp {

class PosixFileSystem final : public FileSystem {
 public:
  FileResult<FileHandle> open_existing(std::string_view name, FileAccess access) override;
  // The file is made new (mode 0666 less the umask); an existing one is not touched and the
  // call is refused, so a name that exists goes through open_existing.
  FileResult<FileHandle> create(std::string_view name) override;
  FileResult<Done> set_position(FileHandle handle, std::uint64_t offset) override;
  // A terminal that has hung up has no more to read: 0, not an input/output fault.
  FileResult<std::size_t> read(FileHandle handle, std::byte* into, std::size_t size) override;
  // A count below size means the disk took no more (it is full); a write of which nothing
  // was taken reports the condition. Zero bytes on an ordinary file cut it at the position;
  // on anything else they do nothing.
  FileResult<std::size_t> write(FileHandle handle, const std::byte* from,
                                std::size_t size) override;
  FileResult<Done> close(FileHandle handle) override;
  bool is_character_device(FileHandle handle) override;
  FileResult<FileStamp> stamp(FileHandle handle) override;
  FileResult<FileStamp> stamp_of_name(std::string_view name) override;
  // One open and one status call.
  FileResult<OpenedFile> open_existing_described(std::string_view name, FileAccess access) override;
};

// The condition for an errno value. A missing entry (ENOENT) is "file not found" for the file
// itself and "path not found" when a directory on the path is missing.
FileCondition file_condition_of_errno(int error_number, bool directory_missing = false);

}  // namespace velinterp
