#include "platform/posix_file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

#include "platform/name_resolution.hpp"

namespace velinterp {

namespace {

template <class T>
FileResult<T> refused_by_errno(bool directory_missing = false) {
  return refused<T>(file_condition_of_errno(errno, directory_missing));
}

// The operating system cannot hold a name with a zero byte; it would stop the name there and
// reach another file.
bool holds_zero_byte(std::string_view name) {
  return name.find('\0') != std::string_view::npos;
}

ResolvedName resolved(std::string_view name) {
  PosixDirectoryLookup lookup;
  return resolve_name(name, lookup);
}

// An interrupted open is not made again here: the open of a FIFO waits for its other end, and
// the caller decides whether the signal (the break key) ends that wait.
int open_file(const std::string& path, int flags, mode_t mode = 0) {
  return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
}

std::int64_t nanoseconds_of(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 +
         static_cast<std::int64_t>(time.tv_nsec);
}

FileStamp stamp_of(const struct stat& status) {
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(status.st_dev);
  stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  stamp.size = static_cast<std::uint64_t>(status.st_size);
  stamp.modified_ns = nanoseconds_of(status.st_mtim);
  stamp.changed_ns = nanoseconds_of(status.st_ctim);
  return stamp;
}

FileResult<std::size_t> cut_at_position(FileHandle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0)
    return refused_by_errno<std::size_t>();
  if (!S_ISREG(status.st_mode))
    return {};
  const off_t position = ::lseek(handle, 0, SEEK_CUR);
  if (position < 0)
    return refused_by_errno<std::size_t>();
  int result;
  do {
    result = ::ftruncate(handle, position);
  } while (result != 0 && errno == EINTR);
  if (result != 0)
    return refused_by_errno<std::size_t>();
  return {};
}

}  // namespace

FileCondition file_condition_of_errno(int error_number, bool directory_missing) {
  switch (error_number) {
    case 0:
      return FileCondition::none;
    case ENOENT:
      return directory_missing ? FileCondition::path_not_found : FileCondition::file_not_found;
    case ENOTDIR:
      return FileCondition::path_not_found;
    case EROFS:
      return FileCondition::write_protected;
    case ETXTBSY:
    case EBUSY:
      return FileCondition::sharing_violation;
    case EMFILE:
    case ENFILE:
      return FileCondition::too_many_open_files;
    case ENOMEM:
      return FileCondition::insufficient_memory;
    case ENOSPC:
    case EDQUOT:
    // Beyond the file size limit, or a pipe whose reader has gone: nothing more fits.
    case EFBIG:
    case EPIPE:
      return FileCondition::disk_full;
    case EIO:
      return FileCondition::general_failure;
    case ENAMETOOLONG:
      return FileCondition::bad_name;
    case ENXIO:
    case ENODEV:
      return FileCondition::invalid_drive;
    case EINTR:
      return FileCondition::interrupted;
    default:
      // EACCES, EPERM, EISDIR, ELOOP and whatever else refuses a file: access denied.
      return FileCondition::access_denied;
  }
}

namespace {

// A name that the resolution could only take as typed once it exists as typed: no byte that
// the code page turns into another one in UTF-8, and no "\" to turn into "/".
bool resolves_as_typed_when_present(std::string_view name) {
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '\\' || static_cast<unsigned char>(c) >= 0x80; });
}

// The descriptor of an existing file and its status. The name as typed is tried first, with
// one call: when it opens, the resolution would have chosen it too; when it does not, the
// resolution decides, and the refusal is the one for the file it finds.
struct OpenedWithStatus {
  int fd = -1;
  bool status_known = false;
  struct stat status {};
};

FileResult<OpenedWithStatus> open_with_status(std::string_view name, int flags) {
  if (holds_zero_byte(name))
    return refused<OpenedWithStatus>(FileCondition::bad_name);
  OpenedWithStatus opened;
  if (!name.empty() && resolves_as_typed_when_present(name))
    opened.fd = open_file(std::string(name), flags);
  if (opened.fd < 0 && errno == EINTR)
    return refused<OpenedWithStatus>(FileCondition::interrupted);
  if (opened.fd < 0) {
    const ResolvedName target = resolved(name);
    opened.fd = open_file(target.path, flags);
    if (opened.fd < 0)
      return refused_by_errno<OpenedWithStatus>(target.directory_missing);
  }
  // Reading a directory is refused as writing one is.
  opened.status_known = ::fstat(opened.fd, &opened.status) == 0;
  if (opened.status_known && S_ISDIR(opened.status.st_mode)) {
    ::close(opened.fd);
    return refused<OpenedWithStatus>(FileCondition::access_denied);
  }
  return {opened};
}

