#!/usr/bin/env python3
"""Makes the golden tables of exact_results.hpp: the inverse-distance sums, their quotients and
the geocentric rotation, worked out with exact rational arithmetic.

Every operation of the prescribed formulas is carried out exactly on fractions and the result
rounded to a 64-bit significand, to nearest with ties to even, as the extended type does; a
value the program stores is rounded once more, to a double (subnormals included). The sign of
a zero is carried along by the IEEE rules, because the report shows it. Square roots are
correctly rounded and so worked out exactly too. Sines and cosines come from the mathematics
library and are not the subject of the tables: they are taken from the program itself, through
the station_angles_dump tool, and the tables check every operation that follows them.

Run from the top of the repository after building:

    python3 tests/interpolation/golden/exact_evaluator.py build/tests/station_angles_dump \
        > tests/interpolation/golden/exact_results.hpp
    clang-format -i tests/interpolation/golden/exact_results.hpp

The cases come from a fixed seed, so the same program gives the same tables.
"""

import math
import random
import subprocess
import sys
from fractions import Fraction

EXTENDED_BITS = 64
EXTENDED_LOWEST_BIT = -16445
DOUBLE_BITS = 53
DOUBLE_LOWEST_BIT = -1074
DOUBLE_LARGEST = Fraction(2**53 - 1) * 2**971


class Real:
    """An IEEE value without infinities or NaNs: an exact fraction, and the sign of a zero."""

    __slots__ = ("value", "negative_zero")

    def __init__(self, value, negative_zero=False):
        self.value = Fraction(value)
        self.negative_zero = bool(negative_zero) and self.value == 0

    @staticmethod
    def of_double(number):
        return Real(Fraction(number), math.copysign(1.0, number) < 0)

    def sign_bit(self):
        return self.value < 0 or self.negative_zero

    def to_float(self):
        result = float(self.value)
        assert Fraction(result) == self.value, "not a double"
        return -0.0 if self.negative_zero else result

    def hex(self):
        return self.to_float().hex()


def floor_log2(value):
    """floor(log2(value)) of a positive fraction."""
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    if Fraction(2) ** exponent > value:
        exponent -= 1
    elif Fraction(2) ** (exponent + 1) <= value:
        exponent += 1
    return exponent


def round_fraction(value, bits, lowest_bit):
    """The nearest value with a significand of the given bits, ties to even; lowest_bit is the
    exponent of the smallest subnormal step."""
    if value == 0:
        return value
    magnitude = abs(value)
    step_exponent = max(floor_log2(magnitude) - (bits - 1), lowest_bit)
    scaled = magnitude / Fraction(2) ** step_exponent
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    rounded = whole * Fraction(2) ** step_exponent
    return rounded if value > 0 else -rounded


def rounded(exact, negative, bits, lowest_bit):
    """A Real for the exact result of an operation: rounded, and a zero signed as IEEE does."""
    result = round_fraction(exact, bits, lowest_bit)
    if result == 0:
        # An exact zero has the sign the operation gave; a tiny result keeps its own sign.
        return Real(0, negative if exact == 0 else exact < 0)
    return Real(result)


def extended(exact, negative=False):
    return rounded(exact, negative, EXTENDED_BITS, EXTENDED_LOWEST_BIT)


def stored(x):
    """A value stored as a double."""
    result = rounded(x.value, x.negative_zero, DOUBLE_BITS, DOUBLE_LOWEST_BIT)
    assert abs(result.value) <= DOUBLE_LARGEST, "overflow"
    return result


def add(a, b):
    exact = a.value + b.value
    # In rounding to nearest an exact zero sum is +0 unless both terms are -0.
    return extended(exact, a.sign_bit() and b.sign_bit() and a.value == 0 and b.value == 0)


def negate(a):
    return Real(-a.value, a.value == 0 and not a.negative_zero)


def subtract(a, b):
    return add(a, negate(b))


