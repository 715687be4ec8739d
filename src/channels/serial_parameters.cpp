/*
 * Reads the text after a serial port's name into a SerialParameters value. The list is cut at
 * commas, the first four items are taken by position and the later ones by option name, and one
 * unreadable item makes the whole list unreadable. The pieces are views into the caller's text,
 * used only during the call.
 */
#include "channels/serial_parameters.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace velinterp {

namespace {

constexpr std::size_t MAX_SPEED_DIGITS = 7;
constexpr std::size_t MAX_OPTION_TIME_DIGITS = 5;
// Five digits reach 99999, so the length limit alone is not enough and the value is compared too.
constexpr std::uint32_t MAX_OPTION_TIME_MS = 65535;
constexpr std::size_t POSITIONAL_ITEMS = 4;

std::string_view without_blanks(std::string_view item) {
  const std::size_t first = item.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return item.substr(first, item.find_last_not_of(' ') - first + 1);
}

// "a,,b" gives "a", an empty item and "b"; a comma at the end gives one more empty item.
std::vector<std::string_view> split_at_commas(std::string_view list) {
  std::vector<std::string_view> items;
  for (;;) {
    const std::size_t comma = list.find(',');
    items.push_back(without_blanks(list.substr(0, comma)));
    if (comma == std::string_view::npos)
      return items;
    list.remove_prefix(comma + 1);
  }
}

// The digit limit also keeps the value within 32 bits: the longest text allowed here, 7 digits,
// reaches 9999999.
std::optional<std::uint32_t> decimal(std::string_view digits, std::size_t max_digits) {
  if (digits.empty() || digits.size() > max_digits ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits)
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return value;
}

bool read_speed(std::string_view item, SerialSettings& settings) {
  const std::optional<std::uint32_t> speed = decimal(item, MAX_SPEED_DIGITS);
  if (!speed || std::find(std::begin(SERIAL_SPEEDS), std::end(SERIAL_SPEEDS), *speed) ==
                    std::end(SERIAL_SPEEDS))
    return false;
  settings.speed = speed;
  return true;
}

bool read_parity(std::string_view item, SerialSettings& settings) {
  // The two tables run in parallel: S is at index 3 in both, so a new letter needs its parity at
  // the same place.
  constexpr std::string_view LETTERS = "NEOSM";
  constexpr SerialParity PARITIES[] = {SerialParity::none, SerialParity::even, SerialParity::odd,
                                       SerialParity::space, SerialParity::mark};
  if (item.size() != 1 || LETTERS.find(item[0]) == std::string_view::npos)
    return false;
  settings.parity = PARITIES[LETTERS.find(item[0])];
  return true;
}

bool read_small_number(std::string_view item, int low, int high, std::optional<int>& into) {
  // A single character is compared, so low and high must be one digit each: "7" within 5 to 8
  // gives 7.
  if (item.size() != 1 || item[0] < '0' + low || item[0] > '0' + high)
    return false;
  into = item[0] - '0';
  return true;
}

bool read_positional(std::size_t index, std::string_view item, SerialSettings& settings) {
  if (item.empty())
    return true;
  // The caller passes only indexes 0 to 3, so the default case is the stop bits.
  switch (index) {
    case 0:
      return read_speed(item, settings);
    case 1:
      return read_parity(item, settings);
    case 2:
      return read_small_number(item, 5, 8, settings.data_bits);
    default:
      return read_small_number(item, 1, 2, settings.stop_bits);
  }
}

bool read_option(std::string_view item, SerialParameters& parameters) {
  constexpr std::array<std::string_view, 10> OPTIONS = {"RS", "CS", "DS", "CD", "LF",
                                                        "PE", "DT", "IR", "FE", "ME"};
  // An empty item is refused here, unlike among the first four: the list ",,," can be read, ",,,,"
  // cannot.
  const std::string_view name = item.substr(0, 2);
  if (std::find(OPTIONS.begin(), OPTIONS.end(), name) == OPTIONS.end())
    return false;
  const std::string_view time = item.substr(name.size());
  if (!time.empty()) {
    // CS70000 fails on its value, and LF5 because LF takes no time. The time is checked but not
    // kept.
    const bool timed = name == "CS" || name == "DS" || name == "CD";
    const std::optional<std::uint32_t> ms = decimal(time, MAX_OPTION_TIME_DIGITS);
    if (!timed || !ms || *ms > MAX_OPTION_TIME_MS)
      return false;
  }
  SerialSettings& settings = parameters.settings;
  if (name == "LF")
    parameters.line_feed_after_cr = true;
  else if (name == "CS")
    settings.hardware_handshake = true;
  else if (name == "RS")
    settings.request_to_send_off = true;
  else if (name == "PE")
    settings.check_parity = true;
  return true;
}

}  // namespace

std::optional<SerialParameters> read_serial_parameters(std::string_view list) {
  SerialParameters parameters;
  if (without_blanks(list).empty())
    return parameters;
  const std::vector<std::string_view> items = split_at_commas(list);
  for (std::size_t index = 0; index < items.size(); ++index) {
    const bool read = index < POSITIONAL_ITEMS
                          ? read_positional(index, items[index], parameters.settings)
                          : read_option(items[index], parameters);
    if (!read)
      return std::nullopt;
  }
  return parameters;
}

}  // namespace velinterp
