// Whole-file writes that never leave half a file, reads, and the run lock.
#include "files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/session_lock.h"
#include "support/result_value.h"
#include "support/temp_dir.h"

namespace quilbex::files {
namespace {

using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::SortedNames;
using testing::WriteBytes;


// The old file has 500 bytes and the new text 5, so a write that reused the file without cutting
// it would leave 495 old bytes behind the new ones.
TEST(WriteFileAtomically, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  ScratchDirectory scratch;
  WriteBytes("QUILBEX.CFG", std::string(500, 'o'));
  Result<void> written = WriteFileAtomically("QUILBEX.CFG", "short");
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // successful result.
  ASSERT_TRUE(written.has_value()) << written.error().reason;
  EXPECT_EQ(ReadBytes("QUILBEX.CFG"), "short");
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{"QUILBEX.CFG"});
}

TEST(WriteFileAtomically, CreatesANewFileInAnotherDirectory) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BULL");
  // Twelve bytes are spelled out and the count of 13 takes in the literal's terminating null, so
  // the file must hold a zero byte too. With the escape, the CR LF, the bare LF and the 0x1A, this
  // shows up a write that stops at a null or translates line ends.
  std::string bytes("\x1b[2J\r\nline\n\x1a", 13);
  ASSERT_TRUE(WriteFileAtomically(scratch.File("BULL/BULL1.ANS"), bytes).has_value());
  EXPECT_EQ(ReadBytes("BULL/BULL1.ANS"), bytes);
  EXPECT_EQ(SortedNames("BULL"), std::vector<std::string>{"BULL1.ANS"});
}

TEST(WriteFileAtomically, KeepsTheModeOfTheReplacedFile) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "old");
  // 0640 is neither the 0644 that a plain create gives under the usual umask of 022 nor the 0600
  // of a private temporary file, so finding it afterwards shows it was carried over from the old
  // file.
  ASSERT_EQ(::chmod("BULL1.ANS", 0640), 0);
  ASSERT_TRUE(WriteFileAtomically("BULL1.ANS", "new").has_value());
  struct stat info {};
  ASSERT_EQ(::stat("BULL1.ANS", &info), 0);
  // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A rename onto BULL1.ANS itself would put a plain file where the link stood and leave
// SHARED/TOP.ANS old. The link has to be resolved first, and the listing of SHARED shows that
// nothing temporary stays beside the real file.
TEST(WriteFileAtomically, ALinkedBulletinIsReplacedWhereTheLinkPoints) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("SHARED");
  WriteBytes("SHARED/TOP.ANS", "old");
  std::filesystem::create_symlink("SHARED/TOP.ANS", "BULL1.ANS");
  ASSERT_TRUE(WriteFileAtomically("BULL1.ANS", "new").has_value());
  EXPECT_TRUE(std::filesystem::is_symlink("BULL1.ANS"));
  EXPECT_EQ(ReadBytes("SHARED/TOP.ANS"), "new");
  EXPECT_EQ(SortedNames("SHARED"), std::vector<std::string>{"TOP.ANS"});
}

TEST(WriteFileAtomically, FailsIntoADirectoryThatDoesNotExist) {
  ScratchDirectory scratch;
  Result<void> written = WriteFileAtomically("NOWHERE/BULL1.ANS", "text");
  EXPECT_FALSE(written.has_value());
  EXPECT_FALSE(written.error().reason.empty());
  // The empty listing also shows that NOWHERE was not created on the way.
  EXPECT_TRUE(SortedNames(".").empty());
}

TEST(WriteFileAtomically, FailsWhereTheTargetIsADirectory) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BULL1.ANS");
  // With a file inside, the directory also shows that its contents survive the refusal.
  WriteBytes("BULL1.ANS/inside", "kept");
  Result<void> written = WriteFileAtomically("BULL1.ANS", "text");
  EXPECT_FALSE(written.has_value());
  EXPECT_FALSE(written.error().reason.empty());
  EXPECT_EQ(ReadBytes("BULL1.ANS/inside"), "kept");
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{"BULL1.ANS"});
}

