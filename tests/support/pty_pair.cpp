/*
 * Opens both ends of a pseudo-terminal and passes bytes between a test and whatever opens the
 * slave path. Typing and reading go through the non-blocking master, while modes and the count of
 * waiting input are asked of the slave descriptor. Both waits are bounded by a steady-clock
 * deadline.
 */
#include "support/pty_pair.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdexcept>

namespace velinterp::test_support {

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  const char* name = ::ptsname(master_);
  if (name == nullptr)
    throw std::runtime_error("no pseudo-terminal name");
  slave_path_ = name;
  // The slave can be opened only once grantpt and unlockpt have succeeded; O_NOCTTY keeps it from
  // becoming the test's controlling terminal.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0)
    throw std::runtime_error("pseudo-terminal slave cannot be opened");
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

void PtyPair::hang_up() {
  if (master_ >= 0)
    ::close(master_);
  // With -1 here, a second call does nothing and the destructor cannot close an unrelated file
  // that has since received the same number.
  master_ = -1;
}

PtyPair::~PtyPair() {
  ::close(slave_);
  ::close(master_);
}

void PtyPair::make_raw() {
  termios raw = modes();
  ::cfmakeraw(&raw);
  ::tcsetattr(slave_, TCSANOW, &raw);
}

termios PtyPair::modes() const {
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

void PtyPair::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written <= 0)
      throw std::runtime_error("typing into the pseudo-terminal failed");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool PtyPair::wait_until_received(std::size_t count, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int waiting = 0;
    // FIONREAD counts the waiting bytes without taking them from the reader.
    if (::ioctl(slave_, FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) >= count)
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    ::usleep(1000);
  }
}

std::string PtyPair::read_sent(std::size_t count, std::chrono::milliseconds limit) {
  std::string sent;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (sent.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A remainder under one millisecond rounds down to 0 and ends the wait, returning what has
    // arrived, which may be less than count.
    if (left.count() <= 0)
      break;
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
      continue;
    char block[4096];
    const ssize_t got = ::read(master_, block, sizeof block);
    if (got > 0)
      sent.append(block, static_cast<std::size_t>(got));
  }
  return sent;
}

}  // namespace velinterp::test_support
