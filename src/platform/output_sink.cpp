#include "platform/output_sink.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/posix_file_system.hpp"

namespace velinterp {

void FileDescriptorSink::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      // The break key's signal interrupts a write without restarting it.
      if (errno == EINTR)
        continue;
      if (refusal_ == FileCondition::none)
        refusal_ = file_condition_of_errno(errno);
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace velinterp