// In a child under a file size limit of 1024 bytes (SIGXFSZ ignored, so the write fails
// with EFBIG as on a full disk), 100000 bytes written to BULL1.ANS; the child's exit is
// what `judge` makes of the result, -1 when it did not exit.
int ExitOfWriteBeyondLimit(int (*judge)(const Result<void>&)) {
  // The limit and the ignored signal belong to the process, so setting them in a fork keeps them
  // away from the other tests and from the parent's own reads and writes afterwards.
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The default action of SIGXFSZ ends the process. The child would then not exit normally, and
    // the caller would see -1 instead of the judge's verdict.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered; the hard one is passed back as it was read. Of the 100000
    // bytes, at most the first 1024 can reach a file.
    limit.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(judge(WriteFileAtomically("BULL1.ANS", std::string(100000, 'n'))));
  }
  int status = 0;
  // -1 cannot be mistaken for a verdict: the judges below return 0, 1 or 2, and an exit status is
  // read back as 0 to 255.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(WriteFileAtomically, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  ScratchDirectory scratch;
  const std::string old_bytes(300, 'o');
  WriteBytes("BULL1.ANS", old_bytes);
  // A file size limit makes the write fail after the first bytes, even for root.
  EXPECT_EQ(ExitOfWriteBeyondLimit([](const Result<void>& written) {
              // Exit 1 means the write succeeded after all, 2 that it failed without a reason, and
              // 0, the one expected, that it failed and said why. The lambda captures nothing,
              // which lets it convert to the plain function pointer the helper takes.
              return written.has_value() ? 1 : written.error().reason.empty() ? 2 : 0;
            }),
            0)
      << "the write should have failed with a reason";
  EXPECT_EQ(ReadBytes("BULL1.ANS"), old_bytes);
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{"BULL1.ANS"});
}

// A file of several links is rewritten in place: a rewrite cut short whose old bytes do
// not fit back either is said, not reported as left whole.
TEST(WriteFileAtomically, ARewriteInPlaceThatCannotBePutBackSaysSo) {
  ScratchDirectory scratch;
  // 2000 old bytes are more than the 1024 allowed, so putting them back fails just as writing the
  // new ones does. The 300 bytes of the test before would have fitted.
  WriteBytes("BULL1.ANS", std::string(2000, 'o'));
  // The second name is what calls for a rewrite in place: renaming a new file over BULL1.ANS would
  // leave OTHER.ANS with the old bytes.
  std::filesystem::create_hard_link("BULL1.ANS", "OTHER.ANS");
  // The limit is below the old bytes as well as the new ones.
  EXPECT_EQ(ExitOfWriteBeyondLimit([](const Result<void>& written) {
              if (written.has_value()) return 1;
              return written.error().reason.find("old bytes could not be put back") !=
                             std::string::npos
                         ? 0
                         : 2;
            }),
            0)
      << "the failure should say the old bytes are not back";
  // Only the names are checked, since the contents are not promised once the old bytes could not
  // be put back.
  EXPECT_EQ(SortedNames("."), (std::vector<std::string>{"BULL1.ANS", "OTHER.ANS"}));
}

// What may stand at a bulletin's name, and how a replacement of it ends.
struct StandingCase {
  const char* name;
  void (*plant)();               // in the current directory, at BULL1.ANS
  const char* reason_part;       // "" when the replacement is made
  std::filesystem::file_type left;  // what BULL1.ANS is afterwards (links not followed)
};

