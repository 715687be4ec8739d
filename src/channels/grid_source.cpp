#include "channels/grid_source.hpp"

namespace velinterp {

void GridSource::open_for_reading(FailureLocation at) {
  opened_ = std::nullopt;
  channels_.open_channel(name_, number_, ChannelDirection::input, at);
}

bool GridSource::open_unchanged(FailureLocation at) {
  if (!prepared_)
    prepared_ = prepare_name(name_, at);
  opened_ = channels_.open_input_unread(*prepared_, number_, at);
  if (kept_ && opened_ == kept_)
    return true;
  channels_.read_first_block(number_, at);
  return false;
}

void GridSource::read_from_start(FailureLocation at) {
  kept_ = std::nullopt;
  channels_.read_first_block(number_, at);
}

// The stamp asked again at the end: a file that the system makes up as it is read says its
// size is 0, and so is read afresh for every station.
bool GridSource::keep_what_was_read(FailureLocation at) {
  kept_ = std::nullopt;
  if (!opened_)
    return false;
  const std::optional<FileStamp> now = channels_.channel_stamp(number_, at);
  if (now != opened_ || channels_.input_view(number_, at).end_of_bytes_read() > opened_->size)
    return false;
  kept_ = opened_;
  ++kept_number_;
  return true;
}

void GridSource::mark_too_large() {
  too_large_ = opened_;
}

bool GridSource::may_keep() const {
  return opened_ && opened_ != too_large_;
}

}  // namespace velinterp
