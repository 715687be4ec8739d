// A whole line handed to a disk file in one write call. The piece-by-piece write stays the
// reference: whenever the one write does not take the whole line, the rest of the line goes
// the piece-by-piece way, so every failure is decided exactly where it would be decided there.
#include <algorithm>
#include <array>
#include <new>
#include <string>

#include "channels/channel_table.hpp"

namespace velinterp {

namespace {

// Station lines and header lines fit here; longer lines (a long heading) use the heap.
constexpr std::size_t SMALL_LINE_SIZE = 512;

using LinePiece = ChannelTable::LinePiece;

// The line from its byte `from` on, written as the piece-by-piece write writes it: the rest of
// the piece that holds that byte, every later piece, then the line end (or its rest), each
// with its own location. Empty pieces from there on are printed too, as they would be.
void write_pieces_from(ChannelTable& channels, ChannelNumber number,
                       std::span<const LinePiece> pieces, std::size_t from,
                       FailureLocation end_at) {
  std::size_t start = 0;
  for (const LinePiece& piece : pieces) {
    const std::size_t end = start + piece.bytes.size();
    if (end > from || start >= from) {
      channels.write_channel_bytes(number, piece.bytes.substr(from > start ? from - start : 0),
                                   piece.at);
    }
    start = end;
  }
  if (from <= start) {
    channels.end_channel_line(number, end_at);
  } else {
    channels.write_channel_bytes(number, ChannelTable::FILE_LINE_END.substr(from - start), end_at);
  }
}

}  // namespace

void ChannelTable::write_gathered_line(ChannelNumber number, std::span<const LinePiece> pieces,
                                       FailureLocation end_at) {
  // The first print of the statement is where a channel that is not open for output fails.
  Channel& channel = output_channel(number, pieces.empty() ? end_at : pieces.front().at);
  if (!channel.gathers_lines()) {
    write_pieces_from(*this, number, pieces, 0, end_at);
    return;
  }

  std::size_t length = FILE_LINE_END.size();
  for (const LinePiece& piece : pieces) {
    length += piece.bytes.size();
  }
  std::array<char, SMALL_LINE_SIZE> small_line;
  std::string large_line;
  char* line = small_line.data();
  if (length > small_line.size()) {
    // Without memory for the gathered line the pieces are written one by one, which needs none.
    try {
      large_line.resize(length);
    } catch (const std::bad_alloc&) {
      write_pieces_from(*this, number, pieces, 0, end_at);
      return;
    }
    line = large_line.data();
  }
  char* next = line;
  for (const LinePiece& piece : pieces) {
    next = std::copy(piece.bytes.begin(), piece.bytes.end(), next);
  }
  std::copy(FILE_LINE_END.begin(), FILE_LINE_END.end(), next);

  const std::size_t taken = channel.write_line(std::string_view(line, length));
  if (taken < length) {
    write_pieces_from(*this, number, pieces, taken, end_at);
  }
}

}  // namespace velinterp
