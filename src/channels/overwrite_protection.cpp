#include "channels/overwrite_protection.hpp"

namespace velinterp {

// The file's identity is taken once: its size and times change as it is written.
void OverwriteProtection::protect_written_file(FileHandle handle) {
  if (const FileResult<FileStamp> stamped = file_system_.stamp(handle); stamped.ok()) {
    written_files_.push_back(stamped.value);
  }
}

void OverwriteProtection::refuse_overwriting_an_input(const OpenChannels& channels,
                                                      const Channel& output,
                                                      const FileStamp& target,
                                                      FailureLocation at) const {
  const auto refuse_if_target = [&target, at](const std::optional<FileStamp>& input) {
    if (input && input->same_file(target)) {
      raise_run_error(FAILURE_PERMISSION_DENIED, at);
    }
  };
  const auto stamp_of = [](const FileResult<FileStamp>& stamped) {
    return stamped.ok() ? std::optional<FileStamp>(stamped.value) : std::nullopt;
  };
  for (const std::unique_ptr<Channel>& channel : channels) {
    if (channel.get() != &output && channel->direction() == ChannelDirection::input) {
      refuse_if_target(channel->file_stamp());
    }
    // Nor does one output cut off another: the report or a result file written so far.
    if (channel.get() != &output) {
      refuse_if_target(channel->file_written());
    }
  }
  // A protected name that resolves to no file protects nothing.
  for (const std::string& name : protected_names_) {
    refuse_if_target(stamp_of(file_system_.stamp_of_name(name)));
  }
  for (const FileHandle handle : protected_handles_) {
    refuse_if_target(stamp_of(file_system_.stamp(handle)));
  }
  for (const FileStamp& written : written_files_) {
    refuse_if_target(written);
  }
}

void OverwriteProtection::refuse_reading_an_output(const OpenChannels& channels,
                                                   const DiskFileChannel& input,
                                                   std::optional<FileStamp> stamp,
                                                   FailureLocation at) const {
  // False when the input cannot be stamped: then nothing can be compared with it.
  const auto refuse_if_written = [&](const std::optional<FileStamp>& written) {
    if (!written) {
      return true;
    }
    if (!stamp) {
      const FileResult<FileStamp> stamped = input.stamp();
      if (!stamped.ok()) {
        return false;
      }
      stamp = stamped.value;
    }
    if (stamp->same_file(*written)) {
      raise_run_error(FAILURE_PERMISSION_DENIED, at);
    }
    return true;
  };
  for (const std::unique_ptr<Channel>& channel : channels) {
    if (!refuse_if_written(channel->file_written())) {
      return;
    }
  }
  for (const FileStamp& written : written_files_) {
    if (!refuse_if_written(written)) {
      return;
    }
  }
}

}  // namespace velinterp
