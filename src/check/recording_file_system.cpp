/*
 * Passes opens, seeks and reads on to the base class and keeps a copy of the bytes of the file
 * opened last. A successful open begins an empty recording, a seek moves its position, and a read
 * adds what lies beyond the bytes already kept. Failed calls and calls on other handles leave the
 * recording as it is.
 */
#include "check/recording_file_system.hpp"

namespace velinterp {

FileResult<FileHandle> RecordingFileSystem::open_existing(std::string_view name,
                                                          FileAccess access) {
  FileResult<FileHandle> opened = ForwardingFileSystem::open_existing(name, access);
  if (opened.ok())
    start_recording(opened.value);
  return opened;
}

FileResult<OpenedFile> RecordingFileSystem::open_existing_described(std::string_view name,
                                                                    FileAccess access) {
  FileResult<OpenedFile> opened = ForwardingFileSystem::open_existing_described(name, access);
  if (opened.ok())
    start_recording(opened.value.handle);
  return opened;
}

FileResult<Done> RecordingFileSystem::set_position(FileHandle handle, std::uint64_t offset) {
  FileResult<Done> done = ForwardingFileSystem::set_position(handle, offset);
  if (done.ok() && handle == recording_.handle)
    recording_.position = offset;
  return done;
}

FileResult<std::size_t> RecordingFileSystem::read(FileHandle handle, std::byte* into,
                                                  std::size_t size) {
  FileResult<std::size_t> count = ForwardingFileSystem::read(handle, into, size);
  if (!count.ok() || handle != recording_.handle)
    return count;
  Recording& recording = recording_;
  // Bytes read again (a block read anew from where the readers stood) are already kept.
  if (recording.position <= recording.bytes.size()) {
    const std::size_t known = recording.bytes.size() - recording.position;
    // With 100 bytes kept and the position at 60, known is 40: a read of 50 adds its last 10, a
    // read of 30 adds nothing.
    if (count.value > known)
      recording.bytes.append(reinterpret_cast<const char*>(into) + known, count.value - known);
  }
  recording.position += count.value;
  return count;
}

}  // namespace velinterp
