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
  WriteBytes("QUILBEX.CFG", std::string(500, 'o'));
  FileResult written = WriteFileAtomically("QUILBEX.CFG", "short");
  ASSERT_TRUE(written.ok) << written.reason;
  EXPECT_EQ(ReadBytes("QUILBEX.CFG"), "short");
  EXPECT_EQ(Names("."), std::vector<std::string>{"QUILBEX.CFG"});
}

TEST(WriteFileAtomically, CreatesANewFileInAnotherDirectory) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BULL");
  std::string bytes("\x1b[2J\r\nline\n\x1a", 13);
  ASSERT_TRUE(WriteFileAtomically(scratch.File("BULL/BULL1.ANS"), bytes).ok);
  EXPECT_EQ(ReadBytes("BULL/BULL1.ANS"), bytes);
  EXPECT_EQ(Names("BULL"), std::vector<std::string>{"BULL1.ANS"});
}

TEST(WriteFileAtomically, KeepsTheModeOfTheReplacedFile) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "old");
  ASSERT_EQ(::chmod("BULL1.ANS", 0640), 0);
  ASSERT_TRUE(WriteFileAtomically("BULL1.ANS", "new").ok);
  struct stat info {};
  ASSERT_EQ(::stat("BULL1.ANS", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomically, ALinkedBulletinIsReplacedWhereTheLinkPoints) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("SHARED");
  WriteBytes("SHARED/TOP.ANS", "old");
  std::filesystem::create_symlink("SHARED/TOP.ANS", "BULL1.ANS");
  ASSERT_TRUE(WriteFileAtomically("BULL1.ANS", "new").ok);
  EXPECT_TRUE(std::filesystem::is_symlink("BULL1.ANS"));
  EXPECT_EQ(ReadBytes("SHARED/TOP.ANS"), "new");
  EXPECT_EQ(Names("SHARED"), std::vector<std::string>{"TOP.ANS"});
}

TEST(WriteFileAtomically, FailsIntoADirectoryThatDoesNotExist) {
  ScratchDirectory scratch;
  FileResult written = WriteFileAtomically("NOWHERE/BULL1.ANS", "text");
  EXPECT_FALSE(written.ok);
  EXPECT_FALSE(written.reason.empty());
  EXPECT_TRUE(Names(".").empty());
}

TEST(WriteFileAtomically, FailsWhereTheTargetIsADirectory) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BULL1.ANS");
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
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    FileResult written = WriteFileAtomically("BULL1.ANS", std::string(100000, 'n'));
    ::_exit(written.ok ? 1 : written.reason.empty() ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed with a reason";
  EXPECT_EQ(ReadBytes("BULL1.ANS"), old_bytes);
  EXPECT_EQ(Names("."), std::vector<std::string>{"BULL1.ANS"});
}

TEST(ReadFileBytes, ReadsFilesLargerThanOneBuffer) {
  ScratchDirectory scratch;
  for (std::size_t size_bytes : {std::size_t{0}, std::size_t{65536}, std::size_t{2 * 65536 + 5}}) {
    SCOPED_TRACE(size_bytes);
    std::string bytes(size_bytes, '\0');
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
  for (const char* path : {"MISSING.DAT", "DATA"}) {
    SCOPED_TRACE(path);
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
  EXPECT_FALSE(EraseFile("TOPUPL.$$$").ok);
}

TEST(DirectoryLock, ASecondTakerWaitsUntilTheFirstReleases) {
  ScratchDirectory scratch;
  DirectoryLock first;
  ASSERT_TRUE(first.Acquire(scratch.path(), std::chrono::seconds(5)).ok);
  std::atomic<bool> second_has_it{false};
  std::thread second_run([&] {
    DirectoryLock second;  // its own open of the directory, as a second process has
    if (second.Acquire(scratch.path(), std::chrono::seconds(5)).ok) second_has_it = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(second_has_it) << "the second run went ahead while the first held the lock";
  first.Release();
  second_run.join();
  EXPECT_TRUE(second_has_it);
  EXPECT_TRUE(Names(".").empty()) << "the lock creates nothing in the directory";
}

TEST(DirectoryLock, AMissingDirectoryFails) {
  ScratchDirectory scratch;
  DirectoryLock lock;
  FileResult taken = lock.Acquire(scratch.File("NOWHERE"), std::chrono::seconds(1));
  EXPECT_FALSE(taken.ok);
  EXPECT_FALSE(taken.reason.empty());
}

}  // namespace
}  // namespace quilbex::console
