#include "platform/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velinterp {

namespace {

constexpr const char* NULL_DEVICE = "/dev/null";
constexpr int STANDARD_DESCRIPTORS[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};

bool is_closed(int descriptor) {
  return ::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

bool open_closed_standard_descriptors() noexcept {
  bool all_open = true;
  for (const int descriptor : STANDARD_DESCRIPTORS) {
    if (!is_closed(descriptor))
      continue;
    // The lowest closed number is the one an open gives, and the lower ones are open by now.
    int opened;
    do {
      opened = ::open(NULL_DEVICE, O_RDWR);
    } while (opened < 0 && errno == EINTR);
    if (opened != descriptor) {
      if (opened >= 0)
        ::close(opened);
      all_open = false;
    }
  }
  return all_open;
}

}  // namespace velinterp
