// The Windows file layer: what a name leads to is looked at before a byte is read or a file
// replaced; replaces are whole; the directory lock excludes a second run and leaves nothing.
#include "files/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process/interruption.h"
#include "support/platform.h"
#include "support/result_value.h"
#include "support/temp_dir.h"

namespace quilbex::files {
namespace {

using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::SortedNames;
using testing::WriteBytes;


TEST(WindowsFiles, DevicesAndDirectoriesAreRefusedBeforeAnyRead) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("DATA");
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"NUL", "device"},           {"CON", "device"},        {"nul.dat", "device"},
      {"DATA\\AUX.DAT", "device"}, {"COM1", "device"},       {"LPT1.TXT", "device"},
      {"CONIN$", "device"},        {"\\\\.\\NUL", "device"}, {"DATA", "a directory"},
      {".", "a directory"},
      // Windows takes the superscript digits for the ports too: a modem must not be opened.
      {"COM\xFD", "device"},       {"COM\xC2\xB2", "device"},  {"lpt\xC2\xB9.txt", "device"},
      {"DATA\\COM\xC2\xB3.ANS", "device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> read = ReadFileBytes(c.name);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().fault, Fault::kNotAFile);
    EXPECT_NE(read.error().reason.find(c.reason), std::string::npos) << read.error().reason;
    Result<void> written = WriteFileAtomically(c.name, "new");
    EXPECT_FALSE(written.has_value());
    EXPECT_EQ(written.error().fault, Fault::kNotAFile);
    EXPECT_NE(written.error().reason.find(c.reason), std::string::npos) << written.error().reason;
  }
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{"DATA"}) << "nothing written beside them";
  EXPECT_TRUE(SortedNames("DATA").empty());
}

TEST(WindowsFiles, NamesOfEveryKindReachTheSameFile) {
  ScratchDirectory scratch;
  struct Case {
    const char* name;
    std::wstring wide;
  };
  const Case cases[] = {
      {"BULL1.ANS", L"BULL1.ANS"},
      {"CAF\x82.ANS", L"CAF\u00E9.ANS"},                // the board's code page 437
      {"Caf\xC3\xA9 2.ANS", L"Caf\u00E9 2.ANS"},        // UTF-8
      {"\xC9\xCD\xBB.MSG", L"\u2554\u2550\u2557.MSG"},  // box glyphs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileAtomically(c.name, "bytes of " + std::string(c.name)).has_value());
    EXPECT_NE(::GetFileAttributesW(c.wide.c_str()), INVALID_FILE_ATTRIBUTES) << "named as meant";
    Result<std::string> read = ReadFileBytes(c.name);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, "bytes of " + std::string(c.name));
    EXPECT_TRUE(FileExists(c.name));
    EXPECT_TRUE(std::filesystem::remove(std::filesystem::path(c.wide)));
    EXPECT_FALSE(FileExists(c.name));
  }
}

