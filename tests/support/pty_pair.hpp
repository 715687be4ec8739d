// A pseudo-terminal pair that stands in for a printer or a serial port: the program opens the
// slave side by its path, the test reads what arrived, and types what is to be received, on the
// master side.
//
// The test keeps a descriptor of the slave open, so the terminal does not hang up when the
// program closes its side, and so its modes can be read. Reads wait at most a limit.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

namespace velinterp::test_support {

class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& slave_path() const { return slave_path_; }
  int slave() const { return slave_; }

  // Raw transfer on the slave side, so that what is typed arrives unchanged.
  void make_raw();
  termios modes() const;

  // Bytes for the slave side to receive.
  void type(std::string_view bytes);
  // Closes the master side: the line hangs up, and the slave side, once it has read what was
  // typed, reads no more.
  void hang_up();
  // Waits until at least count typed bytes wait on the slave side; false at the limit.
  bool wait_until_received(std::size_t count,
                           std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
  // What the slave side sent, read until there are at least count bytes or the limit passes.
  std::string read_sent(std::size_t count,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

}  // namespace velinterp::test_support
