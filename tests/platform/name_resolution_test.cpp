/*
 * Checks how a typed name is turned into the path of an entry whose spelling on disk may differ in
 * case, separator or character encoding. A table of cases runs against real temporary directories
 * through PosixDirectoryLookup. Separate tests cover names relative to the current directory, a
 * lookup that cannot list directories, and the folding and matching helpers. The expected order of
 * choice is the exact name, then the upper-cased one, then the lowest case-insensitive match in
 * byte order.
 */
#include "platform/name_resolution.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::TempDir;

struct ResolutionCase {
  const char* what;
  std::vector<std::string> files;  // created in a fresh directory, content irrelevant
  std::string typed;               // relative to that directory
  std::string expected;            // the resolved path, relative to that directory
  // A row that expects a missing directory expects a missing file as well; a missing file in a
  // found directory sets file_missing alone.
  bool directory_missing = false;
  bool file_missing = false;
};

// Byte order puts capitals before small letters, so "VELOgrid.txt" comes before "VeloGrid.txt":
// they part at the second letter, 'E' (0x45) against 'e' (0x65). Literals are split after a hex
// escape because the escape takes in all hex digits that follow; "\xBC" joined to "ber" would
// swallow the 'b' and the 'e'.
const ResolutionCase RESOLUTION_CASES[] = {
    {"upper-cased name on disk", {"VELOGRID.TXT"}, "velogrid.txt", "VELOGRID.TXT"},
    {"mixed case on disk", {"Velogrid.Txt"}, "velogrid.txt", "Velogrid.Txt"},
    {"exact name before all others",
     {"VELOGRID.TXT", "Velogrid.txt", "velogrid.txt"},
     "velogrid.txt",
     "velogrid.txt"},
    {"upper-cased name before other spellings",
     {"Velogrid.txt", "VELOGRID.TXT", "VeloGrid.txt"},
     "velogrid.txt",
     "VELOGRID.TXT"},
    {"first case-insensitive match in byte order",
     {"veloGrid.txt", "VeloGrid.txt", "VELOgrid.txt", "Velogrid.txx"},
     "Velogrid.txt",
     "VELOgrid.txt"},
    {"directory matched without regard to case",
     {"Data/Grid.txt"},
     "data/grid.txt",
     "Data/Grid.txt"},
    {"backslash separates components",
     {"Data/Sub/Grid.txt"},
     "data\\SUB\\grid.TXT",
     "Data/Sub/Grid.txt"},
    {"empty components are skipped", {"Data/Grid.txt"}, "data//\\grid.txt", "Data/Grid.txt"},
    {"dot components pass as they are",
     {"Data/x", "VELOGRID.TXT"},
     "data/./../velogrid.txt",
     "Data/./../VELOGRID.TXT"},
    {"code page 437 letter matches its UTF-8 file",
     {"\xC3\xBC"
      "ber.txt"},
     "\x81"
     "ber.txt",
     "\xC3\xBC"
     "ber.txt"},
    {"code page 437 letter with other letters folded",
     {"\xC3\xBC"
      "ber.txt"},
     "\x81"
     "BER.TXT",
     "\xC3\xBC"
     "ber.txt"},
    {"code page 437 letters are not folded",
     {"\xC3\x9C"
      "ber.txt"},
     "\x81"
     "ber.txt",
     "\xC3\xBC"
     "ber.txt",
     false,
     true},
    {"missing file keeps its typed name in the found directory",
     {"Data/a.txt"},
     "data/New.Txt",
     "Data/New.Txt",
     false,
     true},
    {"missing directory", {"Data/a.txt"}, "nodir/a.txt", "nodir/a.txt", true, true},
    {"missing directory deeper down",
     {"Data/a.txt"},
     "data/nodir/A.txt",
     "Data/nodir/A.txt",
     true,
     true},
    {"typed name that is a prefix of an entry",
     {"velogrid.txt.bak"},
     "VELOGRID.TXT",
     "VELOGRID.TXT",
     false,
     true},
    {"trailing separator kept", {"Data/a.txt"}, "data/", "Data/"},
};