// A dangling link is refused although a free name is not: the link would have the new file made
// somewhere else, while at a free name it is made where it was asked for. The cases that are
// refused must leave the directory exactly as planted.
TEST(FileReplacement, RefusesAnythingButARegularFileBehindTheName) {
  namespace fs = std::filesystem;
  const StandingCase cases[] = {
      {"FIFO", [] { ::mkfifo("BULL1.ANS", 0644); }, "is a FIFO, not a file; it was left as it is",
       fs::file_type::fifo},
      {"link to a device", [] { fs::create_symlink("/dev/null", "BULL1.ANS"); },
       "is a link to /dev/null, a character device, not a file", fs::file_type::symlink},
      {"link to a directory",
       [] {
         fs::create_directory("DIR");
         fs::create_symlink("DIR", "BULL1.ANS");
       },
       "is a link to DIR, a directory, not a file", fs::file_type::symlink},
      {"dangling link", [] { fs::create_symlink("GONE", "BULL1.ANS"); },
       "is a link to GONE, which does not exist; it was left as it is", fs::file_type::symlink},
      {"looping link", [] { fs::create_symlink("BULL1.ANS", "BULL1.ANS"); },
       "is a link to BULL1.ANS that loops back on itself; it was left", fs::file_type::symlink},
      {"link to a file", [] {
         WriteBytes("REAL.ANS", "old");
         fs::create_symlink("REAL.ANS", "BULL1.ANS");
       },
       "", fs::file_type::symlink},
      {"nothing", [] {}, "", fs::file_type::regular},
  };
  for (const StandingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    c.plant();
    // Listed after the planting, so that companions such as DIR count as already there.
    const std::vector<std::string> before = SortedNames(scratch.path());
    FileReplacement replacement;
    Result<void> prepared = replacement.Prepare(1, "BULL1.ANS", "new");
    // Commit runs even after a refused Prepare. The refusal is told once, by Prepare, and must not
    // come up again among the failures of Commit.
    std::vector<FileReplacement::Failure> failures = replacement.Commit();
    EXPECT_TRUE(failures.empty());
    // symlink_status looks at the name itself, so a link that was written through must still be a
    // link here, not the regular file behind it.
    EXPECT_EQ(fs::symlink_status("BULL1.ANS").type(), c.left);
    if (*c.reason_part == '\0') {
      EXPECT_TRUE(prepared.has_value()) << prepared.error().reason;
      EXPECT_EQ(ReadBytes("BULL1.ANS"), "new");
    } else {
      EXPECT_FALSE(prepared.has_value());
      EXPECT_NE(prepared.error().reason.find(c.reason_part), std::string::npos) << prepared.error().reason;
      EXPECT_EQ(SortedNames(scratch.path()), before) << "nothing made, nothing removed";
    }
  }
}

// Both inode and date are needed: a new file renamed into place would change the inode, while a
// rewrite in place would keep the inode and change the date.
TEST(FileReplacement, SameBytesLeaveTheFileAndItsDateAlone) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "same");
  struct stat before {};
  ASSERT_EQ(::stat("BULL1.ANS", &before), 0);
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Prepare(1, "BULL1.ANS", "same").has_value());
  // Checked before Commit: the comparison with the old bytes has been made by the time Prepare
  // returns, and no temporary file waits for the commit.
  EXPECT_EQ(SortedNames(scratch.path()), std::vector<std::string>{"BULL1.ANS"}) << "no temporary file";
  EXPECT_TRUE(replacement.Commit().empty());
  struct stat after {};
  ASSERT_EQ(::stat("BULL1.ANS", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // A rewrite within the same second would leave tv_sec equal, so the nanoseconds are compared as
  // well.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST(ReadFileBytes, ReadsFilesLargerThanOneBuffer) {
  ScratchDirectory scratch;
  // An empty file, one of exactly 65536 bytes, where the end comes just after a full block, and
  // one of 131077 bytes, which leaves 5 over after two blocks.
  for (std::size_t size_bytes : {std::size_t{0}, std::size_t{65536}, std::size_t{2 * 65536 + 5}}) {
    SCOPED_TRACE(size_bytes);
    std::string bytes(size_bytes, '\0');
    // 31 is odd, so the pattern goes through all 256 byte values, zero included, before it
    // repeats.
    for (std::size_t i = 0; i < size_bytes; ++i) bytes[i] = static_cast<char>(i * 31);
    WriteBytes("USERS.DAT", bytes);
    Result<std::string> read = ReadFileBytes("USERS.DAT");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);
  }
}

// On POSIX a directory can be opened for reading and fails only at the read, so a successful open
// alone is no proof of a file. Both paths must end in an error, not in an empty string.
TEST(ReadFileBytes, MissingFilesAndDirectoriesFailWithTheReason) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("DATA");
  for (const char* path : {"MISSING.DAT", "DATA"}) {
    SCOPED_TRACE(path);
    Result<std::string> result = ReadFileBytes(path);
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().reason.empty());
  }
}

