#include "channels/printer_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velinterp {
namespace {

// The bytes that reach the port when the runs are printed in order; "\n" in a run list stands
// for end_line.
std::string sent_for(const std::vector<std::string>& runs, PrinterLine& line) {
  std::string sent;
  const PrinterLine::SendByte send = [&sent](std::uint8_t byte) {
    sent += static_cast<char>(byte);
  };
  for (const std::string& run : runs) {
    if (run == "\n")
      line.end_line(send);
    else
      line.print_run(run, send);
  }
  return sent;
}

std::string sent_for(const std::vector<std::string>& runs) {
  PrinterLine line;
  return sent_for(runs, line);
}

const std::string A80(80, 'a');
const std::string B70(70, 'b');

TEST(PrinterLine, ALineEndAfterEveryEightyPrintableBytes) {
  EXPECT_EQ(sent_for({std::string(100, 'a')}), A80 + "\r\n" + std::string(20, 'a'));
  // A full line is ended at once, so a line end after it leaves an empty line.
  EXPECT_EQ(sent_for({A80, "\n"}), A80 + "\r\n\r\n");
  EXPECT_EQ(sent_for({std::string(79, 'a'), "\n"}), std::string(79, 'a') + "\r\n");
}

TEST(PrinterLine, ControlBytesTakeNoColumn) {
  // Tabs, carriage returns and escape bytes pass to the printer but do not move the count.
  const std::string run = std::string(79, 'a') + "\t\r\x1b" + "bc";
  EXPECT_EQ(sent_for({run}), std::string(79, 'a') + "\t\r\x1b" + "b\r\nc");
  // Bytes from 0x7F up are printable columns.
  EXPECT_EQ(sent_for({std::string(80, '\xdb')}), std::string(80, '\xdb') + "\r\n");
}

TEST(PrinterLine, ARunThatFitsOnAnEmptyLineStartsOnANewOne) {
  // 18 + 70 does not fit; 70 fits on a line of its own.
  EXPECT_EQ(sent_for({std::string(18, 'x'), B70}), std::string(18, 'x') + "\r\n" + B70);
  // 10 + 70 fits exactly, and fills the line.
  EXPECT_EQ(sent_for({std::string(10, 'x'), B70}), std::string(10, 'x') + B70 + "\r\n");
  // A run longer than a line never fits: it starts where the line stands.
  EXPECT_EQ(sent_for({"xy", std::string(81, 'c')}),
            "xy" + std::string(78, 'c') + "\r\n" + std::string(3, 'c'));
  // The rule counts bytes, control bytes included.
  EXPECT_EQ(sent_for({std::string(70, 'x'), std::string(10, '\t') + "z"}),
            std::string(70, 'x') + "\r\n" + std::string(10, '\t') + "z");
}

TEST(PrinterLine, TheColumnIsKeptBetweenPrints) {
  PrinterLine line;
  EXPECT_EQ(sent_for({std::string(50, 'a')}, line), std::string(50, 'a'));
  EXPECT_EQ(line.column(), 50);
  // The next print, say on another channel of the same port, continues the line.
  EXPECT_EQ(sent_for({std::string(40, 'b')}, line), "\r\n" + std::string(40, 'b'));
  EXPECT_EQ(sent_for({"\n"}, line), "\r\n");
  EXPECT_EQ(line.column(), 0);
}

}  // namespace
}  // namespace velinterp
