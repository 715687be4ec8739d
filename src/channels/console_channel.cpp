/*
 * Sends text to standard output one byte at a time; the first refused byte raises a run error,
 * with the bytes before it already sent.
 */
#include "channels/console_channel.hpp"

#include "channels/file_failure.hpp"
#include "channels/port_failure.hpp"
#include "platform/line_end.hpp"

namespace velinterp {

void ConsoleChannel::open(const DeviceOpening&, FailureLocation at) {
  // Called for its check alone: without character devices the open fails here.
  character_devices(access_, at);
}

void ConsoleChannel::write(std::string_view bytes, FailureLocation at) {
  if (access_.screen != nullptr) {
    access_.screen->flush();
  }
  CharacterDevices& devices = character_devices(access_, at);
  for (const char byte : bytes) {
    if (const FileResult<Done> written =
            devices.write_standard_output(static_cast<std::uint8_t>(byte));
        !written.ok()) {
      raise_file_failure(written.failure, at);
    }
  }
}

void ConsoleChannel::end_line(FailureLocation at) {
  write(CR_LF, at);
}

}  // namespace velinterp