// GoogleTest finds this through the namespace of ResolutionCase and prints the description for a
// failing parameter instead of its raw bytes.
void PrintTo(const ResolutionCase& c, std::ostream* out) {
  *out << c.what;
}

class NameResolutionTest : public testing::TestWithParam<ResolutionCase> {};

TEST_P(NameResolutionTest, ChoosesTheEntry) {
  const ResolutionCase& c = GetParam();
  TempDir dir;
  for (const std::string& file : c.files)
    dir.write_file(file, "x");
  PosixDirectoryLookup lookup;
  // The prefix is part of the name handed over, so the comparison also demands that it comes back
  // unchanged.
  const std::string base = dir.path().string() + "/";
  const ResolvedName resolved = resolve_name(base + c.typed, lookup);
  EXPECT_EQ(resolved.path, base + c.expected) << c.what;
  EXPECT_EQ(resolved.directory_missing, c.directory_missing) << c.what;
  EXPECT_EQ(resolved.file_missing, c.file_missing) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, NameResolutionTest, testing::ValuesIn(RESOLUTION_CASES));

TEST(NameResolution, RelativeNameIsLookedUpInTheCurrentDirectory) {
  TempDir dir;
  dir.write_file("VELOGRID.TXT", "x");
  // The file is there just to make the directory "Out", which the report name is expected to find.
  dir.write_file("Out/keep", "");
  // The working directory belongs to the whole process. It is put back before the expectations, so
  // that a failed one cannot leave later tests in a deleted directory.
  const std::string previous = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  PosixDirectoryLookup lookup;
  const ResolvedName grid = resolve_name("velogrid.txt", lookup);
  const ResolvedName report = resolve_name("out\\report.txt", lookup);
  const ResolvedName absolute = resolve_name("\\velogrid.txt", lookup);
  ASSERT_EQ(::chdir(previous.c_str()), 0);
  EXPECT_EQ(grid.path, "VELOGRID.TXT");
  EXPECT_FALSE(grid.file_missing);
  EXPECT_EQ(report.path, "Out/report.txt");
  EXPECT_TRUE(report.file_missing);
  EXPECT_FALSE(report.directory_missing);
  // A leading separator starts at the root, whichever of the two it is.
  EXPECT_EQ(absolute.path, "/velogrid.txt");
}

// A directory that cannot be listed still lets through the names that exist exactly.
class UnlistableLookup final : public DirectoryLookup {
 public:
  // "up" itself is not an entry, so the upper-cased probe is what has to find "UP".
  bool has_entry(const std::string& path) override { return path == "Exact" || path == "UP"; }
  std::optional<std::vector<std::string>> entry_names(const std::string&) override {
    return std::nullopt;
  }
};

TEST(NameResolution, UnlistableDirectoryStillFindsExactAndUpperCasedNames) {
  UnlistableLookup lookup;
  EXPECT_FALSE(resolve_name("Exact", lookup).file_missing);
  EXPECT_EQ(resolve_name("up", lookup).path, "UP");
  // Neither "other" nor "OTHER" exists here and there is no list to search, so the typed spelling
  // stays and the directory counts as missing.
  const ResolvedName other = resolve_name("other/file", lookup);
  EXPECT_EQ(other.path, "other/file");
  EXPECT_TRUE(other.directory_missing);
}

TEST(NameResolution, CaseFoldingTouchesOnlyAsciiLetters) {
  // '@' and '[' stand right next to A to Z, '`' and '{' right next to a to z, so a range that is
  // off by one shows up here.
  EXPECT_EQ(upper_case_letters("az AZ 09 @[`{\x81"), "AZ AZ 09 @[`{\x81");
  // The list is unsorted and holds "b@" itself, yet "B@" must win: the helper picks the lowest
  // match in byte order, without preferring the exact spelling.
  const std::vector<std::string> names = {"b@", "B`", "b[", "B@"};
  // "@" and "`" (like "[" and "{") differ by the case bit but are not letters.
  EXPECT_EQ(first_case_insensitive_match("b@", names), "B@");
  // Clearing the case bit blindly would turn '{' (0x7B) into '[' (0x5B) and match "b[".
  EXPECT_EQ(first_case_insensitive_match("b{", names), std::nullopt);
}

}  // namespace
}  // namespace velinterp