TEST(WindowsFiles, ReplaceIsWholeAndKeepsTheOldFilesAttributes) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BULL");
  WriteBytes("BULL/BULL1.ANS", std::string(5000, 'o'));
  ASSERT_TRUE(::SetFileAttributesW(L"BULL\\BULL1.ANS", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
  const std::string bytes("\x1b[2J\r\nline\n\x1a\0end", 17);
  ASSERT_TRUE(WriteFileAtomically("BULL\\BULL1.ANS", bytes).has_value());
  EXPECT_EQ(ReadBytes("BULL/BULL1.ANS"), bytes);
  if (!testing::RunningUnderWine()) {
    EXPECT_NE(::GetFileAttributesW(L"BULL\\BULL1.ANS") & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "the replaced file's attributes stay";
  }
  EXPECT_EQ(SortedNames("BULL"), std::vector<std::string>{"BULL1.ANS"}) << "no temporary file left";

  // A replace that cannot happen leaves the old file whole and no temporary file.
  std::filesystem::create_directory("BULL/BULL2.ANS");
  EXPECT_FALSE(WriteFileAtomically("BULL\\BULL2.ANS", "new").has_value());
  EXPECT_FALSE(WriteFileAtomically("MISSING\\BULL3.ANS", "new").has_value());
  EXPECT_EQ(SortedNames("BULL"), (std::vector<std::string>{"BULL1.ANS", "BULL2.ANS"}));
}

TEST(WindowsFiles, InputFilesAreReadBackInPieces) {
  ScratchDirectory scratch;
  InputFile file;
  WriteBytes("USERS.DAT", "0123456789");
  ASSERT_TRUE(file.Open("USERS.DAT").has_value());
  Result<std::uint64_t> size_bytes = file.Size();
  ASSERT_TRUE(size_bytes.has_value());
  EXPECT_EQ(*size_bytes, 10u);
  char buffer[8];
  std::size_t got = 0;
  got = testing::ValueOf(file.ReadAt(buffer, 3, 2));
  EXPECT_EQ(std::string(buffer, got), "234");
  got = testing::ValueOf(file.Read(buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer, got), "01234567") << "a read by offset leaves the position";
  got = testing::ValueOf(file.ReadAt(buffer, sizeof buffer, 8));
  EXPECT_EQ(std::string(buffer, got), "89");
  // The file grows behind the reader: reads stop where it ended at the open.
  {
    HANDLE writer = ::CreateFileW(L"USERS.DAT", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(writer, "abcdef", 6, &written, nullptr));
    ::CloseHandle(writer);
  }
  got = testing::ValueOf(file.ReadAt(buffer, sizeof buffer, 8));
  EXPECT_EQ(std::string(buffer, got), "89");
  InputFile moved = std::move(file);
  got = testing::ValueOf(moved.ReadAt(buffer, 2, 0));
  EXPECT_EQ(std::string(buffer, got), "01") << "the moved file reads on";
}

TEST(WindowsFiles, SymbolicLinkIsReplacedWhereItLeadsAndStaysALink) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("SHARED");
  WriteBytes("SHARED/TOP.ANS", "old");
  // Unprivileged links need the developer mode of Windows 10 or later.
  constexpr DWORD kAllowUnprivileged = 0x2;
  if (!::CreateSymbolicLinkW(L"BULL1.ANS", L"SHARED\\TOP.ANS", kAllowUnprivileged) ||
      ::GetFileAttributesW(L"BULL1.ANS") == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic links can be made here (Wine, or no privilege); "
                    "tools/windows/test_windows.sh checks POSIX links under Wine";
  }
  ASSERT_TRUE(WriteFileAtomically("BULL1.ANS", "new").has_value());
  EXPECT_EQ(ReadBytes("SHARED/TOP.ANS"), "new");
  EXPECT_NE(::GetFileAttributesW(L"BULL1.ANS") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

TEST(WindowsFiles, AReplacementRefusesWhatIsNoFileAndLeavesItAsItIs) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BULL1.ANS");
  for (const char* name : {"BULL1.ANS", "NUL", "CON.ANS", "COM1.MSG"}) {
    SCOPED_TRACE(name);
    FileReplacement replacement;
    Result<void> prepared = replacement.Prepare(1, name, "new");
    EXPECT_FALSE(prepared.has_value());
    EXPECT_EQ(prepared.error().fault, Fault::kNotAFile);
    EXPECT_NE(prepared.error().reason.find(", not a file; it was left as it is"), std::string::npos)
        << prepared.error().reason;
    EXPECT_TRUE(replacement.Commit().empty());
  }
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{"BULL1.ANS"}) << "nothing made beside it";
  EXPECT_TRUE(std::filesystem::is_directory("BULL1.ANS"));
}

FILETIME LastWriteTime(const wchar_t* name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ::GetFileAttributesExW(name, GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

TEST(WindowsFiles, SameBytesLeaveTheFileAndItsDateAlone) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "same");
  FILETIME long_ago{0x10000000u, 0x01D00000u};  // 2014: any change would show
  {
    HANDLE file = ::CreateFileW(L"BULL1.ANS", FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &long_ago));
    ::CloseHandle(file);
  }
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Prepare(1, "BULL1.ANS", "same").has_value());
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{"BULL1.ANS"}) << "no temporary file";
  EXPECT_TRUE(replacement.Commit().empty());
  const FILETIME after = LastWriteTime(L"BULL1.ANS");
  EXPECT_EQ(after.dwLowDateTime, long_ago.dwLowDateTime);
  EXPECT_EQ(after.dwHighDateTime, long_ago.dwHighDateTime);
}

