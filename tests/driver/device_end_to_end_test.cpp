// Device names typed as file names, run as a script runs the program: the report sent
// nowhere, to the screen, to standard output, to a printer and to a serial line, stations read
// from a serial line, and the devices refused in the direction they do not allow. Printers and
// serial ports are pseudo-terminals that the test names through the environment.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/program_runner.hpp"
#include "support/pty_pair.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::PtyPair;
using test_support::TempDir;

using Environment = std::vector<std::pair<std::string, std::string>>;

// A grid header of 70 characters: after "Interpolated from " it does not fit on the rest of an
// 80-column line, but fits on a line of its own.
const std::string GRID_HEADER = "Grid " + std::string(65, 'g');
// A heading of 100 characters: longer than a printer line.
const std::string HEADING = "Stations " + std::string(91, 's');
const std::string STATIONS = HEADING + "\r\nORIGIN, 0, 0\r\nFAR, -30, 100\r\n";

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The report as an 80-column device shows it: the heading broken after 80 columns, and the
// grid header, which does not fit after its label, on a line of its own. Every other line is
// shorter and stays as it is.
std::string in_80_columns(const std::string& report) {
  const std::string broken = replaced(report, HEADING + "\r\n",
                                      HEADING.substr(0, 80) + "\r\n" + HEADING.substr(80) + "\r\n");
  return replaced(broken, "Interpolated from " + GRID_HEADER,
                  "Interpolated from \r\n" + GRID_HEADER);
}

std::string error_line(int number, int location) {
  return "Error " + std::to_string(number) + " at pgm-ctr: " + std::to_string(location);
}

class DeviceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write_file("velogrid.txt",
                   GRID_HEADER + "\r\n0, 0, 0.0150, 0.0200\r\n1, 1, 0.0150, 0.0210\r\n");
    dir.write_file("stations.txt", STATIONS);
  }

  ProgramRun run(std::string input, Environment environment = {}) const {
    ProgramRunSettings settings;
    settings.directory = dir.path();
    settings.input = std::move(input);
    settings.environment = std::move(environment);
    // Never the machine's own printers and serial ports.
    for (const char* port : {"VELINTERP_LPT1", "VELINTERP_LPT2", "VELINTERP_LPT3", "VELINTERP_COM1",
                             "VELINTERP_COM2", "VELINTERP_COM3", "VELINTERP_COM4"}) {
      const bool named = std::any_of(settings.environment.begin(), settings.environment.end(),
                                     [port](const auto& entry) { return entry.first == port; });
      if (!named)
        settings.environment.emplace_back(port, (dir / "no-such-port").string());
    }
    settings.time_limit = std::chrono::seconds(30);
    return test_support::run_built_program(settings);
  }

  // The report of the stations file as a disk file holds it.
  std::string disk_report() const {
    const ProgramRun reference = run("stations.txt\nreference.txt\n");
    EXPECT_EQ(reference.exit_status, 0) << reference.out;
    std::string report = dir.read_file("reference.txt");
    std::filesystem::remove(dir / "reference.txt");
    return report;
  }

  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  TempDir dir;
  const std::set<std::string> INPUT_FILES{"stations.txt", "velogrid.txt"};
};

TEST_F(DeviceRun, AReportSentToNullCompletesAndStoresNothing) {
  for (std::string_view name : {"NULL:", "null:", "Null:report.txt"}) {
    const ProgramRun result = run("stations.txt\n" + std::string(name) + "\n");
    EXPECT_EQ(result.exit_status, 0) << name;
    EXPECT_TRUE(result.out.ends_with("END\n")) << result.out;
    EXPECT_EQ(files(), INPUT_FILES) << name;
  }
}

TEST_F(DeviceRun, AReportOnTheScreenOrStandardOutputAppearsInTheTranscript) {
  const std::string report = disk_report();
  // Through the console model, with its wrap and fit rule, every line end is the transcript's;
  // standard output gets the report's own bytes.
  const std::pair<std::string_view, std::string> CASES[] = {
      {"SCRN:", replaced(in_80_columns(report), "\r\n", "\n")},
      {"cons:", report},
  };
  for (const auto& [name, shown] : CASES) {
    const ProgramRun result = run("stations.txt\n" + std::string(name) + "\n");
    EXPECT_EQ(result.exit_status, 0) << name;
    const std::string asked = std::string(name) + "\n";
    ASSERT_NE(result.out.find(asked), std::string::npos) << name;
    EXPECT_EQ(result.out.substr(result.out.find(asked) + asked.size()), shown + "END\n") << name;
    EXPECT_EQ(files(), INPUT_FILES) << name;
  }
}

