// Fuzz target: the key loop of the typed-line editor on arbitrary key bytes, and the item
// extraction from the lines typed.
//
// Every byte is one key with that code, except 0xFF (the Left arrow) and 0xFE (a key without
// a code); the first byte chooses the wait at which the break key comes, if any. Lines are
// typed until the keys run out; each line is taken apart as a station line (a text, two
// numbers, then more numbers than it holds) and once more as a heading.
// Checked against a model of the editor: the line holds the printable keys typed, with
// Backspace and Left arrow taking one back, Esc clearing the line and the length capped;
// items never read past the line; numbers are finite; the echo never leaves the screen.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "channels/program_end.hpp"
#include "input/prompt_input.hpp"
#include "output/console.hpp"
#include "support/recording_rendering.hpp"
#include "support/scripted_key_source.hpp"

namespace {

using namespace velinterp;

constexpr std::uint8_t LEFT_ARROW_BYTE = 0xFF;
constexpr std::uint8_t NO_CODE_BYTE = 0xFE;
constexpr std::size_t MAX_LINES = 64;

Key key_of(std::uint8_t byte) {
  if (byte == LEFT_ARROW_BYTE)
    return test_support::left_arrow_key();
  if (byte == NO_CODE_BYTE)
    return test_support::key_without_code();
  return Key{byte, false};
}

// What the line should hold after the keys from `next` up to Enter or the end; advances next.
std::string model_line(const std::vector<Key>& keys, std::size_t& next) {
  std::string line;
  for (; next < keys.size(); ++next) {
    const Key key = keys[next];
    if (key.left_arrow || key.code == KEY_BACKSPACE) {
      if (!line.empty())
        line.pop_back();
    } else if (key.code == KEY_ESC) {
      line.clear();
    } else if (key.code == KEY_ENTER) {
      ++next;
      break;
    } else if (line.size() < TYPED_LINE_MAX) {
      line.push_back(static_cast<char>(key.code));
    }
  }
  return line;
}

void check_position(const PromptInput& input) {
  if (input.typed_line().read_position > input.typed_line().count)
    std::abort();
}

void take_apart(PromptInput& input) {
  const std::string name = input.next_typed_text_item();
  if (name.size() > TYPED_LINE_MAX)
    std::abort();
  check_position(input);
  for (int number = 0; number < 4; ++number) {
    if (!std::isfinite(input.next_typed_number_item()))
      std::abort();
    check_position(input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  std::vector<Key> keys;
  for (std::size_t i = 1; i < size; ++i)
    keys.push_back(key_of(data[i]));

  clear_break();
  test_support::RecordingRendering screen;
  Console console(screen);
  console.set_up_screen();
  test_support::ScriptedKeySource source(keys);
  if (data[0] < 64)
    source.break_at_wait(data[0]);
  PromptInput input(console, source);

  std::size_t model_next = 0;
  try {
    for (std::size_t line = 0; line < MAX_LINES; ++line) {
      const TypedLineEnd end = input.read_typed_line("Q: ", PromptStyle{});
      const std::string expected = model_line(keys, model_next);
      const TypedLine& typed = input.typed_line();
      if (typed.count > TYPED_LINE_MAX)
        std::abort();
      if (std::string(typed.bytes.begin(), typed.bytes.begin() + typed.count) != expected)
        std::abort();
      take_apart(input);
      input.read_typed_line("H: ", PromptStyle{true, false});
      model_line(keys, model_next);
      input.next_typed_text_item();
      check_position(input);
      if (end == TypedLineEnd::input_ended)
        break;
    }
  } catch (const ProgramEnd& end) {
    // The break key: only where the script asked for it.
    if (end.reason != EndReason::break_key || data[0] >= 64)
      std::abort();
  }
  if (screen.out_of_screen())
    std::abort();
  clear_break();
  return 0;
}