// A run ended on the spot leaves its temporary file; the next run beside it removes it,
// but never the file that a live writer still claims.
TEST(WindowsFiles, LeftoversOfAnEndedRunAreSweptButALiveWritersFileIsNot) {
  ScratchDirectory scratch;
  WriteBytes(".quilbex-0123abcd.tmp", "left by a run that was ended");
  WriteBytes(".quilbex-notours.tmp", "another name");
  WriteBytes("QUILBEX-0123ABCD.TMP.KEEP", "not a temporary name");
  FileReplacement live;
  ASSERT_TRUE(live.Prepare(1, "BULL1.ANS", "live").has_value());
  std::vector<std::string> with_live = SortedNames(".");
  ASSERT_EQ(with_live.size(), 3u) << "the leftover went, the live writer's file came";
  EXPECT_EQ(std::count(with_live.begin(), with_live.end(), ".quilbex-0123abcd.tmp"), 0);

  FileReplacement next_run;  // sweeps again: the live file stays, claimed
  ASSERT_TRUE(next_run.Prepare(1, "BULL2.ANS", "next").has_value());
  EXPECT_TRUE(next_run.Commit().empty());
  EXPECT_TRUE(live.Commit().empty());
  EXPECT_EQ(ReadBytes("BULL1.ANS"), "live");
  EXPECT_EQ(ReadBytes("BULL2.ANS"), "next");
  EXPECT_EQ(SortedNames("."), (std::vector<std::string>{".quilbex-notours.tmp", "BULL1.ANS", "BULL2.ANS",
                                                  "QUILBEX-0123ABCD.TMP.KEEP"}));
}

// An empty directory of a fixed name: a death test's child runs the test again from the top,
// so what comes before EXPECT_EXIT is made twice, where both see it.
std::filesystem::path SharedEmptyDirectory(const char* name) {
  const std::filesystem::path directory = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(directory);
  std::filesystem::create_directory(directory);
  return directory;
}

// A caller reading yesterday's bulletin does not stop the replace: it is tried again until
// the reader lets go.
TEST(WindowsFiles, AReaderOfTheOldFileDelaysTheReplaceOnly) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "old");
  HANDLE reader = ::CreateFileW(L"BULL1.ANS", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread lets_go([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::CloseHandle(reader);
  });
  Result<void> written = WriteFileAtomically("BULL1.ANS", "new");
  lets_go.join();
  EXPECT_TRUE(written.has_value()) << written.error().reason;
  EXPECT_EQ(ReadBytes("BULL1.ANS"), "new");
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{"BULL1.ANS"});
}

// A caller's reader that shares writing (as most do) does not hold up the night: the old
// file is rewritten in place once the new bytes are whole, and the reader reads on.
TEST(WindowsFiles, AReaderThatSharesWritingGetsTheNewBytesInPlace) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "old bulletin");
  HANDLE reader = ::CreateFileW(L"BULL1.ANS", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  Result<void> written = WriteFileAtomically("BULL1.ANS", "new");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "no waiting";
  EXPECT_TRUE(written.has_value()) << written.error().reason;
  char seen[16] = {};
  DWORD got = 0;
  EXPECT_TRUE(::ReadFile(reader, seen, sizeof seen, &got, nullptr));
  ::CloseHandle(reader);
  EXPECT_EQ(std::string(seen, got), "new") << "the reader's own handle sees the new bytes";
  EXPECT_EQ(ReadBytes("BULL1.ANS"), "new");
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{"BULL1.ANS"});
}

// A reader that shares neither removal nor writing holds back only its own bulletin, but
// the whole of it: the other bulletins are put in place at once, and the held one's .ANS
// and .MSG both when the reader lets go, seconds later, never one without the other.
TEST(WindowsFiles, AReaderThatSharesNothingHoldsOnlyItsBulletinUntilItLetsGo) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "old 1");
  WriteBytes("BULL1.MSG", "old 1 msg");
  WriteBytes("BULL2.ANS", "old 2");
  HANDLE reader = ::CreateFileW(L"BULL1.ANS", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::atomic<bool> others_were_in_place{false};
  std::atomic<bool> pair_was_whole{false};
  std::thread lets_go([&] {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    others_were_in_place = ReadBytes("BULL2.ANS") == "new 2";
    pair_was_whole = ReadBytes("BULL1.MSG") == "old 1 msg";
    ::CloseHandle(reader);
  });
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Prepare(1, "BULL1.ANS", "new 1").has_value());
  ASSERT_TRUE(replacement.Prepare(1, "BULL1.MSG", "new 1 msg").has_value());
  ASSERT_TRUE(replacement.Prepare(2, "BULL2.ANS", "new 2").has_value());
  std::vector<FileReplacement::Failure> failures = replacement.Commit();
  lets_go.join();
  EXPECT_TRUE(failures.empty()) << failures.front().reason;
  EXPECT_TRUE(others_were_in_place);
  EXPECT_TRUE(pair_was_whole) << "the .MSG waited for its .ANS";
  EXPECT_EQ(ReadBytes("BULL1.ANS"), "new 1");
  EXPECT_EQ(ReadBytes("BULL1.MSG"), "new 1 msg");
  EXPECT_EQ(ReadBytes("BULL2.ANS"), "new 2");
  EXPECT_EQ(SortedNames("."), (std::vector<std::string>{"BULL1.ANS", "BULL1.MSG", "BULL2.ANS"}));
}

