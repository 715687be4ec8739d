// A run with --check: the stations are named at the first question, or by the answer on the
// command line, and the grid and the coordinates file are checked in place of a run. Nothing
// is computed and no report is written.
//
// The question is shown as in a run, unless its answer was given or the run is quiet; the
// findings and their summary go to standard error. k checks only the grid, n nothing. Exit
// status 0 when nothing was found (and after the break key), 1 when something was or when
// the input ended at the question.
#pragma once

#include "driver/program_run.hpp"

namespace velinterp {

int run_input_check(FileSystem& file_system, ScreenRendering& screen, KeySource& keys,
                    const RunSettings& settings);

}  // namespace velinterp
