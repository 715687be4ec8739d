/*
 * Writes bytes to a temporary file, reads them back through a channel and compares the outcome as
 * text, failures included. The first half runs scripts of single-item reads, repeated with buffers
 * from one byte upwards because the split into blocks must not change a result. The second half
 * reads whole grid records twice, once trying the buffered record reader first and once item by
 * item, and expects equal text. Both helpers open the channel, read until the script, the data or
 * a failure stops them, and then close it, so one failure never hides the results before it.
 */
#include "input/field_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix_file_system.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

// Handed to the channel and reader calls as their location; the failure tests expect to find it
// again in the error.
constexpr FailureLocation AT = 1583;
// The small sizes make a refill fall inside numbers, quoted texts and CR LF pairs; with a buffer
// of 1 a refill can come between any two bytes.
constexpr std::size_t BUFFER_SIZES[] = {1, 2, 3, 7, INPUT_BUFFER_SIZE, INPUT_READ_BLOCK_SIZE};

// Reads a file item by item: 't' a text item, 'n' a number item, 'e' the end-of-file test.
// Each result is written as text: a text item as it is, a number with %.17g, the test as
// "eof" or "data", and a failure as "!" and its number, after which nothing more is read.
class ItemReading {
 public:
  explicit ItemReading(std::size_t buffer_size = INPUT_READ_BLOCK_SIZE)
      : channels_(file_system_, buffer_size) {}

  std::vector<std::string> read(std::string_view bytes, std::string_view steps) {
    dir_.write_file("input.txt", bytes);
    // Opening stands outside the try block, so a file that cannot be opened fails the test instead
    // of passing for a result of the script.
    channels_.open_channel((dir_ / "input.txt").string(), GRID_CHANNEL, ChannelDirection::input,
                           AT);
    std::vector<std::string> results;
    try {
      for (const char step : steps) {
        results.push_back(read_one(step));
      }
    } catch (const RunError& error) {
      results.push_back("!" + std::to_string(error.number));
    }
    // Reached after a failure too, because the catch above has ended it; the channel number is
    // then free for another reading.
    channels_.close_channel(GRID_CHANNEL, AT);
    return results;
  }

 private:
  std::string read_one(char step) {
    switch (step) {
      case 't':
        return reader_.read_text_item(GRID_CHANNEL, AT);
      case 'n': {
        char text[40];
        // 17 significant digits tell any two different finite doubles apart. The longest such text
        // has 24 characters (sign, 17 digits, point, "e-308"), so 40 bytes are enough.
        std::snprintf(text, sizeof text, "%.17g", reader_.read_number_item(GRID_CHANNEL, AT));
        return text;
      }
      default:
        return reader_.at_end_of_file(GRID_CHANNEL, AT) ? "eof" : "data";
    }
  }

  // Members are built in the order they are declared: channels_ needs file_system_ and reader_
  // needs channels_. The directory comes first and so is removed last, after the channels are
  // gone.
  test_support::TempDir dir_;
  PosixFileSystem file_system_;
  ChannelTable channels_;
  FieldReader reader_{channels_};
};

// Formats an expected value just as read_one does: 47.1 becomes "47.100000000000001" on both
// sides. Whole numbers such as 8 come out as "8", which is why the tables write those as plain
// text.
std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

struct ItemCase {
  const char* what;
  std::string bytes;
  const char* steps;
  std::vector<std::string> items;
};

// With "0.5" in front these make 3 + 252 = 255 bytes, the longest number item before it is cut.
// This string and the next must stand before ITEM_CASES, which is initialized from them at
// start-up.
const std::string ZEROS_252(252, '0');
const std::string TEXT_OF_300 = std::string(300, 'x');

