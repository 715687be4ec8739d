// What a channel is open on, and in which direction: a disk file, a device stream (any other
// character device the file system names), or one of the named devices.
#pragma once

namespace velinterp {

enum class ChannelDirection { input, output };

enum class ChannelKind {
  disk_file,
  device_stream,
  null_device,
  keyboard,
  screen,
  console,
  printer,
  serial,
};

// Whether a channel of this kind is one of the named devices rather than a file-system handle.
inline bool is_named_device(ChannelKind kind) {
  return kind != ChannelKind::disk_file && kind != ChannelKind::device_stream;
}

}  // namespace velinterp
