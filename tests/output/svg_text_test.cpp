#include "output/svg_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

namespace velinterp {
namespace {

std::string as_svg_text(std::string_view cp437) {
  std::string out;
  append_svg_text(out, cp437);
  return out;
}

std::string as_svg_number(double value) {
  std::string out;
  append_svg_number(out, value);
  return out;
}

TEST(SvgText, MarkupCharactersBecomeEntities) {
  EXPECT_EQ(as_svg_text("A&B <C> \"D\" 'E'"), "A&amp;B &lt;C&gt; &quot;D&quot; &apos;E&apos;");
  EXPECT_EQ(as_svg_text("</text><script>"), "&lt;/text&gt;&lt;script&gt;");
}

TEST(SvgText, CodePageBytesBecomeTheirCharactersInUtf8) {
  struct Case {
    std::string_view cp437;
    std::string_view utf8;
  };
  const Case cases[] = {
      {"Z\x81rich", "Z\u00fcrich"},          // u with diaeresis
      {"M\x9Anchen", "M\u00dcnchen"},        // 0x9A is capital U with diaeresis
      {"\xF8", "\u00b0"},                    // degree sign
      {"\xB0\xDB", "\u2591\u2588"},          // light shade, full block
      {"\x1B[2J", "\u2190[2J"},              // an escape byte is its arrow glyph, no control
      {std::string_view("a\0b", 3), "a b"},  // the zero byte shows as a blank
      {"\x7F", "\u2302"},                    // house
  };
  for (const Case& c : cases)
    EXPECT_EQ(as_svg_text(c.cp437), c.utf8);
}

TEST(SvgText, NumbersHaveAtMostTwoDecimalsAndNoNegativeZero) {
  struct Case {
    double value;
    std::string_view text;
  };
  const Case cases[] = {{12.0, "12"},     {3.5, "3.5"},   {-0.25, "-0.25"}, {1.005, "1"},
                        {1.0051, "1.01"}, {-0.001, "0"},  {-0.0, "0"},      {738.456, "738.46"},
                        {1e6, "1000000"}, {0.125, "0.13"}};
  for (const Case& c : cases)
    EXPECT_EQ(as_svg_number(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace velinterp
