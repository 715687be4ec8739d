// Print statements: texts and a line end, on the console or on an output channel.
//
// On a channel every text goes to the file at once and a line end is 0x0D 0x0A; on the
// console the model applies the break check, the fit rule and wrapping. A whole statement
// printed with print_line reaches a disk file in one write at its line end, with the same
// bytes and the same failures as its texts printed one by one.
#pragma once

#include <span>
#include <string_view>

#include "channels/channel_table.hpp"
#include "output/console.hpp"

namespace velinterp {

// Where a print statement goes: the console, or an output channel by its number.
class PrintTarget {
 public:
  static constexpr PrintTarget console() { return PrintTarget{true, 0}; }
  static constexpr PrintTarget channel_number(ChannelNumber number) {
    return PrintTarget{false, number};
  }

  constexpr bool to_console() const { return to_console_; }
  constexpr ChannelNumber channel() const { return channel_; }

 private:
  constexpr PrintTarget(bool to_console, ChannelNumber channel)
      : to_console_(to_console), channel_(channel) {}

  bool to_console_;
  ChannelNumber channel_;
};

// How whole print statements reach a channel: gathered into one write at the line end (one
// system call per line instead of one per text), or every text written through as it comes,
// which a test chooses to compare the two.
struct LineWriting {
  bool gather_file_lines = true;
};

class LinePrinter {
 public:
  using LinePiece = ChannelTable::LinePiece;

  LinePrinter(Console& console, ChannelTable& channels, LineWriting writing = {})
      : console_(console), channels_(channels), writing_(writing) {}

  void print_text(PrintTarget target, std::string_view text, FailureLocation at);
  void end_line(PrintTarget target, FailureLocation at);
  // A whole print statement: the pieces in order, then the line end.
  void print_line(PrintTarget target, std::span<const LinePiece> pieces, FailureLocation end_at);

 private:
  Console& console_;
  ChannelTable& channels_;
  LineWriting writing_;
};

}  // namespace velinterp
