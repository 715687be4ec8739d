#include "platform/plain_rendering.hpp"

#include <utility>

#include "platform/cp437.hpp"

namespace velinterp {

PlainRendering::PlainRendering(std::unique_ptr<OutputSink> sink) : sink_(std::move(sink)) {}

PlainRendering::~PlainRendering() {
  flush();
}

void PlainRendering::show_character(std::uint8_t byte) {
  append_cp437_glyph(pending_, byte);
  flush_when_large();
}

void PlainRendering::next_row() {
  pending_ += '\n';
  flush_when_large();
}

void PlainRendering::step_back_and_blank(bool) {
  // A transcript cannot step back across a line end; the reader's terminal, if any, does
  // what it can with the backspace.
  pending_ += "\b \b";
  flush_when_large();
}

void PlainRendering::flush() {
  if (pending_.empty())
    return;
  sink_->write_all(pending_);
  pending_.clear();
}

void PlainRendering::flush_when_large() {
  if (pending_.size() >= PLAIN_RENDERING_BUFFER_LIMIT)
    flush();
}

}  // namespace velinterp
