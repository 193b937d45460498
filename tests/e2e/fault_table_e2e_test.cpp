// The real binary when the machine lets it down during a night's run: each row breaks one
// thing, and the run says what failed, ends with its exit code, keeps every file that was
// there before whole (QUILBEX.CFG, yesterday's bulletins, the board's files) and leaves no
// list file or temporary file behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/user_file.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildProcess;
using testing::FileSnapshot;
using testing::ScratchDirectory;

// How a row starts the binary.
enum class Drive {
  kGeneration,         // a generation run without a terminal
  kConfigurationMode,  // QUILBEX /C in an 80x25 tmux pane: one change, then Q
  kShrinkWhileRead,    // a generation run, stopped mid-way through USERS.DAT, file cut
  kGrowWhileRead,      // the same, a record appended
};

struct FaultCase {
  const char* name;
  Drive drive;
  // Breaks one thing in the board directory after the earlier good run.
  void (*prepare)(const std::string& board);
  bool needs_permission_bits;  // run as an unprivileged user when we are root
  bool limit_file_size;        // a file size limit half-way through bulletin 1
  int exit_code;
  std::vector<std::string> message_parts;  // on standard error, or on the pane
  std::vector<std::string> rewritten;      // files the run writes anew, as a good run would
};

constexpr const char* kTopAns = "BULLETIN/TOP.ANS";
constexpr const char* kTopMsg = "BULLETIN/TOP.MSG";
constexpr const char* kRatioAns = "BULLETIN/RATIO.ANS";
constexpr const char* kRatioMsg = "BULLETIN/RATIO.MSG";

// Enough blank records that the read of USERS.DAT takes a while: a hole, no disk space.
constexpr std::uint64_t kRaceBlankRecords = 100000;

// Bulletin 1 holds every list, bulletin 2 only the post/call ratios, so a size limit
// between them fails the first in the middle and lets the second through.
config::ConfigRecord BoardConfig() {
  return testing::ConfigWithBulletins(
      {{1, "TOP", config::kAllContents}, {2, "RATIO", config::ContentsBit(5)}});
}

void MakeReadOnly(const std::string& path) { fs::permissions(path, fs::perms(0555)); }

void NoChange(const std::string&) {}

