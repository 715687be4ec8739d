// Rendering a station line under a template of fields: "\      \" for text, "##.####" and
// "#" for numbers, everything else literal.
//
// Each value gives one piece: its rendered field followed by the literal text up to the next
// field. Numbers are reduced to 18 significant digits, rounded half up to the field's
// decimals, right-aligned, the minus sign taking an integer position; a number too wide widens
// its field and gets OVERFLOW_MARK in front.
//
// Values the station line never carries are still rendered, never garbled: an infinity or NaN
// (which overflowing arithmetic can produce) shows as "%INF", "%-INF" or "%NAN", right-aligned
// when it fits the field; a text meeting a number field fills that field's width as a text
// field would; a number meeting a text field is shown as a whole number across its width. A
// template without any field gives its literal text, then the text whole or the number as
// under "#".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velinterp {

inline constexpr char OVERFLOW_MARK = '%';

struct OutputTemplate {
  std::string_view text;
};

enum class ParsedFieldKind { text, number };

// One field of a template as parsed: where it stands and, for a number field, its shape.
struct ParsedField {
  ParsedFieldKind kind = ParsedFieldKind::number;
  std::size_t start = 0;
  std::size_t end = 0;  // one past the field's last character
  int integer_positions = 0;
  int decimal_positions = 0;
  bool has_point = false;

  int width() const { return static_cast<int>(end - start); }
};

// Where one piece lies in its template: from `from`, its field (none past the last field) and
// the literal text after the field, up to `literal_end`.
struct ParsedPiece {
  std::size_t from = 0;
  std::optional<ParsedField> field;
  std::size_t literal_end = 0;
};

class TemplateCursor {
 public:
  // Makes the template current and starts at its first field.
  void begin_template(OutputTemplate line_template);
  // The piece for a text value; the next field must be a text field.
  std::string render_text_field(std::string_view text);
  // The piece for a number; the next field must be a number field.
  std::string render_number_field(double value);
  // The same pieces, rendered into `piece` in place of what it held: a buffer kept from line
  // to line renders without taking memory.
  void render_text_field(std::string_view text, std::string& piece);
  void render_number_field(double value, std::string& piece);

 private:
  // The place of the piece at the scan position. A template is parsed once: the places found
  // are kept for the lines after it, as long as the same template is begun.
  const ParsedPiece& next_piece();

  OutputTemplate template_{};
  std::size_t scan_position_ = 0;
  std::size_t piece_number_ = 0;  // pieces rendered since the template was begun
  std::string parsed_text_;       // the template that parsed_pieces_ describes
  std::vector<ParsedPiece> parsed_pieces_;
};

}  // namespace velinterp
