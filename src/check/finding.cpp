/*
 * Turns bytes and numbers read from a file into text that a finding can show, and tests whether a
 * number field's text is a number as a whole.
 */
#include "check/finding.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "numeric/number_text.hpp"
#include "output/text_as_utf8.hpp"

namespace velinterp {

namespace {

constexpr std::string_view CUT_MARK = "...";
constexpr char DOUBLE_QUOTE = '"';
constexpr char RADIX_MARK = '&';
constexpr std::string_view RADIX_LETTERS = "BbHhOoQq";

bool is_decimal_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

// The digits of a radix form ("&H1F", "&777"): what follows the "&" and its letter.
std::string_view radix_digits(std::string_view text) {
  text.remove_prefix(1);
  // The letter is optional: "&H1F" loses two characters and leaves "1F", while "&777" loses only
  // the "&".
  if (!text.empty() && RADIX_LETTERS.find(text.front()) != std::string_view::npos)
    text.remove_prefix(1);
  return text;
}

}  // namespace

std::string shown_text(std::string_view text) {
  std::string shown;
  append_text_as_utf8(shown, text);
  return shown;
}

std::string quoted(std::string_view text) {
  std::string shown(1, DOUBLE_QUOTE);
  // The limit counts the file's bytes before conversion, so the cut cannot split a UTF-8 sequence.
  shown += shown_text(text.substr(0, SHOWN_TEXT_LIMIT));
  if (text.size() > SHOWN_TEXT_LIMIT)
    shown += CUT_MARK;
  shown += DOUBLE_QUOTE;
  return shown;
}

std::string shown_number(double value) {
  std::array<char, 32> digits;
  // The shortest form of a double takes at most 24 characters, so the buffer suffices and the
  // error code needs no test.
  const std::to_chars_result written =
      std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return std::string(digits.data(), written.ptr);
}

bool is_whole_number(std::string_view text) {
  if (text.empty() || number_from_text(text).consumed != text.size())
    return false;
  // A prefix with nothing behind it, such as "&H", has no digits and is refused.
  if (text.front() == RADIX_MARK)
    return !radix_digits(text).empty();
  return std::any_of(text.begin(), text.end(), is_decimal_digit);
}

}  // namespace velinterp
