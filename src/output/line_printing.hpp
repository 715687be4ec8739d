// Print statements: texts and a line end, on the console or on an output channel.
//
// On a channel every text goes to the file at once and a line end is 0x0D 0x0A; on the
// console the model applies the break check, the fit rule and wrapping.
#pragma once

#include <string_view>

#include "channels/channel_table.hpp"
#include "output/console.hpp"

namespace velinterp {

struct PrintTarget {
  bool to_console = true;
  ChannelNumber channel = 0;

  static PrintTarget console() { return {true, 0}; }
  static PrintTarget channel_number(ChannelNumber number) { return {false, number}; }
};

class LinePrinter {
 public:
  LinePrinter(Console& console, ChannelTable& channels) : console_(console), channels_(channels) {}

  void print_text(PrintTarget target, std::string_view text, FailureLocation at);
  void end_line(PrintTarget target, FailureLocation at);

 private:
  Console& console_;
  ChannelTable& channels_;
};

}  // namespace velinterp
