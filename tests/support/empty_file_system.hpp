// A file system for tests with no files at all: every open finds nothing and every create is
// refused; on demand an open runs out of memory instead.
#pragma once

#include <new>

#include "platform/file_system.hpp"

namespace velinterp::test_support {

class EmptyFileSystem : public FileSystem {
 public:
  bool out_of_memory = false;  // open_existing throws std::bad_alloc
  int opens = 0;               // calls of open_existing and create

  FileResult<FileHandle> open_existing(std::string_view, FileAccess) override {
    ++opens;
    if (out_of_memory)
      throw std::bad_alloc();
    return {-1, FileCondition::file_not_found};
  }
  FileResult<FileHandle> create(std::string_view) override {
    ++opens;
    return {-1, FileCondition::access_denied};
  }
  FileResult<Done> set_position(FileHandle, std::uint64_t) override {
    return {{}, FileCondition::general_failure};
  }
  FileResult<std::size_t> read(FileHandle, std::byte*, std::size_t) override {
    return {0, FileCondition::general_failure};
  }
  FileResult<std::size_t> write(FileHandle, const std::byte*, std::size_t) override {
    return {0, FileCondition::general_failure};
  }
  FileResult<Done> close(FileHandle) override { return {{}, FileCondition::general_failure}; }
  bool is_character_device(FileHandle) override { return false; }
  FileResult<FileStamp> stamp(FileHandle) override { return {{}, FileCondition::general_failure}; }
  FileResult<FileStamp> stamp_of_name(std::string_view) override {
    return {{}, FileCondition::file_not_found};
  }
};

}  // namespace velinterp::test_support