def multiply(a, b):
    return extended(a.value * b.value, a.sign_bit() != b.sign_bit())


def divide(a, b):
    assert b.value != 0
    return extended(a.value / b.value, a.sign_bit() != b.sign_bit())


def square_root(a):
    """The correctly rounded extended square root of a positive value."""
    value = a.value
    assert value > 0
    # value * 4^k is a whole number with a root of far more than 64 bits; the integer root and
    # whether it is exact decide the rounding, as a value strictly between two whole numbers.
    k = 80 + max(0, value.denominator.bit_length())
    scaled = value * Fraction(4) ** k
    assert scaled.denominator == 1
    root = math.isqrt(scaled.numerator)
    if root * root == scaled.numerator:
        exact = Fraction(root)
    else:
        exact = Fraction(2 * root + 1, 2)
    return extended(exact / Fraction(2) ** k)


def absolute(a):
    return Real(abs(a.value))


ONE = Real(1)
ZERO = Real(0)
WINDOW = Real(1)
MIN_SQUARED_DISTANCE = Real.of_double(1e-6)
LONGITUDE_LIMIT = Real(180)
LONGITUDE_SHIFT = Real(360)


def normalise_longitude(longitude):
    if longitude.value > LONGITUDE_LIMIT.value:
        return stored(subtract(longitude, LONGITUDE_SHIFT))
    return longitude


def stored_difference(a, b):
    return stored(absolute(subtract(a, b)))


class Sums:
    def __init__(self):
        self.weight = ZERO
        self.north = ZERO
        self.east = ZERO
        self.count = 0


def add_grid_record(point, latitude, longitude, cos_phi, sums):
    grid_latitude, grid_longitude, north, east = point
    grid_longitude = normalise_longitude(grid_longitude)
    dlat = stored_difference(latitude, grid_latitude)
    dlon = stored_difference(longitude, grid_longitude)
    if dlat.value > WINDOW.value or dlon.value > WINDOW.value:
        return
    squared = stored(
        add(multiply(dlat, dlat), multiply(multiply(multiply(cos_phi, dlon), dlon), cos_phi)))
    if squared.value < MIN_SQUARED_DISTANCE.value:
        squared = MIN_SQUARED_DISTANCE
    distance = stored(square_root(squared))
    sums.weight = stored(add(sums.weight, divide(ONE, distance)))
    sums.north = stored(add(sums.north, divide(north, distance)))
    sums.east = stored(add(sums.east, divide(east, distance)))
    sums.count += 1


def weighted_velocity(sums):
    if sums.weight.value > 0:
        return stored(divide(sums.north, sums.weight)), stored(divide(sums.east, sums.weight))
    return ZERO, ZERO


def rotate(angles, north, east):
    sin_phi, cos_phi, sin_lambda, cos_lambda = angles
    up = ZERO
    x = add(subtract(multiply(multiply(negate(north), sin_phi), cos_lambda),
                     multiply(sin_lambda, east)),
            multiply(multiply(cos_phi, up), cos_lambda))
    y = add(add(multiply(multiply(negate(north), sin_phi), sin_lambda), multiply(cos_lambda, east)),
            multiply(multiply(cos_phi, up), sin_lambda))
    z = add(multiply(cos_phi, north), multiply(sin_phi, up))
    return stored(x), stored(y), stored(z)


def program_angles(dump_tool, stations):
    """deg_to_rad and each station's (sin_phi, cos_phi, sin_lambda, cos_lambda) as the program
    computes them."""
    text = "".join(f"{lat.hex()} {lon.hex()}\n" for lat, lon in stations)
    out = subprocess.run([dump_tool], input=text, capture_output=True, text=True, check=True)
    lines = out.stdout.split("\n")
    deg_to_rad = float.fromhex(lines[0])
    angles = [tuple(Real.of_double(float.fromhex(v)) for v in line.split())
              for line in lines[1:1 + len(stations)]]
    return deg_to_rad, angles


