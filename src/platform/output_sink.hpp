// Where a screen rendering's bytes go: standard output in a run, a string in a test.
#pragma once

#include <string_view>

namespace velinterp {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Every byte is written before the call returns; a sink that cannot take them drops them,
  // since the screen has no way to report a failure.
  virtual void write_all(std::string_view bytes) = 0;
};

// Writes to an open file descriptor, which it does not own.
class FileDescriptorSink : public OutputSink {
 public:
  explicit FileDescriptorSink(int descriptor) : descriptor_(descriptor) {}
  void write_all(std::string_view bytes) override;

 private:
  int descriptor_;
};

}  // namespace velinterp