// A bulletin whose .ANS or .MSG is read-only keeps both its old files: the pair changes
// together or not at all, and the message names the pair and what to do. The other
// bulletin is written.
TEST(WindowsFiles, AReadOnlyFileOfAPairKeepsTheWholePair) {
  for (const wchar_t* read_only : {L"BULL1.ANS", L"BULL1.MSG"}) {
    SCOPED_TRACE(read_only == std::wstring(L"BULL1.ANS") ? "BULL1.ANS" : "BULL1.MSG");
    ScratchDirectory scratch;
    WriteBytes("BULL1.ANS", "old ans");
    WriteBytes("BULL1.MSG", "old msg");
    WriteBytes("BULL2.ANS", "old 2");
    ASSERT_TRUE(::SetFileAttributesW(read_only, FILE_ATTRIBUTE_READONLY));
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Prepare(1, "BULL1.ANS", "new ans").has_value());
    ASSERT_TRUE(replacement.Prepare(1, "BULL1.MSG", "new msg").has_value());
    ASSERT_TRUE(replacement.Prepare(2, "BULL2.ANS", "new 2").has_value());
    std::vector<FileReplacement::Failure> failures = replacement.Commit();
    ::SetFileAttributesW(read_only, FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].group, 1);
    const std::string& reason = failures[0].reason;
    EXPECT_NE(reason.find("it is read-only: clear that (attrib -r)"), std::string::npos) << reason;
    EXPECT_NE(reason.find("BULL1.ANS and "), std::string::npos) << reason;
    EXPECT_NE(reason.find("BULL1.MSG were left as they were"), std::string::npos) << reason;
    EXPECT_EQ(ReadBytes("BULL1.ANS"), "old ans");
    EXPECT_EQ(ReadBytes("BULL1.MSG"), "old msg");
    EXPECT_EQ(ReadBytes("BULL2.ANS"), "new 2");
    EXPECT_EQ(SortedNames("."), (std::vector<std::string>{"BULL1.ANS", "BULL1.MSG", "BULL2.ANS"}));
  }
}

// Ctrl-C while a reader holds back a bulletin's .ANS: the pair keeps both its old files,
// the bulletins already in place are named, and no temporary file is left.
TEST(WindowsFilesDeathTest, CtrlCWhileAPairWaitsKeepsTheWholePair) {
  const std::filesystem::path directory = SharedEmptyDirectory("quilbex-held-pair-test");
  WriteBytes((directory / "BULL1.ANS").string(), "old ans");
  WriteBytes((directory / "BULL1.MSG").string(), "old msg");
  WriteBytes((directory / "BULL2.ANS").string(), "old 2");
  EXPECT_EXIT(
      {
        std::filesystem::current_path(directory);
        HANDLE reader = ::CreateFileW(L"BULL1.ANS", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
        if (reader == INVALID_HANDLE_VALUE) ::ExitProcess(3);
        FileReplacement replacement;
        process::BeginReportingInterruptions();
        if (!replacement.Prepare(1, "BULL1.ANS", "new ans").has_value() ||
            !replacement.Prepare(1, "BULL1.MSG", "new msg").has_value() ||
            !replacement.Prepare(2, "BULL2.ANS", "new 2").has_value()) {
          ::ExitProcess(4);
        }
        std::thread handler([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(800));
          process::CleanUpInterruptedRun(SIGINT, true);
          ::ExitProcess(255);
        });
        static_cast<void>(replacement.Commit());
        handler.join();
      },
      ::testing::ExitedWithCode(255),
      "Quilbex: interrupted by Ctrl-C; already replaced: .*BULL2\\.ANS; the other "
      "bulletins were not changed");
  EXPECT_EQ(ReadBytes((directory / "BULL1.ANS").string()), "old ans");
  EXPECT_EQ(ReadBytes((directory / "BULL1.MSG").string()), "old msg");
  EXPECT_EQ(ReadBytes((directory / "BULL2.ANS").string()), "new 2");
  EXPECT_EQ(SortedNames(directory.string()),
            (std::vector<std::string>{"BULL1.ANS", "BULL1.MSG", "BULL2.ANS"}))
      << "no temporary file left";
  std::filesystem::remove_all(directory);
}