// A terminal that has hung up answers every question about its modes with EIO, where any other
// device says that it is no terminal (ENOTTY).
bool is_hung_up_terminal(int fd) {
  termios modes{};
  return ::tcgetattr(fd, &modes) != 0 && errno == EIO;
}

int access_flags(FileAccess access) {
  return access == FileAccess::read_only ? O_RDONLY : O_WRONLY;
}

}  // namespace

FileResult<FileHandle> PosixFileSystem::open_existing(std::string_view name, FileAccess access) {
  const FileResult<OpenedWithStatus> opened = open_with_status(name, access_flags(access));
  if (!opened.ok())
    return refused<FileHandle>(opened.failure);
  return {opened.value.fd};
}

FileResult<OpenedFile> PosixFileSystem::open_existing_described(std::string_view name,
                                                                FileAccess access) {
  const FileResult<OpenedWithStatus> opened = open_with_status(name, access_flags(access));
  if (!opened.ok())
    return refused<OpenedFile>(opened.failure);
  OpenedFile file;
  file.handle = opened.value.fd;
  if (opened.value.status_known) {
    file.character_device = S_ISCHR(opened.value.status.st_mode);
    file.stamp = stamp_of(opened.value.status);
  } else {
    file.character_device = is_character_device(file.handle);
  }
  return {file};
}

FileResult<FileHandle> PosixFileSystem::create(std::string_view name) {
  if (holds_zero_byte(name))
    return refused<FileHandle>(FileCondition::bad_name);
  const ResolvedName target = resolved(name);
  const int fd = open_file(target.path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  // Creating cannot miss the file itself: a missing entry is a directory on the path.
  if (fd < 0)
    return refused_by_errno<FileHandle>(true);
  return {fd};
}

FileResult<Done> PosixFileSystem::set_position(FileHandle handle, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return refused<Done>(file_condition_of_errno(EINVAL));
  }
  if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0)
    return refused_by_errno<Done>();
  return {};
}

FileResult<std::size_t> PosixFileSystem::read(FileHandle handle, std::byte* into,
                                              std::size_t size) {
  if (size > SSIZE_MAX)
    size = SSIZE_MAX;
  ssize_t count;
  do {
    count = ::read(handle, into, size);
  } while (count < 0 && errno == EINTR);
  // A terminal line that has hung up reads as its end, as a file's end reads.
  if (count < 0 && errno == EIO && is_hung_up_terminal(handle))
    return {0};
  if (count < 0)
    return refused_by_errno<std::size_t>();
  return {static_cast<std::size_t>(count)};
}

FileResult<std::size_t> PosixFileSystem::write(FileHandle handle, const std::byte* from,
                                               std::size_t size) {
  if (size == 0)
    return cut_at_position(handle);
  // The system may take part of a run (a signal, a pipe); the rest is offered again, so a
  // count below size only ever means that no more would fit.
  std::size_t taken = 0;
  while (taken < size) {
    const std::size_t chunk = size - taken > SSIZE_MAX ? SSIZE_MAX : size - taken;
    const ssize_t count = ::write(handle, from + taken, chunk);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0) {
      if (taken == 0)
        return refused_by_errno<std::size_t>();
      break;
    }
    if (count == 0)
      break;
    taken += static_cast<std::size_t>(count);
  }
  return {taken};
}

FileResult<Done> PosixFileSystem::close(FileHandle handle) {
  // Linux releases the descriptor even when close is interrupted; closing again could close
  // a descriptor opened meanwhile, so an interrupted close counts as done.
  if (::close(handle) != 0 && errno != EINTR)
    return refused_by_errno<Done>();
  return {};
}

bool PosixFileSystem::is_character_device(FileHandle handle) {
  struct stat status {};
  return ::fstat(handle, &status) == 0 && S_ISCHR(status.st_mode);
}

FileResult<FileStamp> PosixFileSystem::stamp(FileHandle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0)
    return refused_by_errno<FileStamp>();
  return {stamp_of(status)};
}

FileResult<FileStamp> PosixFileSystem::stamp_of_name(std::string_view name) {
  if (holds_zero_byte(name))
    return refused<FileStamp>(FileCondition::bad_name);
  const ResolvedName target = resolved(name);
  struct stat status {};
  if (::stat(target.path.c_str(), &status) != 0) {
    return refused_by_errno<FileStamp>(target.directory_missing);
  }
  return {stamp_of(status)};
}

}  // namespace velinterp
