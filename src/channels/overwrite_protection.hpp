// No run reads what it writes, nor writes what it reads.
//
// An open for output fails with 70, before anything is cut off, when its file is the file of
// an open input channel, the file that a protected name resolves to (the grid file), or a file
// that the program reads without a channel (the keys on standard input); so a report name typed
// by mistake cannot destroy an input; and when its file is open for output on another channel,
// so that one output (the report, a result file) never cuts off another. An open for input
// fails with 70 when its file is open for output. A file that the program writes without a
// channel (standard output or standard error into a file) is refused both ways.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel.hpp"
#include "channels/file_system_channel.hpp"
#include "platform/file_system.hpp"

namespace velinterp {

using OpenChannels = std::list<std::unique_ptr<Channel>>;

class OverwriteProtection {
 public:
  explicit OverwriteProtection(FileSystem& file_system) : file_system_(file_system) {}

  void protect_name(std::string_view name) { protected_names_.emplace_back(name); }
  void protect_open_file(FileHandle handle) { protected_handles_.push_back(handle); }
  void protect_written_file(FileHandle handle);

  // output: the channel being opened on the existing file target.
  void refuse_overwriting_an_input(const OpenChannels& channels, const Channel& output,
                                   const FileStamp& target, FailureLocation at) const;
  // input: the disk file being opened; stamp: its stamp, when the open told it.
  void refuse_reading_an_output(const OpenChannels& channels, const DiskFileChannel& input,
                                std::optional<FileStamp> stamp, FailureLocation at) const;

 private:
  FileSystem& file_system_;
  std::vector<std::string> protected_names_;
  std::vector<FileHandle> protected_handles_;
  // Files written without a channel (standard output into a file): neither read nor cut.
  std::vector<FileStamp> written_files_;
};

}  // namespace velinterp