// Ctrl-C in the middle of the writes: the handler waits for the step in hand, removes
// every temporary file, even those still open, and says what was already replaced.
TEST(WindowsFilesDeathTest, AnInterruptionRemovesTheTemporaryFilesAndReports) {
  const std::filesystem::path directory = SharedEmptyDirectory("quilbex-interruption-test");
  WriteBytes((directory / "BULL1.ANS").string(), "old");
  EXPECT_EXIT(
      {
        std::filesystem::current_path(directory);
        FileReplacement replacement;
        process::BeginReportingInterruptions();
        if (!replacement.Prepare(1, "BULL1.ANS", "new").has_value()) ::ExitProcess(3);
        process::NoteReplacedFile("C:\\BOARD\\BULL9.ANS");
        std::thread handler;
        {
          process::SignalsHeld held;
          handler = std::thread([] {
            process::CleanUpInterruptedRun(SIGINT, true);
            ::ExitProcess(255);
          });
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          // Made while held: the handler, waiting, still removes it; the step ends whole.
          WriteBytes("HELD.TMP", "made while held");
          if (process::RememberTemporaryFile("HELD.TMP") < 0) ::ExitProcess(4);
          WriteBytes("STEP.END", "");
        }
        handler.join();
      },
      ::testing::ExitedWithCode(255),
      "Quilbex: interrupted by Ctrl-C; already replaced: C:\\\\BOARD\\\\BULL9\\.ANS; the other "
      "bulletins were not changed");
  EXPECT_EQ(SortedNames(directory.string()), (std::vector<std::string>{"BULL1.ANS", "STEP.END"}))
      << "no temporary file left, and the held step was not cut";
  EXPECT_EQ(ReadBytes((directory / "BULL1.ANS").string()), "old");
  std::filesystem::remove_all(directory);
}

TEST(WindowsFiles, ASecondLockWaitsAndNothingIsLeftBehind) {
  ScratchDirectory scratch;
  DirectoryLock first;
  ASSERT_TRUE(first.Acquire(".", std::chrono::seconds(5)).has_value());
  std::atomic<bool> second_has_it{false};
  std::thread second_run([&] {
    DirectoryLock second;
    EXPECT_TRUE(second.Acquire(".", std::chrono::seconds(5)).has_value());
    second_has_it = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(second_has_it) << "the second run waits for the first";
  first.Release();
  second_run.join();
  EXPECT_TRUE(second_has_it);
  EXPECT_TRUE(SortedNames(".").empty()) << "the lock file goes with the last holder";

  // The wait is bounded: a lock held for longer fails, and says why.
  ASSERT_TRUE(first.Acquire(".", std::chrono::seconds(5)).has_value());
  DirectoryLock waiting;
  const auto start = std::chrono::steady_clock::now();
  Result<void> taken = waiting.Acquire(".", std::chrono::milliseconds(300));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(taken.error().fault, Fault::kLockTimedOut) << taken.error().reason;
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::seconds(3));
  first.Release();
  EXPECT_TRUE(waiting.Acquire(".", std::chrono::milliseconds(0)).has_value()) << "a free lock needs no wait";
  waiting.Release();

  // A lock file left by a run that was killed holds no lock: it is taken over.
  WriteBytes(".quilbex.lock", "");
  DirectoryLock after_crash;
  EXPECT_TRUE(after_crash.Acquire(".", std::chrono::seconds(5)).has_value());
  after_crash.Release();
  EXPECT_TRUE(SortedNames(".").empty());
}

// A read-only bulletin is not replaced, and the message says why and what to do.
TEST(WindowsFiles, AReadOnlyBulletinIsKeptAndTheMessageSaysSo) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "old");
  ASSERT_TRUE(::SetFileAttributesW(L"BULL1.ANS", FILE_ATTRIBUTE_READONLY));
  Result<void> written = WriteFileAtomically("BULL1.ANS", "new");
  ::SetFileAttributesW(L"BULL1.ANS", FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(written.has_value());
  EXPECT_NE(written.error().reason.find("read-only"), std::string::npos) << written.error().reason;
  EXPECT_EQ(ReadBytes("BULL1.ANS"), "old");
  EXPECT_EQ(SortedNames("."), std::vector<std::string>{"BULL1.ANS"});
}