TEST_F(DeviceRun, TheKeyboardCannotTakeAReport) {
  const ProgramRun result = run("stations.txt\nKYBD:\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.out.find(error_line(54, 764)), std::string::npos) << result.out;
  EXPECT_EQ(files(), INPUT_FILES);
}

TEST_F(DeviceRun, TheKeyboardAsCoordinatesGivesTheHeadingUnshownThenRefusesTheEndQuestion) {
  const ProgramRun result = run("KYBD:\nreport.txt\nTyped heading\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.out.ends_with(error_line(54, 1148))) << result.out;
  EXPECT_EQ(result.out.find("Typed heading"), std::string::npos) << result.out;
  const std::string report = dir.read_file("report.txt");
  EXPECT_NE(report.find("\r\n\r\nTyped heading\r\n"), std::string::npos) << report;
}

TEST_F(DeviceRun, OutputDevicesCannotGiveCoordinates) {
  for (std::string_view name : {"SCRN:", "NULL:", "CONS:", "LPT1:"}) {
    const ProgramRun result = run(std::string(name) + "\nreport.txt\n");
    EXPECT_EQ(result.exit_status, 1) << name;
    EXPECT_TRUE(result.out.ends_with(error_line(54, 719))) << result.out;
    EXPECT_EQ(files(), INPUT_FILES) << name;
  }
}

TEST_F(DeviceRun, APrinterGetsLinesOfAtMostEightyColumns) {
  const std::string report = disk_report();
  PtyPair printer;
  const ProgramRun result =
      run("stations.txt\nLPT1:\n", {{"VELINTERP_LPT1", printer.slave_path()}});
  EXPECT_EQ(result.exit_status, 0) << result.out;
  const std::string expected = in_80_columns(report);
  ASSERT_NE(expected, report);
  EXPECT_EQ(printer.read_sent(expected.size()), expected);
  EXPECT_EQ(files(), INPUT_FILES);
}

TEST_F(DeviceRun, ASerialLineEndsLinesWithCarriageReturnsOrWithTheLineFeedOption) {
  const std::string report = disk_report();
  const std::pair<std::string_view, std::string_view> CASES[] = {
      {"\"COM2:9600,N,8,1\"", "\r"},
      {"\"com2:9600,n,8,1,lf\"", "\r\n"},
  };
  for (const auto& [name, line_end] : CASES) {
    PtyPair port;
    const ProgramRun result =
        run("stations.txt\n" + std::string(name) + "\n", {{"VELINTERP_COM2", port.slave_path()}});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    const std::string expected = replaced(report, "\r\n", line_end);
    EXPECT_EQ(port.read_sent(expected.size()), expected) << name;
  }
}

TEST_F(DeviceRun, StationsReadFromASerialLine) {
  const std::string report = disk_report();
  PtyPair port;
  port.make_raw();
  port.type(STATIONS);
  ASSERT_TRUE(port.wait_until_received(STATIONS.size()));
  const ProgramRun result = run("COM1:9600\nreport.txt\n", {{"VELINTERP_COM1", port.slave_path()}});
  EXPECT_EQ(result.exit_status, 0) << result.out;
  EXPECT_EQ(dir.read_file("report.txt"), report);
}

// A run whose open of a device fails: the answers, the environment, the failure shown.
struct OpenCase {
  std::string input;
  Environment environment;
  std::string error;
};

TEST_F(DeviceRun, SerialPortFailuresAtTheOpen) {
  PtyPair port;
  const Environment on_pty = {{"VELINTERP_COM1", port.slave_path()}};
  const OpenCase CASES[] = {
      // The port is already in use by the coordinates channel.
      {"COM1:\nCOM1:\n", on_pty, error_line(55, 764)},
      // An unreadable parameter list.
      {"stations.txt\n\"COM1:9600,X,8,1\"\n", on_pty, error_line(64, 764)},
      // A port whose device cannot be opened.
      {"COM3:\nreport.txt\n", {}, error_line(68, 719)},
      {"stations.txt\nLPT2:\n", {}, error_line(68, 764)},
  };
  for (const OpenCase& c : CASES) {
    const ProgramRun result = run(c.input, c.environment);
    EXPECT_EQ(result.exit_status, 1) << c.input;
    EXPECT_TRUE(result.out.ends_with(c.error)) << result.out;
    EXPECT_EQ(files(), INPUT_FILES) << c.input;
  }
}

// A port variable that names a file, a folder or a pipe names no port: the open fails as for a
// missing device, and the file named is not touched.
TEST_F(DeviceRun, PortVariablesNamingAnythingButACharacterDeviceFailAtTheOpen) {
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const std::string stations = (dir / "stations.txt").string();
  const std::string grid = (dir / "velogrid.txt").string();
  const OpenCase CASES[] = {
      {"stations.txt\nLPT1:\n", {{"VELINTERP_LPT1", stations}}, error_line(68, 764)},
      {"stations.txt\nLPT3:\n", {{"VELINTERP_LPT3", grid}}, error_line(68, 764)},
      {"stations.txt\nCOM2:\n", {{"VELINTERP_COM2", grid}}, error_line(68, 764)},
      {"COM1:\nreport.txt\n", {{"VELINTERP_COM1", stations}}, error_line(68, 719)},
      {"stations.txt\nLPT1:\n",
       {{"VELINTERP_LPT1", (dir / "folder").string()}},
       error_line(68, 764)},
      {"stations.txt\nCOM4:\n", {{"VELINTERP_COM4", (dir / "pipe").string()}}, error_line(68, 764)},
  };
  const std::string grid_text = dir.read_file("velogrid.txt");
  for (const OpenCase& c : CASES) {
    SCOPED_TRACE(c.input + " " + c.environment.front().second);
    const ProgramRun result = run(c.input, c.environment);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(result.out.ends_with(c.error)) << result.out.substr(0, 2000);
    // Compared whole, not shown: a file overwritten by the report can be huge.
    EXPECT_TRUE(dir.read_file("stations.txt") == STATIONS);
    EXPECT_TRUE(dir.read_file("velogrid.txt") == grid_text);
  }
}

// A device that says it is full (/dev/full) as the port: for a printer that means out of
// paper (27), for a serial line what it means for a file, a full disk (61).
TEST_F(DeviceRun, AFullDeviceIsAPrinterOutOfPaperAndASerialLineWithAFullDisk) {
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full here";
  const OpenCase CASES[] = {
      {"stations.txt\nLPT1:\n", {{"VELINTERP_LPT1", "/dev/full"}}, error_line(27, 781)},
      {"stations.txt\nCOM3:\n", {{"VELINTERP_COM3", "/dev/full"}}, error_line(61, 781)},
  };
  for (const OpenCase& c : CASES) {
    const ProgramRun result = run(c.input, c.environment);
    EXPECT_EQ(result.exit_status, 1) << c.input;
    EXPECT_TRUE(result.out.ends_with(c.error)) << result.out;
  }
}

// A terminal line read as the coordinates file that hangs up after the last station: its end
// is the end of the stations, as the end of a file is.
TEST_F(DeviceRun, ATerminalLineThatHangsUpEndsTheStations) {
  PtyPair terminal;
  terminal.make_raw();
  terminal.type(HEADING + "\r\nORIGIN, 0, 0\r\n");
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.input = terminal.slave_path() + "\nreport.txt\n";
  // The line hangs up once the program has read all that was typed (a hang-up drops what
  // is still unread), which the station's line in the report shows.
  settings.kill_when = [&] {
    if (std::filesystem::exists(dir / "report.txt") &&
        dir.read_file("report.txt").find("\r\nORIGIN ") != std::string::npos)
      terminal.hang_up();
    return false;
  };
  settings.time_limit = std::chrono::seconds(30);
  const ProgramRun result = test_support::run_built_program(settings);
  EXPECT_EQ(result.exit_status, 0) << result.out;
  EXPECT_TRUE(result.out.ends_with("END\n")) << result.out;
}

TEST_F(DeviceRun, CharacterDevicesNamedByPathAreStreams) {
  // Written through, and nothing stored.
  const ProgramRun to_null = run("stations.txt\n/dev/null\n");
  EXPECT_EQ(to_null.exit_status, 0) << to_null.out;
  // An empty device: its heading cannot be read.
  const ProgramRun from_null = run("/dev/null\nreport.txt\n");
  EXPECT_TRUE(from_null.out.ends_with(error_line(62, 879))) << from_null.out;

  // A terminal by its path, read in raw transfer and put back after the run.
  PtyPair terminal;
  terminal.make_raw();
  const termios before = terminal.modes();
  terminal.type(HEADING + "\r\nORIGIN, 0, 0\r\nEND, 0, 0\r\n");
  const ProgramRun typed = run(terminal.slave_path() + "\nreport.txt\n");
  EXPECT_EQ(typed.exit_status, 0) << typed.out;
  const std::string report = dir.read_file("report.txt");
  EXPECT_NE(report.find(HEADING + "\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\nORIGIN "), std::string::npos) << report;
  EXPECT_EQ(terminal.modes().c_lflag, before.c_lflag);
  EXPECT_EQ(terminal.modes().c_iflag, before.c_iflag);
}

}  // namespace
}  // namespace velinterp
