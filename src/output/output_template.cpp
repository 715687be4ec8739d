#include "output/output_template.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "numeric/decimal_digits.hpp"

namespace velinterp {

namespace {

// Digits beyond what a reduction holds are zeros: a fixed-point field may reach past the 19th
// significant digit, and a number field may be longer than any reduction.
constexpr int FIXED_FORM_DIGIT_LIMIT = 19;

using FieldKind = ParsedFieldKind;
using Field = ParsedField;

bool is_blank_or_backslash(char c) {
  return c == ' ' || c == '\\';
}

// A text field at `at`: a backslash, blanks, a second backslash.
std::optional<Field> text_field_at(std::string_view line, std::size_t at) {
  if (line[at] != '\\' || at + 1 >= line.size() || !is_blank_or_backslash(line[at + 1])) {
    return std::nullopt;
  }
  std::size_t close = at + 1;
  while (close < line.size() && line[close] == ' ') {
    ++close;
  }
  if (close >= line.size() || line[close] != '\\') {
    return std::nullopt;
  }
  Field field;
  field.kind = FieldKind::text;
  field.start = at;
  field.end = close + 1;
  return field;
}

// A number field at `at`: "#" characters with at most one "." among them.
std::optional<Field> number_field_at(std::string_view line, std::size_t at) {
  const bool starts_with_point = line[at] == '.' && at + 1 < line.size() && line[at + 1] == '#';
  if (line[at] != '#' && !starts_with_point) {
    return std::nullopt;
  }
  // Counted in locals: the loop then runs in registers.
  std::size_t pos = at;
  while (pos < line.size() && line[pos] == '#') {
    ++pos;
  }
  const std::size_t point = pos;
  const bool has_point = pos < line.size() && line[pos] == '.';
  if (has_point) {
    ++pos;
    while (pos < line.size() && line[pos] == '#') {
      ++pos;
    }
  }
  Field field;
  field.start = at;
  field.end = pos;
  field.has_point = has_point;
  field.integer_positions = static_cast<int>(point - at);
  field.decimal_positions = has_point ? static_cast<int>(pos - point - 1) : 0;
  return field;
}

std::optional<Field> field_at(std::string_view line, std::size_t at) {
  if (auto field = text_field_at(line, at)) {
    return field;
  }
  return number_field_at(line, at);
}

bool may_start_field(char c) {
  return c == '#' || c == '.' || c == '\\';
}

std::optional<Field> next_field(std::string_view line, std::size_t from) {
  for (std::size_t at = from; at < line.size(); ++at) {
    if (!may_start_field(line[at])) {
      continue;
    }
    if (auto field = field_at(line, at)) {
      return field;
    }
  }
  return std::nullopt;
}

// Where the next field starts, or the template's end; the same as next_field's start, without
// measuring a number field.
std::size_t next_field_start(std::string_view line, std::size_t from) {
  for (std::size_t at = from; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '#' || (c == '.' && at + 1 < line.size() && line[at + 1] == '#')) {
      return at;
    }
    if (c == '\\' && text_field_at(line, at)) {
      return at;
    }
  }
  return line.size();
}

void append_blanks(std::string& piece, int count) {
  if (count > 0) {
    piece.append(static_cast<std::size_t>(count), ' ');
  }
}

void append_text(std::string& piece, std::string_view text, int width) {
  const std::size_t shown = std::min(text.size(), static_cast<std::size_t>(width));
  piece.append(text.substr(0, shown));
  append_blanks(piece, width - static_cast<int>(shown));
}

// Significant digits, with leading zeros for magnitudes below 1 and zeros past the end.
struct DigitSource {
  const char* digits = nullptr;
  int count = 0;
  int leading_zeros = 0;

  char at(int i) const {
    if (i < leading_zeros) {
      return '0';
    }
    i -= leading_zeros;
    return i < count ? digits[i] : '0';
  }

