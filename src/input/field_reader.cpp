#include "input/field_reader.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "channels/exhausted_memory.hpp"
#include "numeric/number_text.hpp"
#include "platform/line_end.hpp"

namespace velinterp {

namespace {

constexpr std::uint8_t TAB = 0x09;
constexpr std::uint8_t SPACE = 0x20;
constexpr std::uint8_t DOUBLE_QUOTE = 0x22;
constexpr std::uint8_t COMMA = 0x2C;

// The bytes of one input channel while one item is read from it.
class ItemBytes {
 public:
  ItemBytes(ChannelTable& channels, ChannelNumber channel, FailureLocation at)
      : input_(channels.input_view(channel, at)), at_(at) {}

  std::optional<std::uint8_t> peek() { return input_.peek(at_); }
  void advance() { input_.advance(); }
  // The longest run of buffered bytes, at most limit, for which ordinary[byte] holds; taken.
  std::string_view take_run(const std::array<bool, 256>& ordinary, std::size_t limit) {
    const std::string_view buffered = input_.buffered();
    const std::size_t end = std::min(limit, buffered.size());
    std::size_t length = 0;
    while (length < end && ordinary[static_cast<std::uint8_t>(buffered[length])]) {
      ++length;
    }
    input_.take(length);
    return buffered.substr(0, length);
  }
  FailureLocation location() const { return at_; }
  bool on_disk_file() const { return input_.on_disk_file(); }

 private:
  InputView input_;
  FailureLocation at_;
};

// Bytes that a plain item stores as they come, for scanning runs of them in the buffer.
struct OrdinaryBytes {
  std::array<bool, 256> in_text{};
  std::array<bool, 256> in_number{};
  constexpr OrdinaryBytes() {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      in_text[byte] = byte != COMMA && byte != CARRIAGE_RETURN && byte != LINE_FEED &&
                      byte != TAB && byte != END_OF_FILE_MARK;
      in_number[byte] = in_text[byte] && byte != SPACE;
    }
  }
};
constexpr OrdinaryBytes ORDINARY;

bool is_end_of_data(std::optional<std::uint8_t> byte) {
  return !byte || *byte == END_OF_FILE_MARK;
}

// A carriage return, a line feed, or both together end a line; files written with either
// convention read alike.
bool is_line_end(std::uint8_t byte) {
  return byte == CARRIAGE_RETURN || byte == LINE_FEED;
}

// Blanks before an item are dropped; an item cannot start where the data has ended.
void start_item(ItemBytes& in) {
  std::optional<std::uint8_t> byte = in.peek();
  while (byte == SPACE) {
    in.advance();
    byte = in.peek();
  }
  if (is_end_of_data(byte)) {
    raise_run_error(FAILURE_READ_PAST_END, in.location());
  }
}

// After an item: blanks and tabs, then one comma or one line end (CR LF, CR or LF). Nothing
// after a comma is skipped: what follows belongs to the next item's start.
void pass_terminator(ItemBytes& in) {
  std::optional<std::uint8_t> byte = in.peek();
  while (byte == SPACE || byte == TAB) {
    in.advance();
    byte = in.peek();
  }
  if (byte == COMMA || byte == LINE_FEED) {
    in.advance();
  } else if (byte == CARRIAGE_RETURN) {
    in.advance();
    if (in.peek() == LINE_FEED) {
      in.advance();
    }
  }
}

// A text item is gathered 256 bytes at a time into its value, which may not grow beyond
// MAX_STRING_LENGTH.
class TextCollector {
 public:
  explicit TextCollector(FailureLocation at) : at_(at) {}

  void store(std::uint8_t byte) {
    if (count_ == buffer_.size()) {
      flush();
    }
    buffer_[count_++] = static_cast<char>(byte);
  }

  void store(std::string_view run) {
    while (!run.empty()) {
      if (count_ == buffer_.size()) {
        flush();
      }
      const std::size_t piece = std::min(run.size(), buffer_.size() - count_);
      run.copy(buffer_.data() + count_, piece);
      count_ += piece;
      run.remove_prefix(piece);
    }
  }

  std::string finish() {
    flush();
    return std::move(text_);
  }

 private:
  void flush() {
    if (text_.size() + count_ > MAX_STRING_LENGTH) {
      raise_run_error(FAILURE_TEXT_TOO_LONG, at_);
    }
    text_.append(buffer_.data(), count_);
    count_ = 0;
  }

