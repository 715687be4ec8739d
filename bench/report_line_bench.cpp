// Rendering one whole station line of the report: the name and eight numbers, nine pieces.
#include <benchmark/benchmark.h>

#include <array>
#include <iterator>
#include <string>
#include <string_view>

#include "driver/program_flow.hpp"
#include "numeric/decimal_digits.hpp"
#include "output/output_template.hpp"

namespace {

void render_line(benchmark::State& state, std::string_view name, const double (&values)[8]) {
  velinterp::TemplateCursor cursor;
  for (auto _ : state) {
    cursor.begin_template(velinterp::REPORT_LINE_TEMPLATE);
    std::size_t length = cursor.render_text_field(name).size();
    for (double value : values) {
      length += cursor.render_number_field(value).size();
    }
    benchmark::DoNotOptimize(length);
  }
}

// A line with widened fields and a minus sign before a zero.
void report_line(benchmark::State& state) {
  const double values[] = {-33.91234, 151.2, 0.05555, -0.00004, -12.5, 0.1, 99.99996, 4};
  render_line(state, "LONGSTAT", values);
}
BENCHMARK(report_line);

// A line as most stations give it: every value fits its field.
void report_line_fitting(benchmark::State& state) {
  const double values[] = {47.5, 8.25, 0.0123, 0.0201, -0.0101, 0.0189, 0.0083, 4};
  render_line(state, "ABCD", values);
}
BENCHMARK(report_line_fitting);

// The same line as the station loop renders it: into the nine pieces kept from line to line.
void report_line_fitting_kept_pieces(benchmark::State& state) {
  const double values[] = {47.5, 8.25, 0.0123, 0.0201, -0.0101, 0.0189, 0.0083, 4};
  velinterp::TemplateCursor cursor;
  std::array<std::string, velinterp::STATION_LINE_PIECE_COUNT> pieces;
  for (auto _ : state) {
    cursor.begin_template(velinterp::REPORT_LINE_TEMPLATE);
    cursor.render_text_field("ABCD", pieces[0]);
    for (std::size_t i = 0; i < std::size(values); ++i) {
      cursor.render_number_field(values[i], pieces[i + 1]);
    }
    benchmark::DoNotOptimize(pieces.data());
  }
}
BENCHMARK(report_line_fitting_kept_pieces);

void decimal_digits(benchmark::State& state) {
  double value = 0.0189;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    velinterp::DecimalDigits digits = velinterp::to_decimal_digits(value);
    benchmark::DoNotOptimize(digits);
  }
}
BENCHMARK(decimal_digits);

}  // namespace

BENCHMARK_MAIN();
