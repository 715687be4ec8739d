/*
 * Checks FaultyFileSystem, which passes calls on to the file system it wraps and refuses or
 * shortens the ones its plan names. The fixture's tests set the plan, make the calls and then look
 * at the results, the counters and the files left on disk. Faults on the nth call are numbered
 * from 1, separately for each kind of call. Call counters include refused calls, while byte
 * counters hold only what went through. The last test puts a recording layer between the faults
 * and the disk to see which calls get that far.
 */
#include "support/faulty_file_system.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/forwarding_file_system.hpp"
#include "platform/posix_file_system.hpp"
#include "support/temp_dir.hpp"

namespace velinterp::test_support {
namespace {

// create and open are for calls that must succeed, so a test that expects a refusal calls faulty
// directly. write and read hand back the whole result, as their tests look at both outcomes.
class FaultyFileSystemTest : public testing::Test {
 protected:
  FileHandle create(const std::string& name) {
    const auto created = faulty.create((dir.path() / name).string());
    EXPECT_TRUE(created.ok());
    return created.value;
  }
  FileHandle open(const std::string& name, FileAccess access) {
    const auto opened = faulty.open_existing((dir.path() / name).string(), access);
    EXPECT_TRUE(opened.ok());
    return opened.value;
  }
  FileResult<std::size_t> write(FileHandle handle, std::string_view bytes) {
    return faulty.write(handle, reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
  }
  FileResult<std::size_t> read(FileHandle handle) {
    return faulty.read(handle, buffer, sizeof buffer);
  }

  TempDir dir;
  PosixFileSystem disk;
  // Declared after disk, which it is built from, because members are constructed in the order of
  // their declaration.
  FaultyFileSystem faulty{disk};
  // Only four bytes, so that the short input files below take more than one read. It holds the
  // bytes of the latest read for the tests to compare.
  std::byte buffer[4];
};

TEST_F(FaultyFileSystemTest, FullDiskTakesTheBytesUpToItsCapacity) {
  faulty.plan().disk_capacity = 10;
  const FileHandle first = create("a.txt");
  const FileHandle second = create("b.txt");
  EXPECT_EQ(write(first, "1234").value, 4u);
  // The capacity is shared by both files: 4 of the 10 bytes are gone, so 6 of these 8 still fit.
  // The write that crosses the limit succeeds with a short count, and only the next one is
  // refused.
  const auto crossing = write(second, "56789abc");
  ASSERT_TRUE(crossing.ok());
  EXPECT_EQ(crossing.value, 6u);
  EXPECT_EQ(write(first, "x").failure, FileCondition::disk_full);
  // Cutting a file still works on a full disk.
  EXPECT_TRUE(faulty.write(first, nullptr, 0).ok());
  faulty.close(first);
  faulty.close(second);
  EXPECT_EQ(dir.read_file("a.txt"), "1234");
  EXPECT_EQ(dir.read_file("b.txt"), "56789a");
  EXPECT_EQ(faulty.counts().bytes_written, 10u);
  // The four are the two writes that stored bytes, the refused one and the one of no bytes.
  EXPECT_EQ(faulty.counts().writes, 4u);
}

TEST_F(FaultyFileSystemTest, WriteThatJustFillsTheDiskIsWhole) {
  faulty.plan().disk_capacity = 4;
  const FileHandle handle = create("a.txt");
  // Reaching the capacity exactly is not yet a fault; it takes one more byte to get the refusal.
  EXPECT_EQ(write(handle, "1234").value, 4u);
  EXPECT_EQ(write(handle, "5").failure, FileCondition::disk_full);
  faulty.close(handle);
  EXPECT_EQ(dir.read_file("a.txt"), "1234");
}

TEST_F(FaultyFileSystemTest, WriteOverABadSpotIsRefusedWhole) {
  // The spot lies behind the fifth byte. With four written, a write of two would run over it and
  // is refused whole, unlike on a full disk, which takes the part that fits.
  faulty.plan().bad_spot = BadSpot{5, FileCondition::general_failure};
  const FileHandle handle = create("a.txt");
  EXPECT_EQ(write(handle, "1234").value, 4u);
  EXPECT_EQ(write(handle, "56").failure, FileCondition::general_failure);
  EXPECT_EQ(write(handle, "5").value, 1u);  // up to the spot, not over it
  EXPECT_EQ(write(handle, "6").failure, FileCondition::general_failure);
  // A write of no bytes goes through even with the spot reached.
  EXPECT_TRUE(faulty.write(handle, nullptr, 0).ok());
  faulty.close(handle);
  EXPECT_EQ(dir.read_file("a.txt"), "12345");
}

TEST_F(FaultyFileSystemTest, NthWriteCanBeShortAndTheNextIsWholeAgain) {
  // The second write takes one byte only. The d it leaves out is not kept for later; a caller has
  // to send the rest again, and as this test does not, the file reads abcef.
  faulty.plan().short_write = {2, 1};
  const FileHandle handle = create("a.txt");
  EXPECT_EQ(write(handle, "ab").value, 2u);
  EXPECT_EQ(write(handle, "cd").value, 1u);
  EXPECT_EQ(write(handle, "ef").value, 2u);
  faulty.close(handle);
  EXPECT_EQ(dir.read_file("a.txt"), "abcef");
}

TEST_F(FaultyFileSystemTest, NthWriteIsRefusedAndWritesNothing) {
  faulty.plan().write = {2, FileCondition::write_protected};
  const FileHandle handle = create("a.txt");
  EXPECT_TRUE(write(handle, "one ").ok());
  EXPECT_EQ(write(handle, "two ").failure, FileCondition::write_protected);
  EXPECT_TRUE(write(handle, "three").ok());
  faulty.close(handle);
  EXPECT_EQ(dir.read_file("a.txt"), "one three");
  // 4 bytes of the first write and 5 of the third; the refused one adds nothing.
  EXPECT_EQ(faulty.counts().bytes_written, 9u);
}

TEST_F(FaultyFileSystemTest, FaultWithAndAfterKeepsRefusing) {
  // The true makes the fault last from the second write on. It then refuses even a write of no
  // bytes, which a full disk and a bad spot let pass.
  faulty.plan().write = {2, FileCondition::general_failure, true};
  const FileHandle handle = create("a.txt");
  EXPECT_TRUE(write(handle, "a").ok());
  EXPECT_FALSE(write(handle, "b").ok());
  EXPECT_FALSE(write(handle, "c").ok());
  EXPECT_FALSE(faulty.write(handle, nullptr, 0).ok());
  faulty.close(handle);
  EXPECT_EQ(dir.read_file("a.txt"), "a");
}

TEST_F(FaultyFileSystemTest, NthReadFailsWithAnInputOutputFault) {
  dir.write_file("in.txt", "abcdefghij");
  faulty.plan().read = {2, FileCondition::general_failure};
  const FileHandle handle = open("in.txt", FileAccess::read_only);
  EXPECT_EQ(read(handle).value, 4u);
  EXPECT_EQ(read(handle).failure, FileCondition::general_failure);
  // The refused read left the position alone, so this one goes on at e and no bytes are skipped.
  const auto third = read(handle);
  EXPECT_EQ(third.value, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 4), "efgh");
  faulty.close(handle);
  EXPECT_EQ(faulty.counts().reads, 3u);
  // Two reads of four bytes each; the refused one counts as a read but brings no bytes.
  EXPECT_EQ(faulty.counts().bytes_read, 8u);
}

TEST_F(FaultyFileSystemTest, NthOpenAndNthCreateAreRefused) {
  dir.write_file("in.txt", "x");
  faulty.plan().open = {2, FileCondition::too_many_open_files};
  // Creates are counted apart from opens, so this fault hits the first create although three opens
  // come before it.
  faulty.plan().create = {1, FileCondition::disk_full};
  const FileHandle first = open("in.txt", FileAccess::read_only);
  EXPECT_EQ(faulty.open_existing((dir / "in.txt").string(), FileAccess::read_only).failure,
            FileCondition::too_many_open_files);
  const FileHandle third = open("in.txt", FileAccess::read_only);
  EXPECT_EQ(faulty.create((dir / "new.txt").string()).failure, FileCondition::disk_full);
  // The refusal comes before the disk is touched, so not even an empty file is left behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
  faulty.close(first);
  faulty.close(third);
  EXPECT_EQ(faulty.counts().opens, 3u);
  EXPECT_EQ(faulty.counts().creates, 1u);
}

TEST_F(FaultyFileSystemTest, RefusedCloseStillReleasesTheHandle) {
  faulty.plan().close = {1, FileCondition::general_failure};
  const FileHandle handle = create("a.txt");
  EXPECT_EQ(faulty.close(handle).failure, FileCondition::general_failure);
  // The handle is a POSIX descriptor, and fcntl gives -1 for one that is not open. The wrapped
  // close must therefore have been carried out although the caller was told it failed.
  EXPECT_EQ(::fcntl(handle, F_GETFD), -1);
  EXPECT_EQ(faulty.counts().closes, 1u);
}

TEST_F(FaultyFileSystemTest, NthSetPositionIsRefusedAndLeavesThePosition) {
  dir.write_file("in.txt", "abcdefgh");
  faulty.plan().set_position = {1, FileCondition::general_failure};
  const FileHandle handle = open("in.txt", FileAccess::read_only);
  EXPECT_EQ(faulty.set_position(handle, 4).failure, FileCondition::general_failure);
  // Reading from the start again shows that the refused move to 4 had no effect.
  EXPECT_EQ(read(handle).value, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 4), "abcd");
  EXPECT_TRUE(faulty.set_position(handle, 6).ok());
  // From position 6 of 8 only two bytes are left, so the read comes back short without being a
  // failure.
  EXPECT_EQ(read(handle).value, 2u);
  faulty.close(handle);
  EXPECT_EQ(faulty.counts().set_positions, 2u);
}

TEST_F(FaultyFileSystemTest, StampsCanBeRefused) {
  dir.write_file("in.txt", "abc");
  faulty.plan().stamp = {1, FileCondition::general_failure};
  // Stamps by handle and stamps by name have separate faults and counters: here the first by
  // handle is refused, and the second by name.
  faulty.plan().stamp_of_name = {2, FileCondition::path_not_found};
  const FileHandle handle = open("in.txt", FileAccess::read_only);
  EXPECT_EQ(faulty.stamp(handle).failure, FileCondition::general_failure);
  EXPECT_EQ(faulty.stamp(handle).value.size, 3u);
  EXPECT_TRUE(faulty.stamp_of_name((dir / "in.txt").string()).ok());
  EXPECT_EQ(faulty.stamp_of_name((dir / "in.txt").string()).failure, FileCondition::path_not_found);
  faulty.close(handle);
  EXPECT_EQ(faulty.counts().stamps, 2u);
  EXPECT_EQ(faulty.counts().stamps_of_names, 2u);
}

// Tells which of the two opens of an existing file reached it.
class OpenRecordingFileSystem final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  int plain_opens = 0;
  int described_opens = 0;