// Each letter of the steps gives one entry in items, up to a failure. In the second case the comma
// makes "2021" the second text, so the first number step meets "STA1" and gives 0, the next gives
// 47.1, the text step takes "8.2", and the last number step finds no data left: failure 62.
const std::vector<ItemCase> ITEM_CASES = {
    {"station records",
     "Stations\r\nSTA1, 47.1, 8.2\r\nSTA2,47.2,8.3\r\n",
     "tetnnetnne",
     {"Stations", "data", "STA1", number(47.1), number(8.2), "data", "STA2", number(47.2),
      number(8.3), "eof"}},
    {"a comma in the header shifts every later item",
     "Stations, 2021\r\nSTA1, 47.1, 8.2\r\n",
     "ttnnetn",
     {"Stations", "2021", "0", number(47.1), "data", "8.2", "!62"}},
    {"quoted header keeps its comma; text after the quote is the next item",
     "\"My grid, 1 degree\" extra\r\n1, 2\r\n",
     "ttnne",
     {"My grid, 1 degree", "extra", "1", "2", "eof"}},
    {"inside quotes line ends, tabs, commas and the end mark are item bytes",
     "\"a\r\n\t\x1a,b\"\r\nX",
     "tte",
     {"a\r\n\t\x1a,b", "X", "eof"}},
    {"a quoted item that the data ends keeps what it has", "  \"abc", "te", {"abc", "eof"}},
    {"a station line without a comma after the name",
     "STA1 47.1 8.2\r\nSTA2, 1.5, 2.5\r\n",
     "tnntn",
     {"STA1 47.1 8.2", "0", number(1.5), "2.5", "!62"}},
    {"numbers separated by blanks only",
     "STA1, 47.1 8.2\r\n",
     "tnne",
     {"STA1", number(47.1), number(8.2), "eof"}},
    {"blanks before an item are dropped, those after it kept",
     "   STA1   , 47.1, 8.2\r\nEND , 1, 2\r\n",
     "tnnt",
     {"STA1   ", number(47.1), number(8.2), "END "}},
    {"tabs anywhere in a plain item are dropped",
     "ST\tA1,\t47.1\t, 8.2\t\r\n",
     "tnne",
     {"STA1", number(47.1), number(8.2), "eof"}},
    {"a line ending in a comma gives an empty item",
     "47.0, 8.0, 0.1, 0.2,\r\n1, 2, 3, 4\r\n",
     "nnnnnnnnne",
     {"47", "8", number(0.1), number(0.2), "0", "1", "2", "3", "4", "eof"}},
    {"lines ended by a line feed alone",
     "0.1, 0.02\n47.5, 8.0\n",
     "nnnne",
     {number(0.1), number(0.02), number(47.5), "8", "eof"}},
    {"a line feed ends a plain text item",
     "Grid header\nSTA1, 1, 2\n",
     "ttnne",
     {"Grid header", "STA1", "1", "2", "eof"}},
    {"lines ended by a carriage return alone",
     "a, 1\r2, 3\r",
     "tnnne",
     {"a", "1", "2", "3", "eof"}},
    {"end marks after the last record", "a, 1\r\n\x1a\x1a", "tne", {"a", "1", "eof"}},
    {"no line end after the last record", "a, 1", "tne", {"a", "1", "eof"}},
    {"blanks and tabs before a line end",
     "1, 2  \t \r\n3 \n4",
     "nnnne",
     {"1", "2", "3", "4", "eof"}},
    {"an extra empty line is data: the name is empty, the latitude fails",
     "H\r\nA, 1, 2\r\n\r\n",
     "ttnnetn",
     {"H", "A", "1", "2", "data", "", "!62"}},
    {"an extra empty line with line-feed line ends",
     "H\nA, 1, 2\n\n",
     "ttnnetn",
     {"H", "A", "1", "2", "data", "", "!62"}},
    {"an extra empty line in a grid: latitude 0, the longitude fails",
     "H\r\n1, 2, 3, 4\r\n\r\n",
     "tnnnnenn",
     {"H", "1", "2", "3", "4", "data", "0", "!62"}},
    {"a line of blanks is data", "a, 1\r\n   \r\n", "tnetn", {"a", "1", "data", "", "!62"}},
    {"an end mark in the middle stops the reading there",
     "a, 1\r\n\x1a b, 2\r\n",
     "tnet",
     {"a", "1", "eof", "!62"}},
    {"a plain item ends at an end mark, which stays", "abc\x1a", "tet", {"abc", "eof", "!62"}},
    {"an empty file", "", "et", {"eof", "!62"}},
    {"an item that starts at the end of data after blanks", "1,   ", "nn", {"1", "!62"}},
    {"a quoted number holds no number", "\"47.1\", 2", "nn", {"0", "2"}},
    {"a double quote after the first byte is an item byte", "a\"b\", 1", "tn", {"a\"b\"", "1"}},
    {"text after a number is ignored", "12abc, x", "nt", {"12", "x"}},
    {"a number item is cut after 255 bytes; the rest begins the next item",
     "0.5" + ZEROS_252 + "9, 8",
     "nnn",
     {"0.5", "9", "8"}},
    {"a number item of exactly 255 bytes before its comma",
     "0.5" + ZEROS_252 + ", 8",
     "nne",
     {"0.5", "8", "eof"}},
    {"a text item longer than the item buffer", TEXT_OF_300 + ",1", "tn", {TEXT_OF_300, "1"}},
    {"bytes from 0x80 and control bytes are ordinary",
     "\x81\x01\xff\x7f,1",
     "tn",
     {"\x81\x01\xff\x7f", "1"}},
};

