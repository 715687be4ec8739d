/*
 * Computes a station's expected velocity by calling the program's own parsing, grid and rotation
 * code. Text becomes a station record first; the angles derived from it then serve both the
 * interpolation and the turn into geocentric components.
 */
#include "support/station_velocity.hpp"

#include "channels/channel_table.hpp"
#include "input/field_reader.hpp"
#include "interpolation/geocentric_rotation.hpp"
#include "interpolation/grid_scan.hpp"
#include "interpolation/station_angles.hpp"
#include "numeric/number_text.hpp"
#include "platform/posix_file_system.hpp"

namespace velinterp::test_support {

double number_as_read(std::string_view text) {
  return store_as_double(number_from_text(text).value);
}

StationRecord station_as_read(std::string_view name, std::string_view latitude,
                              std::string_view longitude) {
  // Only the longitude is normalised, and only after its conversion to double.
  return StationRecord{std::string(name), number_as_read(latitude),
                       normalise_longitude(number_as_read(longitude))};
}

StationVelocity velocity_by_program(const StationRecord& station) {
  // Built anew for each call, so these objects carry no state from one station to the next; each
  // is constructed from those before it.
  PosixFileSystem disk;
  ChannelTable channels(disk);
  FieldReader reader(channels);
  GridScan grid(channels, reader);
  const StationAngles angles =
      compute_station_angles(station.latitude, station.longitude, compute_deg_to_rad());
  const InterpolatedVelocity horizontal = grid.interpolate_station(station, angles);
  const GeocentricVelocity turned = rotate_to_geocentric(angles, horizontal.north, horizontal.east);
  return {horizontal.north, horizontal.east, turned.x, turned.y, turned.z, horizontal.count};
}

}  // namespace velinterp::test_support
