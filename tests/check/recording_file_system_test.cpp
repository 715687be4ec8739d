// The bytes a check shows are the bytes the channels read, however the reads fall.
#include "check/recording_file_system.hpp"

#include <gtest/gtest.h>

#include <string>

#include "channels/channel_table.hpp"
#include "fuzz/memory_file_system.hpp"

namespace velinterp {
namespace {

constexpr FailureLocation AT = 1;

TEST(RecordingFileSystem, KeepsEveryByteTheChannelReadThroughSmallBlocks) {
  const std::string bytes = "Header\r\n49, 12, 0.01, 0.02\r\n\x1A tail";
  fuzz::MemoryFileSystem files;
  files.put_file("grid", bytes);
  RecordingFileSystem recording(files);
  ChannelTable channels(recording, 3);
  channels.open_channel("grid", GRID_CHANNEL, ChannelDirection::input, AT);
  while (channels.peek_channel_byte(GRID_CHANNEL, AT))
    channels.advance_channel_byte(GRID_CHANNEL);
  // The end of the data is asked again: nothing is kept twice.
  EXPECT_FALSE(channels.peek_channel_byte(GRID_CHANNEL, AT));
  EXPECT_EQ(recording.bytes_read(), bytes);
}

TEST(RecordingFileSystem, KeepsOnlyWhatWasReadSoFarOfTheFileOpenedLast) {
  fuzz::MemoryFileSystem files;
  files.put_file("grid", "Header\r\n");
  files.put_file("stations", std::string(100, 'x'));
  RecordingFileSystem recording(files);
  ChannelTable channels(recording, 16);
  channels.open_channel("grid", GRID_CHANNEL, ChannelDirection::input, AT);
  channels.open_channel("stations", COORDINATES_CHANNEL, ChannelDirection::input, AT);
  EXPECT_EQ(recording.bytes_read(), std::string(16, 'x'));
}

}  // namespace
}  // namespace velinterp
