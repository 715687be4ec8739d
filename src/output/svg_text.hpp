// Texts and numbers as an SVG document holds them.
//
// A text of the run is code page 437 bytes: each byte becomes its Unicode character in UTF-8
// (a control byte its glyph, so the document holds no character XML forbids), and the five
// characters with a meaning in XML become their entities.
#pragma once

#include <string>
#include <string_view>

namespace velinterp {

void append_svg_text(std::string& out, std::string_view cp437_text);

// A coordinate or length with at most two decimals, shortest form ("12", "3.5", "-0.25").
void append_svg_number(std::string& out, double value);

}  // namespace velinterp