TEST(InputFile, ReadsShortAtTheEnd) {
  ScratchDirectory scratch;
  WriteBytes("USERS.DAT", "0123456789");
  InputFile file;
  ASSERT_TRUE(file.Open("USERS.DAT").has_value());
  Result<std::uint64_t> size_bytes = file.Size();
  ASSERT_TRUE(size_bytes.has_value());
  EXPECT_EQ(*size_bytes, 10u);
  char buffer[8] = {};
  std::size_t got = 0;
  got = testing::ValueOf(file.Read(buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer, got), "01234567");
  got = testing::ValueOf(file.Read(buffer, sizeof buffer));
  // The count must be used: after this read the buffer holds "89234567", two new bytes in front of
  // six left from the first read.
  EXPECT_EQ(std::string(buffer, got), "89");
}

TEST(DirectoryLock, ASecondTakerWaitsUntilTheFirstReleases) {
  ScratchDirectory scratch;
  DirectoryLock first;
  ASSERT_TRUE(first.Acquire(scratch.path(), std::chrono::seconds(5)).has_value());
  // Atomic because the second thread may write it while this one reads it.
  std::atomic<bool> second_has_it{false};
  std::thread second_run([&] {
    DirectoryLock second;  // its own open of the directory, as a second process has
    if (second.Acquire(scratch.path(), std::chrono::seconds(5)).has_value()) second_has_it = true;
  });
  // Gives the second thread time to reach its wait, so that the check below is made while both
  // want the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(second_has_it) << "the second run went ahead while the first held the lock";
  // The release has to come before the join; the other way round the second taker would wait out
  // its five seconds and fail.
  first.Release();
  second_run.join();
  EXPECT_TRUE(second_has_it);
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{kLockFileName})
      << "the lock creates nothing in the directory but its lock file";
}

TEST(DirectoryLock, AHeldLockIsWaitedForOnlyAsLongAsTheBound) {
  ScratchDirectory scratch;
  DirectoryLock first;
  ASSERT_TRUE(first.Acquire(scratch.path(), std::chrono::seconds(5)).has_value());
  // Two lock objects in one process must exclude each other, which a classic POSIX record lock,
  // owned by the process as a whole, would not do.
  DirectoryLock second;
  const auto started = std::chrono::steady_clock::now();
  Result<void> taken = second.Acquire(scratch.path(), std::chrono::milliseconds(300));
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(taken.has_value());
  EXPECT_EQ(taken.error().fault, Fault::kLockTimedOut);
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  // The lower bound shows that the whole 300 ms were waited; the upper one is wide so that a
  // loaded machine does not fail the test.
  EXPECT_LT(waited, std::chrono::seconds(3));
  first.Release();
  // The object whose wait ran out can be used again, and a bound of zero still allows one try.
  EXPECT_TRUE(second.Acquire(scratch.path(), std::chrono::milliseconds(0)).has_value())
      << "a free lock is taken even with no time to wait";
}

TEST(DirectoryLock, AMissingDirectoryFails) {
  ScratchDirectory scratch;
  DirectoryLock lock;
  Result<void> taken = lock.Acquire(scratch.File("NOWHERE"), std::chrono::seconds(1));
  EXPECT_FALSE(taken.has_value());
  EXPECT_FALSE(taken.error().reason.empty());
}

// Turns success into an empty optional, so one comparison with the expected value covers both
// "opens" and "fails with this fault".
template <typename T>
std::optional<Fault> FaultOf(const Result<T>& result) {
  if (result) return std::nullopt;
  return result.error().fault;
}

// Unlike StandingCase, the planter gets the full path, and the reason is compared whole, not
// searched for a part. It is empty where the file opens.
struct KindCase {
  const char* name;
  void (*plant)(const std::string& path);
  std::optional<Fault> fault;  // none: the file opens
  std::string reason;  // with "NAME" for the planted name
};

