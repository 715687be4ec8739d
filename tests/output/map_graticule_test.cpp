/*
 * Checks the lines of latitude and longitude drawn over a map: the step between them, the values
 * that fall within the map, and their labels. The step comes from the scale and the least spacing
 * in pixels, and it also decides how many decimals a label has.
 */
#include "output/map_graticule.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace velinterp {
namespace {

TEST(MapGraticule, StepIsTheSmallestRoundOneWithRoomBetweenLines) {
  struct Case {
    double pixels_per_degree;
    double min_spacing;
    double step;
  };
  // The step times the scale must reach the spacing: 30 degrees at 2.67 px give 80.1 px for 80,
  // and 0.005 at 12000 give 60 px for 50.
  const Case cases[] = {
      {2.67, 80.0, 30.0},      // the whole earth on 960 px
      {26.0, 50.0, 2.0},       // a region
      {12000.0, 50.0, 0.005},  // a city
      {0.1, 80.0, 90.0},       // nothing fits: the largest step
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(graticule_step(c.pixels_per_degree, c.min_spacing), c.step)
        << c.pixels_per_degree;
}

TEST(MapGraticule, ValuesAreTheMultiplesWithinTheEnds) {
  EXPECT_EQ(graticule_values(38.2, 62.7, 2.0),
            (std::vector<double>{40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62}));
  EXPECT_EQ(graticule_values(-90.0, 90.0, 90.0), (std::vector<double>{-90, 0, 90}));
  // Neither 0.01 nor 47.33 is exact in binary, so a plain comparison could lose the last line;
  // four values must come out.
  const std::vector<double> fine = graticule_values(47.3, 47.33, 0.01);
  ASSERT_EQ(fine.size(), 4u);
  EXPECT_NEAR(fine.back(), 47.33, 1e-12);
}

TEST(MapGraticule, LabelsNameTheHemisphere) {
  struct Case {
    double value;
    double step;
    bool longitude;
    std::string_view label;
  };
  // Zero and the half turn belong to neither hemisphere and get no letter. 190 is first brought to
  // 170 W, and a tiny negative value left by rounding must read 0.00 without a sign or a W.
  const Case cases[] = {
      {45.0, 5.0, false, "45\u00b0N"},   {-30.0, 30.0, false, "30\u00b0S"},
      {0.0, 1.0, false, "0\u00b0"},      {47.37, 0.01, false, "47.37\u00b0N"},
      {10.0, 10.0, true, "10\u00b0E"},   {-4.5, 0.5, true, "4.5\u00b0W"},
      {190.0, 5.0, true, "170\u00b0W"},  {180.0, 45.0, true, "180\u00b0"},
      {-180.0, 45.0, true, "180\u00b0"}, {360.0, 30.0, true, "0\u00b0"},
      {8.55, 0.05, true, "8.55\u00b0E"}, {-1e-13, 0.01, true, "0.00\u00b0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.longitude ? longitude_label(c.value, c.step) : latitude_label(c.value, c.step),
              c.label)
        << c.value;
}

}  // namespace
}  // namespace velinterp
