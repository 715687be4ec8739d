// A text of the run (code page 437 bytes, as read) for a file that other programs read as
// UTF-8: every byte becomes the character the screen shows for it, so a name reads the same
// on the console and in a result file, and no byte of it is a control character there.
#pragma once

#include <string>
#include <string_view>

namespace velinterp {

void append_text_as_utf8(std::string& out, std::string_view cp437_text);

}  // namespace velinterp