  // Appends digits `from` up to `end`: leading zeros, significant digits, zeros past the end.
  void append(std::string& piece, int from, int end) const {
    if (from >= end) {
      return;
    }
    const int zeros_end = std::min(end, leading_zeros);
    if (from < zeros_end) {
      piece.append(static_cast<std::size_t>(zeros_end - from), '0');
      from = zeros_end;
    }
    const int digits_end = std::min(end, leading_zeros + count);
    if (from < digits_end) {
      piece.append(digits + (from - leading_zeros), static_cast<std::size_t>(digits_end - from));
      from = digits_end;
    }
    if (from < end) {
      piece.append(static_cast<std::size_t>(end - from), '0');
    }
  }
};

// The first `kept` digits of a source rounded half up on the digit after them. A carry out of
// the first digit gives "1" and `kept` zeros, one digit more than kept.
class RoundedDigits {
 public:
  RoundedDigits(const DigitSource& source, int kept) : source_(source) {
    if (source.at(kept) < '5') {
      return;
    }
    int last = kept - 1;
    while (last >= 0 && source.at(last) == '9') {
      --last;
    }
    carried_out_ = last < 0;
    raised_ = last;
  }

  bool carried_out() const { return carried_out_; }

  // Appends digits `from` to `from + count`: the source's digits up to the one the round-up
  // lands on, that digit raised, zeros after it.
  void append(std::string& piece, int from, int count) const {
    const int end = from + count;
    int i = from;
    if (carried_out_) {
      if (i == 0 && i < end) {
        piece.push_back('1');
        ++i;
      }
      piece.append(static_cast<std::size_t>(end - i), '0');
      return;
    }
    const int unchanged_end = raised_ < 0 ? end : std::min(end, raised_);
    source_.append(piece, i, unchanged_end);
    i = std::max(i, unchanged_end);
    if (i < end && i == raised_) {
      piece.push_back(static_cast<char>(source_.at(i) + 1));
      ++i;
    }
    if (i < end) {
      piece.append(static_cast<std::size_t>(end - i), '0');
    }
  }

 private:
  DigitSource source_;
  bool carried_out_ = false;
  int raised_ = -1;  // the digit the round-up lands on, -1 when nothing is added
};

struct NumberShape {
  int integer_positions = 0;
  int decimal_positions = 0;
  bool has_point = false;

