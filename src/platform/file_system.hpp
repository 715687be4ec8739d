// The file system as the channels see it: a handful of calls that a test can replace.
//
// Every call reports a refusal as a FileCondition, the condition the operating system gave,
// which the channels turn into a failure number. Names are the bytes the user typed (code
// page 437, cut to the longest file name); how they are matched against a case-sensitive file
// system is the implementation's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velinterp {

// What the operating system reported when it refused a call.
enum class FileCondition {
  none,
  access_denied,        // 75
  file_not_found,       // 53
  path_not_found,       // 76
  too_many_open_files,  // 67
  insufficient_memory,  // 7
  invalid_drive,        // 68 (also an unknown unit, a device that cannot be opened)
  write_protected,      // 70
  sharing_violation,    // 70
  general_failure,      // 57 (an input/output fault)
  disk_full,            // 61
  bad_name,             // 64 (a name too long for the file system)
  // A signal ended the wait of an open (a FIFO without its partner); the open may be made again.
  interrupted,
};

template <class T>
struct FileResult {
  T value{};
  FileCondition failure = FileCondition::none;
  bool ok() const { return failure == FileCondition::none; }
};

// The result of a call that the file system refused with the condition.
template <class T>
FileResult<T> refused(FileCondition condition) {
  FileResult<T> result;
  result.failure = condition;
  return result;
}

struct Done {};

using FileHandle = int;

enum class FileAccess { read_only, write_only };

// Identity and state of an open file: equal identities are the same file; a changed size,
// modification time, change time or identity means the file was replaced or rewritten. The
// change time is the one a writer cannot put back: a file rewritten in place with its size
// and modification time restored still shows it.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
  bool same_file(const FileStamp& other) const {
    return device == other.device && inode == other.inode;
  }
};

// An existing file just opened, with what the channels ask about it next.
struct OpenedFile {
  FileHandle handle = -1;
  bool character_device = false;
  std::optional<FileStamp> stamp;  // none when the system could not tell
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file; file_not_found when there is none. An open that waits (a FIFO
  // waits for its other end) and is interrupted by a signal reports interrupted.
  virtual FileResult<FileHandle> open_existing(std::string_view name, FileAccess access) = 0;
  // Creates an empty file (normal attributes) open for writing.
  virtual FileResult<FileHandle> create(std::string_view name) = 0;
  virtual FileResult<Done> set_position(FileHandle handle, std::uint64_t offset) = 0;
  // Reads up to size bytes at the position; 0 at the end of the data.
  virtual FileResult<std::size_t> read(FileHandle handle, std::byte* into, std::size_t size) = 0;
  // Writes at the position and returns how many bytes were taken; writing zero bytes cuts
  // the file off at the position.
  virtual FileResult<std::size_t> write(FileHandle handle, const std::byte* from,
                                        std::size_t size) = 0;
  virtual FileResult<Done> close(FileHandle handle) = 0;
  virtual bool is_character_device(FileHandle handle) = 0;
  virtual FileResult<FileStamp> stamp(FileHandle handle) = 0;
  // The stamp of the existing file a name resolves to, without opening it.
  virtual FileResult<FileStamp> stamp_of_name(std::string_view name) = 0;

  // Opens an existing file as open_existing does and tells at once whether it is a character
  // device and what its stamp is. This default asks open_existing, is_character_device and
  // stamp in turn; a file system that learns all of it from one call answers with that call.
  virtual FileResult<OpenedFile> open_existing_described(std::string_view name, FileAccess access) {
    const FileResult<FileHandle> opened = open_existing(name, access);
    if (!opened.ok())
      return {{}, opened.failure};
    OpenedFile file;
    file.handle = opened.value;
    file.character_device = is_character_device(file.handle);
    if (const FileResult<FileStamp> stamped = stamp(file.handle); stamped.ok())
      file.stamp = stamped.value;
    return {file};
  }
};

}  // namespace velinterp
