#include "output/failure_report.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace velinterp {

namespace {

// The message, made without memory of its own: the failure it shows may be that memory ran out.
class MessageText {
 public:
  explicit MessageText(const RunError& error) {
    append("Error");
    append_signed(error.number);
    append(" at pgm-ctr:");
    append_signed(error.location);
  }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  void append(std::string_view text) {
    for (const char byte : text)
      bytes_[size_++] = byte;
  }
  // A number in decimal without leading zeros, after its sign position.
  void append_signed(std::int64_t value) {
    append(value < 0 ? "-" : " ");
    const std::to_chars_result end = std::to_chars(
        bytes_.data() + size_, bytes_.data() + bytes_.size(), value < 0 ? -value : value);
    size_ = static_cast<std::size_t>(end.ptr - bytes_.data());
  }

  // "Error", a sign and 3 digits, " at pgm-ctr:", a sign and up to 10 digits.
  std::array<char, 40> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace

std::string failure_message(const RunError& error) {
  return std::string(MessageText(error).view());
}

void report_run_error(Console& console, const RunError& error) {
  const MessageText message(error);
  console.begin_failure_message();
  console.end_line();
  for (const char byte : message.view()) {
    console.echo_character(static_cast<std::uint8_t>(byte));
  }
  console.flush();
}

}  // namespace velinterp