  int width() const { return integer_positions + decimal_positions + (has_point ? 1 : 0); }
};

void append_exponent(std::string& piece, int exponent) {
  piece.push_back('E');
  piece.push_back(exponent < 0 ? '-' : '+');
  const int magnitude = exponent < 0 ? -exponent : exponent;
  const int digit_count = magnitude > 999 ? 4 : magnitude > 99 ? 3 : 2;
  for (int divisor = digit_count == 4   ? 1000
                     : digit_count == 3 ? 100
                                        : 10;
       divisor > 0; divisor /= 10) {
    piece.push_back(static_cast<char>('0' + magnitude / divisor % 10));
  }
}

// Magnitudes too large for fixed-point digits: mantissa in the field's own shape, then the
// exponent; always overflowed, and a carry raises the exponent instead of widening.
void append_exponent_form(std::string& piece, const DecimalDigits& decimal,
                          const NumberShape& shape, int integer_digits) {
  if (integer_digits + shape.decimal_positions == 0) {
    integer_digits = 1;  // a mantissa shows at least one digit
  }
  const DigitSource source{decimal.digits.data(), OUTPUT_SIGNIFICANT_DIGITS, 0};
  const int kept = integer_digits + shape.decimal_positions;
  const RoundedDigits digits(source, kept);
  const int exponent = decimal.exponent - integer_digits + (digits.carried_out() ? 1 : 0);
  piece.push_back(OVERFLOW_MARK);
  if (decimal.negative) {
    piece.push_back('-');
  }
  digits.append(piece, 0, integer_digits);
  if (shape.has_point) {
    piece.push_back('.');
  }
  digits.append(piece, integer_digits, shape.decimal_positions);
  append_exponent(piece, exponent);
}

void append_non_finite(std::string& piece, double value, int width) {
  const std::string_view name = std::isnan(value) ? "%NAN" : value < 0.0 ? "%-INF" : "%INF";
  append_blanks(piece, width - static_cast<int>(name.size()));
  piece.append(name);
}

// A fixed-point field from its rounded digits: `integer_digits` of them before the point,
// then the decimals. Right-aligned in the field's width, or widened and marked.
void append_fixed_form(std::string& piece, bool negative, int integer_digits,
                       std::string_view digits, const NumberShape& shape, int integer_room) {
  const int decimals = shape.decimal_positions;
  // With no integer digit the "0" before the point is shown where the field has room for it;
  // a field without decimals always shows it, so that a number never renders as nothing.
  const bool leading_zero =
      integer_digits == 0 && (integer_room > 0 || !shape.has_point || decimals == 0);
  const int length = (negative ? 1 : 0) +
                     (integer_digits == 0 ? (leading_zero ? 1 : 0) : integer_digits) +
                     (shape.has_point ? 1 : 0) + decimals;
  const bool overflowed = integer_digits > integer_room || length > shape.width();
  // The field grows the piece once, blanks in front, and is written in place.
  const int total = overflowed ? length + 1 : shape.width();
  piece.resize(piece.size() + static_cast<std::size_t>(total), ' ');
  char* out = piece.data() + piece.size() - length;
  if (overflowed) {
    out[-1] = OVERFLOW_MARK;
  }
  if (negative) {
    *out++ = '-';
  }
  if (leading_zero) {
    *out++ = '0';
  }
  out = std::copy_n(digits.data(), integer_digits, out);
  if (shape.has_point) {
    *out++ = '.';
  }
  std::copy_n(digits.data() + integer_digits, decimals, out);
}

// Powers of ten as integers, up to 10^18.
constexpr auto INTEGER_POWERS = [] {
  std::array<std::uint64_t, OUTPUT_SIGNIFICANT_DIGITS + 1> powers{};
  powers[0] = 1;
  for (std::size_t n = 1; n < powers.size(); ++n) {
    powers[n] = powers[n - 1] * 10;
  }
  return powers;
}();

// The fixed form of a field that needs at most 17 of the 18 digits and one more to round on,
// as every station line's field does: the rounding of the digit strings, done on the digits
// as one integer. The kept digits are the integer's leading ones; the digit after them, or 0
// for a magnitude too small to reach it, decides the round-up; a carry out of the first digit
// gives the power of ten one digit longer, which is "1" and zeros.
void append_fixed_form_from_integer(std::string& piece, const DecimalSignificand& reduced,
                                    const NumberShape& shape, int integer_room) {
  const int decimals = shape.decimal_positions;
  const int kept = reduced.exponent + decimals;  // of the 18 significant digits; may be <= 0
  std::uint64_t rounded = 0;
  if (kept >= 0) {
    const int dropped_after_next = OUTPUT_SIGNIFICANT_DIGITS - kept - 1;
    const std::uint64_t with_next =
        reduced.digits / INTEGER_POWERS[static_cast<std::size_t>(dropped_after_next)];
    rounded = with_next / 10 + (with_next % 10 >= 5 ? 1 : 0);
  }
  int integer_digits = reduced.exponent > 0 ? reduced.exponent : 0;
  if (rounded == INTEGER_POWERS[static_cast<std::size_t>(integer_digits + decimals)]) {
    ++integer_digits;
  }
  char digits[OUTPUT_SIGNIFICANT_DIGITS];
  const int count = integer_digits + decimals;
  // Two digits per step of the 64-bit division, which the steps wait on in turn.
  int i = count;
  for (; i >= 2; i -= 2) {
    const auto pair = static_cast<unsigned>(rounded % 100);
    rounded /= 100;
    digits[i - 1] = static_cast<char>('0' + pair % 10);
    digits[i - 2] = static_cast<char>('0' + pair / 10);
  }
  if (i == 1) {
    digits[0] = static_cast<char>('0' + rounded % 10);
  }
  append_fixed_form(piece, reduced.negative, integer_digits,
                    std::string_view(digits, static_cast<std::size_t>(count)), shape, integer_room);
}

void append_number(std::string& piece, double value, const NumberShape& shape) {
  if (!std::isfinite(value)) {
    append_non_finite(piece, value, shape.width());
    return;
  }
  const DecimalSignificand reduced = to_decimal_significand(value);
  const int decimals = shape.decimal_positions;
  // The minus sign takes one of the integer positions.
  const int integer_room = shape.integer_positions - (reduced.negative ? 1 : 0);
  int exponent = reduced.exponent;
  if (exponent + decimals < OUTPUT_SIGNIFICANT_DIGITS && decimals < OUTPUT_SIGNIFICANT_DIGITS) {
    append_fixed_form_from_integer(piece, reduced, shape, integer_room);
    return;
  }
  const DecimalDigits decimal = to_decimal_digits(value);
  if (exponent > FIXED_FORM_DIGIT_LIMIT - decimals) {
    append_exponent_form(piece, decimal, shape, integer_room < 0 ? 0 : integer_room);
    return;
  }
  DigitSource source{decimal.digits.data(), OUTPUT_SIGNIFICANT_DIGITS, 0};
  // A field that needs 18 or 19 digits (10^13 and more with four decimals) rounds on, or
  // shows, a digit beyond the 18: it is the 19th of the extended-precision product, taken from
  // the 19-digit reduction. Nothing past the 19th digit is looked at.
  WideDecimalDigits wide;
  if (exponent + decimals >= OUTPUT_SIGNIFICANT_DIGITS) {
    wide = to_wide_decimal_digits(value);
    if (wide.exponent <= FIXED_FORM_DIGIT_LIMIT - decimals) {
      source = DigitSource{wide.digits.data(), WIDE_SIGNIFICANT_DIGITS, 0};
      exponent = wide.exponent;
    }
  }
  if (exponent <= 0) {
    source.leading_zeros = -exponent;
    exponent = 0;
  }
  const RoundedDigits digits(source, exponent + decimals);
  if (digits.carried_out()) {
    ++exponent;
  }
  std::string rounded;
  digits.append(rounded, 0, exponent + decimals);
  append_fixed_form(piece, decimal.negative, exponent, rounded, shape, integer_room);
}

NumberShape shape_of(const Field& field) {
  if (field.kind == FieldKind::text) {
    // A number in a text field is shown as a whole number across the field's width.
    return NumberShape{field.width(), 0, false};
  }
  return NumberShape{field.integer_positions, field.decimal_positions, field.has_point};
}

// Each piece: literal text before the field (none in the system's templates), the field, and
// the literal text up to the next field; the scan then rests on that field, or returns to the
// template's start after its end.
ParsedPiece piece_at(std::string_view line, std::size_t from) {
  ParsedPiece place;
  place.from = from;
  place.field = next_field(line, from);
  if (place.field)
    place.literal_end = next_field_start(line, place.field->end);
  return place;
}

// The piece is rendered in place of what `piece` held.
template <typename RenderField, typename RenderWithoutField>
void render_piece(std::string_view line, const ParsedPiece& place, std::size_t& scan_position,
                  std::string& piece, RenderField render_field,
                  RenderWithoutField render_without_field) {
  piece.clear();
  const std::optional<Field>& field = place.field;
  const std::size_t field_start = field ? field->start : line.size();
  piece.append(line.substr(place.from, field_start - place.from));
  if (!field) {
    render_without_field(piece);
    scan_position = 0;
    return;
  }
  render_field(piece, *field);
  piece.append(line.substr(field->end, place.literal_end - field->end));
  scan_position = place.literal_end < line.size() ? place.literal_end : 0;
}

}  // namespace

