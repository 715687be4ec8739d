// The three standard descriptors, made sure of before the program opens anything.
//
// A program started with standard input, output or error closed would get that number for
// the first file it opens: the report opened as descriptor 1 would receive the console's
// text, a file opened as descriptor 0 would be read as typed keys. Each closed one is opened on
// the null device instead, so that it reads as empty and takes what is written to it.
#pragma once

namespace velinterp {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null. False when one could not
// be opened, which leaves it closed.
bool open_closed_standard_descriptors() noexcept;

}  // namespace velinterp
