// The built program on inputs that no one should write but anyone might: binary garbage in
// either input file, a line of 1 GiB without a line end, names that are directories, climb
// out with "..", loop through symbolic links or run to 300 characters. Each run ends by
// itself with a clear failure or a sound result, and its memory stays bounded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_runner.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

constexpr std::string_view SMALL_GRID =
    "Small grid\r\n0, 0, 0.0150, 0.0200\r\n0, 1, 0.0152, 0.0198\r\n"
    "1, 0, 0.0149, 0.0201\r\n1, 1, 0.0151, 0.0199\r\n";
constexpr std::string_view ONE_STATION = "Heading\r\nSTA, 0.2, 0.3\r\n";
constexpr std::string_view STATION_LINE =
    "STA         0.200     0.300    0.0150   0.0200  -0.0002   0.0200   0.0150  4\r\n";
constexpr std::uint64_t ONE_GIB = std::uint64_t{1} << 30;
// What a run may hold beyond a run on a small file: far less than a line of 1 GiB, and room
// for the freed blocks that the address sanitizer keeps back before it reuses them.
constexpr long MEMORY_ALLOWANCE_KIB = 256 * 1024;

ProgramRun run_in(const std::filesystem::path& directory, std::string input) {
  ProgramRunSettings settings;
  settings.directory = directory;
  settings.input = std::move(input);
  settings.time_limit = std::chrono::seconds(240);
  return test_support::run_built_program(settings);
}

// The console's last line: the failure message, or "END".
std::string last_line(const ProgramRun& run) {
  std::string out = run.out;
  if (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out.substr(out.find_last_of('\n') + 1);
}

class HostileInput : public ::testing::Test {
 protected:
  HostileInput() {
    dir.write_file("velogrid.txt", SMALL_GRID);
    dir.write_file("stations.txt", ONE_STATION);
  }

  ProgramRun run(std::string input) const { return run_in(dir.path(), std::move(input)); }

  // A run on the small files, for the memory a run needs at all.
  long baseline_memory_kib() const { return run("stations.txt\rbaseline.txt\r").peak_memory_kib; }

  TempDir dir;
};

// ---- Binary garbage. ----

// Bytes of every value in no order, the same on every run; without the end-of-file byte
// 0x1A a reader has to go through all of them.
std::string garbage(std::size_t size, std::uint32_t seed, bool with_end_of_file_byte) {
  std::string bytes;
  std::uint32_t state = seed;
  while (bytes.size() < size) {
    state = state * 1664525u + 1013904223u;
    const auto byte = static_cast<char>(state >> 24);
    if (with_end_of_file_byte || byte != '\x1a')
      bytes.push_back(byte);
  }
  return bytes;
}

struct GarbageCase {
  const char* name;
  const char* garbage_file;
  std::vector<int> read_locations;  // where a read past the end may stop the run
};

TEST_F(HostileInput, BinaryGarbageInEitherFileEndsCleanly) {
  const GarbageCase CASES[] = {
      {"coordinates", "stations.txt", {879, 1165, 1176, 1185}},
      {"grid", "velogrid.txt", {986, 1552, 1583, 1592, 1601, 1610}},
  };
  const long baseline = baseline_memory_kib();
  for (const GarbageCase& c : CASES) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      for (const bool end_byte : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed) +
                     (end_byte ? " with 0x1A" : " without 0x1A"));
        dir.write_file("velogrid.txt", SMALL_GRID);
        dir.write_file("stations.txt", ONE_STATION);
        dir.write_file(c.garbage_file, garbage(256 * 1024, seed, end_byte));
        const ProgramRun result = run("stations.txt\rreport.txt\r");
        // Standard error holds nothing but the one line that tells a failure in words.
        EXPECT_TRUE(result.exit_status == 0 ? result.err.empty()
                                            : result.err.starts_with("velinterp: ") &&
                                                  result.err.find('\n') == result.err.size() - 1)
            << result.err;
        EXPECT_LT(result.peak_memory_kib, baseline + MEMORY_ALLOWANCE_KIB);
        const std::string report = dir.read_file("report.txt");
        // A read failure comes between report lines: the report ends with a whole line.
        EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
        if (result.exit_status == 0) {
          EXPECT_EQ(last_line(result), "END");
          continue;
        }
        ASSERT_EQ(result.exit_status, 1);
        const std::string message = last_line(result);
        const bool past_end = message.rfind("Error 62 at pgm-ctr: ", 0) == 0;
        const bool too_long = message.rfind("Error 15 at pgm-ctr: ", 0) == 0;
        ASSERT_TRUE(past_end || too_long) << message;
        const int location = std::stoi(message.substr(message.find(": ") + 2));
        EXPECT_NE(std::find(c.read_locations.begin(), c.read_locations.end(), location),
                  c.read_locations.end())
            << message;
      }
    }
  }
}

