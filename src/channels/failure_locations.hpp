// The calling places of the program that can fail, each with its fixed location number.
//
// The numbers grow in the order in which the places stand in the program flow, so a location
// in a failure message tells the user how far the run came. The places that can fail only on
// exhausted memory (typed answers, console output) have numbers of their own that fit between
// their neighbours.
#pragma once

#include "channels/run_error.hpp"

namespace velinterp {

// The welcome screen and the empty line before the first question: console output, which
// fails only when memory is exhausted.
inline constexpr FailureLocation AT_WELCOME_SCREEN = 690;
inline constexpr FailureLocation AT_BEFORE_FIRST_QUESTION = 698;

// Questions on the console.
inline constexpr FailureLocation AT_TYPED_SOURCE_ANSWER = 705;
inline constexpr FailureLocation AT_TYPED_ACKNOWLEDGEMENT = 712;
inline constexpr FailureLocation AT_OPEN_COORDINATES = 719;
inline constexpr FailureLocation AT_TYPED_REPORT_NAME = 741;
inline constexpr FailureLocation AT_OPEN_REPORT = 764;

// The result files named on the command line, opened after the report: open, first lines.
inline constexpr FailureLocation AT_OPEN_CSV = 766;
inline constexpr FailureLocation AT_WRITE_CSV_HEADER = 767;
inline constexpr FailureLocation AT_OPEN_GEOJSON = 769;
inline constexpr FailureLocation AT_WRITE_GEOJSON_START = 770;
inline constexpr FailureLocation AT_OPEN_VELO = 772;
inline constexpr FailureLocation AT_WRITE_VELO_HEADER = 773;
inline constexpr FailureLocation AT_OPEN_MAP = 775;

// Report header lines 1 to 4: text, line end.
inline constexpr FailureLocation AT_HEADER_LINE_1_TEXT = 781;
inline constexpr FailureLocation AT_HEADER_LINE_1_END = 785;
inline constexpr FailureLocation AT_HEADER_LINE_2_TEXT = 802;
inline constexpr FailureLocation AT_HEADER_LINE_2_END = 806;
inline constexpr FailureLocation AT_HEADER_LINE_3_TEXT = 823;
inline constexpr FailureLocation AT_HEADER_LINE_3_END = 827;
inline constexpr FailureLocation AT_HEADER_LINE_4_TEXT = 844;
inline constexpr FailureLocation AT_HEADER_LINE_4_END = 848;

// The heading: from the coordinates file, or typed.
inline constexpr FailureLocation AT_READ_COORDINATES_HEADER = 879;
inline constexpr FailureLocation AT_TYPED_HEADING = 912;
inline constexpr FailureLocation AT_HEADER_LINE_5_TEXT = 949;
inline constexpr FailureLocation AT_HEADER_LINE_5_END = 953;

// Report header line 6, from the grid file's header item.
inline constexpr FailureLocation AT_OPEN_GRID_FOR_HEADER = 976;
inline constexpr FailureLocation AT_READ_GRID_HEADER_FOR_REPORT = 986;
inline constexpr FailureLocation AT_HEADER_LINE_6_LABEL = 1010;
inline constexpr FailureLocation AT_HEADER_LINE_6_GRID_HEADER = 1022;
inline constexpr FailureLocation AT_HEADER_LINE_6_END = 1026;
inline constexpr FailureLocation AT_CLOSE_GRID_AFTER_HEADER = 1033;

// Report header lines 7 to 10: text, line end.
inline constexpr FailureLocation AT_HEADER_LINE_7_TEXT = 1050;
inline constexpr FailureLocation AT_HEADER_LINE_7_END = 1054;
inline constexpr FailureLocation AT_HEADER_LINE_8_TEXT = 1071;
inline constexpr FailureLocation AT_HEADER_LINE_8_END = 1075;
inline constexpr FailureLocation AT_HEADER_LINE_9_TEXT = 1092;
inline constexpr FailureLocation AT_HEADER_LINE_9_END = 1096;
inline constexpr FailureLocation AT_HEADER_LINE_10_TEXT = 1113;
inline constexpr FailureLocation AT_HEADER_LINE_10_END = 1117;

// The next station: from the coordinates file, or typed.
inline constexpr FailureLocation AT_COORDINATES_END_TEST = 1148;
inline constexpr FailureLocation AT_READ_STATION_NAME = 1165;
inline constexpr FailureLocation AT_READ_STATION_LATITUDE = 1176;
inline constexpr FailureLocation AT_READ_STATION_LONGITUDE = 1185;
inline constexpr FailureLocation AT_TYPED_STATION = 1214;

// One station's grid scan.
inline constexpr FailureLocation AT_OPEN_GRID_FOR_SCAN = 1542;
inline constexpr FailureLocation AT_READ_GRID_HEADER_IN_SCAN = 1552;
inline constexpr FailureLocation AT_GRID_END_TEST = 1566;
inline constexpr FailureLocation AT_READ_GRID_LATITUDE = 1583;
inline constexpr FailureLocation AT_READ_GRID_LONGITUDE = 1592;
inline constexpr FailureLocation AT_READ_GRID_NORTH_VELOCITY = 1601;
inline constexpr FailureLocation AT_READ_GRID_EAST_VELOCITY = 1610;
inline constexpr FailureLocation AT_CLOSE_GRID_AFTER_SCAN = 1898;

// The report station line: its nine field pieces in order, then its line end.
inline constexpr FailureLocation AT_STATION_LINE_PIECES[9] = {2137, 2150, 2163, 2176, 2189,
                                                              2202, 2215, 2228, 2241};
inline constexpr FailureLocation AT_STATION_LINE_END = 2245;
inline constexpr FailureLocation AT_WARNING_LINE_TEXT = 2270;
inline constexpr FailureLocation AT_WARNING_LINE_END = 2274;

// Console output, which fails only when memory is exhausted.
inline constexpr FailureLocation AT_SCREEN_STATION_LINE = 2301;
inline constexpr FailureLocation AT_SCREEN_WARNING_LINE = 2330;

// The result files: each station's lines, after its report line (and screen line).
inline constexpr FailureLocation AT_WRITE_CSV_ROW = 2333;
inline constexpr FailureLocation AT_WRITE_GEOJSON_FEATURE = 2336;
inline constexpr FailureLocation AT_WRITE_VELO_LINE = 2339;
// At the end of the stations: the last lines, the closes, and the map, drawn over the grid
// read once more.
inline constexpr FailureLocation AT_WRITE_GEOJSON_END = 2341;
inline constexpr FailureLocation AT_CLOSE_CSV = 2342;
inline constexpr FailureLocation AT_CLOSE_GEOJSON = 2343;
inline constexpr FailureLocation AT_CLOSE_VELO = 2344;
inline constexpr FailureLocation AT_OPEN_GRID_FOR_MAP = 2345;
inline constexpr FailureLocation AT_READ_GRID_FOR_MAP = 2346;
inline constexpr FailureLocation AT_CLOSE_GRID_FOR_MAP = 2347;
inline constexpr FailureLocation AT_WRITE_MAP = 2348;
inline constexpr FailureLocation AT_CLOSE_MAP = 2349;
inline constexpr FailureLocation AT_END_LINE = 2352;

// Closing every channel as the run ends; a failure there is never reported.
inline constexpr FailureLocation AT_CLOSE_ALL_AT_END = 2360;

// Exhausted memory that reaches the top of the program without a calling place of its own.
inline constexpr FailureLocation AT_PLACE_UNNAMED = 0;

}  // namespace velinterp
