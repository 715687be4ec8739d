/*
 * Runs scripted terminal bytes through the key decoder and checks the keys that come out:
 * character codes, the Left arrow, and the scan codes of keys without a code. ScriptedBytes plays
 * the terminal and answers each request with one byte, a pause, an interruption or the end, so no
 * real clock is involved. The first two tables compare whole scripts, drained to text by
 * keys_as_text; the other tests look at single keys. Each script gets a fresh source and decoder,
 * so bytes taken ahead in one case cannot reach the next.
 */
#include "platform/terminal_key_source.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velinterp {
namespace {

// A terminal that sends a script: bytes, with '|' standing for a pause longer than any escape
// sequence takes and '!' for a wait interrupted by the break signal; after the script the
// input has ended.
class ScriptedBytes : public TerminalByteInput {
 public:
  explicit ScriptedBytes(std::string_view script) : script_(script) {}

  // Only the sign of timeout_ms counts, not its size. A pause is used up whether or not it is
  // reported: for "\x1b|c" a wait with a limit after the Esc gets timed_out, and the next call
  // gets 'c'.
  TerminalByte next_byte(int timeout_ms) override {
    while (next_ < script_.size()) {
      const char c = script_[next_++];
      if (c == '|') {
        if (timeout_ms >= 0) {
          return TerminalByte{ByteWait::timed_out};
        }
        continue;  // a wait without limit sits the pause out
      }
      if (c == '!') {
        return TerminalByte{ByteWait::interrupted};
      }
      return TerminalByte{ByteWait::byte, static_cast<std::uint8_t>(c)};
    }
    // next_ stays at the end, so every later call gives this answer again.
    return TerminalByte{ByteWait::ended};
  }
  void discard() override { next_ = script_.size(); }

