// The grid file as the stations meet it: opened on its channel for every station and closed
// again, and asked whether it is still the file whose records were kept in memory.
//
// Opening the grid for every station is what makes a grid removed during the run fail at the
// station where a full read would fail. The open tells the file's stamp (identity, size,
// modification and change time); while it stays the stamp under which records were kept,
// the file is not read and the kept records answer for it. Otherwise the file is read from its
// first byte through the channel, and what was read may be kept when the file did not change while
// it was read. The records themselves are the caller's: this only answers for the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "channels/channel_table.hpp"
#include "platform/file_system.hpp"

namespace velinterp {

// Which records a kept grid holds: a new number for every grid kept during the run.
using KeptGridNumber = std::uint64_t;

class GridSource {
 public:
  GridSource(ChannelTable& channels, std::string_view name, ChannelNumber number)
      : channels_(channels), name_(name), number_(number) {}

  // Opens the file and reads its first block, as for a full read of it; nothing is kept.
  void open_for_reading(FailureLocation at);
  // Opens the file for a station. True when it is the file whose records are kept: nothing is
  // read. False when its records must be read: the first block is then read, and the channel
  // reads the file from its first byte. Fails as the open and the first read fail.
  bool open_unchanged(FailureLocation at);
  // For a file that open_unchanged found unchanged: the kept records cannot answer after all
  // (memory ran out), so they are given up and the file is read from its first byte as if it
  // had changed.
  void read_from_start(FailureLocation at);
  // After the whole file was read by a station that open_unchanged sent to read it: true when
  // what was read may be kept as the records of this file (it did not change while it was
  // read and held no more bytes than its size says); the file is then taken as kept, under a
  // new number. False when it may not, and nothing is kept.
  bool keep_what_was_read(FailureLocation at);
  // The records read from the file as the last open found it are too many to keep: a read of
  // the same file again does not try to keep them.
  void mark_too_large();
  // Whether the records of the file as the last open found it may be kept at all: its stamp
  // is known, and it is not the file that was found too large.
  bool may_keep() const;
  // Whatever was kept is no longer this file's.
  void forget_kept() { kept_ = std::nullopt; }
  // The number of the grid kept now; none when nothing is kept.
  std::optional<KeptGridNumber> kept_number() const {
    return kept_ ? std::optional<KeptGridNumber>(kept_number_) : std::nullopt;
  }

  void close(FailureLocation at) { channels_.close_channel(number_, at); }

 private:
  ChannelTable& channels_;
  std::string_view name_;
  std::optional<PreparedName> prepared_;  // name_, once an open has prepared it
  ChannelNumber number_;
  std::optional<FileStamp> opened_;  // the stamp the last open told
  std::optional<FileStamp> kept_;    // the file whose records are kept
  KeptGridNumber kept_number_ = 0;
  std::optional<FileStamp> too_large_;  // the file as it was when it passed the budget
};

}  // namespace velinterp
