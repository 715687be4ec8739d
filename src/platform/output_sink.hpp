// Where a screen rendering's bytes go: standard output in a run, a string in a test.
#pragma once

#include <string_view>

#include "platform/file_system.hpp"

namespace velinterp {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Every byte is written before the call returns; a sink that cannot take them drops them,
  // since the screen has no way to report a failure at the moment it is shown. The first
  // refusal is kept for refusal().
  virtual void write_all(std::string_view bytes) = 0;
  // Why bytes were dropped, the first time; none while every byte was taken.
  virtual FileCondition refusal() const { return FileCondition::none; }
};

// Writes to an open file descriptor, which it does not own.
class FileDescriptorSink : public OutputSink {
 public:
  explicit FileDescriptorSink(int descriptor) : descriptor_(descriptor) {}
  void write_all(std::string_view bytes) override;
  FileCondition refusal() const override { return refusal_; }

 private:
  int descriptor_;
  FileCondition refusal_ = FileCondition::none;
};

}  // namespace velinterp
