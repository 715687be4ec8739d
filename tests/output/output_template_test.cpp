#include "output/output_template.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/decimal_digits.hpp"

namespace velinterp {
namespace {

constexpr std::string_view REPORT_TEMPLATE =
    "\\      \\  ###.###  ####.###   ##.####  ##.####  ##.####  ##.####  ##.####  #";
constexpr std::string_view SCREEN_TEMPLATE =
    "\\      \\ ###.###  ####.###  ##.####  ##.####  ##.####  ##.####  ##.####  #";

std::string render_alone(std::string_view field, double value) {
  TemplateCursor cursor;
  cursor.begin_template(OutputTemplate{field});
  return cursor.render_number_field(value);
}

struct FieldCase {
  double value;
  std::string_view field;
  std::string_view rendered;
};

constexpr double NEGATIVE_ZERO = -0.0;
constexpr double INF = std::numeric_limits<double>::infinity();

constexpr FieldCase FIELD_CASES[] = {
    {47.5, "###.###", " 47.500"},
    {-33.91234, "###.###", "-33.912"},
    {0.5, "###.###", "  0.500"},
    {-0.5, "###.###", " -0.500"},
    {1.0005, "###.###", "  1.000"},
    {1.0585, "###.###", "  1.059"},
    {52.0625, "###.###", " 52.063"},
    {-0.0625, "###.###", " -0.063"},
    {99.9996, "###.###", "100.000"},
    {-99.9996, "###.###", "%-100.000"},
    {1234.5, "###.###", "%1234.500"},
    {12345.678, "###.###", "%12345.678"},
    {180, "####.###", " 180.000"},
    {-179.9996, "####.###", "-180.000"},
    {-999.9996, "####.###", "%-1000.000"},
    {999.9996, "####.###", "1000.000"},
    {9999.9996, "####.###", "%10000.000"},
    {0.0123, "##.####", " 0.0123"},
    {-0.0123, "##.####", "-0.0123"},
    {0.00005, "##.####", " 0.0001"},
    {0.000049, "##.####", " 0.0000"},
    {-0.00004, "##.####", "-0.0000"},
    {NEGATIVE_ZERO, "##.####", " 0.0000"},
    {9.99996, "##.####", "10.0000"},
    {-9.99994, "##.####", "-9.9999"},
    {-9.99996, "##.####", "%-10.0000"},
    {-12.5, "##.####", "%-12.5000"},
    {99.99996, "##.####", "%100.0000"},
    {0.99996, "##.####", " 1.0000"},
    {1e-300, "##.####", " 0.0000"},
    {0, "#", "0"},
    {7, "#", "7"},
    {2.5, "#", "3"},
    {0.5, "#", "1"},
    {10, "#", "%10"},
    {9.5, "#", "%10"},
    {12, "#", "%12"},
    {32767, "#", "%32767"},
    // Exponent form: the mantissa keeps the field's shape, the exponent widens it.
    {1e16, "###.###", "%100.000E+14"},
    {1.5e20, "##.####", "%15.0000E+19"},
    {-1.5e20, "##.####", "%-1.5000E+20"},
    {1e15, "##.####", "%10.0000E+14"},
    {9.999996e20, "##.####", "%10.0000E+20"},
    {1e200, "##.####", "%10.0000E+199"},
    {-1.7976931348623157e308, "####.###", "%-179.769E+306"},
    {1e1, "##.####", "10.0000"},
    // Fixed form up to 19 digits: the largest magnitudes before the exponent form.
    {1e15, "###.###", "%1000000000000000.000"},
    {1e13 + 0.03125, "##.####", "%10000000000000.0313"},
    {1e14 + 0.03125, "##.####", "%100000000000000.0312"},
    // Values no station line carries still render as a name, never as digits of no meaning.
    {INF, "##.####", "   %INF"},
    {-INF, "##.####", "  %-INF"},
    {std::numeric_limits<double>::quiet_NaN(), "###.###", "   %NAN"},
    {INF, "#", "%INF"},
    // Fields outside the system's templates.
    {0.5, ".##", ".50"},
    {-0.5, "#.##", "-.50"},
    {-0.3, "#", "%-0"},
    {12.5, "##.", "13."},
};

TEST(RenderNumberField, SingleFields) {
  for (const FieldCase& c : FIELD_CASES) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    EXPECT_EQ(render_alone(c.field, c.value), c.rendered);
  }
}

TEST(RenderTextField, CutOrPaddedToTheFieldWidth) {
  TemplateCursor cursor;
  const OutputTemplate name_field{"\\      \\"};
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "        "},
      {"AB", "AB      "},
      {"ABCDEFGH", "ABCDEFGH"},
      {"LONGSTATION1", "LONGSTAT"},
      {std::string_view("\x1b\xdb\0Z", 4), std::string_view("\x1b\xdb\0Z    ", 8)},
  };
  for (const auto& [text, rendered] : cases) {
    cursor.begin_template(name_field);
    EXPECT_EQ(cursor.render_text_field(text), rendered);
  }
  cursor.begin_template(OutputTemplate{"\\\\"});
  EXPECT_EQ(cursor.render_text_field("ABC"), "AB");
}

