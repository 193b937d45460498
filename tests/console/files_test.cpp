// Whole-file writes that never leave half a file, reads, and the run lock.
#include "console/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace quilbex::console {
namespace {

using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

// The names in `directory`, sorted: a temporary file left behind shows up here.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteFileAtomically, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  ScratchDirectory scratch;
  // The old file is longer than the new text: had the bytes been written over it without a cut,
  // 495 old ones would remain.
  WriteBytes("QUILBEX.CFG", std::string(500, 'o'));
  FileResult written = WriteFileAtomically("QUILBEX.CFG", "short");
  ASSERT_TRUE(written.ok) << written.reason;
  EXPECT_EQ(ReadBytes("QUILBEX.CFG"), "short");
  EXPECT_EQ(Names("."), std::vector<std::string>{"QUILBEX.CFG"});
}

TEST(WriteFileAtomically, CreatesANewFileInAnotherDirectory) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BULL");
  // The count of 13 takes in the literal's closing zero. The bytes thus hold an escape, a CR LF, a
  // lone LF, 0x1A and a zero, and none of them may be translated or end the write early.
  std::string bytes("\x1b[2J\r\nline\n\x1a", 13);
  ASSERT_TRUE(WriteFileAtomically(scratch.File("BULL/BULL1.ANS"), bytes).ok);
  EXPECT_EQ(ReadBytes("BULL/BULL1.ANS"), bytes);
  EXPECT_EQ(Names("BULL"), std::vector<std::string>{"BULL1.ANS"});
}

TEST(WriteFileAtomically, KeepsTheModeOfTheReplacedFile) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "old");
  // 0640 differs from the usual mode of a new file, so a replacement that did not copy the old
  // mode would be noticed.
  ASSERT_EQ(::chmod("BULL1.ANS", 0640), 0);
  ASSERT_TRUE(WriteFileAtomically("BULL1.ANS", "new").ok);
  struct stat info {};
  ASSERT_EQ(::stat("BULL1.ANS", &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomically, ALinkedBulletinIsReplacedWhereTheLinkPoints) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("SHARED");
  WriteBytes("SHARED/TOP.ANS", "old");
  std::filesystem::create_symlink("SHARED/TOP.ANS", "BULL1.ANS");
  ASSERT_TRUE(WriteFileAtomically("BULL1.ANS", "new").ok);
  // Renaming a new file onto BULL1.ANS would replace the link itself and leave SHARED/TOP.ANS old,
  // so the link has to be followed before the replacement.
  EXPECT_TRUE(std::filesystem::is_symlink("BULL1.ANS"));
  EXPECT_EQ(ReadBytes("SHARED/TOP.ANS"), "new");
  EXPECT_EQ(Names("SHARED"), std::vector<std::string>{"TOP.ANS"});
}

TEST(WriteFileAtomically, FailsIntoADirectoryThatDoesNotExist) {
  ScratchDirectory scratch;
  FileResult written = WriteFileAtomically("NOWHERE/BULL1.ANS", "text");
  EXPECT_FALSE(written.ok);
  EXPECT_FALSE(written.reason.empty());
  // The missing directory is not created on the way, and no temporary file lands in the current
  // one instead.
  EXPECT_TRUE(Names(".").empty());
}

TEST(WriteFileAtomically, FailsWhereTheTargetIsADirectory) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BULL1.ANS");
  // A file inside shows that the directory was neither emptied nor swapped for another.
  WriteBytes("BULL1.ANS/inside", "kept");
  FileResult written = WriteFileAtomically("BULL1.ANS", "text");
  EXPECT_FALSE(written.ok);
  EXPECT_FALSE(written.reason.empty());
  EXPECT_EQ(ReadBytes("BULL1.ANS/inside"), "kept");
  EXPECT_EQ(Names("."), std::vector<std::string>{"BULL1.ANS"});
}

