/*
 * Checks PosixFileSystem against real files and devices: the conditions it reports for failures,
 * the names it finds and creates, and the bytes it reads and writes. Tests put files in a
 * temporary directory, act through handles, and then often look at the disk directly, so that the
 * result does not rest on the class under test. Names go through the same case-insensitive search
 * as typed names elsewhere, so many are spelled differently from the file. A handle stays open
 * until it is closed explicitly.
 */
#include "platform/posix_file_system.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::TempDir;

// Joins as plain text, so that backslashes, zero bytes and trailing separators in the name reach
// the file system as typed.
std::string at(const TempDir& dir, std::string_view name) {
  return dir.path().string() + "/" + std::string(name);
}

// The assertions leave this helper but not the calling test, which goes on after a failure.
void write_all(FileSystem& files, FileHandle handle, std::string_view bytes) {
  const auto written =
      files.write(handle, reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
  ASSERT_TRUE(written.ok());
  ASSERT_EQ(written.value, bytes.size());
}

std::string read_all(FileSystem& files, FileHandle handle) {
  std::string content;
  // A block this small makes even short contents take several reads, so the position has to
  // advance correctly between them.
  std::byte block[7];
  for (;;) {
    const auto got = files.read(handle, block, sizeof block);
    EXPECT_TRUE(got.ok());
    // Zero bytes read means the end of the file. A failed read also ends the loop, which could
    // otherwise go on for ever.
    if (!got.ok() || got.value == 0)
      return content;
    content.append(reinterpret_cast<const char*>(block), got.value);
  }
}

struct ErrnoCase {
  int error_number;
  bool directory_missing;
  FileCondition condition;
};

// A missing directory turns ENOENT from a missing file into a missing path. The EINVAL row sets
// the flag too and still expects access denied, so the flag must not override other errors.
const ErrnoCase ERRNO_CASES[] = {
    {0, false, FileCondition::none},
    {ENOENT, false, FileCondition::file_not_found},
    {ENOENT, true, FileCondition::path_not_found},
    {ENOTDIR, false, FileCondition::path_not_found},
    {EACCES, false, FileCondition::access_denied},
    {EPERM, false, FileCondition::access_denied},
    {EISDIR, false, FileCondition::access_denied},
    {ELOOP, false, FileCondition::access_denied},
    {EROFS, false, FileCondition::write_protected},
    {ETXTBSY, false, FileCondition::sharing_violation},
    {EBUSY, false, FileCondition::sharing_violation},
    {EMFILE, false, FileCondition::too_many_open_files},
    {ENFILE, false, FileCondition::too_many_open_files},
    {ENOMEM, false, FileCondition::insufficient_memory},
    {ENOSPC, false, FileCondition::disk_full},
    {EDQUOT, false, FileCondition::disk_full},
    {EIO, false, FileCondition::general_failure},
    {ENAMETOOLONG, false, FileCondition::bad_name},
    {ENXIO, false, FileCondition::invalid_drive},
    {ENODEV, false, FileCondition::invalid_drive},
    {EEXIST, false, FileCondition::access_denied},
    {EINVAL, true, FileCondition::access_denied},
};

TEST(PosixFileSystem, ErrnoValuesMapToConditions) {
  for (const ErrnoCase& c : ERRNO_CASES) {
    EXPECT_EQ(file_condition_of_errno(c.error_number, c.directory_missing), c.condition)
        << "errno " << c.error_number << (c.directory_missing ? " with a directory missing" : "");
  }
}

TEST(PosixFileSystem, MissingFileAndMissingPathAreTold) {
  TempDir dir;
  dir.write_file("plain.txt", "x");
  PosixFileSystem files;
  EXPECT_EQ(files.open_existing(at(dir, "none.txt"), FileAccess::read_only).failure,
            FileCondition::file_not_found);
  EXPECT_EQ(files.open_existing(at(dir, "nodir/none.txt"), FileAccess::write_only).failure,
            FileCondition::path_not_found);
  EXPECT_EQ(files.create(at(dir, "nodir/new.txt")).failure, FileCondition::path_not_found);
  // "plain.txt" is a file used as a directory, which counts as a missing path and not as a missing
  // file.
  EXPECT_EQ(files.open_existing(at(dir, "plain.txt/x"), FileAccess::read_only).failure,
            FileCondition::path_not_found);
  EXPECT_EQ(files.create(at(dir, "plain.txt/x")).failure, FileCondition::path_not_found);
  EXPECT_EQ(files.stamp_of_name(at(dir, "none.txt")).failure, FileCondition::file_not_found);
  EXPECT_EQ(files.stamp_of_name(at(dir, "nodir/x")).failure, FileCondition::path_not_found);
  // The refused create must not have made the directory on the way.
  EXPECT_FALSE(std::filesystem::exists(dir / "nodir"));
}

TEST(PosixFileSystem, DirectoryIsRefusedForReadingAndWriting) {
  TempDir dir;
  dir.write_file("Sub/a", "");
  PosixFileSystem files;
  // POSIX lets a directory be opened for reading, so this refusal cannot come from a failed open
  // and needs a check of what was opened. Opening one for writing fails with EISDIR.
  EXPECT_EQ(files.open_existing(at(dir, "sub"), FileAccess::read_only).failure,
            FileCondition::access_denied);
  EXPECT_EQ(files.open_existing(at(dir, "sub"), FileAccess::write_only).failure,
            FileCondition::access_denied);
  EXPECT_EQ(files.open_existing(at(dir, "sub/"), FileAccess::read_only).failure,
            FileCondition::access_denied);
}

TEST(PosixFileSystem, ReadOnlyFileIsRefusedForWriting) {
  // Permission bits do not hold root back, so the open below would succeed.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root may write any file; the errno table covers EACCES";
  TempDir dir;
  dir.write_file("locked.txt", "keep");
  std::filesystem::permissions(dir / "locked.txt", std::filesystem::perms::owner_read);
  PosixFileSystem files;
  EXPECT_EQ(files.open_existing(at(dir, "locked.txt"), FileAccess::write_only).failure,
            FileCondition::access_denied);
  EXPECT_EQ(dir.read_file("locked.txt"), "keep");
}

TEST(PosixFileSystem, NamesThatCannotBeFilesAreBadNames) {
  TempDir dir;
  PosixFileSystem files;
  // Linux file systems commonly limit one component to 255 bytes.
  const std::string long_component(300, 'a');
  EXPECT_EQ(files.create(at(dir, long_component)).failure, FileCondition::bad_name);
  EXPECT_EQ(files.open_existing(at(dir, long_component), FileAccess::read_only).failure,
            FileCondition::bad_name);
  using namespace std::string_literals;
  // With "a" present, a name cut short at its zero byte would wrongly open this file; the string
  // literals ending in s keep that byte in the name.
  dir.write_file("a", "x");
  EXPECT_EQ(files.open_existing(at(dir, "a\0b"s), FileAccess::read_only).failure,
            FileCondition::bad_name);
  EXPECT_EQ(files.create(at(dir, "b\0"s)).failure, FileCondition::bad_name);
  // Cutting "b\0" at the zero byte would have created this file.
  EXPECT_FALSE(std::filesystem::exists(dir / "b"));
}

TEST(PosixFileSystem, CreateMakesTheTypedNameAndRefusesAnExistingFile) {
  TempDir dir;
  dir.write_file("Data/old.txt", "keep");
  PosixFileSystem files;
  // The directory is found as "Data", while the new file keeps its typed spelling; the code page
  // 437 byte 0x81 becomes C3 BC on disk.
  const auto created = files.create(at(dir, "data\\Report \x81.Txt"));
  ASSERT_TRUE(created.ok());
  write_all(files, created.value, "r\r\n");
  EXPECT_TRUE(files.close(created.value).ok());
  EXPECT_EQ(dir.read_file("Data/Report \xC3\xBC.Txt"), "r\r\n");
  // The name differs from the existing file in case alone, which must be enough to refuse it;
  // otherwise two spellings of one name would stand side by side.
  EXPECT_EQ(files.create(at(dir, "DATA/OLD.TXT")).failure, FileCondition::access_denied);
  EXPECT_EQ(dir.read_file("Data/old.txt"), "keep");
}

TEST(PosixFileSystem, CreatedFileHasTheUsualPermissions) {
  TempDir dir;
  // The mask is fixed so that the expected mode is known: 0666 without 022 gives 0644. It belongs
  // to the whole process and is put back before the first assertion can leave the test.
  const mode_t previous = ::umask(022);
  PosixFileSystem files;
  const auto created = files.create(at(dir, "new.txt"));
  ::umask(previous);
  ASSERT_TRUE(created.ok());
  struct stat status {};
  // A file handle is the descriptor itself, so system calls can inspect it directly.
  ASSERT_EQ(::fstat(created.value, &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  // The descriptor must not be passed on to programs started from this process.
  EXPECT_NE(::fcntl(created.value, F_GETFD) & FD_CLOEXEC, 0);
  files.close(created.value);
}

TEST(PosixFileSystem, ReadsTheFileFoundWhateverTheCase) {
  TempDir dir;
  // The byte 0x1A and the CR LF have to come back as they are: reading neither stops at the one
  // nor translates the other.
  dir.write_file("VELOGRID.TXT", "grid bytes\x1A\r\n");
  PosixFileSystem files;
  const auto opened = files.open_existing(at(dir, "velogrid.txt"), FileAccess::read_only);
  ASSERT_TRUE(opened.ok());
  EXPECT_FALSE(files.is_character_device(opened.value));
  EXPECT_EQ(read_all(files, opened.value), "grid bytes\x1A\r\n");
  // "grid " is five bytes long, so reading resumes at "bytes". The position is set after the end
  // was reached, which must not stop further reads.
  ASSERT_TRUE(files.set_position(opened.value, 5).ok());
  EXPECT_EQ(read_all(files, opened.value), "bytes\x1A\r\n");
  EXPECT_TRUE(files.close(opened.value).ok());
}

TEST(PosixFileSystem, ZeroByteWriteCutsTheFileAtThePosition) {
  TempDir dir;
  dir.write_file("report.txt", "old content that must go");
  PosixFileSystem files;
  const auto opened = files.open_existing(at(dir, "report.txt"), FileAccess::write_only);
  ASSERT_TRUE(opened.ok());
  // Opening for writing alone keeps the content.
  EXPECT_EQ(dir.read_file("report.txt"), "old content that must go");
  ASSERT_TRUE(files.set_position(opened.value, 0).ok());
  // A write of no bytes cuts the file at the current position, here 0, and the null pointer is
  // fine because nothing is read from it. The file on disk is empty at once, before the handle is
  // closed.
  const auto cut = files.write(opened.value, nullptr, 0);
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut.value, 0u);
  EXPECT_EQ(dir.read_file("report.txt"), "");
  write_all(files, opened.value, "line one\r\n");
  // The file holds the ten bytes of "line one\r\n"; cutting at position 4 leaves "line".
  ASSERT_TRUE(files.set_position(opened.value, 4).ok());
  ASSERT_TRUE(files.write(opened.value, nullptr, 0).ok());
  EXPECT_TRUE(files.close(opened.value).ok());
  EXPECT_EQ(dir.read_file("report.txt"), "line");
}

TEST(PosixFileSystem, WritingThroughAReadOnlyHandleIsRefused) {
  TempDir dir;
  dir.write_file("in.txt", "abc");
  PosixFileSystem files;
  const auto opened = files.open_existing(at(dir, "in.txt"), FileAccess::read_only);
  ASSERT_TRUE(opened.ok());
  const std::byte one{'x'};
  EXPECT_EQ(files.write(opened.value, &one, 1).failure, FileCondition::access_denied);
  // A write of no bytes would change the file by cutting it, so it is refused like any other
  // write.
  EXPECT_EQ(files.write(opened.value, nullptr, 0).failure, FileCondition::access_denied);
  files.close(opened.value);
  EXPECT_EQ(dir.read_file("in.txt"), "abc");
}

TEST(PosixFileSystem, CharacterDevices) {
  PosixFileSystem files;
  const auto null_device = files.open_existing("/dev/null", FileAccess::write_only);
  ASSERT_TRUE(null_device.ok());
  EXPECT_TRUE(files.is_character_device(null_device.value));
  // Cutting means nothing on a device and is no failure.
  EXPECT_TRUE(files.write(null_device.value, nullptr, 0).ok());
  files.close(null_device.value);

  // Linux fails each write to this device with ENOSPC, which shows the full-disk condition without
  // filling a disk.
  const auto full_device = files.open_existing("/dev/full", FileAccess::write_only);
  if (!full_device.ok())
    GTEST_SKIP() << "/dev/full is not available";
  const std::byte bytes[4] = {};
  EXPECT_EQ(files.write(full_device.value, bytes, sizeof bytes).failure, FileCondition::disk_full);
  files.close(full_device.value);
}

TEST(PosixFileSystem, StampsTellTheSameFileAndItsChanges) {
  TempDir dir;
  dir.write_file("VELOGRID.TXT", "12345");
  PosixFileSystem files;
  const auto by_name = files.stamp_of_name(at(dir, "velogrid.txt"));
  ASSERT_TRUE(by_name.ok());
  EXPECT_EQ(by_name.value.size, 5u);
  const auto opened = files.open_existing(at(dir, "velogrid.txt"), FileAccess::write_only);
  ASSERT_TRUE(opened.ok());
  const auto by_handle = files.stamp(opened.value);
  ASSERT_TRUE(by_handle.ok());
  // The stamp must not depend on the way it was taken, by a name in another case or by the open
  // handle.
  EXPECT_EQ(by_handle.value, by_name.value);
  // Writing starts at position 0 and covers the old five bytes, so the size becomes 10 and not 15.
  write_all(files, opened.value, "0123456789");
  const auto after = files.stamp(opened.value);
  files.close(opened.value);
  ASSERT_TRUE(after.ok());
  // same_file goes by the identity of the file and has to hold although the size has changed.
  EXPECT_TRUE(after.value.same_file(by_name.value));
  EXPECT_EQ(after.value.size, 10u);

  // A file put in the place of the old one is another file. The old one is kept under another
  // name, so that its inode cannot be given to the new one.
  std::filesystem::rename(dir / "VELOGRID.TXT", dir / "old");
  // The content and size match the first file again, so the difference has to come from the
  // identity.
  dir.write_file("VELOGRID.TXT", "12345");
  const auto replaced = files.stamp_of_name(at(dir, "velogrid.txt"));
  ASSERT_TRUE(replaced.ok());
  EXPECT_FALSE(replaced.value.same_file(by_name.value));
}

// The open that tells kind and stamp finds the file that open_existing finds, the name as
// typed first, and tells what the separate calls tell.
TEST(PosixFileSystem, OpenTellingKindAndStampAgreesWithTheSeparateCalls) {
  TempDir dir;
  dir.write_file("velogrid.txt", "as typed");
  dir.write_file("VELOGRID.TXT", "in capitals");
  dir.write_file("ONLY.TXT", "only one");
  std::filesystem::create_directory(dir / "sub");
  struct Case {
    std::string name;
    FileCondition failure;
    bool device;
    std::string content;
  };
  // The first two files differ just in case and hold different text, so the content shows which
  // one was opened. "Only.txt" matches neither exactly nor in capitals on a directory with several
  // entries until its case is folded to "ONLY.TXT".
  const Case CASES[] = {
      {at(dir, "velogrid.txt"), FileCondition::none, false, "as typed"},
      {at(dir, "VELOGRID.TXT"), FileCondition::none, false, "in capitals"},
      {at(dir, "Only.txt"), FileCondition::none, false, "only one"},
      {"/dev/null", FileCondition::none, true, ""},
      {at(dir, "sub"), FileCondition::access_denied, false, ""},
      {at(dir, "none.txt"), FileCondition::file_not_found, false, ""},
      {at(dir, "none/x.txt"), FileCondition::path_not_found, false, ""},
  };
  PosixFileSystem files;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    // Both handles are open at the same time, and each open has its own position, so reading
    // through one does not move the other.
    const auto described = files.open_existing_described(c.name, FileAccess::read_only);
    const auto plain = files.open_existing(c.name, FileAccess::read_only);
    EXPECT_EQ(described.failure, c.failure);
    EXPECT_EQ(plain.failure, c.failure);
    // After a failure there is no handle to compare or close.
    if (!described.ok() || !plain.ok())
      continue;
    EXPECT_EQ(described.value.character_device, c.device);
    EXPECT_EQ(files.is_character_device(plain.value), c.device);
    ASSERT_TRUE(described.value.stamp.has_value());
    // Nothing writes to the file between the two opens, so the stamp told at the open must equal
    // the one asked for separately.
    EXPECT_EQ(*described.value.stamp, files.stamp(plain.value).value);
    if (!c.device) {
      EXPECT_EQ(read_all(files, described.value.handle), c.content);
    }
    files.close(described.value.handle);
    files.close(plain.value);
  }
}

}  // namespace
}  // namespace velinterp