def self_check():
    """The rounding itself, on results whose bits are known."""
    third = divide(ONE, Real(3))
    assert third.value == Fraction(0xAAAAAAAAAAAAAAAB, 2**65)
    assert stored(third).to_float() == 1 / 3
    # 1 + 2^-53 + 2^-64 is a tie in 64 bits and goes to the even 1 + 2^-53, which is a tie in
    # 53 bits and goes to 1: the double rounding of the extended type, where a single rounding
    # to a double would give 1 + 2^-52.
    near_tie = Fraction(1) + Fraction(1, 2**53) + Fraction(1, 2**64)
    assert stored(extended(near_tie)).to_float() == 1.0
    assert round_fraction(near_tie, DOUBLE_BITS, DOUBLE_LOWEST_BIT) == 1 + Fraction(1, 2**52)
    tie = Fraction(1) + Fraction(1, 2**53)
    assert stored(extended(tie)).to_float() == 1.0
    assert stored(square_root(Real(2))).to_float() == math.sqrt(2)
    assert stored(Real(Fraction(3, 2**1076))).to_float() == 5e-324
    assert subtract(ZERO, ZERO).sign_bit() is False
    assert add(negate(ZERO), negate(ZERO)).sign_bit() is True
    assert multiply(negate(ZERO), Real(3)).sign_bit() is True


# ---- the cases -------------------------------------------------------------------------------


def d(x):
    return Real.of_double(x)


