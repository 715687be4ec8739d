/*
 * Holds the sentences built by explain_failure to exact strings, so that a change of one character
 * in the wording fails a test. A failure is a number and a calling place; with the names of the
 * run's files, and in some cases the last line of the data, it gives one sentence that ends in
 * both numbers. Each table varies one part of that input while its loop keeps the rest fixed. The
 * last tests cover what the end-of-data sentences rest on: which channel a place reads from, and
 * how LineTally finds the last line from the bytes it is given.
 */
#include "driver/failure_explanation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/failure_locations.hpp"

namespace velinterp {
namespace {

// The order is coordinates, report, grid, and the sentences below depend on it. No name here is a
// device name, so each is called a file. The spelling of the first name is repeated in the
// expected words and must change together with them.
const RunFiles FILES = {"statoins.txt", "report.txt", "velogrid.txt"};

// One row: a failure and its whole sentence. The order of the fields follows the end of the
// sentence, so {7, 690, ...} ends in "(error 7 at 690)".
struct WordsCase {
  FailureNumber number;
  FailureLocation location;
  std::string words;
};

// Every calling place of the program, each with a failure it can meet.
TEST(FailureExplanation, EveryPlaceSaysWhatWasBeingDone) {
  // The place chooses the action and the file, the number chooses the reason: in {61, 781} the
  // place gives "cannot write the report file" and the number gives "the disk is full". Error 7
  // turns the sentence round: the reason comes first, the place follows after "while", and no file
  // is named. The last row has a place without words of its own, 4711, so only the reason and the
  // two numbers are left.
  const std::vector<WordsCase> cases = {
      {7, 690, "out of memory while showing the welcome screen (error 7 at 690)"},
      {7, 698, "out of memory while showing the welcome screen (error 7 at 698)"},
      {7, 705, "out of memory while reading the answer to the first question (error 7 at 705)"},
      {7, 712, "out of memory while reading the answer after n (error 7 at 712)"},
      {53, 719,
       "cannot open the coordinates file \"statoins.txt\": no such file (error 53 at 719)"},
      {7, 741, "out of memory while reading the name of the report file (error 7 at 741)"},
      {75, 764,
       "cannot create the report file \"report.txt\": access refused (no permission, or it is a "
       "folder) (error 75 at 764)"},
      {61, 781, "cannot write the report file \"report.txt\": the disk is full (error 61 at 781)"},
      {61, 785, "cannot write the report file \"report.txt\": the disk is full (error 61 at 785)"},
      {57, 802,
       "cannot write the report file \"report.txt\": input/output error (error 57 at 802)"},
      {61, 806, "cannot write the report file \"report.txt\": the disk is full (error 61 at 806)"},
      {61, 823, "cannot write the report file \"report.txt\": the disk is full (error 61 at 823)"},
      {61, 827, "cannot write the report file \"report.txt\": the disk is full (error 61 at 827)"},
      {61, 844, "cannot write the report file \"report.txt\": the disk is full (error 61 at 844)"},
      {61, 848, "cannot write the report file \"report.txt\": the disk is full (error 61 at 848)"},
      {15, 879,
       "cannot read the coordinates file \"statoins.txt\": a text is longer than 32,750 "
       "characters (error 15 at 879)"},
      {7, 912, "out of memory while reading the heading text (error 7 at 912)"},
      {61, 949, "cannot write the report file \"report.txt\": the disk is full (error 61 at 949)"},
      {61, 953, "cannot write the report file \"report.txt\": the disk is full (error 61 at 953)"},
      {53, 976, "cannot open the grid file \"velogrid.txt\": no such file (error 53 at 976)"},
      {57, 986, "cannot read the grid file \"velogrid.txt\": input/output error (error 57 at 986)"},
      {61, 1010,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1010)"},
      {61, 1022,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1022)"},
      {61, 1026,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1026)"},
      {57, 1033,
       "cannot close the grid file \"velogrid.txt\": input/output error (error 57 at 1033)"},
      {61, 1050,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1050)"},
      {61, 1054,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1054)"},
      {61, 1071,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1071)"},
      {61, 1075,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1075)"},
      {61, 1092,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1092)"},
      {61, 1096,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1096)"},
      {61, 1113,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1113)"},
      {61, 1117,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 1117)"},
      {57, 1148,
       "cannot read the coordinates file \"statoins.txt\": input/output error (error 57 at 1148)"},
      {15, 1165,
       "cannot read the coordinates file \"statoins.txt\": a text is longer than 32,750 "
       "characters (error 15 at 1165)"},
      {57, 1176,
       "cannot read the coordinates file \"statoins.txt\": input/output error (error 57 at 1176)"},
      {57, 1185,
       "cannot read the coordinates file \"statoins.txt\": input/output error (error 57 at 1185)"},
      {7, 1214, "out of memory while reading the typed station (error 7 at 1214)"},
      {53, 1542, "cannot open the grid file \"velogrid.txt\": no such file (error 53 at 1542)"},
      {57, 1552,
       "cannot read the grid file \"velogrid.txt\": input/output error (error 57 at 1552)"},
      {57, 1566,
       "cannot read the grid file \"velogrid.txt\": input/output error (error 57 at 1566)"},
      {57, 1583,
       "cannot read the grid file \"velogrid.txt\": input/output error (error 57 at 1583)"},
      {57, 1592,
       "cannot read the grid file \"velogrid.txt\": input/output error (error 57 at 1592)"},
      {57, 1601,
       "cannot read the grid file \"velogrid.txt\": input/output error (error 57 at 1601)"},
      {57, 1610,
       "cannot read the grid file \"velogrid.txt\": input/output error (error 57 at 1610)"},
      {57, 1898,
       "cannot close the grid file \"velogrid.txt\": input/output error (error 57 at 1898)"},
      {61, 2137,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2137)"},
      {61, 2150,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2150)"},
      {61, 2163,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2163)"},
      {61, 2176,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2176)"},
      {61, 2189,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2189)"},
      {61, 2202,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2202)"},
      {61, 2215,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2215)"},
      {61, 2228,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2228)"},
      {61, 2241,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2241)"},
      {61, 2245,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2245)"},
      {61, 2270,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2270)"},
      {61, 2274,
       "cannot write the report file \"report.txt\": the disk is full (error 61 at 2274)"},
      {7, 2301, "out of memory while showing a station's line on the screen (error 7 at 2301)"},
      {7, 2330, "out of memory while showing a station's line on the screen (error 7 at 2330)"},
      {7, 2352, "out of memory while showing END (error 7 at 2352)"},
      {7, 4711, "out of memory (error 7 at 4711)"},
  };
  // EXPECT rather than ASSERT lets the loop go on after a wrong sentence, so one run shows all the
  // rows that differ.
  for (const WordsCase& c : cases) {
    // The second argument carries the file names and no last line; the names of result files are
    // left out, which changes some sentences, as the row {70, 976} further down shows.
    EXPECT_EQ(explain_failure({c.number, c.location}, {FILES, std::nullopt}), c.words);
  }
}

// Every failure number, where the program can meet it.
TEST(FailureExplanation, EveryNumberSaysWhatWentWrong) {
  // The same three roles, now filled by devices. The sentences then say "device" instead of
  // "file", and quote the name as it was given, with its lower case letters and its port settings.
  const RunFiles devices = {"KYBD:", "lpt1:", "COM1:9600,N,8,1"};
  // One number can need different words at different places: 54 at 1148, a read, says that the
  // device cannot be read from, while 54 at 764, the opening of the report, says that it cannot be
  // written to. A report device is also opened, where a report file at the same place 764 is
  // created.
  const std::vector<WordsCase> cases = {
      {24, 2137,
       "cannot write the report device \"lpt1:\": the device did not respond in time (error 24 "
       "at 2137)"},
      {27, 781,
       "cannot write the report device \"lpt1:\": the printer is out of paper (error 27 at 781)"},
      {51, 719,
       "cannot open the coordinates device \"KYBD:\": the system reported an unexpected error "
       "(error 51 at 719)"},
      {52, 1148,
       "cannot read the coordinates device \"KYBD:\": the file is not open (error 52 at 1148)"},
      {54, 1148,
       "cannot read the coordinates device \"KYBD:\": this device cannot be read from (error 54 "
       "at 1148)"},
      {54, 764,
       "cannot open the report device \"lpt1:\": this device cannot be written to (error 54 at "
       "764)"},
      {55, 1542,
       "cannot open the grid device \"COM1:9600,N,8,1\": the serial port is already in use "
       "(error 55 at 1542)"},
      {57, 1583,
       "cannot read the grid device \"COM1:9600,N,8,1\": input/output error (error 57 at 1583)"},
      {64, 976,
       "cannot open the grid device \"COM1:9600,N,8,1\": not a usable file name (empty, too "
       "long, or with * or ?), or serial port settings that cannot be read (error 64 at 976)"},
      {67, 719,
       "cannot open the coordinates device \"KYBD:\": too many files are open (error 67 at 719)"},
      {68, 764,
       "cannot open the report device \"lpt1:\": the device is not available (error 68 at 764)"},
      {69, 1592,
       "cannot read the grid device \"COM1:9600,N,8,1\": the serial port received more than it "
       "could hold (error 69 at 1592)"},
  };
  for (const WordsCase& c : cases) {
    // Only the file names differ from the call in the test above, so "device" in these sentences
    // can come from nothing but the names.
    EXPECT_EQ(explain_failure({c.number, c.location}, {devices, std::nullopt}), c.words);
  }
  // Error 70 has three wordings here, as the possible causes depend on the place: creating the
  // report at 764 may hit an input file, opening the grid at 976 may hit the report, and a write
  // at 2137 to a file already open can do neither. Numbers without words of their own, 99 and 14,
  // are shown as "failure" and the number, in both forms of the sentence: with a file, and with
  // "while" where the place has none.
  const std::vector<WordsCase> file_cases = {
      {70, 764,
       "cannot create the report file \"report.txt\": refused: the file is write-protected or "
       "busy, or it is one of this run's input files (error 70 at 764)"},
      {70, 976,
       "cannot open the grid file \"velogrid.txt\": refused: the file is busy, or it is this "
       "run's report (error 70 at 976)"},
      {70, 2137,
       "cannot write the report file \"report.txt\": refused: write-protected or busy (error 70 "
       "at 2137)"},
      {76, 719,
       "cannot open the coordinates file \"statoins.txt\": a folder on the path does not exist "
       "(error 76 at 719)"},
      {99, 764, "cannot create the report file \"report.txt\": failure 99 (error 99 at 764)"},
      {14, 705, "failure 14 while reading the answer to the first question (error 14 at 705)"},
  };
  for (const WordsCase& c : file_cases) {
    // No result files are given here either, so the sentence for 70 at 976 ends at "this run's
    // report" and does not mention them.
    EXPECT_EQ(explain_failure({c.number, c.location}, {FILES, std::nullopt}), c.words);
  }
}

// The result files named on the command line.
TEST(FailureExplanation, TheResultFilesAreNamedByTheirKind) {
  // The third member holds the result files in the order CSV, GeoJSON, velo, map. Swapping two of
  // them would put the wrong name behind a kind in the sentences below.
  const FailureCircumstances circumstances{
      FILES, std::nullopt, {"out/r.csv", "r.geojson", "r.velo", "r.svg"}};
  // Creating, writing and closing a result file have places of their own, and each place is tied
  // to one kind of file. Places 2345 to 2347 lie among those of the result files but concern the
  // grid, so they name velogrid.txt and not r.svg. The row {70, 976} repeats a pair from the test
  // above and now adds "or one of its result files", because this run has some.
  const std::vector<WordsCase> cases = {
      {76, 766,
       "cannot create the CSV file \"out/r.csv\": a folder on the path does not exist (error 76 "
       "at 766)"},
      {61, 767, "cannot write the CSV file \"out/r.csv\": the disk is full (error 61 at 767)"},
      {61, 2333, "cannot write the CSV file \"out/r.csv\": the disk is full (error 61 at 2333)"},
      {57, 2342, "cannot close the CSV file \"out/r.csv\": input/output error (error 57 at 2342)"},
      {70, 769,
       "cannot create the GeoJSON file \"r.geojson\": refused: the file is write-protected or "
       "busy, or it is one of this run's input files, its report or another of its result "
       "files (error 70 at 769)"},
      {61, 770, "cannot write the GeoJSON file \"r.geojson\": the disk is full (error 61 at 770)"},
      {70, 976,
       "cannot open the grid file \"velogrid.txt\": refused: the file is busy, or it is this "
       "run's report or one of its result files (error 70 at 976)"},
      {61, 2336,
       "cannot write the GeoJSON file \"r.geojson\": the disk is full (error 61 at 2336)"},
      {61, 2341,
       "cannot write the GeoJSON file \"r.geojson\": the disk is full (error 61 at 2341)"},
      {57, 2343,
       "cannot close the GeoJSON file \"r.geojson\": input/output error (error 57 at 2343)"},
      {75, 772,
       "cannot create the velo file \"r.velo\": access refused (no permission, or it is a "
       "folder) (error 75 at 772)"},
      {61, 773, "cannot write the velo file \"r.velo\": the disk is full (error 61 at 773)"},
      {61, 2339, "cannot write the velo file \"r.velo\": the disk is full (error 61 at 2339)"},
      {57, 2344, "cannot close the velo file \"r.velo\": input/output error (error 57 at 2344)"},
      {53, 775, "cannot create the map file \"r.svg\": no such file (error 53 at 775)"},
      {53, 2345, "cannot open the grid file \"velogrid.txt\": no such file (error 53 at 2345)"},
      {57, 2346,
       "cannot read the grid file \"velogrid.txt\": input/output error (error 57 at 2346)"},
      {57, 2347,
       "cannot close the grid file \"velogrid.txt\": input/output error (error 57 at 2347)"},
      {61, 2348, "cannot write the map file \"r.svg\": the disk is full (error 61 at 2348)"},
      {57, 2349, "cannot close the map file \"r.svg\": input/output error (error 57 at 2349)"},
  };
  for (const WordsCase& c : cases) {
    // All the rows share the same circumstances, so every difference between the sentences comes
    // from the number and the place.
    EXPECT_EQ(explain_failure({c.number, c.location}, circumstances), c.words);
  }
}

// A row for data that ends too early. It has no failure number, since the loop passes 62 for each
// row.
struct DataEndCase {
  FailureLocation location;
  // Without a line the place decides the words: at 986, where the header is read, the grid "is
  // empty", while at 1583, inside a grid point, it "ends inside a record" with no line number.
  std::optional<DataLine> last_line;
  std::string words;
};

TEST(FailureExplanation, AFileThatEndsInsideARecordIsNamedWithItsLastLine) {
  const std::vector<DataEndCase> cases = {
      {879, std::nullopt,
       "the coordinates file \"statoins.txt\" is empty: a heading line comes first, then one "
       "line per station (error 62 at 879)"},
      {986, std::nullopt,
       "the grid file \"velogrid.txt\" is empty: a header line comes first, then one line per "
       "grid point (error 62 at 986)"},
      {1552, std::nullopt,
       "the grid file \"velogrid.txt\" is empty: a header line comes first, then one line per "
       "grid point (error 62 at 1552)"},
      {1176, DataLine{7, true},
       "statoins.txt, line 7: the file ends inside a record; is there an empty line after the "
       "last one? (error 62 at 1176)"},
      {1185, DataLine{3, false},
       "statoins.txt, line 3: the file ends inside a record: a station is a name, a latitude and "
       "a longitude (error 62 at 1185)"},
      {1165, DataLine{4, true},
       "statoins.txt, line 4: the file ends inside a record; is there an empty line after the "
       "last one? (error 62 at 1165)"},
      {1610, DataLine{1890, true},
       "velogrid.txt, line 1890: the file ends inside a record; is there an empty line after "
       "the last one? (error 62 at 1610)"},
      {1592, DataLine{12, false},
       "velogrid.txt, line 12: the file ends inside a record: a grid point is a latitude, a "
       "longitude, a S-N and a W-E velocity (error 62 at 1592)"},
      {1583, std::nullopt,
       "the grid file \"velogrid.txt\" ends inside a record: a grid point is a latitude, a "
       "longitude, a S-N and a W-E velocity (error 62 at 1583)"},
  };
  for (const DataEndCase& c : cases) {
    EXPECT_EQ(explain_failure({62, c.location}, {FILES, c.last_line}), c.words);
  }
}

TEST(FailureExplanation, NamesShowAsTheScreenShowsThem) {
  // A \x escape takes in every hexadecimal digit that follows, so it matters that an r and a
  // bracket come next here. A letter from a to f directly after \x81 would become part of the
  // escape.
  const RunFiles files = {"Z\x81rich\x1b[2J.txt", "r.txt", "velogrid.txt"};
  EXPECT_EQ(explain_failure({53, 719}, {files, std::nullopt}),
            "cannot open the coordinates file \"Z\u00fcrich\u2190[2J.txt\": no such file (error "
            "53 at 719)");
}

// Only places that read data have a channel, whether they read a heading line or a value within a
// record.
TEST(FailureExplanation, TheChannelReadAtAPlace) {
  EXPECT_EQ(channel_read_at(AT_READ_COORDINATES_HEADER), COORDINATES_CHANNEL);
  EXPECT_EQ(channel_read_at(AT_READ_STATION_LONGITUDE), COORDINATES_CHANNEL);
  EXPECT_EQ(channel_read_at(AT_READ_GRID_HEADER_FOR_REPORT), GRID_CHANNEL);
  EXPECT_EQ(channel_read_at(AT_READ_GRID_EAST_VELOCITY), GRID_CHANNEL);
  // Opening the grid is not yet reading it, and the end of a station line is a write, so neither
  // place gives a channel.
  EXPECT_EQ(channel_read_at(AT_OPEN_GRID_FOR_SCAN), std::nullopt);
  EXPECT_EQ(channel_read_at(AT_STATION_LINE_END), std::nullopt);
}

// Some data and the last line to be found in it, or nothing where the data holds no line at all.
struct TallyCase {
  std::string data;
  std::optional<DataLine> last_line;
};

TEST(LineTally, FindsTheLastLineOfTheData) {
  const std::vector<TallyCase> cases = {
      {"", std::nullopt},
      {"\x1a", std::nullopt},
      {"head", DataLine{1, false}},
      {"head\r\n", DataLine{1, false}},
      {"head\r\nA, 1, 2\r\n\r\n", DataLine{3, true}},
      {"head\nA, 1, 2\n  \t", DataLine{3, true}},
      {"head\rA, 1\r", DataLine{2, false}},
      {"head\n\rB", DataLine{3, false}},
      {"head\r\nB, 3\x1a\r\n\r\nmore", DataLine{2, false}},
      {"\r\n\r\n", DataLine{2, true}},
  };
  for (const TallyCase& c : cases) {
    // The checks below are the same for every row, so the trace has to tell which data failed;
    // PrintToString shows line ends and control bytes as escapes.
    SCOPED_TRACE(testing::PrintToString(c.data));
    LineTally whole;
    whole.take({reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()});
    // The second tally gets the same data in pieces of one byte. \r and \n then arrive in separate
    // calls and must still count as one line end, so the tally has to remember between calls what
    // came last.
    LineTally byte_by_byte;
    for (const char byte : c.data)
      byte_by_byte.take({reinterpret_cast<const std::uint8_t*>(&byte), 1});
    for (const LineTally* tally : {&whole, &byte_by_byte}) {
      const std::optional<DataLine> line = tally->last_line();
      // ASSERT is needed here: if only one side had a line, going on could read an empty optional
      // below. It leaves the whole test, so later rows are not tried.
      ASSERT_EQ(line.has_value(), c.last_line.has_value());
      if (line) {
        EXPECT_EQ(line->number, c.last_line->number);
        EXPECT_EQ(line->blank, c.last_line->blank);
      }
    }
  }
}

}  // namespace
}  // namespace velinterp
