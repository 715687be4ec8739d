// Text and number items from an input channel: the coordinates file and the grid file.
//
// Items form one stream: a record is just the next three (station) or four (grid point) items,
// wherever the line breaks fall. A comma or a line end ends an item; a number item also ends
// at a blank. Reading an item where the data has ended fails with 62.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "channels/channel_table.hpp"

namespace velinterp {

inline constexpr std::uint8_t END_OF_FILE_MARK = 0x1A;
inline constexpr std::size_t NUMBER_ITEM_MAX = 255;
inline constexpr std::size_t TEXT_ITEM_BUFFER_SIZE = 256;
inline constexpr std::size_t MAX_STRING_LENGTH = 32750;

class FieldReader {
 public:
  explicit FieldReader(ChannelTable& channels) : channels_(channels) {}

  std::string read_text_item(ChannelNumber channel, FailureLocation at);
  double read_number_item(ChannelNumber channel, FailureLocation at);
  // The next number item's text as read_number_item converts it (tabs dropped, at most
  // NUMBER_ITEM_MAX bytes), for a check that tells what a number position holds.
  std::string read_number_text(ChannelNumber channel, FailureLocation at);
  // True when no byte is left or the next byte is END_OF_FILE_MARK; consumes nothing.
  bool at_end_of_file(ChannelNumber channel, FailureLocation at);

  // One record of values.size() number items read straight from the bytes already in the
  // channel's buffer, for the common case: each item blanks, then the plain bytes of a
  // number, then blanks or tabs and one comma or line end, all of it in the buffer, where
  // at_end_of_file finds data first. Then true, with the values and the bytes taken exactly
  // as at_end_of_file and read_number_item one item after the other give them. Anything
  // else (a tab or quote in an item, an item at the end of the buffer or of the data, an
  // item of NUMBER_ITEM_MAX bytes): false, and nothing is taken, so that those readers take
  // the record and meet whatever failure it holds where they would.
  bool read_buffered_number_record(ChannelNumber channel, std::span<double> values,
                                   FailureLocation at);

 private:
  ChannelTable& channels_;
};

}  // namespace velinterp