  FileResult<FileHandle> open_existing(std::string_view name, FileAccess access) override {
    // Counted before the call is passed on, so an open that fails further down counts as well.
    ++plain_opens;
    return ForwardingFileSystem::open_existing(name, access);
  }
  FileResult<OpenedFile> open_existing_described(std::string_view name,
                                                 FileAccess access) override {
    ++described_opens;
    return ForwardingFileSystem::open_existing_described(name, access);
  }
};

// The channels open their inputs with open_existing_described, which the POSIX file system
// answers with one call of its own: the faults reach that call, not a stand-in made of others.
TEST(FaultyDescribedOpen, IsTheWrappedSystemsOwnOpenRefusedAndStampedByThePlan) {
  TempDir dir;
  dir.write_file("in.txt", "abc");
  const std::string name = (dir / "in.txt").string();
  PosixFileSystem disk;
  // The calls run from faulty through recording to disk, so a count in recording means that the
  // faults let the call pass.
  OpenRecordingFileSystem recording(disk);
  FaultPlan plan;
  plan.open = {1, FileCondition::too_many_open_files};
  plan.stamp = {1, FileCondition::general_failure};
  FaultyFileSystem faulty(recording, plan);

  EXPECT_EQ(faulty.open_existing_described(name, FileAccess::read_only).failure,
            FileCondition::too_many_open_files);
  // The refused open stopped at the plan and never reached the wrapped system.
  EXPECT_EQ(recording.described_opens, 0);

  // The refused open asked for no stamp, so this one meets the fault on the first stamp. The file
  // is opened all the same, only without a stamp, and a caller has to check for that.
  const auto unstamped = faulty.open_existing_described(name, FileAccess::read_only);
  ASSERT_TRUE(unstamped.ok());
  EXPECT_FALSE(unstamped.value.stamp.has_value());
  EXPECT_FALSE(unstamped.value.character_device);
  const auto stamped = faulty.open_existing_described(name, FileAccess::read_only);
  ASSERT_TRUE(stamped.ok());
  ASSERT_TRUE(stamped.value.stamp.has_value());
  EXPECT_EQ(stamped.value.stamp->size, 3u);

  EXPECT_EQ(recording.described_opens, 2);
  // Zero plain opens show that the described open was passed on as one call and not put together
  // from open_existing and a stamp.
  EXPECT_EQ(recording.plain_opens, 0);
  EXPECT_EQ(faulty.counts().opens, 3u);
  EXPECT_EQ(faulty.counts().stamps, 2u);
  // Only the two opens that succeeded gave out a handle to close.
  faulty.close(unstamped.value.handle);
  faulty.close(stamped.value.handle);
}

}  // namespace
}  // namespace velinterp::test_support
