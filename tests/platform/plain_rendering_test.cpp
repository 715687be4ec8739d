/*
 * Checks the output that shows each byte as its code page 437 glyph in UTF-8 and uses few control
 * bytes. The fixture gives PlainRendering a sink that appends to a string and counts writes, so
 * tests see both the bytes and the moment they leave the buffer. Text arrives there on a flush, at
 * restore, when the buffer reaches its limit, or when the rendering is destroyed. The last test
 * writes through a real file descriptor.
 */
#include "platform/plain_rendering.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

class StringSink : public OutputSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void write_all(std::string_view bytes) override {
    out_ += bytes;
    ++writes;
  }
  int writes = 0;

 private:
  std::string& out_;
};

class PlainRenderingTest : public ::testing::Test {
 protected:
  PlainRenderingTest() {
    auto owned = std::make_unique<StringSink>(out);
    // The raw pointer is taken before ownership moves away; it is valid as long as the rendering
    // lives.
    sink = owned.get();
    rendering = std::make_unique<PlainRendering>(std::move(owned));
  }

  void show(std::string_view bytes) {
    for (const char byte : bytes)
      rendering->show_character(static_cast<std::uint8_t>(byte));
  }

  // Declared before rendering and so destroyed after it: the rendering's last write still finds
  // the string alive.
  std::string out;
  StringSink* sink = nullptr;
  std::unique_ptr<PlainRendering> rendering;
};

TEST_F(PlainRenderingTest, EveryByteIsItsGlyphInUtf8) {
  show("A 1\xB0\xDB\xDC\xF8\x81");
  rendering->flush();
  EXPECT_EQ(out, "A 1\u2591\u2588\u2584\u00B0\u00FC");
}

TEST_F(PlainRenderingTest, ControlBytesAreShownAsGlyphsSoNoTextCanSteerTheTerminal) {
  // The length is given because the string starts with byte 0, which would otherwise end it; that
  // byte is shown as a space.
  show(std::string("\x00\x01\x07\x08\x0A\x0D\x1B\x7F", 8));
  rendering->flush();
  EXPECT_EQ(out, " \u263A\u2022\u25D8\u25D9\u266A\u2190\u2302");
  EXPECT_EQ(out.find_first_of(std::string("\x00\x07\x08\x0A\x0D\x1B\x7F", 7)), std::string::npos);
}

TEST_F(PlainRenderingTest, RowsAndErasedCellsAreTheOnlyControlBytes) {
  rendering->set_up_screen();
  show("ab");
  rendering->step_back_and_blank(false);
  rendering->next_row();
  rendering->step_back_and_blank(true);
  rendering->show_cursor_for_typing(true);
  rendering->begin_failure_colours();
  rendering->restore();
  // Set-up, cursor and colour calls add nothing, and both arguments of step_back_and_blank give
  // the same three bytes. No flush precedes this, so restore has to write out what is buffered.
  EXPECT_EQ(out, "ab\b \b\n\b \b");
}

TEST_F(PlainRenderingTest, OutputReachesTheSinkOnFlushOrWhenTheBufferIsLarge) {
  show("prompt: ");
  EXPECT_EQ(out, "");
  rendering->flush();
  EXPECT_EQ(out, "prompt: ");
  rendering->flush();
  // The second flush finds an empty buffer and must not call the sink.
  EXPECT_EQ(sink->writes, 1);

  out.clear();
  // Exactly the limit is enough to trigger the write, without a flush.
  show(std::string(PLAIN_RENDERING_BUFFER_LIMIT, 'x'));
  EXPECT_EQ(out, std::string(PLAIN_RENDERING_BUFFER_LIMIT, 'x'));
}

TEST_F(PlainRenderingTest, WhatIsLeftIsWrittenWhenTheRenderingGoes) {
  show("END");
  rendering.reset();
  EXPECT_EQ(out, "END");
}

TEST(FileDescriptorSinkTest, WritesEveryByteToTheDescriptor) {
  test_support::TempDir dir;
  const std::string path = (dir / "out.txt").string();
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(descriptor, 0);
  const std::string bytes(100000, 'z');
  FileDescriptorSink(descriptor).write_all(bytes);
  ::close(descriptor);
  EXPECT_EQ(dir.read_file("out.txt"), bytes);
}

}  // namespace
}  // namespace velinterp
