// The bytes of an input channel read ahead and not yet taken, and where in the file they are.
//
// A disk file fills the buffer a block at a time; a device holds the one byte fetched and not
// yet taken, so that a reader may look at a byte twice before it is gone from the device.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velinterp {

class InputBuffer {
 public:
  bool made() const { return !bytes_.empty(); }
  // Makes the buffer, of at least one byte (the first read of a disk file, a device's open).
  void make(std::size_t size) { bytes_.resize(std::max<std::size_t>(size, 1)); }

  bool has_next() const { return index_ < count_; }
  std::uint8_t next() const { return bytes_[index_]; }
  void advance() {
    if (index_ < count_)
      ++index_;
  }
  // The bytes not yet taken, so that a reader can scan a run of them in place.
  std::string_view buffered() const {
    return {reinterpret_cast<const char*>(bytes_.data()) + index_, count_ - index_};
  }
  void take(std::size_t count) { index_ += std::min(count, count_ - index_); }

  // The file offset just past the last byte read from the file so far.
  std::uint64_t end_of_bytes_read() const { return start_ + count_; }

  // A refill: everything in the buffer is given up, and the buffer is to hold the bytes from
  // the returned file offset on (that of the first byte not taken).
  std::uint64_t begin_refill() {
    start_ += index_;
    index_ = 0;
    count_ = 0;
    return start_;
  }
  std::span<std::uint8_t> space() { return bytes_; }
  void filled(std::size_t count) { count_ = std::min(count, bytes_.size()); }
  std::size_t count() const { return count_; }
  std::uint8_t first() const { return bytes_[0]; }

  // The byte a device fetched: held until it is taken.
  std::uint8_t hold(std::uint8_t byte) {
    bytes_[0] = byte;
    count_ = 1;
    index_ = 0;
    return byte;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t start_ = 0;  // file offset of bytes_[0]
  std::size_t count_ = 0;    // valid bytes
  std::size_t index_ = 0;    // the next byte not yet taken
};

}  // namespace velinterp
