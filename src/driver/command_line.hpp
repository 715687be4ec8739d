// What the command line asks for. The program takes no arguments for its work: the dialogue
// asks for everything. Only --help and --version are understood; anything else is refused
// with a one-line message on standard error and exit status 2.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "interpolation/grid_scan.hpp"

namespace velinterp {

inline constexpr int EXIT_STATUS_BAD_ARGUMENT = 2;

inline constexpr std::string_view USAGE_TEXT =
    "Usage: velinterp [--help | --version]\n"
    "\n"
    "Interpolates the horizontal velocities of survey stations from a 1 degree by 1 degree\n"
    "velocity grid by inverse-distance weighting of the grid points within 1 degree, turns\n"
    "them into geocentric X, Y and Z velocities and writes a fixed-column report.\n"
    "\n"
    "Files:\n"
    "  velogrid.txt       the velocity grid, always read from the current directory: a\n"
    "                     header line without commas, then one line per grid point:\n"
    "                     latitude, longitude, S-N velocity, W-E velocity\n"
    "  coordinates file   the stations, name typed at the first question: a header line\n"
    "                     without commas, then one line per station: name, latitude,\n"
    "                     longitude (a comma after the name)\n"
    "  report file        name typed at the second question; created or overwritten\n"
    "  device names       NULL:, SCRN:, CONS:, LPT1: to LPT3:, COM1: to COM4: in place\n"
    "                     of a file name; a serial port's settings follow its name, in\n"
    "                     quotes at a question: \"COM1:9600,N,8,1\"\n"
    "\n"
    "Dialogue:\n"
    "  1. the coordinates file name, or k to type the stations, or n to stop at once\n"
    "  2. the report file name\n"
    "  with k: a heading text, then one station per line as  name, latitude, longitude\n"
    "  until a station named END. The console shows END when the run is complete.\n"
    "  Answers may come from a pipe; the end of the input at the station question\n"
    "  counts as END, at any other question it ends the program.\n"
    "\n"
    "Environment:\n"
    "  VELINTERP_GRID_CACHE=0         read the grid file afresh for every station\n"
    "  VELINTERP_LPT1 .. VELINTERP_LPT3\n"
    "                                 devices for LPT1: to LPT3: (/dev/lp0 to /dev/lp2)\n"
    "  VELINTERP_COM1 .. VELINTERP_COM4\n"
    "                                 devices for COM1: to COM4: (/dev/ttyS0 to /dev/ttyS3)\n"
    "  NO_COLOR                       set and not empty: no colours on a terminal\n"
    "\n"
    "Exit status: 0 after a complete run, the stop answer n or Ctrl+C; 1 after a failure\n"
    "(the console shows \"Error <number> at pgm-ctr: <location>\"); 2 for a bad argument.\n";

enum class CommandLineAction { run_dialogue, show_help, show_version, refuse };

struct CommandLine {
  CommandLineAction action = CommandLineAction::run_dialogue;
  std::string refusal;  // the one-line message for a refused argument, without line end
};

// The arguments after the program name.
CommandLine read_command_line(std::span<const char* const> arguments);

// "velinterp X.Y.Z".
std::string version_text();

inline constexpr char GRID_CACHE_VARIABLE[] = "VELINTERP_GRID_CACHE";

// The grid keeping that the value of GRID_CACHE_VARIABLE asks for (null when it is not set):
// "0" reads the grid file afresh for every station; anything else keeps it where it can.
GridKeeping grid_keeping_from_environment(const char* value);

}  // namespace velinterp