 private:
  std::string script_;
  std::size_t next_ = 0;
};

// Keys written as text: a character stands for its code, '<' for the Left arrow, '0' for a
// key without a character code.
std::string keys_as_text(std::string_view script) {
  ScriptedBytes bytes(script);
  TerminalKeyDecoder decoder(bytes);
  std::string text;
  while (const std::optional<Key> key = decoder.next_key()) {
    // This test comes first because the Left arrow also has code 0 and would otherwise be written
    // as '0'.
    if (key->left_arrow) {
      text += '<';
    } else if (key->code == 0) {
      text += '0';
    } else {
      text += static_cast<char>(key->code);
    }
  }
  return text;
}

struct KeyCase {
  std::string_view what;
  std::string_view script;
  std::string_view keys;
};

// Each character in the last column is one key, so "0x0y" means four. Some literals are split
// because a hex escape swallows any hex digits after it: "\x7f" directly followed by b would be
// read as one number.
const KeyCase KEY_CASES[] = {
    {"Enter is CR", "ab\r", "ab\r"},
    {"Backspace as DEL or BS",
     "a\x7f"
     "b\b",
     "a\bb\b"},
    {"control bytes are characters", "\x01\x0a\x1a", "\x01\x0a\x1a"},
    {"Left arrow, normal and application mode", "\x1b[D\x1bOD", "<<"},
    {"a lone Esc before a pause", "ab\x1b|c",
     "ab\x1b"
     "c"},
    {"a lone Esc at the end of the input", "\x1b", "\x1b"},
    {"Esc twice", "\x1b\x1b|", "\x1b\x1b"},
    {"cursor keys, Home, End", "\x1b[A\x1b[B\x1b[C\x1b[H\x1b[F\x1bOA\x1bOH", "0000000"},
    {"Insert, Delete, Page keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "0000"},
    {"function keys", "\x1bOP\x1b[15~\x1b[24~\x1b[[A", "0000"},
    {"Ctrl+Left is not the Left arrow", "\x1b[1;5D", "0"},
    {"a key after a sequence is its own", "\x1b[3~x\x1bOPy", "0x0y"},
    {"Alt with a letter", "\x1bxy", "0y"},
    {"Alt with a UTF-8 letter takes the whole character", "\x1b\xc3\xbcy", "0y"},
    {"a sequence cut short by a pause", "\x1b[|a\x1b[1|b", "0a0b"},
    {"a sequence broken by a control byte", "\x1b[1\r", "0\r"},
};

TEST(TerminalKeyDecoderTest, TerminalKeysBecomeTheEditorsKeys) {
  for (const KeyCase& c : KEY_CASES) {
    EXPECT_EQ(keys_as_text(c.script), c.keys) << c.what;
  }
}

const KeyCase UTF8_CASES[] = {
    {"u umlaut and e acute", "\xc3\xbc\xc3\xa9", "\x81\x82"},
    {"degree sign and light shade", "\xc2\xb0\xe2\x96\x91", "\xf8\xb0"},
    {"the smiling face is 0x01", "\xe2\x98\xba", "\x01"},
    {"no code page form", "\xe2\x82\xac\xe6\x97\xa5\xf0\x9f\x98\x80", "???"},
    {"a Latin-1 byte",
     "\xe9"
     "a",
     "\xe9"
     "a"},
    {"a lone continuation byte", "\x80", "\x80"},
    {"a lead byte before a pause", "\xc3|a",
     "\xc3"
     "a"},
    {"a sequence broken by an ASCII byte",
     "\xe2\x82"
     "A",
     "\xe2\x82"
     "A"},
    {"an overlong form", "\xc0\x80\xe0\x80\x80", "\xc0\x80\xe0\x80\x80"},
    {"a surrogate", "\xed\xa0\x80", "\xed\xa0\x80"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xf4\x90\x80\x80"},
};

TEST(TerminalKeyDecoderTest, Utf8CharactersBecomeTheirCodePageByte) {
  for (const KeyCase& c : UTF8_CASES) {
    EXPECT_EQ(keys_as_text(c.script), c.keys) << c.what;
  }
}

// The PC scan code that a key without character code carries, for the keyboard device.
struct ScanCodeCase {
  std::string_view what;
  std::string_view script;
  std::uint8_t scan_code;
};

// Only the first key of each script is checked. A modifier can change the scan code, as for F1
// (0x3B alone, 0x54 with Shift, 0x5E with Ctrl), or leave it, as for Shift+Up. A scan code of 0
// marks a key that has none.
const ScanCodeCase SCAN_CODE_CASES[] = {
    {"Up", "\x1b[A", 0x48},
    {"Up, application mode", "\x1bOA", 0x48},
    {"Down", "\x1b[B", 0x50},
    {"Right", "\x1b[C", 0x4D},
    {"Left", "\x1b[D", 0x4B},
    {"Home", "\x1b[H", 0x47},
    {"Home, numbered", "\x1b[1~", 0x47},
    {"End", "\x1bOF", 0x4F},
    {"End, numbered", "\x1b[4~", 0x4F},
    {"Insert", "\x1b[2~", 0x52},
    {"Delete", "\x1b[3~", 0x53},
    {"Page Up", "\x1b[5~", 0x49},
    {"Page Down", "\x1b[6~", 0x51},
    {"F1", "\x1bOP", 0x3B},
    {"F1, numbered", "\x1b[11~", 0x3B},
    {"F1 on the Linux console", "\x1b[[A", 0x3B},
    {"F4", "\x1bOS", 0x3E},
    {"F5", "\x1b[15~", 0x3F},
    {"F6", "\x1b[17~", 0x40},
    {"F10", "\x1b[21~", 0x44},
    {"F11", "\x1b[23~", 0x85},
    {"F12", "\x1b[24~", 0x86},
    {"Shift+F1", "\x1b[1;2P", 0x54},
    {"Ctrl+F1", "\x1b[1;5P", 0x5E},
    {"Alt+F1", "\x1b[1;3P", 0x68},
    {"Ctrl+F12", "\x1b[24;5~", 0x8A},
    {"Ctrl+Left", "\x1b[1;5D", 0x73},
    {"Ctrl+Right", "\x1b[1;5C", 0x74},
    {"Shift+Up is Up", "\x1b[1;2A", 0x48},
    {"Alt+Up", "\x1b[1;3A", 0x98},
    {"Ctrl+Page Up", "\x1b[5;5~", 0x84},
    {"Alt with a letter", "\x1bx", 0x2D},
    {"Alt with a capital", "\x1bQ", 0x10},
    {"Alt with a digit",
     "\x1b"
     "0",
     0x81},
    {"Alt with a sign", "\x1b+", 0},
    {"a sequence that names no key", "\x1b[99~", 0},
    {"a sequence cut short", "\x1b[1|", 0},
};

TEST(TerminalKeyDecoderTest, KeysWithoutCharacterCodeCarryTheirScanCode) {
  for (const ScanCodeCase& c : SCAN_CODE_CASES) {
    ScriptedBytes bytes(c.script);
    TerminalKeyDecoder decoder(bytes);
    const std::optional<Key> key = decoder.next_key();
    ASSERT_TRUE(key.has_value()) << c.what;
    EXPECT_EQ(key->code, 0) << c.what;
    EXPECT_EQ(key->scan_code, c.scan_code) << c.what;
  }
}

// The break comes before any byte, after Esc, inside both kinds of sequence and inside a UTF-8
// character. Unlike a pause, it yields no key for the bytes already taken.
TEST(TerminalKeyDecoderTest, AnInterruptedWaitEndsWithNoKeyWhereverItComes) {
  for (const std::string_view script : {"!a", "\x1b!a", "\x1b[1!a", "\x1bO!a", "\xc3!a"}) {
    ScriptedBytes bytes(script);
    TerminalKeyDecoder decoder(bytes);
    EXPECT_FALSE(decoder.next_key().has_value()) << script;
  }
}

TEST(TerminalKeyDecoderTest, DiscardDropsBytesTakenAhead) {
  // The decoder has taken the "x" while deciding that "\xc3" starts no character.
  ScriptedBytes bytes("\xc3xyz");
  TerminalKeyDecoder decoder(bytes);
  ASSERT_EQ(decoder.next_key()->code, 0xC3);
  // The "x" is now held in the decoder while "yz" is still in the source, so both must be emptied;
  // clearing the source alone would let "x" come out as the next key.
  decoder.discard();
  EXPECT_FALSE(decoder.next_key().has_value());
}

}  // namespace
}  // namespace velinterp
