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
  decoder.discard();
  EXPECT_FALSE(decoder.next_key().has_value());
}

}  // namespace
}  // namespace velinterp
