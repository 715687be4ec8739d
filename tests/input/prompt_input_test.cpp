/*
 * Feeds scripted keys to PromptInput and checks the line it keeps, the items taken from that line
 * and what reached a recording screen. The fixture's answer() makes a new key source and a new
 * PromptInput for each question, while the console and screen live through the whole test, so
 * transcripts and the cursor position build up from one answer to the next. Tests that must hook a
 * key wait or set a break build their PromptInput themselves, since the script has to be prepared
 * before the question is asked.
 */
#include "input/prompt_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/program_end.hpp"
#include "support/recording_rendering.hpp"
#include "support/scripted_key_source.hpp"

namespace velinterp {
namespace {

using test_support::key_without_code;
using test_support::keys_from_text;
using test_support::left_arrow_key;
using test_support::RecordingRendering;
using test_support::ScriptedKeySource;

// As the screen tests below show, the first flag puts "? " after the prompt and the second moves
// to a new row once the line is entered.
constexpr PromptStyle PLAIN_QUESTION{false, true};

class PromptInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The break request is kept outside the fixture, so one left standing by another test would
    // end the first question here.
    clear_break();
    console.set_up_screen();
  }
  void TearDown() override { clear_break(); }

  // Types the keys in answer to a question and returns how the line ended.
  TypedLineEnd answer(std::vector<Key> script, PromptStyle style = PLAIN_QUESTION) {
    keys = std::make_unique<ScriptedKeySource>(std::move(script));
    // Kept in a member, so that a test can take items from the line after this returns.
    input = std::make_unique<PromptInput>(console, *keys);
    return input->read_typed_line("Q: ", style);
  }
  TypedLineEnd answer(std::string_view typed, PromptStyle style = PLAIN_QUESTION) {
    return answer(keys_from_text(typed), style);
  }
  std::string typed_text() const {
    // Only the first count bytes belong to the line. Building the string from a range keeps zero
    // bytes, which a key without a code puts there.
    const TypedLine& line = input->typed_line();
    return std::string(line.bytes.begin(), line.bytes.begin() + line.count);
  }

  // The console is built from the screen, so the screen has to be declared first.
  RecordingRendering screen;
  Console console{screen};
  std::unique_ptr<ScriptedKeySource> keys;
  std::unique_ptr<PromptInput> input;
};

struct StationCase {
  std::string typed;
  std::string name;
  double latitude;
  double longitude;
};

TEST_F(PromptInputTest, StationLineGivesANameAndTwoNumbers) {
  // Text behind a number is not skipped up to the comma: in "X, 47.5abc, 8" the second number
  // starts at "abc" and gives 0, and the 8 is never reached. A blank is enough to part two numbers
  // but not to end a name, so "STA1 47.1 8.2" is all name. Numbers missing from the line are 0.
  const StationCase CASES[] = {
      {"END", "END", 0, 0},
      {"end", "end", 0, 0},
      {" END", "END", 0, 0},
      {"END ", "END ", 0, 0},
      {"end, 1, 2", "end", 1, 2},
      {"STA1,47.1,8.2", "STA1", 47.1, 8.2},
      {"STA1, 47.1, 8.2", "STA1", 47.1, 8.2},
      {"STA1, 47.1 8.2", "STA1", 47.1, 8.2},
      {"STA1 47.1 8.2", "STA1 47.1 8.2", 0, 0},
      {"X, 47.5abc, 8", "X", 47.5, 0},
      {"X, abc, 8", "X", 0, 0},
      {"", "", 0, 0},
      {"STA1, 1e3, &H10", "STA1", 1000, 16},
      {"STA1,\t-.25 ,\t7", "STA1", -0.25, 7},
      {"\"A,B\" , 1, 2", "A,B", 1, 2},
      {"\"A\"x, 1, 2", "A", 0, 0},
      {"STA \"1\" x,3", "STA \"1\" x", 3, 0},
      {"STA1\t,5", "STA1\t", 5, 0},
      {"STA1, 1, 2, 3, 4", "STA1", 1, 2},
  };
  for (const StationCase& c : CASES) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    ASSERT_EQ(answer(c.typed + "\r"), TypedLineEnd::entered);
    EXPECT_EQ(input->next_typed_text_item(), c.name);
    EXPECT_EQ(input->next_typed_number_item(), c.latitude);
    EXPECT_EQ(input->next_typed_number_item(), c.longitude);
  }
}

struct TextCase {
  std::string typed;
  std::vector<std::string> items;  // taken one after the other
};

TEST_F(PromptInputTest, TextItemsRunToTheCommaOrStandBetweenQuotes) {
  // Taking an item past the end of the line gives an empty text, not a failure, as the last entry
  // for "a,b" shows.
  const TextCase CASES[] = {
      {" k", {"k"}},
      {"k ", {"k "}},
      {"a,b", {"a", "b", ""}},
      {"My heading, 2021", {"My heading", "2021"}},
      {"\"My heading, 2021\"", {"My heading, 2021", ""}},
      {"\"open to the end", {"open to the end", ""}},
      {"\"q\"  ,  next", {"q", "next"}},
      {",,x", {"", "", "x"}},
      {" \t ", {""}},
  };
  for (const TextCase& c : CASES) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    answer(c.typed + "\r");
    for (const std::string& item : c.items)
      EXPECT_EQ(input->next_typed_text_item(), item);
  }
}