def make_sums_cases(rng):
    """(name, station latitude, normalised station longitude, grid points as written)."""
    cases = []

    def velocity():
        return d(round(rng.uniform(-0.05, 0.05), rng.choice([3, 4, 5, 17])))

    def full_grid(lat, lon, spacing=1.0):
        points = []
        base_lat = math.floor(lat)
        base_lon = math.floor(lon)
        for i in range(-1, 3):
            for j in range(-1, 3):
                points.append((d(base_lat + i * spacing), d(base_lon + j * spacing), velocity(),
                               velocity()))
        return points

    # Stations on a complete 1 degree grid: on a node, on a node line, inside a cell.
    for _ in range(40):
        lat = rng.choice([rng.randint(-89, 89), rng.randint(-89, 88) + 0.5,
                          round(rng.uniform(-89, 89), rng.choice([1, 3, 6]))])
        lon = rng.choice([rng.randint(-179, 179), rng.randint(-179, 178) + 0.25,
                          round(rng.uniform(-179, 179), rng.choice([1, 3, 6]))])
        cases.append(("complete grid", d(lat), d(lon), full_grid(lat, lon)))

    # Points within the 0.001 degree floor, on it and just beyond it.
    for _ in range(30):
        lat = round(rng.uniform(-80, 80), 4)
        lon = round(rng.uniform(-170, 170), 4)
        points = []
        for _ in range(rng.randint(1, 6)):
            offset = rng.choice([0.0, 1e-4, 5e-4, 7.07e-4, 1e-3, 1.0000001e-3, 1.5e-3, 2e-3])
            angle = rng.uniform(0, 2 * math.pi)
            points.append((d(lat + offset * math.sin(angle)), d(lon + offset * math.cos(angle)),
                           velocity(), velocity()))
        points.append((d(lat + 0.5), d(lon), velocity(), velocity()))
        cases.append(("floor", d(lat), d(lon), points))

    # The window's edges: exactly 1 degree away is in, a hair more is out.
    for _ in range(20):
        lat = rng.randint(-60, 60) + rng.choice([0.0, 0.5, 0.125])
        lon = rng.randint(-170, 170) + rng.choice([0.0, 0.5, 0.375])
        points = []
        for dlat, dlon in [(1.0, 0.0), (-1.0, 1.0), (0.0, -1.0), (1.0000001, 0.0),
                           (0.0, 1.0000001), (-1.0, -1.0), (0.5, 0.5)]:
            points.append((d(lat + dlat), d(lon + dlon), velocity(), velocity()))
        rng.shuffle(points)
        cases.append(("window edge", d(lat), d(lon), points))

    # Velocities that cancel: the sums end far below their terms.
    for _ in range(25):
        lat = round(rng.uniform(-70, 70), 3)
        lon = round(rng.uniform(-170, 170), 3)
        points = []
        for _ in range(rng.randint(2, 8)):
            v = round(rng.uniform(0.01, 0.03), 4)
            dl = round(rng.uniform(-1, 1), 3)
            dm = round(rng.uniform(-1, 1), 3)
            points.append((d(lat + dl), d(lon + dm), d(v), d(-v * rng.choice([1, 1, 1.0001]))))
            points.append((d(lat - dl), d(lon - dm), d(-v), d(v)))
        cases.append(("cancellation", d(lat), d(lon), points))

    # Huge and tiny velocities, down to subnormals; huge coordinates; signed zeros.
    for _ in range(30):
        lat = round(rng.uniform(-80, 80), 2)
        lon = round(rng.uniform(-170, 170), 2)
        scale = rng.choice([1e300, 1e-300, 1e-310, 5e-324, 1e-320, 1e200, 1e-30])
        points = []
        for _ in range(rng.randint(1, 5)):
            points.append((d(lat + round(rng.uniform(-1, 1), 2)),
                           d(lon + round(rng.uniform(-1, 1), 2)),
                           d(rng.uniform(-1, 1) * scale), d(rng.choice([-1, 1]) * scale)))
        cases.append(("huge and tiny velocities", d(lat), d(lon), points))
    for lat in [1e300, -1e300, 1e20, 123456789.125, 1e-300, 0.0, -0.0]:
        lon = rng.choice([0.0, 1e300, -1e250, 17.5])
        points = [(d(lat), d(lon), velocity(), velocity()),
                  (d(lat + 0.5 if abs(lat) < 1e15 else lat), d(lon), velocity(), velocity()),
                  (d(lat), d(lon * 1.0000001 + 1), velocity(), velocity())]
        cases.append(("huge coordinates", d(lat), d(lon), points))
    for _ in range(10):
        lat = rng.randint(-80, 80)
        lon = rng.randint(-170, 170)
        points = [(d(lat + i), d(lon + j), d(rng.choice([0.0, -0.0])), d(rng.choice([0.0, -0.0])))
                  for i in (0, 1) for j in (0, 1)]
        cases.append(("signed zeros", d(lat), d(lon), points))

    # The poles, where a degree of longitude hardly counts.
    for lat in [90.0, -90.0, 89.999, 89.5, -89.75]:
        lon = rng.choice([0.0, 45.5, -179.5, 179.5])
        points = [(d(math.copysign(90.0, lat) - i), d(lon + j), velocity(), velocity())
                  for i in (0, 1) for j in (-1, -0.5, 0, 0.5, 1)]
        cases.append(("pole", d(lat), d(lon), points))

    # The antimeridian and grid longitudes above 180, normalised once.
    for lon in [179.5, -179.5, 180.0, -180.0]:
        points = [(d(10.0), d(w), velocity(), velocity())
                  for w in (178.5, 179.0, 180.0, 180.5, 181.5, -180.0, -179.5, 359.0, 540.0, 541.0)]
        cases.append(("antimeridian", d(10.0), d(lon), points))

    # Random stations among random points, many of them outside the window.
    for _ in range(60):
        lat = rng.uniform(-85, 85)
        lon = rng.uniform(-175, 175)
        points = [(d(lat + rng.uniform(-1.5, 1.5)), d(lon + rng.uniform(-1.5, 1.5)), velocity(),
                   velocity()) for _ in range(rng.randint(0, 12))]
        cases.append(("random", d(lat), d(lon), points))
    return cases


def station_key(latitude, longitude):
    """A station's coordinates as a dictionary key that tells -0 from +0."""
    return latitude.hex(), longitude.hex()