void TemplateCursor::begin_template(OutputTemplate line_template) {
  template_ = line_template;
  scan_position_ = 0;
  piece_number_ = 0;
  if (parsed_text_ != line_template.text) {
    // Forgotten first: should the copy fail, no place is kept for the wrong template.
    parsed_pieces_.clear();
    parsed_text_.assign(line_template.text);
  }
}

const ParsedPiece& TemplateCursor::next_piece() {
  const std::size_t number = piece_number_++;
  if (number < parsed_pieces_.size() && parsed_pieces_[number].from == scan_position_)
    return parsed_pieces_[number];
  ParsedPiece place = piece_at(template_.text, scan_position_);
  if (number < parsed_pieces_.size()) {
    parsed_pieces_[number] = place;
  } else {
    parsed_pieces_.push_back(place);
  }
  return parsed_pieces_[number];
}

std::string TemplateCursor::render_text_field(std::string_view text) {
  std::string piece;
  render_text_field(text, piece);
  return piece;
}

std::string TemplateCursor::render_number_field(double value) {
  std::string piece;
  render_number_field(value, piece);
  return piece;
}

void TemplateCursor::render_text_field(std::string_view text, std::string& piece) {
  render_piece(
      template_.text, next_piece(), scan_position_, piece,
      [text](std::string& piece, const Field& field) { append_text(piece, text, field.width()); },
      [text](std::string& piece) { piece.append(text); });
}

void TemplateCursor::render_number_field(double value, std::string& piece) {
  render_piece(
      template_.text, next_piece(), scan_position_, piece,
      [value](std::string& piece, const Field& field) {
        append_number(piece, value, shape_of(field));
      },
      [value](std::string& piece) {
        append_number(piece, value, NumberShape{1, 0, false});
      });
}

}  // namespace velinterp
