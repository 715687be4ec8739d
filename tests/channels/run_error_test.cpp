/*
 * Checks that raise_run_error leaves by throwing a RunError, whose number and location the handler
 * compares with 53 and 719.
 */
#include "channels/run_error.hpp"

#include <gtest/gtest.h>

#include "channels/failure_locations.hpp"

namespace velinterp {
namespace {

TEST(RunError, CarriesNumberAndLocationToTheTop) {
  try {
    raise_run_error(FAILURE_FILE_NOT_FOUND, AT_OPEN_COORDINATES);
    FAIL() << "raise_run_error returned";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, 53);
    EXPECT_EQ(error.location, 719);
  }
}

}  // namespace
}  // namespace velinterp
