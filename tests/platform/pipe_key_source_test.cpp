/*
 * Checks how piped bytes become keys, in two layers. The decoder tests hand byte spans straight to
 * KeyDecoder, with a flag telling whether the input has ended. The source tests write a script
 * into a real pipe and take keys from PipeKeySource at the other end, until the closed write end
 * or a pending break yields no key. The break request is state shared beyond one test, so the
 * fixture clears it before and after.
 */
#include "platform/pipe_key_source.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "channels/program_end.hpp"
#include "platform/key_decoder.hpp"

namespace velinterp {
namespace {

// The codes of every key the decoder makes of the whole input.
std::vector<int> decode_all(std::string_view input) {
  KeyDecoder decoder;
  std::vector<int> codes;
  std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t*>(input.data()),
                                     input.size());
  // The end flag is true throughout, so the decoder may not hold back an unfinished character and
  // has to consume something in each round.
  while (!rest.empty()) {
    const KeyDecoding decoding = decoder.decode(rest, true);
    EXPECT_GT(decoding.consumed, 0u);
    // Without this exit a decoder that consumes nothing would keep the loop running for ever.
    if (decoding.consumed == 0)
      break;
    // Bytes can be consumed without giving a key, as the LF of a CR LF is.
    if (decoding.key)
      codes.push_back(decoding.key->code);
    rest = rest.subspan(decoding.consumed);
  }
  return codes;
}

struct DecodeCase {
  const char* what;
  std::string input;
  std::vector<int> codes;
};

TEST(KeyDecoderTest, BytesBecomeKeys) {
  // In the row of empty lines the seven bytes read as LF, LF, CR, CR, CR LF, LF, which makes six
  // Enters. Valid UTF-8 becomes its code page 437 byte, so C3 BC gives 0x81, or '?' where there is
  // none. Bytes that form no valid sequence come through one by one as their own codes.
  const DecodeCase CASES[] = {
      {"plain bytes", "ab,1", {'a', 'b', ',', '1'}},
      {"CR, LF and CR LF each one Enter", "a\rb\nc\r\nd", {'a', 13, 'b', 13, 'c', 13, 'd'}},
      {"empty lines", "\n\n\r\r\r\n\n", {13, 13, 13, 13, 13, 13}},
      {"LF CR is two Enters", "\n\r", {13, 13}},
      {"Backspace and Esc", "a\x08\x1b", {'a', 8, 27}},
      {"DEL and byte 0 are characters", std::string("\x7f\x00", 2), {0x7F, 0}},
      {"two-byte UTF-8", "Z\xC3\xBCrich", {'Z', 0x81, 'r', 'i', 'c', 'h'}},
      {"degree sign and shade", "\xC2\xB0\xE2\x96\x91", {0xF8, 0xB0}},
      {"no CP437 form", "\xE2\x82\xAC\xF0\x9F\x98\x80", {'?', '?'}},
      {"CP437 bytes that start no sequence", "\x81\xB0\xF8", {0x81, 0xB0, 0xF8}},
      {"overlong form", "\xC0\xAF", {0xC0, 0xAF}},
      {"surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x80}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}},
      {"broken sequence", "\xC3(", {0xC3, '('}},
      {"cut at the end of the input", "a\xE2\x96", {'a', 0xE2, 0x96}},
  };
  for (const DecodeCase& c : CASES) {
    EXPECT_EQ(decode_all(c.input), c.codes) << c.what;
  }
}

TEST(KeyDecoderTest, AnUnfinishedCharacterWaitsForMoreInputUnlessTheInputEnded) {
  KeyDecoder decoder;
  const std::uint8_t start[] = {0xE2, 0x96};
  // Zero consumed asks for more input; the same two bytes can then be offered again.
  EXPECT_EQ(decoder.decode(start, false).consumed, 0u);
  EXPECT_FALSE(decoder.decode(start, false).key);
  // Once the input has ended, the first byte becomes a key by itself and 0x96 is left for the next
  // call.
  const KeyDecoding at_end = decoder.decode(start, true);
  ASSERT_TRUE(at_end.key);
  EXPECT_EQ(at_end.key->code, 0xE2);
  EXPECT_EQ(at_end.consumed, 1u);
}

TEST(KeyDecoderTest, EnterIsNotHeldBackForTheLineFeedOfACrLf) {
  KeyDecoder decoder;
  const std::uint8_t cr[] = {0x0D};
  const KeyDecoding enter = decoder.decode(cr, false);
  ASSERT_TRUE(enter.key);
  EXPECT_EQ(enter.key->code, KEY_ENTER);
  // The decoder has to remember the CR between calls: the LF that opens the next input is consumed
  // without a key, and the 'a' is left.
  const std::uint8_t lf_then_a[] = {0x0A, 'a'};
  const KeyDecoding skipped = decoder.decode(lf_then_a, false);
  EXPECT_FALSE(skipped.key);
  EXPECT_EQ(skipped.consumed, 1u);
}

// Both ends of a pipe; the write end stands for the script that types.
struct KeyPipe {
  KeyPipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~KeyPipe() {
    ::close(ends[0]);
    // end_input leaves -1 here, which prevents a second close of a number that may by then belong
    // to another file.
    if (ends[1] >= 0)
      ::close(ends[1]);
  }
  int ends[2] = {-1, -1};
};

class PipeKeySourceTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_break(); }
  void TearDown() override { clear_break(); }
  void type(std::string_view bytes) {
    // The write has to take the whole text at once, as nothing reads the pipe meanwhile.
    ASSERT_EQ(::write(typing.ends[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  void end_input() {
    ::close(typing.ends[1]);
    typing.ends[1] = -1;
  }
  // Gives -1 both at the end of the input and for a pending break; tests tell them apart with
  // break_requested.
  int next_code() {
    const std::optional<Key> key = keys.next_key();
    return key ? key->code : -1;
  }

  // Must stay declared before keys, which is built from its read end; members are initialised in
  // the order of declaration.
  KeyPipe typing;
  PipeKeySource keys{typing.ends[0]};
};

TEST_F(PipeKeySourceTest, KeysThenTheEndOfTheInput) {
  std::string script;
  // More than one read block.
  for (int i = 0; i < 3000; ++i)
    script += "ab\r\n";
  // The 12000 bytes are written before the first is read, so they must fit into the pipe's buffer,
  // which on Linux holds 65536 bytes by default.
  type(script);
  end_input();
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(next_code(), 'a');
    ASSERT_EQ(next_code(), 'b');
    ASSERT_EQ(next_code(), KEY_ENTER);
  }
  EXPECT_EQ(next_code(), -1);
  // The end is lasting: asking again gives no key again.
  EXPECT_EQ(next_code(), -1);
  EXPECT_FALSE(break_requested());
}

TEST_F(PipeKeySourceTest, CharactersAndLineEndsSplitAcrossReads) {
  type("a\xC3");
  EXPECT_EQ(next_code(), 'a');
  // The BC completes the C3 left from the first write, giving U+00FC, which is 0x81. The CR gives
  // its Enter before the LF has been written.
  type("\xBC\r");
  EXPECT_EQ(next_code(), 0x81);
  EXPECT_EQ(next_code(), KEY_ENTER);
  type("\nb\xC3");
  end_input();
  EXPECT_EQ(next_code(), 'b');
  EXPECT_EQ(next_code(), 0xC3);
  EXPECT_EQ(next_code(), -1);
}

TEST_F(PipeKeySourceTest, TypedAheadKeysAreDropped) {
  type("abc\r");
  // Taking one key may already have read the rest of the line from the pipe, so the discard has to
  // cover bytes held by the source as well as bytes still in the pipe.
  EXPECT_EQ(next_code(), 'a');
  keys.discard_typed_ahead();
  type("d");
  end_input();
  EXPECT_EQ(next_code(), 'd');
  EXPECT_EQ(next_code(), -1);
}

TEST_F(PipeKeySourceTest, APendingBreakReturnsFromTheWaitWithoutAKey) {
  // The pipe is empty and its write end open, so a wait that ignored the break would not return.
  request_break();
  EXPECT_EQ(next_code(), -1);
  EXPECT_TRUE(break_requested());
  clear_break();
  type("x");
  EXPECT_EQ(next_code(), 'x');
}

}  // namespace
}  // namespace velinterp
