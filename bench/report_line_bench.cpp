// Rendering one whole station line of the report: the name and eight numbers, nine pieces.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "output/decimal_digits.hpp"
#include "output/output_template.hpp"

namespace {

constexpr std::string_view REPORT_TEMPLATE =
    "\\      \\  ###.###  ####.###   ##.####  ##.####  ##.####  ##.####  ##.####  #";

void report_line(benchmark::State& state) {
  velinterp::TemplateCursor cursor;
  const double values[] = {-33.91234, 151.2, 0.05555, -0.00004, -12.5, 0.1, 99.99996, 4};
  for (auto _ : state) {
    cursor.begin_template(velinterp::OutputTemplate{REPORT_TEMPLATE});
    std::size_t length = cursor.render_text_field("LONGSTAT").size();
    for (double value : values) {
      length += cursor.render_number_field(value).size();
    }
    benchmark::DoNotOptimize(length);
  }
}
BENCHMARK(report_line);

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