TEST(WriteFileAtomically, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  ScratchDirectory scratch;
  const std::string old_bytes(300, 'o');
  WriteBytes("BULL1.ANS", old_bytes);
  // A file size limit makes the write fail after the first bytes, even for root.
  pid_t child = ::fork();
  // This comes before the child's branch because after a failed fork the result is -1, and
  // waitpid(-1) would wait for any child.
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process. Ignored, it lets write() fail with an error that the
    // function can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The limit is set in the child alone, so the rest of the test run can still write large
    // files. 1024 bytes let the write of 100000 begin and then stop it.
    limit.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The exit status carries the outcome to the parent: 0 for a failure with a reason, 1 for a
    // write that succeeded, 2 for a failure without a reason. _exit skips destructors and exit
    // handlers, which belong to the parent here.
    FileResult written = WriteFileAtomically("BULL1.ANS", std::string(100000, 'n'));
    ::_exit(written.ok ? 1 : written.reason.empty() ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status means something only if the child exited by itself rather than by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed with a reason";
  EXPECT_EQ(ReadBytes("BULL1.ANS"), old_bytes);
  EXPECT_EQ(Names("."), std::vector<std::string>{"BULL1.ANS"});
}

// What may stand at a bulletin's name, and how a replacement of it ends.
struct StandingCase {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing.
  void (*plant)();               // in the current directory, at BULL1.ANS
  const char* reason_part;       // "" when the replacement is made
  std::filesystem::file_type left;  // what BULL1.ANS is afterwards (links not followed)
};

TEST(FileReplacement, RefusesAnythingButARegularFileBehindTheName) {
  namespace fs = std::filesystem;
  const StandingCase cases[] = {
      {"FIFO", [] { ::mkfifo("BULL1.ANS", 0644); }, "it is a FIFO, not a file, and was left as it is",
       fs::file_type::fifo},
      {"link to a device", [] { fs::create_symlink("/dev/null", "BULL1.ANS"); },
       "it is a character device, not a file", fs::file_type::symlink},
      {"link to a directory",
       [] {
         fs::create_directory("DIR");
         fs::create_symlink("DIR", "BULL1.ANS");
       },
       "it is a directory, not a file", fs::file_type::symlink},
      {"dangling link", [] { fs::create_symlink("GONE", "BULL1.ANS"); },
       "it is a symbolic link to GONE, which cannot be followed", fs::file_type::symlink},
      {"looping link", [] { fs::create_symlink("BULL1.ANS", "BULL1.ANS"); },
       "which cannot be followed (Too many levels of symbolic links)", fs::file_type::symlink},
      {"link to a file", [] {
         WriteBytes("REAL.ANS", "old");
         fs::create_symlink("REAL.ANS", "BULL1.ANS");
       },
       "", fs::file_type::symlink},
      {"nothing", [] {}, "", fs::file_type::regular},
  };
  for (const StandingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a directory of its own, so that nothing planted by the row before stands in
    // the way.
    ScratchDirectory scratch;
    c.plant();
    // Taken after planting, so that a refusal can be shown to have added or removed no name.
    const std::vector<std::string> before = Names(scratch.path());
    FileReplacement replacement;
    // Starts as true so that the check below proves Prepare sets it, even when it refuses.
    bool unchanged = true;
    FileResult prepared = replacement.Prepare(1, "BULL1.ANS", "new", unchanged);
    EXPECT_FALSE(unchanged);
    // Commit is called after a refusal too: a refused file must not be queued, so there is nothing
    // to replace and no failure to report.
    std::vector<FileReplacement::Failure> failures = replacement.Commit();
    EXPECT_TRUE(failures.empty());
    // symlink_status looks at the name itself. A link must still be a link afterwards, also in the
    // row where its target was rewritten.
    EXPECT_EQ(fs::symlink_status("BULL1.ANS").type(), c.left);
    if (*c.reason_part == '\0') {
      EXPECT_TRUE(prepared.ok) << prepared.reason;
      EXPECT_EQ(ReadBytes("BULL1.ANS"), "new");
    } else {
      EXPECT_FALSE(prepared.ok);
      EXPECT_NE(prepared.reason.find(c.reason_part), std::string::npos) << prepared.reason;
      EXPECT_EQ(Names(scratch.path()), before) << "nothing made, nothing removed";
    }
  }
}

TEST(FileReplacement, AGroupChangesWholeOrNotAtAll) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "old ans");
  WriteBytes("BULL1.MSG", "old msg");
  WriteBytes("BULL2.ANS", "old two");
  {
    FileReplacement replacement;
    bool unchanged = false;
    // The first argument is the group. Files of one group are replaced together, and here each
    // bulletin's number serves as its group.
    ASSERT_TRUE(replacement.Prepare(1, "BULL1.ANS", "new ans", unchanged).ok);
    ASSERT_TRUE(replacement.Prepare(2, "BULL2.ANS", "new two", unchanged).ok);
    // Prepare writes the new bytes to temporary files and leaves the targets alone until Commit:
    // three originals and two temporary files make five.
    EXPECT_EQ(Names(scratch.path()).size(), 5u) << "two temporary files beside the three";
    // Drops what group 1 has prepared and leaves group 2 to be committed.
    replacement.Abandon(1);  // as when BULL1.MSG cannot be written
    // An abandoned group is not a failure, so the list that Commit returns stays empty.
    EXPECT_TRUE(replacement.Commit().empty());
  }
  EXPECT_EQ(ReadBytes("BULL1.ANS"), "old ans");
  EXPECT_EQ(ReadBytes("BULL1.MSG"), "old msg");
  EXPECT_EQ(ReadBytes("BULL2.ANS"), "new two");
  EXPECT_EQ(Names(scratch.path()), (std::vector<std::string>{"BULL1.ANS", "BULL1.MSG", "BULL2.ANS"}));
  {
    // The inner block matters: the destructor removes the temporary file at its end, before the
    // names are counted below.
    FileReplacement replacement;  // never committed: nothing changes, nothing is left
    bool unchanged = false;
    ASSERT_TRUE(replacement.Prepare(1, "BULL1.ANS", "newer", unchanged).ok);
  }
  EXPECT_EQ(ReadBytes("BULL1.ANS"), "old ans");
  EXPECT_EQ(Names(scratch.path()).size(), 3u);
}