  FailureLocation at_;
  std::string text_;
  // Only its first count_ bytes are ever read: it is not cleared for every item.
  std::array<char, TEXT_ITEM_BUFFER_SIZE> buffer_;
  std::size_t count_ = 0;
};

// Everything up to the closing quote belongs to the item, commas and line ends included.
std::string read_quoted_text(ItemBytes& in) {
  TextCollector text(in.location());
  in.advance();  // the opening quote
  for (std::optional<std::uint8_t> byte = in.peek(); byte; byte = in.peek()) {
    in.advance();
    if (*byte == DOUBLE_QUOTE) {
      pass_terminator(in);
      break;
    }
    text.store(*byte);
  }
  return text.finish();
}

std::string read_plain_text(ItemBytes& in) {
  TextCollector text(in.location());
  for (std::optional<std::uint8_t> byte = in.peek(); !is_end_of_data(byte); byte = in.peek()) {
    // A run taken from the buffer; on a channel without one, byte by byte below.
    if (ORDINARY.in_text[*byte]) {
      if (const std::string_view run = in.take_run(ORDINARY.in_text, std::string_view::npos);
          !run.empty()) {
        text.store(run);
        continue;
      }
    }
    if (*byte == COMMA || is_line_end(*byte)) {
      pass_terminator(in);
      break;
    }
    in.advance();
    if (*byte != TAB) {
      text.store(*byte);
    }
  }
  return text.finish();
}

// The bytes of a number item as they are converted: at most NUMBER_ITEM_MAX, tabs dropped.
// Returns how many it stored.
std::size_t collect_number_item(ItemBytes& in, std::array<char, NUMBER_ITEM_MAX>& item) {
  start_item(in);
  std::size_t count = 0;
  for (;;) {
    // A full item ends where it stands; the byte after it begins the next item.
    if (count == item.size()) {
      pass_terminator(in);
      break;
    }
    const std::optional<std::uint8_t> byte = in.peek();
    if (is_end_of_data(byte)) {
      break;
    }
    if (ORDINARY.in_number[*byte]) {
      if (const std::string_view run = in.take_run(ORDINARY.in_number, item.size() - count);
          !run.empty()) {
        run.copy(item.data() + count, run.size());
        count += run.size();
        continue;
      }
    }
    if (*byte == COMMA || *byte == SPACE || is_line_end(*byte)) {
      pass_terminator(in);
      break;
    }
    in.advance();
    if (*byte != TAB) {
      item[count++] = static_cast<char>(*byte);
    }
  }
  return count;
}

}  // namespace

std::string FieldReader::read_text_item(ChannelNumber channel, FailureLocation at) {
  return fail_at_on_exhausted_memory(at, [&] {
    ItemBytes in(channels_, channel, at);
    start_item(in);
    if (in.peek() == DOUBLE_QUOTE) {
      return read_quoted_text(in);
    }
    return read_plain_text(in);
  });
}

double FieldReader::read_number_item(ChannelNumber channel, FailureLocation at) {
  ItemBytes in(channels_, channel, at);
  std::array<char, NUMBER_ITEM_MAX> item;
  const std::size_t count = collect_number_item(in, item);
  return store_as_double(number_from_text(std::string_view(item.data(), count)).value);
}

namespace {

// One number item from the start of bytes, as read_number_item reads it: its text, and the
// bytes it takes with its terminator. None where the general reader must decide.
struct BufferedItem {
  std::string_view text;
  std::size_t taken = 0;
};

std::optional<BufferedItem> buffered_number_item(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] == static_cast<char>(SPACE))
    ++at;
  const std::size_t start = at;
  while (at < bytes.size() && ORDINARY.in_number[static_cast<std::uint8_t>(bytes[at])])
    ++at;
  // An empty item, a full one, or one that the buffer may cut.
  if (at == start || at - start >= NUMBER_ITEM_MAX || at == bytes.size())
    return std::nullopt;
  // A tab within the item is dropped and the item goes on; at the end of the data it ends
  // without a terminator: both for the general reader.
  const auto after = static_cast<std::uint8_t>(bytes[at]);
  if (after == TAB || after == END_OF_FILE_MARK)
    return std::nullopt;
  BufferedItem item{bytes.substr(start, at - start), 0};
  // The terminator as pass_terminator takes it.
  while (at < bytes.size() &&
         (bytes[at] == static_cast<char>(SPACE) || bytes[at] == static_cast<char>(TAB)))
    ++at;
  if (at == bytes.size())
    return std::nullopt;
  const auto byte = static_cast<std::uint8_t>(bytes[at]);
  if (byte == COMMA || byte == LINE_FEED) {
    ++at;
  } else if (byte == CARRIAGE_RETURN) {
    if (at + 1 == bytes.size())
      return std::nullopt;
    at += bytes[at + 1] == static_cast<char>(LINE_FEED) ? 2 : 1;
  }
  item.taken = at;
  return item;
}

}  // namespace

bool FieldReader::read_buffered_number_record(ChannelNumber channel, std::span<double> values,
                                              FailureLocation at) {
  InputView input = channels_.input_view(channel, at);
  if (!input.on_disk_file())
    return false;
  const std::string_view buffered = input.buffered();
  if (buffered.empty() || static_cast<std::uint8_t>(buffered[0]) == END_OF_FILE_MARK)
    return false;
  std::size_t taken = 0;
  for (double& value : values) {
    const std::optional<BufferedItem> item = buffered_number_item(buffered.substr(taken));
    if (!item)
      return false;
    value = store_as_double(number_from_text(item->text).value);
    taken += item->taken;
  }
  input.take(taken);
  return true;
}

std::string FieldReader::read_number_text(ChannelNumber channel, FailureLocation at) {
  return fail_at_on_exhausted_memory(at, [&] {
    ItemBytes in(channels_, channel, at);
    std::array<char, NUMBER_ITEM_MAX> item;
    return std::string(item.data(), collect_number_item(in, item));
  });
}

bool FieldReader::at_end_of_file(ChannelNumber channel, FailureLocation at) {
  ItemBytes in(channels_, channel, at);
  // A device answers the question itself: it may know its end without a byte, or refuse the
  // question. A disk file answers by its next byte.
  if (!in.on_disk_file() && !channels_.channel_has_input(channel, at)) {
    return true;
  }
  return is_end_of_data(in.peek());
}

}  // namespace velinterp