struct StationLine {
  std::string_view name;
  double values[8];
};

std::vector<std::string> render_pieces(std::string_view line_template, const StationLine& line) {
  TemplateCursor cursor;
  cursor.begin_template(OutputTemplate{line_template});
  std::vector<std::string> pieces{cursor.render_text_field(line.name)};
  for (double value : line.values) {
    pieces.push_back(cursor.render_number_field(value));
  }
  return pieces;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string line;
  for (const std::string& piece : pieces) {
    line += piece;
  }
  return line;
}

const StationLine ABCD{"ABCD", {47.5, 8.25, 0.0123, 0.0201, -0.0101, 0.0189, 0.0083, 4}};
const StationLine S1{"S1", {-10, 120, 0, 0, -0.0, 0, 0, 0}};
const StationLine LONGSTAT{"LONGSTATION1",
                           {-33.91234, 151.2, 0.05555, -0.00004, -12.5, 0.1, 99.99996, 12}};

TEST(StationLines, ReportLineGoesOutInNinePieces) {
  const std::vector<std::string> expected{
      "ABCD      ", " 47.500  ", "   8.250   ", " 0.0123  ", " 0.0201  ",
      "-0.0101  ",  " 0.0189  ", " 0.0083  ",   "4",
  };
  EXPECT_EQ(render_pieces(REPORT_TEMPLATE, ABCD), expected);
}

