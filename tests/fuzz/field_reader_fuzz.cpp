// Fuzz target: the field reader on arbitrary bytes, through a ChannelTable over a file held
// in memory.
//
// The first byte chooses the input buffer size (so that items straddle refills anywhere),
// the second the pattern of items asked for; the rest is the file. Items are read the way
// the program reads records, with the end test before each record, until the data ends.
// Checked: the only failures are 62 (read past the end) and 15 (text too long), every item
// takes at least one byte, texts stay within the longest string, numbers are finite, and the
// channel gives its handle back when closed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "channels/channel_table.hpp"
#include "fuzz/memory_file_system.hpp"
#include "input/field_reader.hpp"

namespace {

using namespace velinterp;

constexpr FailureLocation AT = 1583;
constexpr std::size_t BUFFER_SIZES[] = {1, 2, 3, 7, 64, INPUT_BUFFER_SIZE, INPUT_READ_BLOCK_SIZE};

std::uint64_t taken(ChannelTable& channels) {
  const InputView input = channels.input_view(GRID_CHANNEL, AT);
  return input.end_of_bytes_read() - input.buffered().size();
}

void read_items(ChannelTable& channels, std::uint8_t pattern) {
  FieldReader reader(channels);
  for (unsigned item = 0;; ++item) {
    // A record starts every fourth item, with the end test the program makes there.
    if (item % 4 == 0 && reader.at_end_of_file(GRID_CHANNEL, AT))
      return;
    const std::uint64_t before = taken(channels);
    if ((pattern >> (item % 8)) & 1) {
      const std::string text = reader.read_text_item(GRID_CHANNEL, AT);
      if (text.size() > MAX_STRING_LENGTH)
        std::abort();
    } else if (!std::isfinite(reader.read_number_item(GRID_CHANNEL, AT))) {
      std::abort();
    }
    if (taken(channels) <= before)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2)
    return 0;
  fuzz::MemoryFileSystem files;
  files.put_file("GRID", std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  {
    ChannelTable channels(files, BUFFER_SIZES[data[0] % std::size(BUFFER_SIZES)]);
    channels.open_channel("GRID", GRID_CHANNEL, ChannelDirection::input, AT);
    try {
      read_items(channels, data[1]);
    } catch (const RunError& error) {
      if (error.number != FAILURE_READ_PAST_END && error.number != FAILURE_TEXT_TOO_LONG)
        std::abort();
      if (error.location != AT)
        std::abort();
    }
    channels.close_channel(GRID_CHANNEL, AT);
  }
  if (files.open_handles() != 0)
    std::abort();
  return 0;
}
