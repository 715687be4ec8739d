// What the command line asks for: the options of a run and the answers given in advance.
//
//   velinterp [OPTIONS] [STATIONS [REPORT]]
//
// The options take the usual Unix forms: short (-q, -g FILE, -gFILE, flags combined as in
// -qg FILE) and long (--grid FILE, --grid=FILE); options and answers may stand in any order;
// "--" ends the options, so that an answer may begin with "-". The answers are typed at the
// two questions as if a user typed them. Anything else is refused with a one-line message on
// standard error and exit status 2.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interpolation/grid_scan.hpp"

namespace velinterp {

inline constexpr int EXIT_STATUS_BAD_ARGUMENT = 2;

// At most the answers to the station question and to the report question.
inline constexpr std::size_t MAX_ANSWER_ARGUMENTS = 2;

inline constexpr std::string_view USAGE_TEXT =
    "Usage: velinterp [OPTIONS] [STATIONS [REPORT]]\n"
    "\n"
    "Interpolates the horizontal velocities of survey stations from a 1 degree grid\n"
    "by inverse-distance weighting of the grid points within 1 degree, turns them\n"
    "into geocentric X, Y and Z velocities and writes a fixed-column report.\n"
    "\n"
    "STATIONS and REPORT answer the two questions, as if typed there; a question\n"
    "without its answer is asked as usual.\n"
    "  STATIONS          the coordinates file, or k to type the stations, or n to\n"
    "                    stop at once\n"
    "  REPORT            the report file, created or overwritten\n"
    "\n"
    "Options:\n"
    "  -g, --grid FILE   read the grid from FILE in place of velogrid.txt\n"
    "  -q, --quiet       no welcome screen, questions, echoed answers or END:\n"
    "                    only a failure still reaches the console\n"
    "      --check       check the grid and the coordinates file, compute nothing;\n"
    "                    each finding on standard error as FILE:LINE: message\n"
    "      --csv FILE    the stations also as comma-separated values, every number\n"
    "                    at full precision: --csv results.csv\n"
    "      --geojson FILE\n"
    "                    the stations also as GeoJSON points, for QGIS or a web\n"
    "                    map: --geojson results.geojson\n"
    "      --velo FILE   the velocities also in mm/a for GMT's velo -Se vectors:\n"
    "                    --velo results.velo\n"
    "      --map FILE    a map of the stations and their velocities, an SVG file for\n"
    "                    a browser: --map velocities.svg\n"
    "  -h, --help        show this text and exit\n"
    "  -V, --version     show the version and exit\n"
    "  --                end of the options: an answer may then begin with -\n"
    "\n"
    "Files:\n"
    "  velogrid.txt      the grid: a header line without commas, then one line per\n"
    "                    grid point: latitude, longitude, S-N velocity, W-E velocity\n"
    "  coordinates file  a header line without commas, then one line per station:\n"
    "                    name, latitude, longitude (a comma after the name)\n"
    "  device names      NULL:, SCRN:, CONS:, KYBD:, LPT1: to LPT3:, COM1: to COM4:\n"
    "                    in place of a file name; a serial port's settings follow\n"
    "                    its name, in quotes at a question: \"COM1:9600,N,8,1\"\n"
    "\n"
    "Dialogue:\n"
    "  1. the coordinates file name, or k to type the stations, or n to stop\n"
    "  2. the report file name\n"
    "  with k: a heading text, then one station per line as  name, lat, lon\n"
    "  until a station named END. The console shows END when the run is complete.\n"
    "  Answers may come from a pipe; the end of the input at the station question\n"
    "  counts as END, at any other question it ends the program with status 1.\n"
    "\n"
    "Environment:\n"
    "  VELINTERP_GRID_CACHE=0   read the grid file afresh for every station\n"
    "  VELINTERP_GRID_MEMORY=N  keep the grid in memory up to N MiB (default: a\n"
    "                           quarter of the memory, at least 1024)\n"
    "  VELINTERP_THREADS=N      compute the stations of a file on N threads\n"
    "                           (default: every processor; 1: a single thread)\n"
    "  VELINTERP_LPT1 .. VELINTERP_LPT3\n"
    "                           LPT1: to LPT3: (default /dev/lp0 to /dev/lp2)\n"
    "  VELINTERP_COM1 .. VELINTERP_COM4\n"
    "                           COM1: to COM4: (default /dev/ttyS0 to /dev/ttyS3)\n"
    "  NO_COLOR                 set and not empty: no colours on a terminal\n"
    "\n"
    "Exit status: 0 after a complete run, the stop answer n or Ctrl+C; 1 after a\n"
    "failure (the console shows \"Error <number> at pgm-ctr: <location>\", standard\n"
    "error says what failed), when the answers end at a question other than the\n"
    "station question or standard output refuses the console's text (standard\n"
    "error says which) or, with --check, after a finding; 2 for a bad option.\n"
    "See velinterp(1) for the failure numbers.\n";

// The options of one run. The output files are optional paths: none when not asked for.
struct RunOptions {
  std::optional<std::string> grid;     // -g, --grid: the grid file in place of velogrid.txt
  std::vector<std::string> answers;    // STATIONS and REPORT, as typed at the two questions
  bool quiet = false;                  // -q, --quiet: only a failure reaches the console
  bool check = false;                  // --check: the input files are checked, nothing computed
  std::optional<std::string> csv;      // --csv FILE
  std::optional<std::string> geojson;  // --geojson FILE
  std::optional<std::string> velo;     // --velo FILE
  std::optional<std::string> map;      // --map FILE
};

enum class CommandLineAction { run_dialogue, show_help, show_version, refuse };

struct CommandLine {
  CommandLineAction action = CommandLineAction::run_dialogue;
  std::string refusal;  // the one-line message for a refused argument, without line end
  RunOptions options;
};

// The arguments after the program name. --help and --version act where they stand: what
// follows them is not looked at.
CommandLine read_command_line(std::span<const char* const> arguments);

// "velinterp X.Y.Z".
std::string version_text();

inline constexpr char GRID_CACHE_VARIABLE[] = "VELINTERP_GRID_CACHE";

// The grid keeping that the value of GRID_CACHE_VARIABLE asks for (null when it is not set):
// "0" reads the grid file afresh for every station; anything else keeps it where it can.
GridKeeping grid_keeping_from_environment(const char* value);

}  // namespace velinterp
