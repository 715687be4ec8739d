/*
 * Sorts the program's arguments into options and answers in a single pass and returns them as one
 * CommandLine. ArgumentReader looks each option up in OPTION_SPELLINGS, fetches its value where it
 * takes one and hands both to apply, which fills the shared result_. That result also steers the
 * pass: as soon as its action is no longer run_dialogue, because of a refusal, help or version,
 * reading stops.
 */
#include "driver/command_line.hpp"

#include <array>

#include "platform/diagnostic_line.hpp"

namespace velinterp {

namespace {

constexpr std::string_view END_OF_OPTIONS = "--";
constexpr std::string_view SEE_HELP = " (see velinterp --help)";

enum class OptionName { grid, quiet, check, csv, geojson, velo, map, help, version };

struct OptionSpelling {
  OptionName name;
  char short_form;  // 0 for a long form only
  std::string_view long_form;
  bool takes_value;
};

// A new option needs a row here, an OptionName and a case in apply. The lookups return pointers
// into this table, which lasts as long as the program.
constexpr std::array<OptionSpelling, 9> OPTION_SPELLINGS = {{
    {OptionName::grid, 'g', "grid", true},
    {OptionName::quiet, 'q', "quiet", false},
    {OptionName::check, 0, "check", false},
    {OptionName::csv, 0, "csv", true},
    {OptionName::geojson, 0, "geojson", true},
    {OptionName::velo, 0, "velo", true},
    {OptionName::map, 0, "map", true},
    {OptionName::help, 'h', "help", false},
    {OptionName::version, 'V', "version", false},
}};

const OptionSpelling* find_short_option(char form) {
  for (const OptionSpelling& spelling : OPTION_SPELLINGS) {
    // The test for 0 keeps rows without a short form from matching.
    if (spelling.short_form != 0 && spelling.short_form == form)
      return &spelling;
  }
  return nullptr;
}

const OptionSpelling* find_long_option(std::string_view form) {
  for (const OptionSpelling& spelling : OPTION_SPELLINGS) {
    if (spelling.long_form == form)
      return &spelling;
  }
  return nullptr;
}

// Reads the arguments one after the other; stops at the first that settles the run.
class ArgumentReader {
 public:
  explicit ArgumentReader(std::span<const char* const> arguments) : arguments_(arguments) {}

  CommandLine read() {
    while (next_ < arguments_.size() && result_.action == CommandLineAction::run_dialogue) {
      const std::string_view argument = arguments_[next_++];
      // A lone "-" is an answer, and after "--" so is "--quiet".
      if (options_ended_ || argument == "-" || !argument.starts_with('-')) {
        add_answer(argument);
      } else if (argument == END_OF_OPTIONS) {
        options_ended_ = true;
      } else if (argument.starts_with(END_OF_OPTIONS)) {
        // "--" itself was caught above; here it would be an option with an empty name.
        read_long_option(argument.substr(END_OF_OPTIONS.size()));
      } else {
        read_short_options(argument.substr(1));
      }
    }
    return result_;
  }

 private:
  void read_long_option(std::string_view text) {
    // Splits at the first equals sign: "grid=a=b" gives the value "a=b". Without one, npos makes
    // form the whole text.
    const std::size_t equals = text.find('=');
    const std::string_view form = text.substr(0, equals);
    const OptionSpelling* spelling = find_long_option(form);
    const std::string shown = "--" + std::string(form);
    if (spelling == nullptr) {
      refuse("unknown option '" + shown + "'");
      return;
    }
    // "--quiet=" is refused here, while "--grid=" passes with an empty value that set_path
    // refuses.
    if (equals != std::string_view::npos && !spelling->takes_value) {
      refuse("option '" + shown + "' takes no value");
      return;
    }
    if (!spelling->takes_value) {
      apply(*spelling, {});
    } else if (equals != std::string_view::npos) {
      apply(*spelling, text.substr(equals + 1));
    } else {
      apply_with_next_argument(*spelling, shown);
    }
  }