TEST_F(PromptInputTest, NumberFollowedByTextLeavesTheTextForTheNextItem) {
  answer("47.5abc\r");
  EXPECT_EQ(input->next_typed_number_item(), 47.5);
  EXPECT_EQ(input->next_typed_text_item(), "abc");
}

TEST_F(PromptInputTest, PromptAnswerAndNewLineOnTheScreen) {
  answer("ab\r");
  EXPECT_EQ(screen.transcript(), "Q: ab\n");
  answer("yes\r", PromptStyle{true, true});
  EXPECT_EQ(screen.transcript(), "Q: ab\nQ: ? yes\n");
  answer("x\r", PromptStyle{false, false});
  // Two answers have ended their rows and the third has not: "Q: x" fills columns 1 to 4 of row 3,
  // and the cursor waits in column 5.
  EXPECT_EQ(console.row(), 3);
  EXPECT_EQ(console.column(), 5);
}

TEST_F(PromptInputTest, CursorIsShownOnlyWhileTheLineIsTyped) {
  bool shown_at_every_wait = true;
  keys = std::make_unique<ScriptedKeySource>("ab\r");
  // Runs at each key wait; a single wait with the cursor hidden turns the flag false for good.
  keys->on_wait([&] { shown_at_every_wait = shown_at_every_wait && screen.cursor_shown(); });
  PromptInput prompt(console, *keys);
  prompt.read_typed_line("Q: ", PLAIN_QUESTION);
  EXPECT_TRUE(shown_at_every_wait);
  EXPECT_FALSE(screen.cursor_shown());
}

TEST_F(PromptInputTest, EverythingShownReachesTheScreenBeforeEachKeyWait) {
  bool flushed_at_every_wait = true;
  keys = std::make_unique<ScriptedKeySource>("ab\x08\r");
  keys->on_wait([&] { flushed_at_every_wait = flushed_at_every_wait && !screen.unflushed(); });
  PromptInput prompt(console, *keys);
  prompt.read_typed_line("Q: ", PLAIN_QUESTION);
  EXPECT_TRUE(flushed_at_every_wait);
  // One wait for each of the four keys. Without this count the flag would also stay true if the
  // hook had never run.
  EXPECT_EQ(keys->waits(), 4u);
}

TEST_F(PromptInputTest, PromptFollowsTheFitRule) {
  // Two columns are left in the row and "Q: " needs three, so the whole prompt moves to the next
  // row instead of being split.
  console.print_text(std::string(78, '.'));
  answer("\r");
  EXPECT_EQ(screen.screen_row(1), std::string(78, '.'));
  EXPECT_EQ(screen.screen_row(2), "Q:");
}

struct EditCase {
  const char* what;
  std::vector<Key> keys;
  std::string line;        // what the typed line holds
  std::string transcript;  // after the prompt "Q: "
};

// Joins typed text with keys that have no character, such as the Left arrow. The left side is
// taken by value, so the caller's keys stay unchanged.
std::vector<Key> operator+(std::vector<Key> keys, const std::vector<Key>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

TEST_F(PromptInputTest, TheLineIsEditedWithBackspaceLeftArrowAndEsc) {
  // Erasing one character shows as "\b \b": back, a blank over it, back again. Esc does this once
  // for each character held, and Backspace on an empty line shows nothing. The texts with a zero
  // byte are given their length, because a plain literal would end at it.
  const EditCase CASES[] = {
      {"Backspace", keys_from_text("abc\x08x\r"), "abx", "abc\b \bx\n"},
      {"Left arrow",
       keys_from_text("ab") + std::vector<Key>{left_arrow_key()} + keys_from_text("\r"), "a",
       "ab\b \b\n"},
      {"Backspace on an empty line", keys_from_text("\x08\x08z\r"), "z", "z\n"},
      {"Esc", keys_from_text("abc\x1b\r"), "", "abc\b \b\b \b\b \b\n"},
      {"Esc, then typing", keys_from_text("ab\x1bxy\r"), "xy", "ab\b \b\b \bxy\n"},
      {"key without a code",
       keys_from_text("a") + std::vector<Key>{key_without_code()} + keys_from_text("b\r"),
       std::string("a\0b", 3), std::string("a\0b\n", 4)},
      {"control bytes and DEL are characters", keys_from_text("\x01\x7f\t\r"), "\x01\x7f\t",
       "\x01\x7f\t\n"},
  };
  for (const EditCase& c : CASES) {
    SCOPED_TRACE(c.what);
    // The screen is shared by all cases, so only what this case adds is compared.
    const std::size_t before = screen.transcript().size();
    answer(c.keys);
    EXPECT_EQ(typed_text(), c.line);
    EXPECT_EQ(screen.transcript().substr(before), "Q: " + c.transcript);
  }
}

TEST_F(PromptInputTest, EscLeavesBlankCellsAndTheCursorWhereTypingBegan) {
  answer("abc\x1b\r", PromptStyle{false, false});
  EXPECT_EQ(screen.screen_row(1), "Q:");
  // The prompt takes columns 1 to 3, so typing began in column 4.
  EXPECT_EQ(console.column(), 4);
  EXPECT_EQ(screen.cursor_column(), 4);
}

TEST_F(PromptInputTest, ErasingAcrossARowStartReturnsToColumnEighty) {
  console.print_text(std::string(76, '.'));
  // "Q: " fills columns 77 to 79, x stands in column 80, y and z on the next row.
  answer("xyz\x08\x08\x08\r", PromptStyle{false, false});
  EXPECT_EQ(screen.screen_row(1), std::string(76, '.') + "Q:");
  EXPECT_EQ(screen.screen_row(2), "");
  // Before the erasing the cursor stood in row 2, column 3. Removing z and y brings it to column
  // 1, and removing x must take it back up a row.
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 80);
  EXPECT_FALSE(screen.out_of_screen());
}