// ---- A line of 1 GiB without a line end. ----

// A file of the given head and a hole up to 1 GiB: a 1 GiB line of zero bytes, which takes
// no room on the disk.
void write_sparse_line(const std::filesystem::path& path, std::string_view head) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
  }
  std::filesystem::resize_file(path, ONE_GIB);
}

TEST_F(HostileInput, TextItemOfAGibibyteFailsWithTextTooLongAtOnce) {
  struct Case {
    const char* file;
    std::string_view head;
    const char* message;
  };
  const Case CASES[] = {
      {"stations.txt", "", "Error 15 at pgm-ctr: 879"},              // the heading
      {"stations.txt", "Heading\r\n", "Error 15 at pgm-ctr: 1165"},  // a station name
      {"velogrid.txt", "", "Error 15 at pgm-ctr: 986"},              // the grid header
  };
  const long baseline = baseline_memory_kib();
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.message);
    dir.write_file("velogrid.txt", SMALL_GRID);
    dir.write_file("stations.txt", ONE_STATION);
    write_sparse_line(dir / c.file, c.head);
    const ProgramRun result = run("stations.txt\rreport.txt\r");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(last_line(result), c.message);
    EXPECT_LT(result.peak_memory_kib, baseline + MEMORY_ALLOWANCE_KIB);
  }
}

TEST_F(HostileInput, NumbersAfterAGibibyteOfBlanksAreReadInBoundedMemory) {
  // "STA," then 1 GiB of blanks before the latitude, and no line end at all.
  {
    std::ofstream out(dir / "stations.txt", std::ios::binary | std::ios::trunc);
    out << "Heading\r\nSTA,";
    const std::string blanks(1 << 20, ' ');
    for (int chunk = 0; chunk < 1024; ++chunk)
      out.write(blanks.data(), static_cast<std::streamsize>(blanks.size()));
    out << "0.2 0.3";
  }
  const long baseline = baseline_memory_kib();
  const ProgramRun result = run("stations.txt\rreport.txt\r");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(last_line(result), "END");
  const std::string report = dir.read_file("report.txt");
  EXPECT_EQ(report.substr(report.size() - STATION_LINE.size()), STATION_LINE);
  EXPECT_LT(result.peak_memory_kib, baseline + MEMORY_ALLOWANCE_KIB);
}

// ---- Names. ----

struct NameCase {
  const char* description;
  std::string answers;
  std::string outcome;  // the console's last line
};

