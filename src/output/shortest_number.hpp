// Numbers in the result files at full precision: each the shortest decimal text that reads
// back to the same double, so that a user can check the report's rounding and compute on
// without loss.
#pragma once

#include <string>

namespace velinterp {

// "0.0203", "-1.5e-05", "-0" for a negative zero: std::to_chars in its shortest form.
void append_shortest_number(std::string& out, double value);

}  // namespace velinterp
