// Fuzz target: arbitrary doubles rendered under every field of the program's station line
// templates, the report's and the screen's.
//
// The first byte chooses the template and the length of the station name that follows it;
// the rest gives eight doubles (bit patterns, so infinities, NaNs, negative zeros and
// subnormals come too), one for each number field. Checked for every piece: it is its field
// followed by the literal text after the field; a field keeps its width exactly unless it
// overflows, when it is wider and starts with the overflow mark; the digits shown are the
// value rounded to the field's decimals (or to the mantissa's digits in exponent form); a
// line without overflow is exactly as long as its template.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program_flow.hpp"
#include "output/output_template.hpp"

namespace {

using namespace velinterp;

struct TemplateField {
  std::size_t width = 0;
  int decimals = 0;
  std::string_view literal_after;
};

// The fields of a template as a reader of it sees them: "\  \" text fields and runs of "#"
// with at most one ".", everything else literal.
std::vector<TemplateField> fields_of(std::string_view text) {
  std::vector<TemplateField> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    TemplateField field;
    if (text[at] == '\\') {
      at = text.find('\\', at + 1) + 1;
    } else {
      bool point = false;
      while (at < text.size() && (text[at] == '#' || (text[at] == '.' && !point))) {
        point = point || text[at] == '.';
        field.decimals += point && text[at] == '#' ? 1 : 0;
        ++at;
      }
    }
    field.width = at - start;
    const std::size_t literal_end = text.find_first_of("\\#", at);
    field.literal_after = text.substr(at, literal_end - at);
    at = literal_end == std::string_view::npos ? text.size() : literal_end;
    fields.push_back(field);
  }
  return fields;
}

// Compared in extended precision, so that a mantissa rounded up past the largest double
// still reads back.
void check_shown_value(std::string_view shown, double value, int decimals) {
  std::string digits(shown);
  const std::size_t mark = digits.find(OVERFLOW_MARK);
  if (mark != std::string::npos)
    digits.erase(0, mark + 1);
  const long double parsed = std::strtold(digits.c_str(), nullptr);
  const long double magnitude = std::fabs(static_cast<long double>(value));
  long double allowed = 0.5L * std::pow(10.0L, -decimals) * (1 + 1e-12L) + magnitude * 1e-17L;
  if (const std::size_t e = digits.find('E'); e != std::string::npos) {
    const auto mantissa_digits =
        std::count_if(digits.begin(), digits.begin() + static_cast<long>(e),
                      [](char c) { return c >= '0' && c <= '9'; });
    allowed = magnitude * 0.5L * std::pow(10.0L, 1.0L - mantissa_digits) * (1 + 1e-9L);
  }
  if (!(std::fabs(parsed - value) <= allowed)) {
    std::fprintf(stderr, "%.17g shown as \"%.*s\"\n", value, static_cast<int>(shown.size()),
                 shown.data());
    std::abort();
  }
}

void check_number_piece(std::string_view piece, const TemplateField& field, double value) {
  if (piece.size() < field.literal_after.size() ||
      piece.substr(piece.size() - field.literal_after.size()) != field.literal_after)
    std::abort();
  const std::string_view shown = piece.substr(0, piece.size() - field.literal_after.size());
  const bool overflowed = shown.find(OVERFLOW_MARK) != std::string_view::npos;
  if (!std::isfinite(value)) {
    const std::string_view name = std::isnan(value) ? "%NAN" : value < 0 ? "%-INF" : "%INF";
    if (shown.size() != std::max(field.width, name.size()) ||
        shown.substr(shown.size() - name.size()) != name)
      std::abort();
    return;
  }
  if (overflowed ? (shown.size() <= field.width || shown[0] != OVERFLOW_MARK)
                 : shown.size() != field.width)
    std::abort();
  check_shown_value(shown, value, field.decimals);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  const OutputTemplate line_template =
      (data[0] & 0x80) ? SCREEN_LINE_TEMPLATE : REPORT_LINE_TEMPLATE;
  const std::size_t name_length = std::min<std::size_t>(data[0] & 0x0F, size - 1);
  const std::string_view name(reinterpret_cast<const char*>(data + 1), name_length);
  std::vector<std::uint8_t> rest(data + 1 + name_length, data + size);
  const std::vector<TemplateField> fields = fields_of(line_template.text);
  rest.resize((fields.size() - 1) * sizeof(double));

  TemplateCursor cursor;
  cursor.begin_template(line_template);
  std::string line;
  bool any_overflow = false;
  const std::string name_piece = cursor.render_text_field(name);
  std::string expected_name(name.substr(0, fields[0].width));
  expected_name.resize(fields[0].width, ' ');
  if (name_piece != expected_name + std::string(fields[0].literal_after))
    std::abort();
  line += name_piece;
  for (std::size_t f = 1; f < fields.size(); ++f) {
    double value;
    std::memcpy(&value, rest.data() + (f - 1) * sizeof(double), sizeof value);
    const std::string piece = cursor.render_number_field(value);
    check_number_piece(piece, fields[f], value);
    any_overflow = any_overflow || piece.find(OVERFLOW_MARK) != std::string::npos;
    line += piece;
  }
  if (!any_overflow && line.size() != line_template.text.size())
    std::abort();
  return 0;
}
