#include "platform/scan_codes.hpp"

#include <charconv>
#include <utility>

namespace velinterp {

namespace {

constexpr std::uint8_t NO_SCAN_CODE = 0;

// A key's scan code alone and with Shift, Ctrl or Alt held.
struct ScanCodes {
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

constexpr ScanCodes UP{0x48, 0x48, 0x8D, 0x98};
constexpr ScanCodes DOWN{0x50, 0x50, 0x91, 0xA0};
constexpr ScanCodes RIGHT{0x4D, 0x4D, 0x74, 0x9D};
constexpr ScanCodes LEFT{LEFT_ARROW_SCAN_CODE, LEFT_ARROW_SCAN_CODE, 0x73, 0x9B};
constexpr ScanCodes HOME{0x47, 0x47, 0x77, 0x97};
constexpr ScanCodes END{0x4F, 0x4F, 0x75, 0x9F};
constexpr ScanCodes INSERT{0x52, 0x52, 0x92, 0xA2};
constexpr ScanCodes DELETE{0x53, 0x53, 0x93, 0xA3};
constexpr ScanCodes PAGE_UP{0x49, 0x49, 0x84, 0x99};
constexpr ScanCodes PAGE_DOWN{0x51, 0x51, 0x76, 0xA1};
constexpr ScanCodes FUNCTION_KEYS[] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};
constexpr ScanCodes NO_KEY{NO_SCAN_CODE, NO_SCAN_CODE, NO_SCAN_CODE, NO_SCAN_CODE};

// The keys held with the one named, as bits of the second parameter less 1.
using KeyModifiers = int;
constexpr KeyModifiers SHIFT = 1;
constexpr KeyModifiers ALT = 2;
constexpr KeyModifiers CTRL = 4;

// Alt counts before Ctrl, and Ctrl before Shift, as on the PC keyboard.
std::uint8_t with_modifiers(const ScanCodes& key, int parameter) {
  const KeyModifiers held = parameter > 1 ? parameter - 1 : 0;
  if ((held & ALT) != 0)
    return key.alt;
  if ((held & CTRL) != 0)
    return key.ctrl;
  if ((held & SHIFT) != 0)
    return key.shift;
  return key.plain;
}

// The keys named by the final byte of a control sequence.
const ScanCodes& key_of_final(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return UP;
    case 'B':
      return DOWN;
    case 'C':
      return RIGHT;
    case 'D':
      return LEFT;
    case 'H':
      return HOME;
    case 'F':
      return END;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FUNCTION_KEYS[final_byte - 'P'];
    default:
      return NO_KEY;
  }
}

// The keys named by the number of a sequence ending in "~".
const ScanCodes& key_of_number(int number) {
  switch (number) {
    case 1:
    case 7:
      return HOME;
    case 2:
      return INSERT;
    case 3:
      return DELETE;
    case 4:
    case 8:
      return END;
    case 5:
      return PAGE_UP;
    case 6:
      return PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FUNCTION_KEYS[number - 11];
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FUNCTION_KEYS[number - 12];
    case 23:
    case 24:
      return FUNCTION_KEYS[number - 13];
    default:
      return NO_KEY;
  }
}

// The first two numbers of "n;m"; a number left out is 0.
struct SequenceNumbers {
  int first = 0;
  int second = 0;
};

SequenceNumbers numbers_of(std::string_view parameters) {
  SequenceNumbers numbers;
  const char* at = parameters.data();
  const char* end = parameters.data() + parameters.size();
  at = std::from_chars(at, end, numbers.first).ptr;
  if (at != end && *at == ';')
    std::from_chars(at + 1, end, numbers.second);
  return numbers;
}

// The scan codes of the letter and digit keys, in the keyboard's rows.
constexpr std::string_view TOP_LETTERS = "qwertyuiop";
constexpr std::uint8_t TOP_LETTERS_FIRST = 0x10;
constexpr std::string_view MIDDLE_LETTERS = "asdfghjkl";
constexpr std::uint8_t MIDDLE_LETTERS_FIRST = 0x1E;
constexpr std::string_view BOTTOM_LETTERS = "zxcvbnm";
constexpr std::uint8_t BOTTOM_LETTERS_FIRST = 0x2C;
// Alt with a digit has codes of its own, 1 to 9 and then 0.
constexpr std::string_view DIGITS = "1234567890";
constexpr std::uint8_t ALT_DIGITS_FIRST = 0x78;

}  // namespace

std::uint8_t scan_code_of_sequence(std::string_view parameters, std::uint8_t final_byte) {
  const SequenceNumbers numbers = numbers_of(parameters);
  if (final_byte == '~')
    return with_modifiers(key_of_number(numbers.first), numbers.second);
  return with_modifiers(key_of_final(final_byte), numbers.second);
}

std::uint8_t scan_code_of_console_function_key(std::uint8_t letter) {
  if (letter < 'A' || letter > 'E')
    return NO_SCAN_CODE;
  return FUNCTION_KEYS[letter - 'A'].plain;
}

std::uint8_t scan_code_with_alt(std::uint8_t character) {
  const char key = character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                        : static_cast<char>(character);
  const auto in_row = [key](std::string_view row, std::uint8_t first) -> std::uint8_t {
    const std::size_t at = row.find(key);
    return at == std::string_view::npos ? NO_SCAN_CODE : static_cast<std::uint8_t>(first + at);
  };
  for (const auto& [row, first] :
       {std::pair{TOP_LETTERS, TOP_LETTERS_FIRST}, std::pair{MIDDLE_LETTERS, MIDDLE_LETTERS_FIRST},
        std::pair{BOTTOM_LETTERS, BOTTOM_LETTERS_FIRST}, std::pair{DIGITS, ALT_DIGITS_FIRST}}) {
    if (const std::uint8_t code = in_row(row, first); code != NO_SCAN_CODE)
      return code;
  }
  return NO_SCAN_CODE;
}

}  // namespace velinterp