// A board deep below a long path: past 260 characters every file is still read, replaced
// and found unchanged.
TEST(WindowsFiles, PathsLongerThan260CharactersWork) {
  ScratchDirectory scratch;
  std::string directory = std::filesystem::current_path().string();
  while (directory.size() < 300) directory += "\\" + std::string(40, 'D');
  ASSERT_TRUE(std::filesystem::create_directories(std::filesystem::path(u"\\\\?\\") += directory));
  const std::string bulletin = directory + "\\BULL1.ANS";
  for (const char* bytes : {"first", "second", "second"}) {
    SCOPED_TRACE(bytes);
    Result<void> written = WriteFileAtomically(bulletin, bytes);
    ASSERT_TRUE(written.has_value()) << written.error().reason;
    Result<std::string> got = ReadFileBytes(bulletin);
    ASSERT_TRUE(got.has_value()) << got.error().reason;
    EXPECT_EQ(*got, bytes);
  }
  DirectoryLock lock;
  Result<void> locked = lock.Acquire(directory, std::chrono::seconds(1));
  EXPECT_TRUE(locked.has_value()) << locked.error().reason;
}

// A name through \\.\ with a drive is a plain file, not a device.
TEST(WindowsFiles, ADrivePathThroughTheDevicePrefixIsAFile) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "bulletin");
  const std::string name = "\\\\.\\" + testing::Resolved("BULL1.ANS");
  Result<std::string> read = ReadFileBytes(name);
  ASSERT_TRUE(read.has_value()) << name << ": " << read.error().reason;
  EXPECT_EQ(*read, "bulletin");
}

// Lock files that a run ended outright, a copy of the board or another program left in
// the way: each is waited for or taken over as a live run's would be, never failed at once.
TEST(WindowsFiles, ALockFileInTheWayIsTakenOverOrWaitedFor) {
  ScratchDirectory scratch;
  WriteBytes(".quilbex.lock", "");
  ASSERT_TRUE(::SetFileAttributesW(L".quilbex.lock", FILE_ATTRIBUTE_READONLY));
  DirectoryLock read_only;
  const auto start = std::chrono::steady_clock::now();
  Result<void> taken = read_only.Acquire(".", std::chrono::seconds(5));
  EXPECT_TRUE(taken.has_value()) << taken.error().reason;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  read_only.Release();
  EXPECT_TRUE(SortedNames(".").empty()) << "the lock file goes with its holder";

  // Held open without sharing by some other program (a backup, an editor) for a second.
  HANDLE other = ::CreateFileW(L".quilbex.lock", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  std::thread lets_go([other] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::CloseHandle(other);
  });
  DirectoryLock after_other;
  taken = after_other.Acquire(".", std::chrono::seconds(5));
  lets_go.join();
  EXPECT_TRUE(taken.has_value()) << taken.error().reason;
  after_other.Release();
  EXPECT_TRUE(SortedNames(".").empty());
}

// Ctrl-C ends the process without the lock's release: the lock file goes all the same, as
// the holder of it removes it.
TEST(WindowsFilesDeathTest, AnInterruptionRemovesTheLockFile) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / "quilbex-interrupted-lock-test";
  std::filesystem::remove_all(directory);
  std::filesystem::create_directory(directory);
  EXPECT_EXIT(
      {
        std::filesystem::current_path(directory);
        DirectoryLock lock;
        if (!lock.Acquire(".", std::chrono::seconds(5)).has_value()) ::ExitProcess(3);
        process::CleanUpInterruptedRun(SIGINT, true);
        ::TerminateProcess(::GetCurrentProcess(), 255);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_TRUE(SortedNames(directory.string()).empty()) << "no .quilbex.lock left";
  std::filesystem::remove_all(directory);
}

TEST(WindowsFiles, LocksTakenInTurnNeverOverlap) {
  ScratchDirectory scratch;
  std::atomic<int> holders{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> runs;
  for (int i = 0; i < 4; ++i) {
    runs.emplace_back([&] {
      for (int round = 0; round < 10; ++round) {
        DirectoryLock lock;
        ASSERT_TRUE(lock.Acquire(".", std::chrono::seconds(5)).has_value());
        if (++holders > 1) overlapped = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --holders;
      }
    });
  }
  for (std::thread& run : runs) run.join();
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(SortedNames(".").empty());
}

}  // namespace
}  // namespace quilbex::files
