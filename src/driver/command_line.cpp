#include "driver/command_line.hpp"

namespace velinterp {

CommandLine read_command_line(std::span<const char* const> arguments) {
  if (arguments.empty())
    return {};
  const std::string_view first = arguments[0];
  if (arguments.size() == 1 && first == "--help")
    return {CommandLineAction::show_help, {}};
  if (arguments.size() == 1 && first == "--version")
    return {CommandLineAction::show_version, {}};
  const std::string_view refused =
      (first == "--help" || first == "--version") ? std::string_view(arguments[1]) : first;
  return {CommandLineAction::refuse, "velinterp: unexpected argument '" + std::string(refused) +
                                         "' (the program asks for its input; see velinterp "
                                         "--help)"};
}

GridKeeping grid_keeping_from_environment(const char* value) {
  GridKeeping keeping;
  keeping.enabled = value == nullptr || std::string_view(value) != "0";
  return keeping;
}

std::string version_text() {
  return std::string("velinterp ") + VELINTERP_VERSION;
}

}  // namespace velinterp