// The faults follow what the name leads to: kMissing when the name itself is absent, kBrokenLink
// when a link is there but leads nowhere, kNotAFile when something other than a regular file
// stands at the end. /dev/zero would never reach an end if it were read.
const KindCase kKindCases[] = {
    {"regular file", [](const std::string& path) { WriteBytes(path, "0123456789"); },
     std::nullopt, ""},
    {"link to a regular file",
     [](const std::string& path) {
       WriteBytes(path + ".REAL", "0123456789");
       std::filesystem::create_symlink(path + ".REAL", path);
     },
     std::nullopt, ""},
    {"missing", [](const std::string&) {}, Fault::kMissing, "No such file or directory"},
    {"FIFO", testing::MakeFifo, Fault::kNotAFile, "is a FIFO, not a file"},
    {"link to a FIFO",
     [](const std::string& path) {
       testing::MakeFifo(path + ".FIFO");
       std::filesystem::create_symlink(path + ".FIFO", path);
     },
     Fault::kNotAFile, "is a link to NAME.FIFO, a FIFO, not a file"},
    {"/dev/null", [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); },
     Fault::kNotAFile, "is a link to /dev/null, a character device, not a file"},
    {"/dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
     Fault::kNotAFile, "is a link to /dev/zero, a character device, not a file"},
    {"socket", testing::MakeSocket, Fault::kNotAFile, "is a socket, not a file"},
    {"directory", [](const std::string& path) { std::filesystem::create_directory(path); },
     Fault::kNotAFile, "is a directory, not a file"},
    {"link to nowhere",
     [](const std::string& path) { std::filesystem::create_symlink(path + ".GONE", path); },
     Fault::kBrokenLink, "is a link to NAME.GONE, which does not exist"},
    {"looping link", [](const std::string& path) { std::filesystem::create_symlink(path, path); },
     Fault::kBrokenLink, "is a link to NAME that loops back on itself"},
};

// Fills in the planted path: "is a link to NAME.GONE" with /tmp/x/USERS.DAT becomes "is a link to
// /tmp/x/USERS.DAT.GONE". The search goes on behind the inserted text, so a path that itself
// contains NAME is not replaced again without end.
std::string WithName(std::string text, const std::string& name) {
  for (std::size_t at = text.find("NAME"); at != std::string::npos; at = text.find("NAME", at)) {
    text.replace(at, 4, name);
    at += name.size();
  }
  return text;
}

// Opens in a thread, so an open that blocks fails the test instead of hanging it; a
// writer then releases the open of a FIFO.
Result<void> OpenWithin(InputFile& file, const std::string& path) {
  // The async policy is needed: under the default one the call may be deferred, wait_for would not
  // report a timeout, and a blocking open would then hang in get().
  auto opening = std::async(std::launch::async, [&] { return file.Open(path); });
  if (opening.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
    // Opened without blocking, a FIFO's write end either connects to the waiting reader or fails
    // at once, so this rescue cannot hang itself. It stays open until the stuck open has returned.
    int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    opening.wait();
    if (writer >= 0) ::close(writer);
    ADD_FAILURE() << "the open of " << path << " blocked";
  }
  return opening.get();
}

TEST(InputFile, OnlyARegularFileOpensAndTheRestIsNamedWithoutBlocking) {
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string path = scratch.File("USERS.DAT");
    c.plant(path);
    InputFile file;
    Result<void> opened = OpenWithin(file, path);
    EXPECT_EQ(FaultOf(opened), c.fault);
    EXPECT_EQ(opened ? "" : opened.error().reason, WithName(c.reason, path));
    // The whole-file read is held to the same table: the same fault for each kind, and the ten
    // planted bytes where the file opens.
    Result<std::string> read = ReadFileBytes(path);
    EXPECT_EQ(FaultOf(read), c.fault);
    EXPECT_EQ(read ? *read : "", opened.has_value() ? "0123456789" : "");
  }
}

