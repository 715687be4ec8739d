/*
 * Turns the finished reading of an input file into findings: messages tied to lines that tell how
 * a run takes the file's items. A FileCheck works on the items already read and on the raw bytes,
 * which show tabs, blank tails and data left unread. Item 0 is the header and the data follow in
 * records of fields_ items, so an item's place in its record is (item - 1) % fields_. The map from
 * items to lines is built before the checks that use it, and the findings are sorted by line at
 * the end.
 */
#include "check/file_checks.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "channels/failure_locations.hpp"
#include "check/line_map.hpp"
#include "input/field_reader.hpp"
#include "interpolation/inverse_distance.hpp"
#include "interpolation/velocity_records.hpp"
#include "numeric/number_text.hpp"

namespace velinterp {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr char TAB = '\t';
constexpr char SPACE = ' ';
constexpr char COMMA = ',';
constexpr char DOUBLE_QUOTE = '"';

std::string_view role_name(ItemRole role) {
  switch (role) {
    case ItemRole::header:
      return "header";
    case ItemRole::name:
      return "name";
    case ItemRole::latitude:
      return "latitude";
    case ItemRole::longitude:
      return "longitude";
    case ItemRole::north_velocity:
      return "north velocity";
    case ItemRole::east_velocity:
      return "east velocity";
  }
  return "field";
}

std::string_view record_kind(InputLayout layout) {
  return layout == InputLayout::coordinates ? "a station" : "a grid point";
}

std::string_view record_kind_plain(InputLayout layout) {
  return layout == InputLayout::coordinates ? "station" : "grid point";
}

// The counts in these texts must agree with record_field_count, which sets fields_ and so decides
// what is reported.
std::string_view record_fields(InputLayout layout) {
  return layout == InputLayout::coordinates
             ? "3 (name, latitude, longitude)"
             : "4 (latitude, longitude, north velocity, east velocity)";
}

std::string counted(std::size_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

bool is_blank(char byte) {
  return byte == SPACE || byte == TAB;
}

// The end-of-file mark counts as blank too, so a tail of CR LF and the mark is taken as holding no
// data.
bool is_blank_or_line_end(char byte) {
  return is_blank(byte) || byte == '\r' || byte == '\n' ||
         static_cast<std::uint8_t>(byte) == END_OF_FILE_MARK;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  return text;
}

// The pieces of a line between the separators, blanks around them dropped; empty pieces kept
// when only commas separate, dropped when blanks do too.
std::vector<std::string_view> split_line(std::string_view line, bool at_blanks) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // The loop runs one step past the last byte, so that the end of the line closes the last piece.
  // "a,,b" gives three pieces at commas alone and two when blanks separate as well.
  for (std::size_t at = 0; at <= line.size(); ++at) {
    const bool separator =
        at == line.size() || line[at] == COMMA || (at_blanks && is_blank(line[at]));
    if (!separator)
      continue;
    const std::string_view piece = trimmed(line.substr(start, at - start));
    if (!at_blanks || !piece.empty())
      pieces.push_back(piece);
    start = at + 1;
  }
  return pieces;
}

// A first line that reads like a record: a name and two numbers, or four numbers.
bool looks_like_a_record(std::string_view line, InputLayout layout) {
  if (line.starts_with(BYTE_ORDER_MARK))
    line.remove_prefix(BYTE_ORDER_MARK.size());
  if (layout == InputLayout::coordinates) {
    // Only commas separate here, so that a name with a blank in it stays one field.
    const std::vector<std::string_view> fields = split_line(line, false);
    return fields.size() >= 3 && !fields[0].empty() && !is_whole_number(fields[0]) &&
           is_whole_number(fields[1]) && is_whole_number(fields[2]);
  }
  const std::vector<std::string_view> fields = split_line(line, true);
  return fields.size() >= 4 && std::all_of(fields.begin(), fields.end(), is_whole_number);
}

// Where a number stands with a comma between two digits: a decimal comma, maybe.
std::optional<std::string_view> decimal_comma(std::string_view line) {
  // Both ends are left out because a neighbour is read on each side. In "ALGO, 45,9" the first
  // comma fails the digit test and the second gives "45,9"; the search ends at the first match.
  for (std::size_t at = 1; at + 1 < line.size(); ++at) {
    const auto digit = [&](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
    if (line[at] != COMMA || !digit(at - 1) || !digit(at + 1))
      continue;
    std::size_t start = at - 1;
    while (start > 0 && (digit(start - 1) || line[start - 1] == '-'))
      --start;
    std::size_t end = at + 1;
    while (end < line.size() && digit(end))
      ++end;
    return line.substr(start, end - start);
  }
  return std::nullopt;
}

// Whether the rest of a number text after the number names a hemisphere (78.0714W).
bool is_hemisphere_letter(char byte) {
  return std::string_view("NSEWnsew").find(byte) != std::string_view::npos;
}

// Whether the rest of a number text looks like minutes and seconds: a degree sign (code page
// 437, UTF-8 or Latin-1), an apostrophe or a colon.
bool starts_minutes(std::string_view rest) {
  return rest.starts_with("\xF8") || rest.starts_with("\xC2\xB0") || rest.starts_with("\xB0") ||
         rest.starts_with("'") || rest.starts_with(":");
}

// One check of one reading. The reading is held by reference and must outlive the object; run
// gathers state in the members and moves the findings out, so an object is run once.
class FileCheck {
 public:
  explicit FileCheck(const InputReading& reading)
      : reading_(reading), lines_(reading.bytes), fields_(record_field_count(reading.layout)) {}

  std::vector<Finding> run() {
    if (!check_opening())
      return std::move(findings_);
    // Fills the vectors that line_of_item and the line checks index; any check placed before it
    // would find them empty.
    note_item_lines();
    check_byte_order_mark();
    check_header();
    check_lines();
    check_stop();
    check_number_texts();
    check_records();
    // The checks go by subject, not by line. A stable sort puts the findings in line order and
    // keeps those of one line in the order of the checks.
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return std::move(findings_);
  }

 private:
  const std::vector<ReadItem>& items() const { return reading_.items; }
  // The items a run uses: all but those of a station named END (read, but not used) and
  // those of a last record that is only an empty line (told as such).
  std::size_t used_item_count() const {
    if (items().empty())
      return 0;
    if (reading_.stop == ReadingStop::end_station)
      return items().size() - fields_;
    // With 3 fields and 8 items, the header and 7 data items, (8 - 1) % 3 = 1 item belongs to the
    // unfinished record, so 7 items are used. A record cut short by anything but a blank tail
    // stays in the count.
    if (reading_.stop == ReadingStop::failure && ends_with_empty_line())
      return items().size() - (items().size() - 1) % fields_;
    return items().size();
  }
  bool ends_with_empty_line() const {
    // Looks at the bytes from the start of the failed record on. A tail of no bytes counts as
    // empty as well, since all_of holds for an empty range.
    const std::string_view rest = std::string_view(reading_.bytes).substr(failing_record_start());
    return std::all_of(rest.begin(), rest.end(), is_blank_or_line_end);
  }
  // The first item of the record a failed read stopped in; past the items when none was read.
  std::size_t failing_record_first_item() const {
    if (items().empty())
      return 0;
    return items().size() - (items().size() - 1) % fields_;
  }
  bool coordinates() const { return reading_.layout == InputLayout::coordinates; }
  std::size_t line_of_item(std::size_t item) const { return item_lines_[item]; }

  void add(std::size_t line, std::string message) {
    findings_.push_back(Finding{line, std::move(message)});
  }

  bool check_opening() {
    if (reading_.stop == ReadingStop::device) {
      add(0, "names a device, not a file: there is nothing to check");
      return false;
    }
    if (reading_.stop == ReadingStop::not_opened) {
      add(0, "cannot be opened: a run stops with " + failure_words(*reading_.failure));
      return false;
    }
    return true;
  }

  static std::string failure_words(const RunError& error) {
    return "error " + std::to_string(error.number) + " at " + std::to_string(error.location);
  }

  void note_item_lines() {
    item_lines_.reserve(items().size());
    // An item belongs to the line its first byte is on, even when it ends on a later one.
    for (const ReadItem& item : items())
      item_lines_.push_back(lines_.line_of(item.begin));
    // One slot more than there are lines, so that a line number counted from 1 is the index.
    data_items_on_line_.assign(lines_.line_count() + 1, {});
    // Item 0, the header, is left out: it has no place in a record and would upset the field
    // counts.
    for (std::size_t item = 1; item < items().size(); ++item)
      data_items_on_line_[line_of_item(item)].push_back(item);
  }

  void check_byte_order_mark() {
    if (!std::string_view(reading_.bytes).starts_with(BYTE_ORDER_MARK))
      return;
    std::string message =
        "the file begins with a UTF-8 byte order mark, which is read as the first bytes of ";
    message += items().empty() ? "the header" : "the header " + quoted(items()[0].text);
    add(1, std::move(message));
  }

  void check_header() {
    if (items().empty())
      return;
    const std::size_t line = line_of_item(0);
    const std::vector<std::size_t>& rest = data_items_on_line_[line];
    const bool like_a_record = looks_like_a_record(lines_.line_text(line), reading_.layout);
    // Either of two signs is enough to go on: the line has the shape of a record, or data items
    // begin on the header's line. When both hold, the shape chooses the message.
    if (!like_a_record && rest.empty())
      return;
    std::string message;
    if (like_a_record) {
      message = "the first line looks like " + std::string(record_kind(reading_.layout)) +
                " record, not a header line: a run takes " + quoted(items()[0].text) +
                " as the header";
    } else {
      message =
          "the header line holds a comma: the header ends there, as " + quoted(items()[0].text);
    }
    if (rest.empty()) {
      message += ", and its numbers are not used";
    } else {
      message += ", and reads the rest of the line as " + described(rest);
      message += record_continuation(rest);
      message += step_after(0, rest.size());
    }
    add(line, std::move(message));
  }

  // The items as a run takes them: «name "ALGO", latitude 45.9».
  std::string described(const std::vector<std::size_t>& on_line) const {
    std::string text;
    for (const std::size_t item : on_line) {
      if (!text.empty())
        text += ", ";
      text += described_item(items()[item]);
    }
    return text;
  }

  static std::string described_item(const ReadItem& item) {
    std::string text(role_name(item.role));
    text += " ";
    if (!item.is_number())
      return text + quoted(item.text);
    text += shown_number(item.value);
    if (!is_whole_number(item.text))
      text += " (from " + quoted(item.text) + ")";
    return text;
  }

  // Where the record of the line's last item goes on, when it goes on past the line.
  std::string record_continuation(const std::vector<std::size_t>& on_line) const {
    // on_line must hold an item. With 3 fields, a last item 5 is field (5 - 1) % 3 = 1, the
    // latitude, so the longitude is looked for in item 6.
    const std::size_t last = on_line.back();
    const std::size_t field = (last - 1) % fields_;
    if (field + 1 == fields_)
      return "";
    const std::size_t next = last + 1;
    const ItemRole next_role = record_field_role(reading_.layout, field + 1);
    if (next >= items().size())
      return "; the file ends before the " + std::string(role_name(next_role));
    return "; the " + std::string(role_name(next_role)) + " is taken from line " +
           std::to_string(line_of_item(next));
  }

  // Whether the records after these items start where lines start.
  std::string step_after(std::size_t before, std::size_t count) const {
    if (1 + before + count >= items().size())
      return "";
    // Both counts are of data items. With 3 fields, 3 before and 2 on the line leave 5 % 3 = 2,
    // out of step; 4 on the next line make 9 % 3 = 0, in step again.
    const bool in_step_before = before % fields_ == 0;
    const bool in_step_after = (before + count) % fields_ == 0;
    if (!in_step_after)
      return "; the records after it are read out of step";
    if (!in_step_before)
      return "; the records after it are read in step again";
    return "";
  }

  void check_lines() {
    // The lines of the record a read failed in are told by the failure itself.
    const std::size_t told_from =
        reading_.stop == ReadingStop::failure ? failing_record_first_item() : used_item_count();
    std::size_t data_before = 0;
    for (std::size_t line = 1; line <= lines_.line_count(); ++line) {
      const std::vector<std::size_t>& on_line = data_items_on_line_[line];
      // The header line's data items are told by check_header, so that line is checked here for
      // tabs alone.
      const bool header_line = !items().empty() && line == line_of_item(0);
      if (header_line || (!on_line.empty() && on_line.front() < used_item_count()))
        check_tabs(line);
      if (!on_line.empty() && !header_line && on_line.size() != fields_ &&
          on_line.front() < told_from) {
        report_field_count(line, on_line, data_before);
      }
      // Counts the items of reported and unreported lines alike, because step_after needs the full
      // number before the next line.
      data_before += on_line.size();
    }
  }

  void report_field_count(std::size_t line, const std::vector<std::size_t>& on_line,
                          std::size_t data_before) {
    const std::string_view text = lines_.line_text(line);
    std::string message;
    if (trimmed(text).empty()) {
      message = "an empty line is read as a field";
    } else {
      message = counted(on_line.size(), "field") + " where " +
                std::string(record_kind(reading_.layout)) + " has " +
                std::string(record_fields(reading_.layout));
    }
    message += hint_for_field_count(text, on_line);
    message += ": the line reads as " + described(on_line);
    message += record_continuation(on_line);
    message += step_after(data_before, on_line.size());
    add(line, std::move(message));
  }

  std::string hint_for_field_count(std::string_view text,
                                   const std::vector<std::size_t>& on_line) const {
    // More fields than a record has point to decimal commas, fewer to a missing comma: "ALGO 45.9,
    // -78.1" would be two items, the first of them the name "ALGO 45.9".
    if (on_line.size() > fields_) {
      if (const std::optional<std::string_view> number = decimal_comma(text))
        return " (a decimal comma? " + quoted(*number) + " is read as two fields)";
      return "";
    }
    const ReadItem& first = items()[on_line.front()];
    if (first.role == ItemRole::name && first.text.find(SPACE) != std::string::npos &&
        !trimmed(first.text).empty())
      return " (no comma after the name?)";
    return "";
  }

  // A tab stands between two bytes of one item: it is dropped, and they are joined.
  bool item_joins_at_tab(const ReadItem& item) const {
    const std::string_view raw =
        std::string_view(reading_.bytes).substr(item.begin, item.end - item.begin);
    std::size_t at = 0;
    while (at < raw.size() && raw[at] == SPACE)
      ++at;
    // A header or name that opens with a double quote is not counted as joined at a tab.
    if (!item.is_number() && at < raw.size() && raw[at] == DOUBLE_QUOTE)
      return false;
    // Counts the stored bytes passed so far. A tab matters only between the first and the last of
    // them: 45, a tab and 9, stored as 459, meets it after two, while a tab after 45.9 lies past
    // the last stored byte.
    std::size_t stored = 0;
    for (; at < raw.size() && stored < item.text.size(); ++at) {
      if (raw[at] != TAB)
        ++stored;
      else if (stored > 0)
        return true;
    }
    return false;
  }

  void check_tabs(std::size_t line) {
    const std::vector<std::size_t>& on_line = data_items_on_line_[line];
    std::vector<std::size_t> all = on_line;
    // The header is missing from the line's list but can be joined at a tab too, so it goes in
    // front. record_continuation still gets the list without it, as the header is in no record.
    if (!items().empty() && line == line_of_item(0))
      all.insert(all.begin(), 0);
    const bool joins = std::any_of(
        all.begin(), all.end(), [&](std::size_t item) { return item_joins_at_tab(items()[item]); });
    if (!joins)
      return;
    std::string message =
        "a tab is no separator: tabs are dropped, and the line reads as " + described(all);
    if (!on_line.empty())
      message += record_continuation(on_line);
    add(line, std::move(message));
  }

  std::uint64_t failing_record_start() const {
    if (items().empty())
      return 0;
    // With part of a record read, its first item marks the start; with none read, the failed
    // record starts where the last item ends.
    const std::size_t partial = (items().size() - 1) % fields_;
    return partial > 0 ? items()[items().size() - partial].begin : items().back().end;
  }

  void check_stop() {
    if (reading_.stop == ReadingStop::end_station) {
      check_after_end_station();
      return;
    }
    if (reading_.stop == ReadingStop::end_of_data) {
      check_after_end_of_file_mark();
      return;
    }
    if (reading_.stop != ReadingStop::failure)
      return;
    const RunError& error = *reading_.failure;
    const std::uint64_t start = failing_record_start();
    const std::size_t line = lines_.line_of(start);
    // A grid's records are read by the first station's scan, its header before.
    std::string run_stops = "a run stops with " + failure_words(error);
    if (!coordinates() && !items().empty())
      run_stops += " at its first station";
    // The order of the branches matters: a failure other than the end of the data is told first, a
    // file with no items next, and a blank tail before the partial record, which would otherwise
    // report it as a record with too few fields.
    if (error.number != FAILURE_READ_PAST_END) {
      add(line, run_stops + " while reading here");
      return;
    }
    if (items().empty()) {
      add(line, "the file holds no data, not even a header: " + run_stops);
      return;
    }
    if (ends_with_empty_line()) {
      add(line, "an empty line after the last record is read as one more " +
                    std::string(record_kind_plain(reading_.layout)) +
                    ", which the file ends inside: " + run_stops);
      return;
    }
    std::vector<std::size_t> partial;
    for (std::size_t item = failing_record_first_item(); item < items().size(); ++item)
      partial.push_back(item);
    std::string message =
        "the file ends inside a record: " + std::string(record_kind(reading_.layout)) + " has " +
        std::to_string(fields_) + " fields, this one " + std::to_string(partial.size());
    // Perhaps no item of the record was read, and the hint needs a first one.
    if (!partial.empty()) {
      message += ", " + described(partial);
      message += hint_for_field_count(lines_.line_text(line), partial);
      if (coordinates() && is_end_station_name(items()[partial.front()].text))
        message += "; in a file, a station named END needs its two numbers too (END, 0, 0)";
    }
    add(line, message + "; " + run_stops);
  }

  // Data after an end-of-file mark (0x1A) inside the file is never read.
  void check_after_end_of_file_mark() {
    // Blanks, line ends and further marks after the stop are no data, so a mark that closes the
    // file gives no finding.
    const std::string_view rest = std::string_view(reading_.bytes).substr(reading_.stop_offset);
    if (std::all_of(rest.begin(), rest.end(), is_blank_or_line_end))
      return;
    add(lines_.line_of(reading_.stop_offset),
        "the byte 0x1A, an end-of-file mark, ends the data here: a run reads nothing after it");
  }

  void check_after_end_station() {
    const std::string_view rest = std::string_view(reading_.bytes).substr(reading_.stop_offset);
    if (std::all_of(rest.begin(), rest.end(), is_blank_or_line_end))
      return;
    // The END station was read whole and is the last record: of 7 items with 3 fields it begins at
    // item 7 - 3 = 4. The finding goes to its line, not to that of the unread data.
    const std::size_t end_item = items().size() - fields_;
    const std::size_t line = line_of_item(end_item);
    add(line, "the station " + quoted(items()[end_item].text) +
                  " ends the station list: a run reads nothing after it");
  }

  void check_number_texts() {
    for (std::size_t item = 1; item < used_item_count(); ++item) {
      const ReadItem& read = items()[item];
      // check_tabs tells of a number joined at a tab, and a second finding would repeat it.
      if (!read.is_number() || is_whole_number(read.text) || item_joins_at_tab(read))
        continue;
      add(line_of_item(item), number_text_message(read));
    }
  }

  std::string number_text_message(const ReadItem& item) const {
    const std::string role(role_name(item.role));
    if (trimmed(item.text).empty())
      return "an empty field where the " + role + " stands reads as 0";
    const std::size_t consumed = number_from_text(item.text).consumed;
    std::string message = quoted(item.text) + " where the " + role + " stands ";
    // A text consumed to its end but still not a whole number stops here, so past this branch
    // something is left and rest.front() is valid. For "78.0714W" with 7 bytes consumed the rest
    // is "W".
    if (consumed == 0 || !is_whole_number(item.text.substr(0, consumed))) {
      message += "is not a number: it reads as " + shown_number(item.value);
      if (item.role == ItemRole::north_velocity || item.role == ItemRole::east_velocity)
        message += " (a masked grid node? a run uses it as a velocity like any other)";
      return message;
    }
    const std::string_view rest = std::string_view(item.text).substr(consumed);
    message +=
        "reads as " + shown_number(item.value) + ": the rest, " + quoted(rest) + ", is ignored";
    if (is_hemisphere_letter(rest.front()))
      message += " (south latitudes and west longitudes are negative numbers)";
    else if (starts_minutes(rest))
      message += " (degrees, minutes and seconds are not read: write decimal degrees)";
    return message;
  }

  void check_records() {
    // Whole records only: 9 items with 3 fields give (9 - 1) / 3 = 2, starting at items 1 and 4.
    // Without the test for no items, 0 - 1 would wrap to a huge unsigned number.
    const std::size_t records = items().empty() ? 0 : (used_item_count() - 1) / fields_;
    for (std::size_t record = 0; record < records; ++record) {
      const std::size_t first = 1 + record * fields_;
      if (coordinates())
        check_station(first);
      else
        check_grid_point(first);
    }
  }

  void check_position(std::size_t latitude_item, std::size_t longitude_item) {
    const double latitude = items()[latitude_item].value;
    const double longitude = items()[longitude_item].value;
    if (std::fabs(latitude) > LATITUDE_LIMIT_DEG) {
      std::string message = "latitude " + shown_number(latitude) + " is beyond ±90°";
      // Swapping is suggested only when the other value could be a latitude: -100 with 45.9 gets
      // the hint, -100 with 120 does not.
      if (std::fabs(longitude) <= LATITUDE_LIMIT_DEG)
        message += " (longitude and latitude swapped?)";
      add(line_of_item(latitude_item), std::move(message));
    }
    if (std::fabs(longitude) > LONGITUDE_RANGE_DEG)
      add(line_of_item(longitude_item),
          "longitude " + shown_number(longitude) + " is beyond ±360°");
  }

  void check_station(std::size_t first) {
    check_position(first + 1, first + 2);
    const std::string& name = items()[first].text;
    const std::string cut = name.substr(0, REPORT_NAME_WIDTH);
    if (name.size() > REPORT_NAME_WIDTH) {
      add(line_of_item(first), "the name " + quoted(name) + " has " + std::to_string(name.size()) +
                                   " characters: the report shows " + quoted(cut));
    }
    // try_emplace keeps the first station under each cut name, so later ones are compared with
    // that one. Two stations with the same full name give no finding here; different names that
    // look alike in the report do.
    const auto [seen, fresh] = cut_names_.try_emplace(cut, first);
    if (!fresh && items()[seen->second].text != name) {
      add(line_of_item(first), "the report shows the name " + quoted(name) + " as " + quoted(cut) +
                                   ", as it shows " + quoted(items()[seen->second].text) +
                                   " of line " + std::to_string(line_of_item(seen->second)));
    }
  }

  void check_grid_point(std::size_t first) {
    check_position(first, first + 1);
    const double latitude = items()[first].value;
    const double longitude = items()[first + 1].value;
    const std::size_t line = line_of_item(first);
    const std::string point = shown_number(latitude) + ", " + shown_number(longitude);
    // floor(NaN) is not equal to NaN, so the test for finite values keeps such a point from being
    // told as off whole degrees.
    if (std::isfinite(latitude) && std::isfinite(longitude) &&
        (std::floor(latitude) != latitude || std::floor(longitude) != longitude))
      add(line, "grid point " + point + " is not on whole degrees");
    // The longitude is normalised so that one meridian written in two ways gives one key; the
    // message still shows the value as read.
    const auto [seen, fresh] =
        grid_points_.try_emplace(std::pair(latitude, normalise_longitude(longitude)), first);
    if (!fresh) {
      add(line, "grid point " + point + " is listed again (first on line " +
                    std::to_string(line_of_item(seen->second)) + "): a run counts it twice");
    }
    // Fields 0 and 1 are the position and the rest are velocities. Each finding takes its own
    // item's line, since a record may run over several lines.
    for (std::size_t field = 2; field < fields_; ++field) {
      const ReadItem& velocity = items()[first + field];
      if (std::fabs(velocity.value) >= LARGE_VELOCITY) {
        add(line_of_item(first + field), "the " + std::string(role_name(velocity.role)) + " " +
                                             shown_number(velocity.value) +
                                             " is 10 m/a or more: is the grid in mm/a? (such "
                                             "velocities widen the report's fields)");
      }
    }
  }

  const InputReading& reading_;
  LineMap lines_;
  std::size_t fields_;
  // Runs parallel to items(): entry n is the line of item n.
  std::vector<std::size_t> item_lines_;
  std::vector<std::vector<std::size_t>> data_items_on_line_;  // by line: its items but the header
  std::map<std::string, std::size_t> cut_names_;              // the first station of each
  // By latitude and normalised longitude: the first item of the point's first record.
  std::map<std::pair<double, double>, std::size_t> grid_points_;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> check_input_reading(const InputReading& reading) {
  return FileCheck(reading).run();
}

}  // namespace velinterp