TEST(FieldReader, ItemsFromBytesAtEveryBufferSize) {
  for (const std::size_t buffer_size : BUFFER_SIZES) {
    for (const ItemCase& c : ITEM_CASES) {
      // A new reading for each case, so that no buffered bytes or channel state carry over from
      // the case before.
      ItemReading reading(buffer_size);
      EXPECT_EQ(reading.read(c.bytes, c.steps), c.items)
          << c.what << " (buffer of " << buffer_size << " bytes)";
    }
  }
}

// Replaces every CR LF with LF alone.
std::string with_line_feeds(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the CR of a CR LF pair is dropped; a CR alone is kept, since it ends a line by itself.
    // The length test keeps a CR in last place from looking past the end.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    }
    out += text[i];
  }
  return out;
}

TEST(FieldReader, AFileReadsAlikeWithEitherLineEnd) {
  // The blanks before each line end matter here: they must neither form an item of their own nor
  // hide the line end behind them.
  std::string grid = "Velocity grid 1x1 degree\r\n";
  std::string steps = "t";
  for (int lat = 40; lat < 44; ++lat) {
    for (int lon = 5; lon < 9; ++lon) {
      grid += std::to_string(lat) + ".0, " + std::to_string(lon) + ".0, 0.0" +
              std::to_string(lat % 10) + ", 0.02  \r\n";
      // The end-of-file test before each record, then its four numbers, gives five results a
      // record.
      steps += "ennnn";
    }
  }
  steps += "e";
  const std::vector<std::string> crlf = ItemReading(7).read(grid, steps);
  const std::vector<std::string> lf = ItemReading(7).read(with_line_feeds(grid), steps);
  EXPECT_EQ(crlf, lf);
  EXPECT_EQ(crlf.back(), "eof");
  // "0.02" at the end of one line and "41.0" at the start of the next stay apart.
  EXPECT_EQ(lf[5], number(0.02));
  // Index 0 is the header, 1 an end-of-file test, 2 to 5 the first record and 6 the next test, so
  // 7 is the second record's latitude. It is still 40, because the latitude changes only after
  // four longitudes.
  EXPECT_EQ(lf[7], "40");
}

TEST(FieldReader, TextItemsUpToTheLongestText) {
  // The limit is tried from both sides: exactly MAX_STRING_LENGTH bytes are returned whole, one
  // more is failure 15, whether the text is quoted or plain.
  const std::string longest(MAX_STRING_LENGTH, 'a');
  EXPECT_EQ(ItemReading().read(longest + ",1", "tn"), (std::vector<std::string>{longest, "1"}));
  EXPECT_EQ(ItemReading().read("\"" + longest + "a\"", "t"), (std::vector<std::string>{"!15"}));
  EXPECT_EQ(ItemReading().read(longest + "a", "t"), (std::vector<std::string>{"!15"}));
}

TEST(FieldReader, ChannelsThatCannotBeRead) {
  test_support::TempDir dir;
  PosixFileSystem file_system;
  ChannelTable channels(file_system);
  FieldReader reader(channels);
  try {
    // This channel was never opened. A call that returns normally runs into FAIL, so the test
    // cannot pass without the error.
    reader.read_number_item(COORDINATES_CHANNEL, AT);
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, FAILURE_CHANNEL_NOT_OPEN);
    EXPECT_EQ(error.location, AT);
  }
  channels.open_channel((dir / "report.txt").string(), REPORT_CHANNEL, ChannelDirection::output,
                        AT);
  try {
    // The end-of-file test must refuse an output channel as well, not just the calls that take an
    // item.
    reader.at_end_of_file(REPORT_CHANNEL, AT);
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, FAILURE_WRONG_CHANNEL_USE);
  }
}

}  // namespace
}  // namespace velinterp

namespace velinterp {
namespace {

// Grid records read as the grid scan reads them, straight from the buffer where the fast
// reader takes them and item by item where it does not, against item by item alone: the same
// values to the last bit, the same failure, and the same bytes left, at every buffer size.
class RecordReading {
 public:
  explicit RecordReading(std::size_t buffer_size) : channels_(file_system_, buffer_size) {}