// Two bulletins of one file name: the later one's bytes are what the file ends with, even
// when they are those already on disk.
TEST(FileReplacement, TheLaterOfTwoPreparationsOfOneFileWins) {
  ScratchDirectory scratch;
  // The second value is the harder one. It equals the file on disk, so a comparison with the disk
  // alone would call it unchanged and let "earlier" win.
  for (const char* later : {"later", "on disk"}) {
    SCOPED_TRACE(later);
    // Written anew in each round, because the first round leaves "later" in the file.
    WriteBytes("SAME.ANS", "on disk");
    FileReplacement replacement;
    bool unchanged = false;
    ASSERT_TRUE(replacement.Prepare(4, "SAME.ANS", "earlier", unchanged).ok);
    ASSERT_TRUE(replacement.Prepare(5, "SAME.ANS", later, unchanged).ok);
    EXPECT_TRUE(replacement.Commit().empty());
    EXPECT_EQ(ReadBytes("SAME.ANS"), later);
    EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"SAME.ANS"});
  }
}

TEST(FileReplacement, SameBytesLeaveTheFileAndItsDateAlone) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "same");
  struct stat before {};
  // The file's state is kept from before Prepare, for comparison after Commit.
  ASSERT_EQ(::stat("BULL1.ANS", &before), 0);
  FileReplacement replacement;
  bool unchanged = false;
  ASSERT_TRUE(replacement.Prepare(1, "BULL1.ANS", "same", unchanged).ok);
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"BULL1.ANS"}) << "no temporary file";
  EXPECT_TRUE(replacement.Commit().empty());
  struct stat after {};
  ASSERT_EQ(::stat("BULL1.ANS", &after), 0);
  // A new inode number would betray a replacement by rename, a new time a rewrite in place. Both
  // must stay as they were, the time down to the nanosecond.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST(FileReplacement, AFileOfSeveralHardLinksIsRewrittenInPlace) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "a longer old bulletin");
  // Both names now share one inode. A rename onto BULL1.ANS would part them and leave the old text
  // under OTHER.ANS, so here the bytes go into the existing file.
  std::filesystem::create_hard_link("BULL1.ANS", "OTHER.ANS");
  ASSERT_TRUE(WriteFileAtomically("BULL1.ANS", "new").ok);
  EXPECT_EQ(ReadBytes("OTHER.ANS"), "new") << "cut to the new length";
  EXPECT_TRUE(std::filesystem::equivalent("BULL1.ANS", "OTHER.ANS"));
  EXPECT_EQ(Names(scratch.path()), (std::vector<std::string>{"BULL1.ANS", "OTHER.ANS"}));
}