TEST(StationLines, WholeReportAndScreenLines) {
  const struct {
    std::string_view line_template;
    const StationLine* station;
    std::string_view rendered;
  } cases[] = {
      {REPORT_TEMPLATE, &ABCD,
       "ABCD       47.500     8.250    0.0123   0.0201  -0.0101   0.0189   0.0083  4"},
      {SCREEN_TEMPLATE, &ABCD,
       "ABCD      47.500     8.250   0.0123   0.0201  -0.0101   0.0189   0.0083  4"},
      {REPORT_TEMPLATE, &S1,
       "S1        -10.000   120.000    0.0000   0.0000   0.0000   0.0000   0.0000  0"},
      {REPORT_TEMPLATE, &LONGSTAT,
       "LONGSTAT  -33.912   151.200    0.0556  -0.0000  %-12.5000   0.1000  %100.0000  %12"},
      {SCREEN_TEMPLATE, &LONGSTAT,
       "LONGSTAT -33.912   151.200   0.0556  -0.0000  %-12.5000   0.1000  %100.0000  %12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rendered));
    EXPECT_EQ(joined(render_pieces(c.line_template, *c.station)), c.rendered);
  }
  EXPECT_EQ(REPORT_TEMPLATE.size(), 76u);
  EXPECT_EQ(SCREEN_TEMPLATE.size(), 74u);
}

// A number field the plain way, straight from the rules on the 18-digit string: leading zeros
// for a magnitude below 1, half up on the digit after the kept ones with the carry walking
// left, the minus sign in an integer position, "%" and widening when the digits do not fit.
// For magnitudes whose field needs at most 17 of the digits, as a station line's fields do.
std::string plain_number_field(double value, int integers, int decimals, bool point) {
  const DecimalDigits reduced = to_decimal_digits(value);
  std::string digits(reduced.digits.begin(), reduced.digits.end());
  int exponent = reduced.exponent;
  if (exponent <= 0) {
    digits.insert(0, static_cast<std::size_t>(-exponent), '0');
    exponent = 0;
  }
  const std::size_t kept = static_cast<std::size_t>(exponent + decimals);
  const bool round_up = digits[kept] >= '5';
  digits.resize(kept);
  if (round_up) {
    std::size_t i = kept;
    while (i > 0 && digits[i - 1] == '9') {
      digits[--i] = '0';
    }
    if (i > 0) {
      ++digits[i - 1];
    } else {
      digits = '1' + digits;
      ++exponent;
    }
  }
  std::string text = reduced.negative ? "-" : "";
  text += exponent == 0 ? "0" : digits.substr(0, static_cast<std::size_t>(exponent));
  if (point) {
    text += '.';
    text.append(digits, static_cast<std::size_t>(exponent));
  }
  const int width = integers + decimals + (point ? 1 : 0);
  if (exponent > integers - (reduced.negative ? 1 : 0)) {
    return OVERFLOW_MARK + text;
  }
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// Values as station lines carry them: decimal texts of a few places (where the fields round
// on a 5), any bits in the magnitudes of angles and velocities, whole numbers, zeros.
double random_line_value(std::mt19937_64& random) {
  const double sign = random() % 2 == 0 ? 1.0 : -1.0;
  switch (random() % 4) {
    case 0:
      return sign * static_cast<double>(random() % 10000000) /
             std::pow(10.0, static_cast<int>(random() % 8));
    case 1:
      return sign * std::ldexp(static_cast<double>(random() >> 11), -53) *
             std::pow(10.0, static_cast<int>(random() % 14) - 8);
    case 2:
      return static_cast<double>(random() % 40000);
    default:
      return sign * (random() % 2 == 0 ? 0.0 : 1e-300);
  }
}

TEST(StationLines, AgreeWithThePlainRulesOverRandomValues) {
  std::mt19937_64 random(76);
  for (int i = 0; i < 200000; ++i) {
    StationLine line{"STATION", {}};
    for (double& value : line.values) {
      value = random_line_value(random);
    }
    line.values[7] = static_cast<double>(random() % (i % 10 == 0 ? 32768 : 12));
    std::string expected = "STATION   " + plain_number_field(line.values[0], 3, 3, true) + "  " +
                           plain_number_field(line.values[1], 4, 3, true) + "   ";
    for (int v = 2; v < 7; ++v) {
      expected += plain_number_field(line.values[v], 2, 4, true) + "  ";
    }
    expected += plain_number_field(line.values[7], 1, 0, false);
    ASSERT_EQ(joined(render_pieces(REPORT_TEMPLATE, line)), expected);
  }
}

TEST(TemplateCursor, AfterTheLastFieldTheTemplateStartsAgain) {
  TemplateCursor cursor;
  cursor.begin_template(OutputTemplate{"\\  \\ #"});
  EXPECT_EQ(cursor.render_text_field("A"), "A    ");
  EXPECT_EQ(cursor.render_number_field(3), "3");
  EXPECT_EQ(cursor.render_text_field("BCDEF"), "BCDE ");
  // begin_template forgets where the previous line stopped.
  cursor.begin_template(OutputTemplate{"\\  \\ #"});
  EXPECT_EQ(cursor.render_text_field("X"), "X    ");
}

TEST(TemplateCursor, LiteralTextAroundTheFields) {
  TemplateCursor cursor;
  cursor.begin_template(OutputTemplate{"<##.#|## .x> end"});
  EXPECT_EQ(cursor.render_number_field(1.25), "< 1.3|");
  EXPECT_EQ(cursor.render_number_field(2), " 2 .x> end");
  EXPECT_EQ(cursor.render_number_field(4), "< 4.0|");
}

TEST(TemplateCursor, ValuesOfTheOtherKindKeepTheColumns) {
  TemplateCursor cursor;
  cursor.begin_template(OutputTemplate{REPORT_TEMPLATE});
  // A number in the name field is a whole number across its width.
  EXPECT_EQ(cursor.render_number_field(12.5), "      13  ");
  // A text in a number field is cut or padded to the field's width.
  EXPECT_EQ(cursor.render_text_field("NAME"), "NAME     ");
  EXPECT_EQ(cursor.render_text_field("LONGITUDE"), "LONGITUD   ");
}

TEST(TemplateCursor, TemplateWithoutFieldsStillShowsTheValue) {
  TemplateCursor cursor;
  cursor.begin_template(OutputTemplate{"no fields "});
  EXPECT_EQ(cursor.render_number_field(42), "no fields %42");
  EXPECT_EQ(cursor.render_text_field("AB"), "no fields AB");
  cursor.begin_template(OutputTemplate{""});
  EXPECT_EQ(cursor.render_number_field(-1.5), "%-2");
  TemplateCursor never_begun;
  EXPECT_EQ(never_begun.render_number_field(7), "7");
}

// One cursor kept over many lines, as the station loop keeps it, renders every line as a
// fresh cursor does: when the template changes, also in place under the same address, and
// when a line has more values than its template has fields.
TEST(TemplateCursor, KeptOverManyLinesRendersAsAFreshOne) {
  std::string changing = "<##.#|## .x> end";
  const std::string_view templates[] = {REPORT_TEMPLATE, SCREEN_TEMPLATE, "\\  \\ #",
                                        changing,        "no fields ",    ""};
  TemplateCursor kept;
  std::mt19937 random(7);
  for (int line = 0; line < 200; ++line) {
    if (line == 100)
      changing.replace(0, 5, "#.##|");  // the same storage, another template
    const std::string_view text =
        line == 99 || line == 100 ? changing : templates[random() % std::size(templates)];
    kept.begin_template(OutputTemplate{text});
    TemplateCursor fresh;
    fresh.begin_template(OutputTemplate{text});
    const int values = static_cast<int>(random() % 12) + (line == 99 || line == 100 ? 3 : 0);
    for (int v = 0; v < values; ++v) {
      SCOPED_TRACE(testing::Message() << "line " << line << ", value " << v);
      std::string piece = "left over";
      if (random() % 3 == 0) {
        kept.render_text_field("NAME", piece);
        ASSERT_EQ(piece, fresh.render_text_field("NAME"));
      } else {
        kept.render_number_field(v * 1.25 - 3.0, piece);
        ASSERT_EQ(piece, fresh.render_number_field(v * 1.25 - 3.0));
      }
    }
  }
}

}  // namespace
}  // namespace velinterp