  // Each record's values as "%a" texts, then "!" and a failure number, or the next text item.
  std::string read(std::string_view bytes, bool buffered) {
    dir_.write_file("grid.txt", bytes);
    channels_.open_channel((dir_ / "grid.txt").string(), GRID_CHANNEL, ChannelDirection::input, AT);
    std::string results;
    try {
      std::array<double, 4> values;
      // The bound ends the loop even if a reader stops moving forward; the texts below hold two or
      // three lines, well under it.
      for (int records = 0; records < 20; ++records) {
        // When the buffered reader declines, the same record is read again item by item. That
        // gives equal results only if a refusal leaves the channel where it was, which this
        // comparison puts to the test.
        if (!buffered || !reader_.read_buffered_number_record(GRID_CHANNEL, values, AT)) {
          if (reader_.at_end_of_file(GRID_CHANNEL, AT))
            break;
          for (double& value : values)
            value = reader_.read_number_item(GRID_CHANNEL, AT);
        }
        // Values are written only after all four were read, so data ending in mid-record gives the
        // full records before it and then the failure, without the part that was read.
        for (const double value : values) {
          char text[40];
          // The hexadecimal form is exact and shows the sign of zero, so equal texts mean equal
          // values to the last bit.
          std::snprintf(text, sizeof text, "%a ", value);
          results += text;
        }
        results += "| ";
      }
      // Shows where the reading stopped. At the end of the data the call throws before anything is
      // appended, so the text then ends in the failure without "left: ".
      results += "left: " + reader_.read_text_item(GRID_CHANNEL, AT);
    } catch (const RunError& error) {
      results += "!" + std::to_string(error.number) + " at " + std::to_string(error.location);
    }
    channels_.close_channel(GRID_CHANNEL, AT);
    return results;
  }

 private:
  test_support::TempDir dir_;
  PosixFileSystem file_system_;
  ChannelTable channels_;
  FieldReader reader_{channels_};
};

TEST(BufferedNumberRecord, ReadsEveryRecordAsTheItemReaderDoes) {
  // One literal is split after \x1a because the digits 51 would otherwise be taken into the
  // hexadecimal escape.
  const std::string_view TEXTS[] = {
      "50, 10, 0.0123, -0.0045\r\n51,11,1,2\r\n",
      "50 10 0.0123 -0.0045\n51\t, 11 ,\t1 , 2\n",
      "5\t0, 1\t0, 3, 4\r\n",                // tabs inside items are dropped
      "50, 10, 1, 2\r\r\n51, 11, 1, 2\r\n",  // CR alone, then CR LF
      "50, 10, 1, 2\r\n\x1a"
      "51, 11, 1, 2\r\n",           // the end-of-file mark
      "50, 10, 1, 2\r\n51, 11, 1",  // data ends within a record
      "50, 10, 1, 2\r\n51, 11, 1\x1a",
      ",,,\n50,, 1e3, 2D-2\n&H1F, -.5, +7., 1.5E\n",
      "\"50\", 10, 1, 2\r\n",
      "123456789012345678901234567890, 0.000000000000000000001, 1, 2\n",
      "50.000000000000001, 10, 1, 2\r\n49.99999999999999999, 10, 1, 2 \r\n",
      "  50  ,  10  ,  1  ,  2  \r\n  51  ,  11  ,  1  ,  2",
  };
  for (const std::string_view text : TEXTS) {
    // The first record of the first text is 25 bytes long with its line end: 1, 5 and 13 cannot
    // hold it whole, while 31 can but ends inside the second record of 11 bytes.
    for (const std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{13}, std::size_t{31},
                                   INPUT_READ_BLOCK_SIZE}) {
      SCOPED_TRACE(testing::Message() << "buffer " << size << ", text " << text);
      // The item reader alone sets the expectation, so this checks that both ways agree, not what
      // the values are; the table of items above does that.
      const std::string expected = RecordReading(size).read(text, false);
      EXPECT_EQ(RecordReading(size).read(text, true), expected);
    }
  }
  // A number item of NUMBER_ITEM_MAX bytes ends where it stands.
  const std::string long_item = std::string(NUMBER_ITEM_MAX, '1') + "2, 3, 4\n";
  // The digit 2 after the limit starts a second item, so the line gives four numbers: the long row
  // of ones, 2, 3 and 4.
  EXPECT_EQ(RecordReading(INPUT_READ_BLOCK_SIZE).read(long_item, true),
            RecordReading(INPUT_READ_BLOCK_SIZE).read(long_item, false));
}

}  // namespace
}  // namespace velinterp
