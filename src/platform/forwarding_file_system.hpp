// A file system that passes every call on to another one. A file system that watches or
// changes a few calls (the check's recording, the tests' fault injection) derives from it and
// overrides only those.
#pragma once

#include "platform/file_system.hpp"

namespace velinterp {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& wrapped) : wrapped_(wrapped) {}

  FileResult<FileHandle> open_existing(std::string_view name, FileAccess access) override {
    return wrapped_.open_existing(name, access);
  }
  FileResult<OpenedFile> open_existing_described(std::string_view name,
                                                 FileAccess access) override {
    return wrapped_.open_existing_described(name, access);
  }
  FileResult<FileHandle> create(std::string_view name) override { return wrapped_.create(name); }
  FileResult<Done> set_position(FileHandle handle, std::uint64_t offset) override {
    return wrapped_.set_position(handle, offset);
  }
  FileResult<std::size_t> read(FileHandle handle, std::byte* into, std::size_t size) override {
    return wrapped_.read(handle, into, size);
  }
  FileResult<std::size_t> write(FileHandle handle, const std::byte* from,
                                std::size_t size) override {
    return wrapped_.write(handle, from, size);
  }
  FileResult<Done> close(FileHandle handle) override { return wrapped_.close(handle); }
  bool is_character_device(FileHandle handle) override {
    return wrapped_.is_character_device(handle);
  }
  FileResult<FileStamp> stamp(FileHandle handle) override { return wrapped_.stamp(handle); }
  FileResult<FileStamp> stamp_of_name(std::string_view name) override {
    return wrapped_.stamp_of_name(name);
  }

 private:
  FileSystem& wrapped_;
};

}  // namespace velinterp
