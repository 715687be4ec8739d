// The form of every line the program writes on standard error: the program's name, a colon,
// and the text in plain words, as in "velinterp: cannot open the coordinates file ...".
//
// Standard error is never part of the console: these lines explain what the console shows
// (a failure number, a refused option) to a user or a script log.
#pragma once

#include <string>
#include <string_view>

#include "platform/output_sink.hpp"

namespace velinterp {

inline constexpr std::string_view DIAGNOSTIC_PREFIX = "velinterp: ";

// "velinterp: " and the text, without a line end.
std::string diagnostic_text(std::string_view text);

// The text as one line on the sink (standard error in a run); nothing without a sink.
void write_diagnostic_line(OutputSink* sink, std::string_view text);

}  // namespace velinterp