TEST(InputFile, ReadsStopAtTheSizeTheFileHadWhenOpened) {
  ScratchDirectory scratch;
  WriteBytes("USERS.DAT", "0123456789");
  InputFile file;
  ASSERT_TRUE(file.Open("USERS.DAT").has_value());
  {
    // A second handle appends 23 bytes, making 33 in all. They would fit the 64-byte buffer below,
    // so only the size noted at the open can stop the read at 10. The fclose flushes them to the
    // file before the reads begin.
    std::FILE* growing = std::fopen("USERS.DAT", "ab");
    ASSERT_NE(growing, nullptr);
    std::fputs("appended after the open", growing);
    std::fclose(growing);
  }
  char buffer[64] = {};
  std::size_t got = 0;
  got = testing::ValueOf(file.Read(buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer, got), "0123456789");
  got = testing::ValueOf(file.Read(buffer, sizeof buffer));
  EXPECT_EQ(got, 0u);
  // Reading at an offset obeys the same end: from 8 there are 25 bytes on disk, but only the 2
  // below the old size are given.
  got = testing::ValueOf(file.ReadAt(buffer, sizeof buffer, 8));
  EXPECT_EQ(std::string(buffer, got), "89");
}

TEST(SessionLock, OneSessionPerDirectoryWhateverThePathAndNoneLeftBehind) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BOARD");
  std::filesystem::create_directory("OTHER");
  std::filesystem::create_directory_symlink("BOARD", "ALIAS");
  SessionLock first;
  ASSERT_TRUE(first.Acquire("BOARD").has_value());
  EXPECT_TRUE(first.held());
  // The plain name, a symbolic link, and a spelling with a leading dot and trailing slash all lead
  // to one directory, so the lock must go by the directory and not by the text of the path.
  for (const char* same : {"BOARD", "ALIAS", "./BOARD/"}) {
    SCOPED_TRACE(same);
    SessionLock second;
    Result<void> taken = second.Acquire(same);
    EXPECT_FALSE(taken.has_value());
    // A held session is refused with kLockHeld and takes no waiting time, where DirectoryLock
    // waits and reports kLockTimedOut.
    EXPECT_EQ(taken.error().fault, Fault::kLockHeld);
    EXPECT_FALSE(second.held());
  }
  SessionLock elsewhere;
  EXPECT_TRUE(elsewhere.Acquire("OTHER").has_value());
  DirectoryLock run;
  EXPECT_TRUE(run.Acquire("BOARD", std::chrono::milliseconds(0)).has_value())
      << "a generation run does not wait for a session";
  first.Release();
  SessionLock after;
  // The run lock on BOARD is still held here, so this shows the other direction too: a session
  // does not wait for a run.
  EXPECT_TRUE(after.Acquire("BOARD").has_value());
  EXPECT_EQ(SortedNames("BOARD"), std::vector<std::string>{kLockFileName});
  EXPECT_FALSE(SessionLock().Acquire("MISSING").has_value());
}

TEST(SessionLock, ASessionThatIsKilledFreesItsDirectory) {
  ScratchDirectory scratch;
  // The pipe orders the two processes. Without the byte from the child, the parent could try first
  // and take the lock itself.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Taken after the fork, so the child alone holds it and the parent has no inherited copy that
    // would keep it alive.
    SessionLock held;
    char taken = held.Acquire(".").has_value() ? 'y' : 'n';
    if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char taken = 0;
  // If the child dies before it writes, this read returns 0 and the test fails instead of hanging,
  // because the parent has already closed its own write end.
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(taken, 'y');
  Result<void> refused = SessionLock().Acquire(".");
  EXPECT_EQ(refused.error().fault, Fault::kLockHeld);
  const struct passwd* me = ::getpwuid(::getuid());
  ASSERT_NE(me, nullptr);
  // The full text is compared, for example "held by process 4711 of user sysop (uid 1000)"; the
  // process must be the child's, not the one asking.
  EXPECT_EQ(refused.error().reason, "held by process " + std::to_string(pid) + " of user " +
                                me->pw_name + " (uid " + std::to_string(::getuid()) + ")")
      << "the sysop can find the other session";
  ::kill(pid, SIGKILL);
  int status = 0;
  // SIGKILL cannot be caught, so no code of the child releases the lock; the system does it as the
  // process ends. Waiting for that end first keeps the next Acquire, which does not wait, from
  // coming too early.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  SessionLock after;
  EXPECT_TRUE(after.Acquire(".").has_value());
}

}  // namespace
}  // namespace quilbex::files
