/*
 * Gives argument lists to read_command_line and looks at what comes back: the action, the options
 * and the refusal message. Accepted lists are compared through a one-line description of their
 * options, so each table row stays readable. Refused lists are compared by the exact message. A
 * last test measures the lines of the help text.
 */
#include "driver/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace velinterp {
namespace {

// The list starts at the first real argument, without the program name. The pointers reach into
// the caller's strings, which live until the call is over.
CommandLine read(const std::vector<std::string>& arguments) {
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());
  return read_command_line(pointers);
}

// The options as one line, so that a table can say what a command line means.
std::string described(const RunOptions& options) {
  std::ostringstream text;
  // An option that was not given adds nothing, while one set to an empty string would show as
  // "grid= ", so the two cannot be confused.
  const auto path = [&text](const char* name, const std::optional<std::string>& value) {
    if (value)
      text << name << "=" << *value << " ";
  };
  // The order here is fixed and does not follow the command line: "k -q report.txt" is described
  // as "quiet [k] [report.txt] ".
  path("grid", options.grid);
  if (options.quiet)
    text << "quiet ";
  if (options.check)
    text << "check ";
  path("csv", options.csv);
  path("geojson", options.geojson);
  path("velo", options.velo);
  path("map", options.map);
  // The brackets make an empty answer visible, as "[]", and keep an answer that looks like an
  // option apart from a real one.
  for (const std::string& answer : options.answers)
    text << "[" << answer << "] ";
  return text.str();
}

// The meaning is the exact result of described, including the space after the last item.
struct AcceptedCase {
  std::vector<std::string> arguments;
  std::string meaning;
};

TEST(CommandLine, AcceptsTheUsualUnixForms) {
  // An option that needs a value takes whatever comes next, even "-q" or "--". In "-qgg.txt" the q
  // stands alone and the g takes the rest, "g.txt". "--grid=a=b" is split at the first equals
  // sign. Repeating -q is harmless, though a second grid is refused.
  const std::vector<AcceptedCase> cases = {
      {{}, ""},
      {{"-g", "my grid.txt"}, "grid=my grid.txt "},
      {{"-gmy.txt"}, "grid=my.txt "},
      {{"--grid", "g.txt"}, "grid=g.txt "},
      {{"--grid=g.txt"}, "grid=g.txt "},
      {{"--grid=a=b"}, "grid=a=b "},
      {{"-q"}, "quiet "},
      {{"--quiet"}, "quiet "},
      {{"-qg", "g.txt"}, "grid=g.txt quiet "},
      {{"-qgg.txt"}, "grid=g.txt quiet "},
      {{"-qq"}, "quiet "},
      {{"--check"}, "check "},
      {{"--csv", "a.csv", "--geojson=b.json", "--velo", "c.velo", "--map=d.svg"},
       "csv=a.csv geojson=b.json velo=c.velo map=d.svg "},
      {{"stations.txt"}, "[stations.txt] "},
      {{"stations.txt", "report.txt"}, "[stations.txt] [report.txt] "},
      {{"k", "-q", "report.txt"}, "quiet [k] [report.txt] "},
      {{"-", "report.txt"}, "[-] [report.txt] "},
      {{"--", "-q", "--grid"}, "[-q] [--grid] "},
      {{"-q", "--", "--"}, "quiet [--] "},
      {{"", "report.txt"}, "[] [report.txt] "},
      {{"-g", "-q"}, "grid=-q "},
      {{"--grid", "--"}, "grid=-- "},
  };
  for (const AcceptedCase& c : cases) {
    const CommandLine command_line = read(c.arguments);
    SCOPED_TRACE(c.meaning);
    EXPECT_EQ(command_line.action, CommandLineAction::run_dialogue) << command_line.refusal;
    EXPECT_EQ(described(command_line.options), c.meaning);
  }
}

struct ActionCase {
  std::vector<std::string> arguments;
  CommandLineAction action;
};

