/*
 * Checks how extent_around chooses the part of the earth a map shows for a set of stations. The
 * map leaves out the widest gap in longitude, adds a margin, and is enlarged where it would be too
 * small or too narrow; stations all round the earth, or none, give the whole earth. East may run
 * past 180 so that west stays the smaller number, which is why the helpers compare longitudes only
 * after turning them into the map's own range.
 */
#include "output/map_extent.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velinterp {
namespace {

void expect_holds_with_margin(const MapExtent& extent, const std::vector<GeoPoint>& places) {
  for (const GeoPoint& place : places) {
    EXPECT_LT(extent.south, place.latitude);
    EXPECT_GT(extent.north, place.latitude);
    // Brings the longitude into the turn that starts at the west edge. Adding 720 keeps the
    // dividend positive, as fmod takes its sign: with west at 170, -179.5 gives 370.5, then 10.5,
    // and so 180.5.
    const double on_map = extent.west + std::fmod(place.longitude - extent.west + 720.0, 360.0);
    EXPECT_LT(extent.west, on_map) << place.longitude;
    EXPECT_GT(extent.east, on_map) << place.longitude;
  }
}

// Width in degrees of latitude, so that it can be compared with the height.
double ground_width(const MapExtent& extent) {
  return (extent.east - extent.west) * longitude_factor_of(extent);
}

// The gaps are 110, 120, 110 and 20 degrees. Leaving out the one of 120 makes the map run from 60
// to 300, which is 60 W a turn further on, plus the margins.
TEST(MapExtent, StationsLeavingHalfTheEarthEmptyGetAMapOfTheirSide) {
  const std::vector<GeoPoint> places = {{-60.0, -170.0}, {70.0, -60.0}, {0.0, 60.0}, {30.0, 170.0}};
  const MapExtent extent = extent_around(places);
  expect_holds_with_margin(extent, places);
  // The widest gap is from 60 W to 60 E: the map is centred on the date line.
  EXPECT_LT(extent.west, 60.0);
  EXPECT_GT(extent.east, 300.0);
  EXPECT_LT(extent.east - extent.west, 360.0);
}

TEST(MapExtent, StationsOfARegionGetTheirBoxWithAMargin) {
  const std::vector<GeoPoint> places = {
      {49.144, 12.879}, {46.877, 7.465}, {57.395, 11.926}, {40.429, -4.250}, {60.217, 24.395}};
  const MapExtent extent = extent_around(places);
  expect_holds_with_margin(extent, places);
  const double height = 60.217 - 40.429;
  // The margin is a fraction of the stations' height and is added at both ends, so the middle
  // stays where it was.
  EXPECT_NEAR(extent.north - extent.south, height * (1.0 + 2.0 * MAP_MARGIN_FRACTION), 1e-9);
  EXPECT_NEAR(0.5 * (extent.north + extent.south), 0.5 * (60.217 + 40.429), 1e-9);
  EXPECT_GT(extent.west, -10.0);
  EXPECT_LT(extent.east, 31.0);
}

// Counted eastwards, the stations lie at 178.4, 180.5 and 184.8, so a narrow map holds them all.
TEST(MapExtent, StationsOnBothSidesOfTheDateLineMakeAMapAcrossIt) {
  const std::vector<GeoPoint> places = {{-18.1, 178.4}, {-17.6, -179.5}, {-21.1, -175.2}};
  const MapExtent extent = extent_around(places);
  expect_holds_with_margin(extent, places);
  EXPECT_GT(extent.west, 170.0);
  EXPECT_LT(extent.east, 190.0);
  EXPECT_GT(extent.east, 185.0);
}

// 350 is 10 W, so the two stations are 15 degrees apart and not 345.
TEST(MapExtent, LongitudesAboveAHalfTurnCountAsWest) {
  const std::vector<GeoPoint> places = {{10.0, 350.0}, {12.0, 5.0}};
  const MapExtent extent = extent_around(places);
  expect_holds_with_margin(extent, places);
  EXPECT_LT(extent.east - extent.west, 30.0);
}

TEST(MapExtent, StationsAllRoundTheEarthGetTheWholeEarth) {
  // Every 45 degrees of longitude: no gap wide enough to leave out.
  std::vector<GeoPoint> places;
  for (int i = 0; i < 8; ++i)
    places.push_back({i % 2 == 0 ? -60.0 : 70.0, -170.0 + 45.0 * i});
  const MapExtent extent = extent_around(places);
  // The stations reach only from -60 to 70, but a whole turn of longitude also brings the full
  // range of latitude.
  EXPECT_EQ(extent.south, -90.0);
  EXPECT_EQ(extent.north, 90.0);
  EXPECT_EQ(extent.west, -180.0);
  EXPECT_EQ(extent.east, 180.0);
  EXPECT_EQ(extent_around({}).west, -180.0);
}

// The margin may not carry the map beyond 90 degrees, so the north edge stops exactly at the pole.
TEST(MapExtent, AStationNearAPoleKeepsTheMapInsideThePole) {
  const std::vector<GeoPoint> places = {{89.5, 10.0}, {85.0, 20.0}};
  const MapExtent extent = extent_around(places);
  EXPECT_EQ(extent.north, 90.0);
  EXPECT_LT(extent.south, 85.0);
}

// A single station has no extent of its own. Both sides get the smallest size as measured on the
// ground, so at 47 degrees north the map spans about 1.5 times as many degrees of longitude as of
// latitude.
TEST(MapExtent, CloseStationsStillGetAMapOfTheSmallestSize) {
  const std::vector<GeoPoint> one = {{47.37, 8.54}};
  const MapExtent extent = extent_around(one);
  EXPECT_NEAR(extent.north - extent.south, SMALLEST_MAP_SIZE_DEG, 1e-12);
  EXPECT_NEAR(ground_width(extent), SMALLEST_MAP_SIZE_DEG, 1e-9);
  expect_holds_with_margin(extent, one);
}

// The first strip has no width and the second no height; the short side is enlarged to its
// smallest share of the long one. The 1e-9 allows for rounding.
TEST(MapExtent, AStripOfStationsGetsAMapOfPageShape) {
  const std::vector<GeoPoint> along_meridian = {{40.0, 10.0}, {60.0, 10.0}};
  const MapExtent tall = extent_around(along_meridian);
  EXPECT_GE(ground_width(tall), SMALLEST_MAP_WIDTH_RATIO * (tall.north - tall.south) - 1e-9);
  const std::vector<GeoPoint> along_equator = {{0.0, 0.0}, {0.0, 40.0}};
  const MapExtent wide = extent_around(along_equator);
  EXPECT_GE(wide.north - wide.south, SMALLEST_MAP_HEIGHT_RATIO * ground_width(wide) - 1e-9);
}

// The result lies from -180 up to but not including 180, so the date line has one spelling: 180
// becomes -180.
TEST(MapExtent, LongitudeInHalfTurns) {
  struct Case {
    double longitude;
    double normalised;
  };
  // 10^17 is 280 past a whole number of turns: a huge longitude keeps its place exactly.
  const Case cases[] = {{0.0, 0.0},      {180.0, -180.0}, {-180.0, -180.0}, {190.0, -170.0},
                        {-190.0, 170.0}, {720.5, 0.5},    {1e17, -80.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(longitude_in_half_turns(c.longitude), c.normalised) << c.longitude;
}

}  // namespace
}  // namespace velinterp