def tie_stations(rng):
    return [(d(rng.randint(-70, 70) + 0.25), d(rng.randint(-170, 170) + 0.5)) for _ in range(8)]


def near_tie_sums_cases(rng, stations, angles_of):
    """Stations whose extended quotient north_sum / weight_sum lies within a 512th of a double's
    step of the midpoint between two doubles, found by trying velocities: the double rounding
    that follows is decided by the last bits of the extended result."""
    found = []
    tries = 0
    while len(found) < 40 and tries < 200000:
        tries += 1
        lat, lon = stations[tries % len(stations)]
        cos_phi = angles_of[station_key(lat, lon)][1]
        base_lat = math.floor(lat.to_float())
        base_lon = math.floor(lon.to_float())
        points = [(d(base_lat + i), d(base_lon + j), d(round(rng.uniform(-0.05, 0.05), 5)),
                   d(round(rng.uniform(-0.05, 0.05), 5))) for i in (0, 1) for j in (0, 1)]
        sums = Sums()
        for point in points:
            add_grid_record(point, lat, lon, cos_phi, sums)
        quotient = divide(sums.north, sums.weight).value
        if quotient == 0:
            continue
        step = Fraction(2) ** (floor_log2(abs(quotient)) - (DOUBLE_BITS - 1))
        position = (abs(quotient) / step) % 1
        if abs(position - Fraction(1, 2)) < Fraction(1, 512):
            found.append(("near tie", lat, lon, points))
    return found


def make_rotation_inputs(rng):
    """(name, latitude, normalised longitude, north, east) beyond the velocities of the sums."""
    cases = []
    for lat, lon, n, e in [(0.0, 0.0, 0.01, 0.02), (45.0, 90.0, 0.01, 0.02),
                           (50.0, 10.0, 0.012, 0.021), (90.0, 0.0, 0.01, 0.02),
                           (-90.0, 33.0, -0.01, 0.02), (0.0, -10.0, 0.013, -0.007)]:
        cases.append(("stated", d(lat), d(lon), d(n), d(e)))
    # Zero velocities of either sign in every quadrant: the up terms decide the zero's sign.
    for lat in [-30.0, 30.0, 0.0, -0.0, -90.0, 90.0]:
        for lon in [100.0, -100.0, 0.0, -0.0, 180.0, -180.0, 45.0, -135.0]:
            for n, e in [(0.0, 0.0), (-0.0, 0.0), (0.0, -0.0), (-0.0, -0.0)]:
                cases.append(("zero velocity", d(lat), d(lon), d(n), d(e)))
    # Cancellation in X and Y: east chosen to balance the north term.
    for _ in range(40):
        lat = round(rng.uniform(-89, 89), 3)
        lon = round(rng.uniform(-179, 179), 3)
        n = round(rng.uniform(-0.05, 0.05), 5)
        phi = math.radians(lat)
        lam = math.radians(lon)
        e_x = -n * math.sin(phi) * math.cos(lam) / math.sin(lam) if math.sin(lam) != 0 else 0.0
        e_y = n * math.sin(phi) * math.sin(lam) / math.cos(lam) if math.cos(lam) != 0 else 0.0
        cases.append(("cancellation in X", d(lat), d(lon), d(n), d(e_x)))
        cases.append(("cancellation in Y", d(lat), d(lon), d(n), d(e_y)))
    for _ in range(20):
        lat = round(rng.uniform(-89, 89), 2)
        lon = round(rng.uniform(-179, 179), 2)
        scale = rng.choice([1e300, 1e-300, 1e-310, 5e-324, 1e-320])
        cases.append(("huge and tiny velocities", d(lat), d(lon), d(rng.uniform(-1, 1) * scale),
                      d(rng.uniform(-1, 1) * scale)))
    for _ in range(60):
        cases.append(("random", d(rng.uniform(-90, 90)), d(rng.uniform(-180, 180)),
                      d(rng.uniform(-0.05, 0.05)), d(rng.uniform(-0.05, 0.05))))
    return cases