// Help and version act where they stand; a bad argument before them is refused.
TEST(CommandLine, HelpAndVersionActWhereTheyStand) {
  // In "a b -V c" the version is reached before the third answer, which would otherwise be one too
  // many. After "--" the word --help is an answer, and after -g it is a file name, so both of
  // those run the dialogue.
  const std::vector<ActionCase> cases = {
      {{"-h"}, CommandLineAction::show_help},
      {{"--help"}, CommandLineAction::show_help},
      {{"-V"}, CommandLineAction::show_version},
      {{"--version"}, CommandLineAction::show_version},
      {{"-qh"}, CommandLineAction::show_help},
      {{"--help", "--bogus"}, CommandLineAction::show_help},
      {{"--version", "--help"}, CommandLineAction::show_version},
      {{"a", "b", "-V", "c"}, CommandLineAction::show_version},
      {{"--bogus", "--help"}, CommandLineAction::refuse},
      {{"--", "--help"}, CommandLineAction::run_dialogue},
      {{"-g", "--help"}, CommandLineAction::run_dialogue},
  };
  for (const ActionCase& c : cases) {
    // A row needs at least one argument, since front() on an empty vector is undefined.
    SCOPED_TRACE(c.arguments.front());
    EXPECT_EQ(read(c.arguments).action, c.action);
  }
}

struct RefusedCase {
  std::vector<std::string> arguments;
  std::string message;
};

TEST(CommandLine, RefusesABadArgumentWithOneLineThatNamesIt) {
  // The message names the option without its value, so "--bogus=1" is reported as '--bogus', and a
  // letter in a group is named alone: "-qx" gives '-x'. Shortened long names such as "--gri" are
  // unknown. When the grid is given twice, the second spelling is the one named.
  const std::vector<RefusedCase> cases = {
      {{"--bogus"}, "velinterp: unknown option '--bogus' (see velinterp --help)"},
      {{"--bogus=1"}, "velinterp: unknown option '--bogus' (see velinterp --help)"},
      {{"-x"}, "velinterp: unknown option '-x' (see velinterp --help)"},
      {{"-qx"}, "velinterp: unknown option '-x' (see velinterp --help)"},
      {{"--gri", "g.txt"}, "velinterp: unknown option '--gri' (see velinterp --help)"},
      {{"---grid"}, "velinterp: unknown option '---grid' (see velinterp --help)"},
      {{"-g"}, "velinterp: option '-g' needs a file name (see velinterp --help)"},
      {{"-qg"}, "velinterp: option '-g' needs a file name (see velinterp --help)"},
      {{"--grid"}, "velinterp: option '--grid' needs a file name (see velinterp --help)"},
      {{"--grid="}, "velinterp: option '--grid' needs a file name (see velinterp --help)"},
      {{"--csv"}, "velinterp: option '--csv' needs a file name (see velinterp --help)"},
      {{"--map="}, "velinterp: option '--map' needs a file name (see velinterp --help)"},
      {{"--quiet=yes"}, "velinterp: option '--quiet' takes no value (see velinterp --help)"},
      {{"--help=1"}, "velinterp: option '--help' takes no value (see velinterp --help)"},
      {{"-g", "a", "--grid", "b"}, "velinterp: option '--grid' given twice (see velinterp --help)"},
      {{"a", "b", "c"},
       "velinterp: too many arguments at 'c': only STATIONS and REPORT can be given "
       "(see velinterp --help)"},
      {{"a\nb"}, "velinterp: an answer cannot hold a line end (see velinterp --help)"},
      {{"a", "b\r"}, "velinterp: an answer cannot hold a line end (see velinterp --help)"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.message);
    const CommandLine command_line = read(c.arguments);
    EXPECT_EQ(command_line.action, CommandLineAction::refuse);
    EXPECT_EQ(command_line.refusal, c.message);
  }
}

TEST(CommandLine, HelpFitsInEightyColumns) {
  std::size_t start = 0;
  while (start < USAGE_TEXT.size()) {
    const std::size_t end = USAGE_TEXT.find('\n', start);
    // ASSERT is needed here, not EXPECT: with no line end left, end would be npos, end + 1 would
    // wrap to 0, and the loop would start over without end.
    ASSERT_NE(end, std::string_view::npos) << "the text ends with a line end";
    // The line end is not counted, so a line may hold at most 79 bytes.
    EXPECT_LT(end - start, 80u) << USAGE_TEXT.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace velinterp