TEST(ReadFileBytes, ReadsFilesLargerThanOneBuffer) {
  ScratchDirectory scratch;
  // The sizes are an empty file, exactly 65536 bytes, and two such blocks with five bytes over.
  // With an exact block the last read is full, and the end shows only when the next one gives
  // nothing.
  for (std::size_t size_bytes : {std::size_t{0}, std::size_t{65536}, std::size_t{2 * 65536 + 5}}) {
    SCOPED_TRACE(size_bytes);
    std::string bytes(size_bytes, '\0');
    // The values run through all 256 bytes, zero and 0x1A among them, so a read that treats the
    // file as text would differ.
    for (std::size_t i = 0; i < size_bytes; ++i) bytes[i] = static_cast<char>(i * 31);
    WriteBytes("USERS.DAT", bytes);
    std::string read;
    ASSERT_TRUE(ReadFileBytes("USERS.DAT", read).ok);
    EXPECT_EQ(read, bytes);
  }
}

TEST(ReadFileBytes, MissingFilesAndDirectoriesFailWithTheReason) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("DATA");
  // A directory differs from a missing file: on POSIX systems it can be opened for reading and
  // fails only when it is read, so a successful open is not enough.
  for (const char* path : {"MISSING.DAT", "DATA"}) {
    SCOPED_TRACE(path);
    // Old content must be cleared on failure, or a caller could take it for what the file holds.
    std::string read = "stale";
    FileResult result = ReadFileBytes(path, read);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(read, "");
  }
}

TEST(InputFile, SeeksAndReadsShortAtTheEnd) {
  ScratchDirectory scratch;
  WriteBytes("USERS.DAT", "0123456789");
  InputFile file;
  ASSERT_TRUE(file.Open("USERS.DAT").ok);
  std::uint64_t size_bytes = 0;
  ASSERT_TRUE(file.Size(size_bytes).ok);
  EXPECT_EQ(size_bytes, 10u);
  // From position 6 four of the ten bytes are left. Asking for eight is no failure: the read
  // succeeds and reports four.
  ASSERT_TRUE(file.Seek(6).ok);
  char buffer[8] = {};
  std::size_t got = 0;
  ASSERT_TRUE(file.Read(buffer, sizeof buffer, got).ok);
  EXPECT_EQ(std::string(buffer, got), "6789");
}

TEST(WriteFile, TruncatesAndEraseFileRemoves) {
  ScratchDirectory scratch;
  WriteBytes("TOPUPL.$$$", std::string(100, 'x'));
  ASSERT_TRUE(WriteFile("TOPUPL.$$$", "list").ok);
  EXPECT_EQ(ReadBytes("TOPUPL.$$$"), "list");
  EXPECT_TRUE(FileExists("TOPUPL.$$$"));
  ASSERT_TRUE(EraseFile("TOPUPL.$$$").ok);
  EXPECT_FALSE(FileExists("TOPUPL.$$$"));
  // Erasing a file that is already gone is reported as a failure, not passed over.
  EXPECT_FALSE(EraseFile("TOPUPL.$$$").ok);
}

TEST(DirectoryLock, ASecondTakerWaitsUntilTheFirstReleases) {
  ScratchDirectory scratch;
  DirectoryLock first;
  ASSERT_TRUE(first.Acquire(scratch.path()).ok);
  // Atomic because the second thread sets it while this one may be reading it.
  std::atomic<bool> second_has_it{false};
  std::thread second_run([&] {
    DirectoryLock second;  // its own open of the directory, as a second process has
    // A failed Acquire just leaves the flag false, and the check after the join reports it.
    if (second.Acquire(scratch.path()).ok) second_has_it = true;
  });
  // Gives the second thread time to go ahead wrongly. One that starts late cannot fail the check,
  // as the lock is still held.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(second_has_it) << "the second run went ahead while the first held the lock";
  // The release has to come before the join: the other order would leave this thread waiting for
  // one that waits for the lock.
  first.Release();
  second_run.join();
  EXPECT_TRUE(second_has_it);
  EXPECT_TRUE(Names(".").empty()) << "the lock creates nothing in the directory";
}

TEST(DirectoryLock, AMissingDirectoryFails) {
  ScratchDirectory scratch;
  DirectoryLock lock;
  // The lock is taken on the directory itself, so a missing one has to be reported and is not
  // created.
  FileResult taken = lock.Acquire(scratch.File("NOWHERE"));
  EXPECT_FALSE(taken.ok);
  EXPECT_FALSE(taken.reason.empty());
}

}  // namespace
}  // namespace quilbex::console