TEST_F(PromptInputTest, KeysBeyondTheLongestLineAreIgnoredWhileEditingStillWorks) {
  answer(std::string(300, 'a') + "\r");
  EXPECT_EQ(typed_text(), std::string(TYPED_LINE_MAX, 'a'));
  const std::string row(80, 'a');
  // The rows hold 77, 80, 80 and 18 characters, 255 in all; the other 45 keys were neither kept
  // nor echoed.
  EXPECT_EQ(screen.transcript(),
            "Q: " + row.substr(3) + "\n" + row + "\n" + row + "\n" + row.substr(0, 18) + "\n");

  // Backspace removes the last character that was kept, not one of the five ignored. The b is a
  // separate literal because "\x08b" would be read as a single escape.
  answer(std::string(TYPED_LINE_MAX + 5, 'a') + "\x08" + "b\r");
  EXPECT_EQ(typed_text(), std::string(TYPED_LINE_MAX - 1, 'a') + "b");
  answer(std::string(TYPED_LINE_MAX + 5, 'a') + "\x1b" + "c\r");
  EXPECT_EQ(typed_text(), "c");
}

TEST_F(PromptInputTest, EndOfTheInputAfterTypingCountsAsEnter) {
  EXPECT_EQ(answer("STA1, 47, 8"), TypedLineEnd::entered);
  EXPECT_EQ(input->next_typed_text_item(), "STA1");
  EXPECT_EQ(input->next_typed_number_item(), 47.0);
  EXPECT_EQ(screen.transcript(), "Q: STA1, 47, 8\n");
}

TEST_F(PromptInputTest, EndOfTheInputWithNothingTypedIsReported) {
  // What counts is whether the line is empty when the keys run out: "ab" wiped by Esc is reported
  // like no typing at all.
  for (const std::string_view typed : {"", "ab\x1b"}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(answer(typed), TypedLineEnd::input_ended);
    EXPECT_EQ(input->next_typed_text_item(), "");
    EXPECT_EQ(input->next_typed_number_item(), 0.0);
  }
  EXPECT_EQ(screen.transcript(), "Q: \nQ: ab\b \b\b \b\n");
  // The end of the input is told through the return value and must not pass for a break.
  EXPECT_FALSE(break_requested());
}

TEST_F(PromptInputTest, BreakAtAKeyWaitEndsTheRunAndDropsTheTypedAheadKeys) {
  keys = std::make_unique<ScriptedKeySource>("abc\r");
  // Waits are counted from 0: the first two deliver a and b, the third brings the break while c
  // and Enter are still queued.
  keys->break_at_wait(2);
  PromptInput prompt(console, *keys);
  try {
    prompt.read_typed_line("Q: ", PLAIN_QUESTION);
    ADD_FAILURE() << "no break";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason, EndReason::break_key);
  }
  // The request is used up by the time ProgramEnd arrives, so it cannot end a later question too.
  EXPECT_FALSE(break_requested());
  EXPECT_EQ(keys->discards(), 1);
  EXPECT_EQ(keys->keys_left(), 0u);
  EXPECT_EQ(screen.transcript(), "Q: ab");
}

TEST_F(PromptInputTest, BreakBeforeTheQuestionShowsNothing) {
  keys = std::make_unique<ScriptedKeySource>("abc\r");
  PromptInput prompt(console, *keys);
  // A break already pending is noticed before the prompt is printed and before a key is waited
  // for.
  request_break();
  EXPECT_THROW(prompt.read_typed_line("Q: ", PLAIN_QUESTION), ProgramEnd);
  EXPECT_EQ(screen.transcript(), "");
  EXPECT_EQ(keys->waits(), 0u);
}

}  // namespace
}  // namespace velinterp