# ---- the table -------------------------------------------------------------------------------


HEADER = """\
// Generated by exact_evaluator.py in this folder; do not edit. Exact results of the prescribed
// operations, each rounded to a 64-bit significand and stored values to doubles, worked out with
// rational arithmetic; the sines and cosines are the program's own (station_angles_dump).
#pragma once

#include <cstddef>

namespace velinterp::golden {{

inline constexpr double DEG_TO_RAD = {deg_to_rad};

struct GridPoint {{
  double latitude;
  double longitude;  // as written in the grid file
  double north;
  double east;
}};

struct SumsCase {{
  const char* family;
  double latitude;
  double longitude;  // normalised
  double cos_phi;    // the program's
  std::size_t first_point;
  std::size_t point_count;
  double weight_sum;
  double north_sum;
  double east_sum;
  int count;
  double north;
  double east;
}};

struct RotationCase {{
  const char* family;
  double latitude;
  double longitude;
  double sin_phi;  // the program's angles
  double cos_phi;
  double sin_lambda;
  double cos_lambda;
  double north;
  double east;
  double x;
  double y;
  double z;
}};
"""


def main():
    dump_tool = sys.argv[1]
    self_check()
    rng = random.Random(20261222)
    sums_cases = make_sums_cases(rng)
    rotation_inputs = make_rotation_inputs(rng)

    ties = tie_stations(rng)
    stations = {station_key(lat, lon): (lat, lon) for _, lat, lon, _ in sums_cases}
    stations.update({station_key(lat, lon): (lat, lon) for _, lat, lon, _, _ in rotation_inputs})
    stations.update({station_key(lat, lon): (lat, lon) for lat, lon in ties})
    keys = sorted(stations)
    deg_to_rad, angle_list = program_angles(dump_tool, [stations[k] for k in keys])
    angles_of = dict(zip(keys, angle_list))
    sums_cases += near_tie_sums_cases(rng, ties, angles_of)

    out = [HEADER.format(deg_to_rad=deg_to_rad.hex())]
    points_text = []
    sums_text = []
    rotation_text = []
    first_point = 0
    for family, lat, lon, points in sums_cases:
        angles = angles_of[station_key(lat, lon)]
        sums = Sums()
        for point in points:
            add_grid_record(point, lat, lon, angles[1], sums)
        north, east = weighted_velocity(sums)
        for p in points:
            points_text.append("    {" + ", ".join(v.hex() for v in p) + "},")
        sums_text.append(
            f'    {{"{family}", {lat.hex()}, {lon.hex()}, {angles[1].hex()}, {first_point}, '
            f"{len(points)}, {sums.weight.hex()}, {sums.north.hex()}, {sums.east.hex()}, "
            f"{sums.count}, {north.hex()}, {east.hex()}}},")
        first_point += len(points)
        # The station's velocities go on to the rotation.
        rotation_inputs.append(("from the sums: " + family, lat, lon, north, east))
    for family, lat, lon, north, east in rotation_inputs:
        angles = angles_of[station_key(lat, lon)]
        x, y, z = rotate(angles, north, east)
        rotation_text.append(
            f'    {{"{family}", {lat.hex()}, {lon.hex()}, '
            + ", ".join(a.hex() for a in angles)
            + f", {north.hex()}, {east.hex()}, {x.hex()}, {y.hex()}, {z.hex()}}},")

    out.append("inline constexpr GridPoint GRID_POINTS[] = {")
    out += points_text
    out.append("};\n")
    out.append("inline constexpr SumsCase SUMS_CASES[] = {")
    out += sums_text
    out.append("};\n")
    out.append("inline constexpr RotationCase ROTATION_CASES[] = {")
    out += rotation_text
    out.append("};\n")
    out.append("}  // namespace velinterp::golden")
    print("\n".join(out))


if __name__ == "__main__":
    main()