  // One or more short flags; a flag that takes a value takes the rest of the argument, or
  // the next argument when nothing is left.
  void read_short_options(std::string_view flags) {
    // In "-qg FILE", q is applied and g, the last flag, takes FILE from the next argument; "-gq"
    // names the grid file "q".
    for (std::size_t i = 0; i < flags.size(); ++i) {
      const OptionSpelling* spelling = find_short_option(flags[i]);
      const std::string shown = std::string("-") + flags[i];
      if (spelling == nullptr) {
        refuse("unknown option '" + shown + "'");
        return;
      }
      if (!spelling->takes_value) {
        apply(*spelling, {});
        // In "-hx" the x is not looked at, since help has settled the run.
        if (result_.action != CommandLineAction::run_dialogue)
          return;
        continue;
      }
      if (i + 1 < flags.size()) {
        apply(*spelling, flags.substr(i + 1));
      } else {
        apply_with_next_argument(*spelling, shown);
      }
      return;
    }
  }

  // next_ moves past the value, so read does not take it for an answer. The value is used as it
  // stands, even when it begins with "-".
  void apply_with_next_argument(const OptionSpelling& spelling, const std::string& shown) {
    if (next_ >= arguments_.size()) {
      refuse("option '" + shown + "' needs a file name");
      return;
    }
    apply(spelling, arguments_[next_++]);
  }

  // A flag comes with an empty value, which its case ignores. Repeating --quiet or --check changes
  // nothing, whereas set_path refuses a second path.
  void apply(const OptionSpelling& spelling, std::string_view value) {
    RunOptions& options = result_.options;
    switch (spelling.name) {
      case OptionName::grid:
        set_path(options.grid, value, spelling);
        break;
      case OptionName::quiet:
        options.quiet = true;
        break;
      case OptionName::check:
        options.check = true;
        break;
      case OptionName::csv:
        set_path(options.csv, value, spelling);
        break;
      case OptionName::geojson:
        set_path(options.geojson, value, spelling);
        break;
      case OptionName::velo:
        set_path(options.velo, value, spelling);
        break;
      case OptionName::map:
        set_path(options.map, value, spelling);
        break;
      case OptionName::help:
        result_.action = CommandLineAction::show_help;
        break;
      case OptionName::version:
        result_.action = CommandLineAction::show_version;
        break;
    }
  }

  void set_path(std::optional<std::string>& path, std::string_view value,
                const OptionSpelling& spelling) {
    // The message names the long form even when -g was typed.
    const std::string shown = "--" + std::string(spelling.long_form);
    if (value.empty()) {
      refuse("option '" + shown + "' needs a file name");
    } else if (path.has_value()) {
      refuse("option '" + shown + "' given twice");
    } else {
      path = std::string(value);
    }
  }

  // An answer is one typed line: a line end in it would type the next answer too.
  void add_answer(std::string_view answer) {
    // Tested before adding, so answers never holds more than MAX_ANSWER_ARGUMENTS.
    if (result_.options.answers.size() >= MAX_ANSWER_ARGUMENTS) {
      refuse("too many arguments at '" + std::string(answer) +
             "': only STATIONS and REPORT can be given");
    } else if (answer.find_first_of("\r\n") != std::string_view::npos) {
      refuse("an answer cannot hold a line end");
    } else {
      result_.options.answers.emplace_back(answer);
    }
  }

  // Setting the action is what ends the loop in read; options stored earlier stay in the result.
  void refuse(const std::string& reason) {
    result_.action = CommandLineAction::refuse;
    result_.refusal = diagnostic_text(reason + std::string(SEE_HELP));
  }

  // Not owned: the arguments must outlive the reader, whereas the result holds its own copies.
  std::span<const char* const> arguments_;
  std::size_t next_ = 0;
  bool options_ended_ = false;
  CommandLine result_;
};

}  // namespace

CommandLine read_command_line(std::span<const char* const> arguments) {
  return ArgumentReader(arguments).read();
}

GridKeeping grid_keeping_from_environment(const char* value) {
  GridKeeping keeping;
  // Only exactly "0" turns the keeping off; "00" or "no" leaves it on.
  keeping.enabled = value == nullptr || std::string_view(value) != "0";
  return keeping;
}

std::string version_text() {
  return std::string("velinterp ") + VELINTERP_VERSION;
}

}  // namespace velinterp
