// A file system held in memory, for the fuzz targets: named files of given bytes that can be
// opened for reading, and output files that collect what is written. No disk is touched, so
// a fuzz run can open and read thousands of inputs a second.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.hpp"

namespace velinterp::fuzz {

// Contents live in files_ by name; a handle is an index into handles_, whose entries keep a name
// and a position but no bytes. Reads, writes and stamps look the contents up again by name, so an
// open handle sees whatever put_file, create or another handle has stored since.
class MemoryFileSystem final : public FileSystem {
 public:
  void put_file(std::string name, std::string_view bytes) {
    files_[std::move(name)] = std::string(bytes);
  }
  // The lookup adds an unknown name as an empty file, after which open_existing finds it.
  const std::string& file(const std::string& name) { return files_[name]; }

  FileResult<FileHandle> open_existing(std::string_view name, FileAccess) override {
    const auto found = files_.find(std::string(name));
    if (found == files_.end())
      return {-1, FileCondition::file_not_found};
    return {open_handle(found->first), FileCondition::none};
  }
  FileResult<FileHandle> create(std::string_view name) override {
    files_[std::string(name)].clear();
    return {open_handle(std::string(name)), FileCondition::none};
  }
  FileResult<Done> set_position(FileHandle handle, std::uint64_t offset) override {
    if (!valid(handle))
      return {{}, FileCondition::general_failure};
    // The offset is not compared with the file's size: a read from beyond the end gives 0 bytes, a
    // write fills the gap with zero bytes.
    handles_[handle].position = offset;
    return {};
  }
  FileResult<std::size_t> read(FileHandle handle, std::byte* into, std::size_t size) override {
    if (!valid(handle))
      return {0, FileCondition::general_failure};
    OpenFile& open = handles_[handle];
    const std::string& bytes = files_[open.name];
    // The end of the file is a count of 0 without a failure. The test also keeps the subtraction
    // below from wrapping around.
    if (open.position >= bytes.size())
      return {0, FileCondition::none};
    const std::size_t count = std::min<std::size_t>(size, bytes.size() - open.position);
    std::memcpy(into, bytes.data() + open.position, count);
    open.position += count;
    return {count, FileCondition::none};
  }
  FileResult<std::size_t> write(FileHandle handle, const std::byte* from,
                                std::size_t size) override {
    if (!valid(handle))
      return {0, FileCondition::general_failure};
    OpenFile& open = handles_[handle];
    std::string& bytes = files_[open.name];
    // The file ends where the write ends: with 10 bytes held, writing 3 at position 4 keeps the
    // first 4 and leaves 7.
    bytes.resize(open.position);
    bytes.append(reinterpret_cast<const char*>(from), size);
    open.position += size;
    return {size, FileCondition::none};
  }
  FileResult<Done> close(FileHandle handle) override {
    if (!valid(handle))
      return {{}, FileCondition::general_failure};
    // The entry stays in place, so a handle number is not given out twice and a second close
    // fails.
    handles_[handle].open = false;
    return {};
  }
  bool is_character_device(FileHandle) override { return false; }
  FileResult<FileStamp> stamp(FileHandle handle) override {
    if (!valid(handle))
      return {{}, FileCondition::general_failure};
    return {stamp_for(handles_[handle].name), FileCondition::none};
  }
  FileResult<FileStamp> stamp_of_name(std::string_view name) override {
    const auto found = files_.find(std::string(name));
    if (found == files_.end())
      return {{}, FileCondition::file_not_found};
    return {stamp_for(found->first), FileCondition::none};
  }

  // Handles not yet closed: a reader must give back every handle it took.
  std::size_t open_handles() const {
    return static_cast<std::size_t>(
        std::count_if(handles_.begin(), handles_.end(), [](const OpenFile& f) { return f.open; }));
  }

 private:
  struct OpenFile {
    std::string name;
    std::uint64_t position = 0;
    bool open = true;
  };

  FileHandle open_handle(const std::string& name) {
    handles_.push_back(OpenFile{name});
    return static_cast<FileHandle>(handles_.size() - 1);
  }
  bool valid(FileHandle handle) const {
    // The -1 that open_existing gives for an unknown name is refused here, as is a handle already
    // closed.
    return handle >= 0 && static_cast<std::size_t>(handle) < handles_.size() &&
           handles_[handle].open;
  }
  FileStamp stamp_for(const std::string& name) {
    // The place in name order tells files of equal size apart. It shifts when a name that sorts
    // earlier is added, so stamps compare only while the set of names stays the same.
    const auto index = static_cast<std::uint64_t>(std::distance(files_.begin(), files_.find(name)));
    return FileStamp{1, index + 1, files_[name].size(), 0};
  }

  std::map<std::string, std::string> files_;
  std::vector<OpenFile> handles_;
};

}  // namespace velinterp::fuzz