TEST_F(HostileInput, NamesThatAreDirectoriesOrLoopsAreRefusedWithTheirPlace) {
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink("loop", dir / "loop");
  std::filesystem::create_symlink("turn", dir / "turn");  // a loop on the way to a file
  const NameCase CASES[] = {
      {"coordinates file a directory", "folder\rreport.txt\r", "Error 75 at pgm-ctr: 719"},
      {"report a directory", "stations.txt\rfolder\r", "Error 75 at pgm-ctr: 764"},
      {"coordinates file a link loop", "loop\rreport.txt\r", "Error 75 at pgm-ctr: 719"},
      {"report a link loop", "stations.txt\rloop\r", "Error 75 at pgm-ctr: 764"},
      {"loop on the way", "turn/stations.txt\rreport.txt\r", "Error 75 at pgm-ctr: 719"},
      {"report through a loop", "stations.txt\rturn/report.txt\r", "Error 75 at pgm-ctr: 764"},
  };
  for (const NameCase& c : CASES) {
    SCOPED_TRACE(c.description);
    const ProgramRun result = run(c.answers);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(last_line(result), c.outcome);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  EXPECT_FALSE(std::filesystem::exists(dir / "report.txt"));
}

TEST_F(HostileInput, GridFileThatIsADirectoryOrALoopIsRefusedAtTheHeader) {
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "link loop" : "directory");
    std::filesystem::remove(dir / "velogrid.txt");
    if (loop)
      std::filesystem::create_symlink("velogrid.txt", dir / "velogrid.txt");
    else
      std::filesystem::create_directory(dir / "velogrid.txt");
    const ProgramRun result = run("stations.txt\rreport.txt\r");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(last_line(result), "Error 75 at pgm-ctr: 976");
    std::filesystem::remove(dir / "velogrid.txt");
  }
}

// Devices that never end or never take a byte: an endless item is refused as too long, and
// a device that is always full fails the first write of the report.
TEST_F(HostileInput, EndlessAndFullDevicesEndTheRunWithTheirFailure) {
  if (!std::filesystem::exists("/dev/zero") || !std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/zero or /dev/full here";
  // A folder whose grid file is a link to /dev/zero.
  std::filesystem::create_directory(dir / "zero");
  dir.write_file("zero/stations.txt", ONE_STATION);
  std::filesystem::create_symlink("/dev/zero", dir / "zero" / "velogrid.txt");
  struct Case {
    const char* folder;
    const char* answers;
    const char* outcome;
  };
  const Case CASES[] = {
      {"", "/dev/zero\rreport.txt\r", "Error 15 at pgm-ctr: 879"},
      {"", "stations.txt\r/dev/full\r", "Error 61 at pgm-ctr: 781"},
      {"zero", "stations.txt\rreport.txt\r", "Error 15 at pgm-ctr: 986"},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.answers);
    const ProgramRun result = run_in(dir / c.folder, c.answers);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(last_line(result), c.outcome);
  }
}

TEST_F(HostileInput, NamesWithDotDotReachTheFilesTheyName) {
  std::filesystem::create_directories(dir / "run" / "sub");
  dir.write_file("run/velogrid.txt", SMALL_GRID);
  const ProgramRun result =
      run_in(dir / "run", "sub/../../STATIONS.TXT\r../run/sub/../../report.txt\r");
  EXPECT_EQ(result.exit_status, 0);
  const std::string report = dir.read_file("report.txt");
  EXPECT_EQ(report.substr(report.size() - STATION_LINE.size()), STATION_LINE);
}

TEST_F(HostileInput, NamesOf300CharactersAreCutTo255) {
  // No file has the cut name of a 300-character coordinates name: not found.
  const std::string long_name(300, 'c');
  ProgramRun result = run(long_name + "\rreport.txt\r");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(last_line(result), "Error 53 at pgm-ctr: 719");
  // A path of 300 characters is cut inside its last folder's name: that folder is missing.
  const std::string folder(200, 'f');
  std::filesystem::create_directory(dir / folder);
  dir.write_file(folder + "/" + std::string(99, 's'), ONE_STATION);
  result = run(folder + "/" + std::string(99, 's') + "\rreport.txt\r");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(last_line(result), "Error 53 at pgm-ctr: 719");
  // A 300-character report name gives the report under its first 255 characters.
  result = run("stations.txt\r" + std::string(300, 'r') + "\r");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir.read_file(std::string(255, 'r')).substr(0, 12), "Interpolated");
}

}  // namespace
}  // namespace velinterp
