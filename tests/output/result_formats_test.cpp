// The lines of the result files for given outcomes: numbers that read back to the same double,
// names as the screen shows them, quoting and escaping, the longitude of a GeoJSON point and
// the velo plot's millimetres.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "output/csv_results.hpp"
#include "output/geojson_results.hpp"
#include "output/shortest_number.hpp"
#include "output/text_as_utf8.hpp"
#include "output/velo_results.hpp"

namespace velinterp {
namespace {

// append_shortest_number adds to the end of the string it is given, so starting from an empty one
// yields the number's text alone.
std::string shortest(double value) {
  std::string text;
  append_shortest_number(text, value);
  return text;
}

struct NumberCase {
  double value;
  std::string_view text;
};
// 0.1 + 0.2 is not the double nearest to 0.3 and needs 17 digits to be told from it. Negative zero
// keeps its sign, and the last two rows are the smallest subnormal and the smallest normal
// magnitude.
constexpr NumberCase NUMBER_CASES[] = {
    {0.0203, "0.0203"},
    {-0.015871185996613798, "-0.015871185996613798"},
    {0.1 + 0.2, "0.30000000000000004"},
    {1e-05, "1e-05"},
    {0.0, "0"},
    {-0.0, "-0"},
    {49.144, "49.144"},
    {1e22, "1e+22"},
    {std::numeric_limits<double>::denorm_min(), "5e-324"},
    {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
};

TEST(ShortestNumber, GivesTheShortestTextOfEachValue) {
  for (const NumberCase& c : NUMBER_CASES) {
    EXPECT_EQ(shortest(c.value), c.text);
  }
}

TEST(ShortestNumber, EveryFiniteDoubleReadsBackToItself) {
  std::mt19937_64 random(14);
  for (int i = 0; i < 20000; ++i) {
    // Random bits instead of a random range can give any exponent, either sign and subnormals.
    // Patterns that are infinite or NaN are skipped below.
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value))
      continue;
    const std::string text = shortest(value);
    const double back = std::strtod(text.c_str(), nullptr);
    // The bits are compared because == would take -0.0 and 0.0 as equal.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
  }
}

TEST(TextAsUtf8, EveryByteBecomesItsScreenCharacter) {
  std::string text;
  // The length of 11 is spelled out because the text holds a zero byte, where a plain C string
  // would end. That byte is expected as a blank, 0x01 as a smiling face and 0xF8 as the degree
  // sign.
  append_text_as_utf8(text, std::string_view("M\x81nchen \x01\x00\xF8", 11));
  EXPECT_EQ(text, "M\xC3\xBCnchen \xE2\x98\xBA \xC2\xB0");
}

// Only the name and the count vary, so the expected lines below can share their numbers. z is
// negative zero on purpose: the CSV writes it as -0, the GeoJSON as -0.0.
StationOutcome outcome_named(std::string_view name, int grid_points = 4) {
  StationOutcome o;
  o.name = name;
  o.latitude = 49.144;
  o.longitude = -4.25;
  o.north = 0.015406482654218573;
  o.east = 0.020240889973805812;
  o.x = -0.015871185996613798;
  o.y = 0.01713436641507555;
  o.z = -0.0;
  o.grid_points = grid_points;
  return o;
}

TEST(CsvResults, HeaderNamesEveryColumnWithItsUnit) {
  EXPECT_EQ(csv_header_row(),
            "name,latitude_deg,longitude_deg,north_m_per_a,east_m_per_a,x_m_per_a,y_m_per_a,"
            "z_m_per_a,grid_points,no_grid_point\n");
}

TEST(CsvResults, RowHoldsTheNameInFullAndEveryValueAtFullPrecision) {
  std::string row;
  append_csv_row(row, outcome_named("Wettzell-Observatory"));
  // A count of 0 grid points is what turns the last column to true.
  append_csv_row(row, outcome_named("FAR", 0));
  EXPECT_EQ(row,
            "Wettzell-Observatory,49.144,-4.25,0.015406482654218573,0.020240889973805812,"
            "-0.015871185996613798,0.01713436641507555,-0,4,false\n"
            "FAR,49.144,-4.25,0.015406482654218573,0.020240889973805812,"
            "-0.015871185996613798,0.01713436641507555,-0,0,true\n");
}

// A comma, a double quote, a line feed or a carriage return calls for quotes, and a quote inside
// is doubled. Blanks at the ends and an empty field go out bare.
TEST(CsvResults, FieldIsQuotedOnlyWhereItMustBe) {
  struct FieldCase {
    std::string_view text;
    std::string_view field;
  };
  constexpr FieldCase FIELD_CASES[] = {
      {"WTZR", "WTZR"},
      {" lead and trail ", " lead and trail "},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const FieldCase& c : FIELD_CASES) {
    std::string field;
    append_csv_field(field, c.text);
    EXPECT_EQ(field, c.field) << c.text;
  }
}

TEST(GeojsonResults, PointLongitudeIsBroughtIntoHalfATurn) {
  struct LongitudeCase {
    double given;
    double within;
  };
  // Whole turns are added or taken away: -200 + 360 = 160, 540 - 360 = 180, -725.5 + 720 = -5.5.
  // Both 180 and -180 count as within and stay as given.
  constexpr LongitudeCase LONGITUDE_CASES[] = {
      {12.879, 12.879}, {180.0, 180.0}, {-180.0, -180.0}, {-200.0, 160.0}, {240.0, -120.0},
      {540.0, 180.0},   {-725.5, -5.5}, {359.75, -0.25},  {-0.0, -0.0},    {720.0, 0.0},
  };
  for (const LongitudeCase& c : LONGITUDE_CASES) {
    const double within = longitude_within_half_turn(c.given);
    EXPECT_EQ(within, c.within) << c.given;
    // EXPECT_EQ holds the two zeros equal, so the sign is checked apart: -0.0 stays negative,
    // while 720 ends as positive zero.
    EXPECT_EQ(std::signbit(within), std::signbit(c.within)) << c.given;
  }
}

TEST(GeojsonResults, FeatureHoldsThePointAndTheValuesOfTheCsv) {
  std::string text;
  const StationOutcome far = [] {
    StationOutcome o = outcome_named("Say \"\\\"", 0);
    // A longitude beyond 180 shows up twice in the feature: the point's coordinates get 200 - 360
    // = -160, while the longitude_deg property keeps 200 as given.
    o.longitude = 200.0;
    return o;
  }();
  // The last argument decides the ending: true adds a comma and a line feed, false adds nothing,
  // as JSON allows no comma after the last element of an array.
  append_geojson_feature(text, outcome_named("M\x81nchen"), true);
  append_geojson_feature(text, far, false);
  EXPECT_EQ(text,
            "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-4.25,"
            "49.144]},\"properties\":{\"name\":\"M\xC3\xBCnchen\",\"latitude_deg\":49.144,"
            "\"longitude_deg\":-4.25,\"north_m_per_a\":0.015406482654218573,\"east_m_per_a\":"
            "0.020240889973805812,\"x_m_per_a\":-0.015871185996613798,\"y_m_per_a\":"
            "0.01713436641507555,\"z_m_per_a\":-0.0,\"grid_points\":4,\"no_grid_point\":false}},\n"
            "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-160,"
            "49.144]},\"properties\":{\"name\":\"Say \\\"\\\\\\\"\",\"latitude_deg\":49.144,"
            "\"longitude_deg\":200,\"north_m_per_a\":0.015406482654218573,\"east_m_per_a\":"
            "0.020240889973805812,\"x_m_per_a\":-0.015871185996613798,\"y_m_per_a\":"
            "0.01713436641507555,\"z_m_per_a\":-0.0,\"grid_points\":0,\"no_grid_point\":true}}");
}

TEST(GeojsonResults, StringsAndNumbersAreValidJson) {
  std::string text;
  append_json_string(text, std::string_view("tab\tnul\0end", 11));
  EXPECT_EQ(text, "\"tab\\u0009nul\\u0000end\"");
  text.clear();
  // JSON has no notation for NaN or infinity; null stands in for both.
  append_json_number(text, std::numeric_limits<double>::quiet_NaN());
  text += ' ';
  append_json_number(text, -std::numeric_limits<double>::infinity());
  text += ' ';
  append_json_number(text, -0.0);
  EXPECT_EQ(text, "null null -0.0");
}

TEST(VeloResults, LineHoldsPositionMillimetresNoUncertaintyAndTheName) {
  std::string text;
  append_velo_line(text, outcome_named("Z\x81rich"));
  append_velo_line(text, outcome_named("FAR", 0));
  // Longitude comes before latitude and east before north, so 0.0202... m of east is the third
  // number, as 20.24... mm. The comment line in front of FAR hangs on the count of grid points,
  // not on the velocity, which is the same in both outcomes.
  EXPECT_EQ(text,
            "-4.25 49.144 20.24088997380581 15.406482654218573 0 0 0 Z\xC3\xBCrich\n"
            "# no grid point within the window; zero velocity: FAR\n"
            "-4.25 49.144 20.24088997380581 15.406482654218573 0 0 0 FAR\n");
}

TEST(VeloResults, MillimetresAreTheMetresTimesAThousandRoundedOnce) {
  std::mt19937_64 random(1000);
  std::uniform_real_distribution<double> speed(-0.1, 0.1);
  for (int i = 0; i < 10000; ++i) {
    const double metres = speed(random);
    // The double product is correctly rounded, as is the extended one rounded to a double.
    ASSERT_EQ(millimetres_per_year(metres), metres * 1000.0) << metres;
  }
}

}  // namespace
}  // namespace velinterp