const FaultCase kFaultCases[] = {
    // The lists are kept in memory: a generation run writes nothing into the current
    // directory, so one it may not write into is no fault.
    {"UnwritableCurrentDirectory", Drive::kGeneration,
     [](const std::string& board) { MakeReadOnly(board); }, true, false, 0, {},
     {kTopAns, kTopMsg, kRatioAns, kRatioMsg}},
    {"UnwritableBulletinDirectory", Drive::kGeneration,
     [](const std::string& board) { MakeReadOnly(board + "/BULLETIN"); }, true, false, 2,
     {"Bulletin 1 file BULLETIN\\TOP.ANS", "Bulletin 2 file BULLETIN\\RATIO.ANS",
      "cannot be written: Permission denied"},
     {}},
    // Yesterday's bulletins went with the directory; it is not made again on a guess.
    {"MissingBulletinDirectory", Drive::kGeneration,
     [](const std::string& board) { fs::remove_all(board + "/BULLETIN"); }, false, false, 2,
     {"Bulletin directory BULLETIN\\ (", "/BULLETIN), the misc path of RENEGADE.DAT at offset "
      "41, does not exist, so no bulletin was written"}, {}},
    // Stands in for a full disk: bulletin 1 fails part-way and keeps yesterday's copy,
    // bulletin 2 is still written.
    {"FileSizeLimitInTheMiddleOfABulletin", Drive::kGeneration, NoChange, false, true, 2,
     {"Bulletin 1 file BULLETIN\\TOP.ANS", "cannot be written: File too large"},
     {kRatioAns, kRatioMsg}},
    // The temporary copy cannot be made beside it, so the old file stays and the pane says
    // the changes are lost.
    {"UnwritableConfigurationOnLeavingConfigurationMode", Drive::kConfigurationMode,
     [](const std::string& board) { MakeReadOnly(board); }, true, false, 2,
     {"cannot write QUILBEX.CFG", "Permission denied", "The changes were not saved."}, {}},
    // The size is taken at the open; a block that then comes short fails the whole run
    // before any list is written, rather than publish lists of half the users.
    {"UserFileShrinksWhileRead", Drive::kShrinkWhileRead, NoChange, false, false, 2,
     {"Cannot read the user file DATA\\USERS.DAT", "the file became shorter while it was being read"},
     {}},
    // Records appended after the open are not read: the bulletins rank the users the file
    // held when the run opened it, and the newcomer waits for the next run.
    {"UserFileGrowsWhileRead", Drive::kGrowWhileRead, NoChange, false, false, 0, {},
     {kTopAns, kTopMsg, kRatioAns, kRatioMsg}},
    {"HostConfigPathNamesADirectory", Drive::kGeneration,
     [](const std::string& board) {
       config::ConfigRecord config = BoardConfig();
       config.HostConfigPath.Assign("DATA");
       testing::WriteConfigIn(board, config);
     },
     false, false, 2, {"Cannot use the host configuration file DATA", "is a directory, not a file"}, {}},
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

class FaultTable : public ::testing::TestWithParam<FaultCase> {
 protected:
  void TearDown() override {
    // Directories made read-only must be writable again for the scratch directory to go.
    for (const std::string& directory : restore_) {
      std::error_code ignored;
      fs::permissions(directory, fs::perms(0755), ignored);
    }
  }
  std::vector<std::string> restore_;
};

bool SetprivAvailable() { return std::system("setpriv --version >/dev/null 2>&1") == 0; }

// The pane as one line: a long message wraps at column 80, and the capture drops the
// blanks at the end of each row, so each row is filled out to 80 again.
std::string Joined(const std::string& pane) {
  std::string text;
  std::size_t row_start = 0;
  for (char c : pane) {
    if (c == '\n') {
      if (text.size() - row_start < 80) text.append(80 - (text.size() - row_start), ' ');
      row_start = text.size();
    } else {
      text.push_back(c);
    }
  }
  return text;
}

// How far the run is through its open USERS.DAT: the bytes it has read so far (the
// kernel's count of the process's reads, which the ranges read at once by position also
// add to), or nothing while it has the file closed.
std::optional<std::uint64_t> UserFilePosition(pid_t pid) {
  const std::string fd_directory = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ignored;
  bool open = false;
  for (const auto& entry : fs::directory_iterator(fd_directory, ignored)) {
    std::string target = fs::read_symlink(entry.path(), ignored).string();
    open = open || (target.size() >= 15 && target.compare(target.size() - 15, 15, "/DATA/USERS.DAT") == 0);
  }
  if (!open) return std::nullopt;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t bytes = 0;
  while (io >> key) {
    if (key == "rchar:" && io >> bytes) return bytes;
  }
  return std::nullopt;
}

constexpr const char* kNotStopped = "not stopped mid-file";
constexpr int kRaceAttempts = 5;

// Writes back every file of the snapshot that it holds whole.
void PutBack(const std::string& board, const FileSnapshot& snapshot) {
  for (const auto& [name, bytes] : snapshot) {
    if (bytes.size() > 2 && bytes.front() == '<' && bytes.back() == '>') continue;  // size only
    testing::WriteBytes(board + "/" + name, bytes);
  }
}

struct RaceResult {
  std::optional<testing::ChildExit> exit;
  std::string errors;
  std::string stopped_at;  // what the run had read when it was stopped
  std::string user_file;  // USERS.DAT as the test left it, as a snapshot lists it
};

// Starts a run, stops it while it is reading USERS.DAT (past its first block, well before
// the end), cuts or extends the file, and lets it go on.
RaceResult RaceUserFile(const std::string& board, bool shrink) {
  RaceResult result;
  const std::string user_file = board + "/" + testing::kBoardUserFile;
  const std::uint64_t size_bytes = fs::file_size(user_file);
  const std::uint64_t block_bytes = host::UserFileReader::kBlockBytes;

  ChildOptions options;
  options.directory = board;
  ChildProcess child(options);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool stopped = false;
  while (!stopped && std::chrono::steady_clock::now() < deadline) {
    std::optional<std::uint64_t> position = UserFilePosition(child.pid());
    // Before the first block is through, the run may still be opening.
    if (!position || *position < block_bytes) {
      siginfo_t ended{};
      if (::waitid(P_PID, static_cast<id_t>(child.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          ended.si_pid != 0) {
        break;  // it ended without being caught: the file is too small for this machine
      }
      continue;
    }
    if (*position + 4 * block_bytes >= size_bytes) break;  // too late: it would end first
    stopped = child.Stop();
  }
  std::optional<std::uint64_t> position = stopped ? UserFilePosition(child.pid()) : std::nullopt;
  if (!stopped || !position || *position >= size_bytes) {
    result.stopped_at = kNotStopped;
    result.exit = child.Wait();
    result.errors = child.Errors();
    return result;
  }
  result.stopped_at = std::to_string(*position) + " of " + std::to_string(size_bytes) + " bytes";
  if (shrink) {
    fs::resize_file(user_file, *position / 2);
  } else {
    std::string latecomer = board::EncodeUserRecord({"LATECOMER", 900000, 900000, 9000, 9000, 0});
    std::ofstream out(user_file, std::ios::binary | std::ios::app);
    out.write(latecomer.data(), static_cast<std::streamsize>(latecomer.size()));
  }
  result.user_file = testing::SnapshotEntry(user_file);
  child.Continue();
  result.exit = child.Wait();
  result.errors = child.Errors();
  return result;
}

TEST_P(FaultTable, ReportsTheFaultAndKeepsEveryFileWhole) {
  const FaultCase& row = GetParam();
  std::optional<uid_t> user = row.needs_permission_bits ? testing::UnprivilegedUser() : std::nullopt;
  if (row.drive == Drive::kConfigurationMode) {
    if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (user && !SetprivAvailable()) {
      GTEST_SKIP() << "we run as root and setpriv is missing: no way to start the binary in "
                      "tmux as a user bound by permission bits";
    }
  }
  const config::ConfigRecord config = BoardConfig();
  const std::uint64_t blank_records =
      (row.drive == Drive::kShrinkWhileRead || row.drive == Drive::kGrowWhileRead)
          ? kRaceBlankRecords
          : 0;

  // An earlier good run leaves yesterday's bulletins; then the board's users change.
  ScratchDirectory scratch(false);
  const std::string board = scratch.path();
  testing::WriteBoardIn(board, testing::NumberedUsers("OLD", 12, 1), blank_records);
  testing::WriteConfigIn(board, config);
  testing::ChildRun earlier = testing::RunChild({board, {}, {}, {}, {}});
  ASSERT_TRUE(earlier.exit.exited && earlier.exit.exit_code == 0) << earlier.errors;
  const std::vector<board::BoardUser> users = testing::NumberedUsers("NEW", 12, 2);
  testing::ReplaceUserFileIn(board, users, blank_records);

  // What a good run on today's board writes.
  ScratchDirectory reference(false);
  testing::WriteBoardIn(reference.path(), users);
  testing::WriteConfigIn(reference.path(), config);
  testing::ChildRun good = testing::RunChild({reference.path(), {}, {}, {}, {}});
  ASSERT_TRUE(good.exit.exited && good.exit.exit_code == 0) << good.errors;
  const FileSnapshot todays = testing::SnapshotFiles(reference.path());
  ASSERT_NE(todays.at(kTopAns), testing::ReadBytes(board + "/" + kTopAns))
      << "today's bulletins must differ from yesterday's, or a rewrite would go unseen";

  row.prepare(board);
  restore_ = {board, board + "/BULLETIN"};
  testing::HandOver(board, user);
  FileSnapshot expected = testing::SnapshotFiles(board);
  for (const std::string& name : row.rewritten) expected[name] = todays.at(name);

  int exit_code = -1;
  std::string report;
  std::string stopped_at;
  switch (row.drive) {
    case Drive::kGeneration: {
      ChildOptions options{board, {}, {}, {}, user};
      if (row.limit_file_size) {
        const std::uint64_t limit_bytes = todays.at(kTopAns).size() / 2;
        ASSERT_GT(limit_bytes, todays.at(kRatioAns).size()) << "a list file must fit";
        options.file_size_limit_bytes = limit_bytes;
      }
      testing::ChildRun run = testing::RunChild(options);
      ASSERT_NE(run.exit.exit_code, testing::kChildSetupFailed)
          << "the child could not enter the board directory or change its user";
      ASSERT_TRUE(run.exit.exited) << "ended by signal " << run.exit.signal << "\n" << run.errors;
      exit_code = run.exit.exit_code;
      report = run.errors;
      break;
    }
    case Drive::kConfigurationMode: {
      std::string command = std::string(user ? "setpriv --reuid=" + std::to_string(*user) +
                                                   " --regid=" + std::to_string(*user) +
                                                   " --clear-groups "
                                             : "") +
                            QUILBEX_BINARY + " /C";
      testing::TmuxSession session(command, board);
      ASSERT_TRUE(session.WaitForText("Quilbex - Main Config Menu")) << session.Capture();
      ASSERT_TRUE(testing::SetUpBulletin(session, '1', "ab", "changed")) << session.Capture();
      session.Type("q");
      std::optional<int> code = session.WaitForExit();
      ASSERT_TRUE(code.has_value()) << session.Capture();
      exit_code = *code;
      report = Joined(session.Capture());
      break;
    }
    case Drive::kShrinkWhileRead:
    case Drive::kGrowWhileRead: {
      // On a busy machine the whole pass can go by unseen; that run then wrote today's
      // bulletins, so yesterday's are put back and the race is run again.
      RaceResult race;
      for (int attempt = 1; attempt <= kRaceAttempts; ++attempt) {
        race = RaceUserFile(board, row.drive == Drive::kShrinkWhileRead);
        if (race.stopped_at != kNotStopped) break;
        PutBack(board, expected);
      }
      ASSERT_NE(race.stopped_at, kNotStopped)
          << "the run read all of USERS.DAT before it could be stopped";
      ASSERT_TRUE(race.exit && race.exit->exited) << race.errors;
      stopped_at = race.stopped_at;
      exit_code = race.exit->exit_code;
      report = race.errors;
      expected[testing::kBoardUserFile] = race.user_file;
      break;
    }
  }

  SCOPED_TRACE(stopped_at.empty() ? "" : "USERS.DAT changed at " + stopped_at);
  EXPECT_EQ(exit_code, row.exit_code) << report;
  for (const std::string& part : row.message_parts) {
    EXPECT_NE(report.find(part), std::string::npos) << "missing \"" << part << "\" in:\n" << report;
  }
  if (row.message_parts.empty()) {
    EXPECT_EQ(report, "");
  }
  EXPECT_EQ(testing::DescribeChanges(expected, testing::SnapshotFiles(board)), "");
  EXPECT_TRUE(testing::LeftoverFiles(board).empty())
      << "left behind: " << ::testing::PrintToString(testing::LeftoverFiles(board));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quilbex
