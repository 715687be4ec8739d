/*
 * Turns a byte stream into a grid of coloured cells. The feed method collects bytes in partial_
 * until a character or escape sequence is complete, so either may be split between calls, then
 * passes it to put, line_feed or control_sequence. These share the cursor, the current colours and
 * the pending wrap. Positions are 0-based inside and 1-based in the public accessors, and the
 * cells lie row after row in one vector.
 */
#include "support/vt_screen.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace velinterp::test_support {

namespace {

// The result always has at least one element, so callers may index it without a check. A missing
// number counts as 0 and other characters are skipped: "1;;31" gives 1, 0, 31.
std::vector<int> numbers_of(std::string_view parameters) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int utf8_length(unsigned char lead) {
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

char32_t decode_utf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  // The mask strips the length bits from the lead byte. For E2 82 AC it is 0x0F, leaving 2, and
  // the two following bytes bring the value to 0x20AC.
  char32_t c = bytes.size() == 1 ? lead : lead & (0x7F >> bytes.size());
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  return c;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

const VtCell& VtScreen::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("cell outside the screen");
  }
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string VtScreen::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    append_utf8(text, cell(row, column).character);
  }
  // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void VtScreen::feed(std::string_view bytes) {
  for (const char byte : bytes) {
    partial_ += byte;
    const auto first = static_cast<unsigned char>(partial_[0]);
    if (first == 0x1B) {
      if (partial_.size() == 1) {
        continue;
      }
      if (partial_[1] != '[') {
        foreign_.push_back(partial_);
        partial_.clear();
        continue;
      }
      const auto last = static_cast<unsigned char>(partial_.back());
      // The '[' of the introducer itself lies in the range of final bytes, so a length of two must
      // not end the sequence.
      if (partial_.size() == 2 || last < 0x40 || last > 0x7E) {
        continue;
      }
      // Drops ESC, '[' and the final byte: from ESC[1;31m the parameters are "1;31".
      control_sequence(std::string_view(partial_).substr(2, partial_.size() - 3),
                       static_cast<char>(last));
      partial_.clear();
      continue;
    }
    if (first >= 0x80) {
      if (static_cast<int>(partial_.size()) < utf8_length(first)) {
        continue;
      }
      put(decode_utf8(partial_));
      partial_.clear();
      continue;
    }
    partial_.clear();
    switch (first) {
      case '\r':
        column_ = 0;
        wrap_pending_ = false;
        break;
      case '\n':
        line_feed();
        break;
      case '\b':
        if (column_ > 0) {
          --column_;
        }
        wrap_pending_ = false;
        break;
      default:
        if (first < 0x20 || first == 0x7F) {
          foreign_.push_back(std::string(1, static_cast<char>(first)));
        } else {
          put(first);
        }
    }
  }
}

void VtScreen::put(char32_t character) {
  if (wrap_pending_) {
    column_ = 0;
    line_feed();
  }
  // Taken only after the wrap, because line_feed may change row_ or shift the cells.
  VtCell& target = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
  target = VtCell{character, foreground_, background_};
  if (column_ == columns_ - 1) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

// Moves down without touching the column. On the last row the top row is dropped and a blank one
// appended, so the grid keeps its size and row_ stays.
void VtScreen::line_feed() {
  wrap_pending_ = false;
  if (row_ < rows_ - 1) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + columns_);
  cells_.insert(cells_.end(), static_cast<std::size_t>(columns_),
                VtCell{U' ', DEFAULT_COLOUR, background_});
}

void VtScreen::control_sequence(std::string_view parameters, char final_byte) {
  const std::vector<int> numbers = numbers_of(parameters);
  const int first = numbers[0];
  // Private modes return before the pending wrap is cleared, so showing or hiding the cursor does
  // not disturb it. A switch to the alternate screen sets its flag and is also listed as foreign.
  if (!parameters.empty() && parameters[0] == '?') {
    const int mode = numbers_of(parameters.substr(1))[0];
    if (mode == 25 && (final_byte == 'h' || final_byte == 'l')) {
      cursor_visible_ = final_byte == 'h';
      return;
    }
    if ((mode == 47 || mode == 1047 || mode == 1049) && final_byte == 'h') {
      alternate_screen_used_ = true;
    }
    foreign_.push_back("\x1b[" + std::string(parameters) + final_byte);
    return;
  }
  wrap_pending_ = false;
  switch (final_byte) {
    case 'm':
      select_graphic_rendition(parameters);
      break;
    case 'J':
      erase_display(first);
      break;
    case 'H': {
      // A missing or zero coordinate means 1, and one beyond the screen is clamped: "99;5" on 25
      // rows gives row_ 24 and column_ 4.
      const int row = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1;
      const int column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
      row_ = std::min(row, rows_) - 1;
      column_ = std::min(column, columns_) - 1;
      break;
    }
    case 'A':
      row_ = std::max(0, row_ - std::max(first, 1));
      break;
    case 'G':
      column_ = std::min(std::max(first, 1), columns_) - 1;
      break;
    default:
      foreign_.push_back("\x1b[" + std::string(parameters) + final_byte);
  }
}

void VtScreen::select_graphic_rendition(std::string_view parameters) {
  // Codes apply from left to right, and an empty list reads as 0, a reset. Bright codes map to 8
  // to 15, so 93 gives 11. An unknown code is recorded alone while its neighbours still take
  // effect.
  for (const int code : numbers_of(parameters)) {
    if (code == 0) {
      foreground_ = DEFAULT_COLOUR;
      background_ = DEFAULT_COLOUR;
    } else if (code >= 30 && code <= 37) {
      foreground_ = code - 30;
    } else if (code == 39) {
      foreground_ = DEFAULT_COLOUR;
    } else if (code >= 40 && code <= 47) {
      background_ = code - 40;
    } else if (code == 49) {
      background_ = DEFAULT_COLOUR;
    } else if (code >= 90 && code <= 97) {
      foreground_ = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      background_ = code - 100 + 8;
    } else {
      foreign_.push_back("\x1b[" + std::to_string(code) + "m");
    }
  }
}

void VtScreen::erase_display(int mode) {
  // Only a full erase is known; a bare ESC[J reads as mode 0 and is recorded as foreign. The
  // cursor stays where it is.
  if (mode != 2) {
    foreign_.push_back("\x1b[" + std::to_string(mode) + "J");
    return;
  }
  std::fill(cells_.begin(), cells_.end(), VtCell{U' ', DEFAULT_COLOUR, background_});
}

}  // namespace velinterp::test_support
