/*
 * Passes file calls on to a wrapped file system after raising the count for that kind of call and
 * checking the number against the plan. The count goes up before the check, so the first call is
 * number 1 and refused calls use up numbers too. A write that gets past its call fault then meets
 * the bad spot, the short write and the disk capacity, in that order.
 */
#include "support/faulty_file_system.hpp"

namespace velinterp::test_support {

FaultyFileSystem::FaultyFileSystem(FileSystem& wrapped, FaultPlan plan)
    : wrapped_(wrapped), plan_(plan) {}

FileResult<FileHandle> FaultyFileSystem::open_existing(std::string_view name, FileAccess access) {
  if (plan_.open.hits(++counts_.opens))
    return refused<FileHandle>(plan_.open.condition);
  return wrapped_.open_existing(name, access);
}

FileResult<OpenedFile> FaultyFileSystem::open_existing_described(std::string_view name,
                                                                 FileAccess access) {
  if (plan_.open.hits(++counts_.opens))
    return refused<OpenedFile>(plan_.open.condition);
  FileResult<OpenedFile> opened = wrapped_.open_existing_described(name, access);
  // A failed open uses up no stamp number, since && skips the count. On a hit the handle stays
  // open and the caller still has to close it; the condition in plan_.stamp is not reported here.
  if (opened.ok() && plan_.stamp.hits(++counts_.stamps))
    opened.value.stamp.reset();
  return opened;
}

FileResult<FileHandle> FaultyFileSystem::create(std::string_view name) {
  if (plan_.create.hits(++counts_.creates))
    return refused<FileHandle>(plan_.create.condition);
  return wrapped_.create(name);
}

FileResult<Done> FaultyFileSystem::set_position(FileHandle handle, std::uint64_t offset) {
  if (plan_.set_position.hits(++counts_.set_positions)) {
    return refused<Done>(plan_.set_position.condition);
  }
  return wrapped_.set_position(handle, offset);
}

FileResult<std::size_t> FaultyFileSystem::read(FileHandle handle, std::byte* into,
                                               std::size_t size) {
  if (plan_.read.hits(++counts_.reads))
    return refused<std::size_t>(plan_.read.condition);
  auto result = wrapped_.read(handle, into, size);
  if (result.ok())
    counts_.bytes_read += result.value;
  return result;
}

FileResult<std::size_t> FaultyFileSystem::write(FileHandle handle, const std::byte* from,
                                                std::size_t size) {
  if (plan_.write.hits(++counts_.writes))
    return refused<std::size_t>(plan_.write.condition);
  // Tested with the full size, before any shortening below. With the spot at 200 and 150 bytes
  // written, a write of 50 passes because 200 > 200 is false, and one of 51 is refused whole.
  if (plan_.bad_spot && size > 0 && counts_.bytes_written + size > plan_.bad_spot->offset)
    return refused<std::size_t>(plan_.bad_spot->condition);
  std::size_t offered = size;
  if (plan_.short_write.call == counts_.writes && plan_.short_write.bytes < offered) {
    if (plan_.short_write.bytes == 0)
      return {};  // nothing taken; a zero-byte write would cut the file
    offered = plan_.short_write.bytes;
  }
  if (plan_.disk_capacity && size > 0) {
    // With a capacity of 100 and 90 bytes written, a write of 30 is cut to 10. The comparison
    // keeps the unsigned subtraction from wrapping when the plan is changed to a capacity below
    // what is already written.
    const std::uint64_t room = *plan_.disk_capacity > counts_.bytes_written
                                   ? *plan_.disk_capacity - counts_.bytes_written
                                   : 0;
    if (room == 0)
      return refused<std::size_t>(FileCondition::disk_full);
    if (room < offered)
      offered = static_cast<std::size_t>(room);
  }
  auto result = wrapped_.write(handle, from, offered);
  if (result.ok())
    counts_.bytes_written += result.value;
  return result;
}

FileResult<Done> FaultyFileSystem::close(FileHandle handle) {
  // The wrapped close's own result is dropped when the plan refuses.
  const bool refuse = plan_.close.hits(++counts_.closes);
  auto result = wrapped_.close(handle);
  if (refuse)
    return refused<Done>(plan_.close.condition);
  return result;
}

bool FaultyFileSystem::is_character_device(FileHandle handle) {
  return wrapped_.is_character_device(handle);
}

FileResult<FileStamp> FaultyFileSystem::stamp(FileHandle handle) {
  // Shares its numbering with successful described opens: after one of those, the first call here
  // is number 2.
  if (plan_.stamp.hits(++counts_.stamps))
    return refused<FileStamp>(plan_.stamp.condition);
  return wrapped_.stamp(handle);
}

FileResult<FileStamp> FaultyFileSystem::stamp_of_name(std::string_view name) {
  if (plan_.stamp_of_name.hits(++counts_.stamps_of_names)) {
    return refused<FileStamp>(plan_.stamp_of_name.condition);
  }
  return wrapped_.stamp_of_name(name);
}

}  // namespace velinterp::test_support
