// The real binary run as root's nightly job among files that others planted or linked:
// each row plants one thing at or beside a bulletin, runs the program, and checks the exit
// code, the message, that nothing outside the expected files changed its bytes, type,
// owner or mode (the system's /dev/null included), and that no temporary file is left.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
using testing::ScratchDirectory;

// No row may wait on anything: every run is given this long.
constexpr int kRunTimeoutMs = 5000;
// The board's owner on a real host, not root.
constexpr uid_t kBoardUser = 1234;
constexpr gid_t kBoardGroup = 1234;
constexpr mode_t kBoardMode = 0660;
// A date long past, to see whether a bulletin was rewritten.
constexpr std::time_t kOldDate = 1000000000;
// Each sync of the run is held this long, so a signal can land while the temporary
// bulletins stand written beside the old ones; each rename a little, so that a signal
// lands among them.
constexpr int kHeldSyncUs = 1500000;
constexpr int kHeldRenameUs = 200000;

// Under the scratch root: the board, and a directory outside it that links point into.
constexpr const char* kBoard = "board";
constexpr const char* kOutside = "outside";
constexpr const char* kDevNull = "/dev/null";

constexpr const char* kTopAns = "board/BULLETIN/TOP.ANS";
constexpr const char* kTopMsg = "board/BULLETIN/TOP.MSG";
constexpr const char* kRatioAns = "board/BULLETIN/RATIO.ANS";
constexpr const char* kRatioMsg = "board/BULLETIN/RATIO.MSG";
constexpr const char* kConfig = "board/QUILBEX.CFG";

// What is at a name, as the host sees it: type, owner, mode and what it holds (a link's
// target, a device's number).
struct Entry {
  mode_t type = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  std::string content;
  ino_t inode = 0;
  std::time_t modified = 0;
};
using HostSnapshot = std::map<std::string, Entry>;

Entry EntryAt(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) throw std::runtime_error("cannot lstat " + path);
  Entry entry{info.st_mode & S_IFMT, info.st_uid, info.st_gid, info.st_mode & 07777, {},
              info.st_ino, info.st_mtime};
  if (S_ISREG(info.st_mode)) entry.content = testing::ReadBytes(path);
  if (S_ISLNK(info.st_mode)) entry.content = "-> " + fs::read_symlink(path).string();
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) entry.content = std::to_string(info.st_rdev);
  return entry;
}

// Every name under the root (links not followed) and /dev/null.
HostSnapshot SnapshotHost(const std::string& root) {
  HostSnapshot snapshot;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(item.path(), root).string();
    snapshot[name] = EntryAt(item.path().string());
  }
  snapshot[kDevNull] = EntryAt(kDevNull);
  return snapshot;
}

std::string Describe(const Entry& entry) {
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(entry.mode));
  return "type " + std::to_string(entry.type) + ", " + std::to_string(entry.owner) + ":" +
         std::to_string(entry.group) + ", mode " + mode + ", " +
         std::to_string(entry.content.size()) + " bytes";
}

// What differs, one line per name ("" when nothing does). Dates are not compared here.
std::string DescribeDifferences(const HostSnapshot& expected, const HostSnapshot& actual) {
  std::string changes;
  for (const auto& [name, want] : expected) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      changes += name + ": gone\n";
      continue;
    }
    const Entry& got = found->second;
    if (got.type != want.type || got.owner != want.owner || got.group != want.group ||
        got.mode != want.mode || got.content != want.content) {
      changes += name + ": " + Describe(got) + " instead of " + Describe(want) +
                 (got.content != want.content ? ", other bytes" : "") + "\n";
    }
  }
  for (const auto& [name, entry] : actual) {
    if (expected.count(name) == 0) changes += name + ": appeared\n";
  }
  return changes;
}

// Temporary files and list files left anywhere under the root, links not followed, but
// for those the row planted.
std::vector<std::string> Leftovers(const std::string& root, const std::vector<std::string>& planted) {
  std::vector<std::string> left;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string file_name = item.path().filename().string();
    const std::string name = item.path().lexically_relative(root).string();
    const bool leftover = file_name.ends_with(".tmp") || file_name.ends_with(".$$$");
    if (leftover && std::find(planted.begin(), planted.end(), name) == planted.end()) {
      left.push_back(name);
    }
  }
  return left;
}

int CountTemporaryBulletins(const std::string& directory) {
  int count = 0;
  std::error_code ignored;
  for (const auto& item : fs::directory_iterator(directory, ignored)) {
    if (item.path().filename().string().rfind(".quilbex-", 0) == 0) ++count;
  }
  return count;
}

struct Board {
  std::string root;
  std::map<std::string, std::string> todays;  // today's bytes of each bulletin file
  std::string At(const std::string& name) const { return root + "/" + name; }
};

// How a row starts the binary.
enum class Drive {
  kGeneration,          // a generation run without a terminal
  kConfigurationMode,   // QUILBEX /C in tmux: one change, then Q (which saves)
  kSignalWhileWriting,  // a signal while the temporary bulletins are being synced
  kKillThenRun,         // SIGKILL at that moment, then a whole run
  kSignalWhileRenaming,  // a signal once the first bulletin file is renamed into place
};

struct Rewritten {
  const char* name;      // under the root
  const char* bulletin;  // whose bytes of today it holds afterwards
};

struct UnsafeCase {
  const char* name;
  Drive drive;
  void (*plant)(const Board& board);
  int signal_number;
  int exit_code;
  std::vector<std::string> message_parts;  // on standard error ({} means it is empty)
  std::vector<Rewritten> rewritten;        // names that hold today's bytes afterwards
  std::vector<std::string> may_go;         // planted names a run may remove
  void (*verify)(const Board& board) = nullptr;  // what else the row proves
  std::vector<std::string> changed = {};   // names whose bytes change, their kind not
};

const std::vector<Rewritten> kRatioRewritten = {{kRatioAns, kRatioAns}, {kRatioMsg, kRatioMsg}};
const std::vector<Rewritten> kAllRewritten = {
    {kTopAns, kTopAns}, {kTopMsg, kTopMsg}, {kRatioAns, kRatioAns}, {kRatioMsg, kRatioMsg}};

config::ConfigRecord BoardConfig() {
  return testing::ConfigWithBulletins(
      {{1, "TOP", config::kAllContents}, {2, "RATIO", config::ContentsBit(5)}});
}

// The bulletin file `name` moved outside the board, a symbolic link left in its place.
void LinkOutside(const Board& board, const char* name, const std::string& outside_name) {
  fs::rename(board.At(name), board.At(std::string(kOutside) + "/" + outside_name));
  fs::create_symlink("../../outside/" + outside_name, board.At(name));
}

void PlantFifo(const Board& board, const char* name) {
  fs::remove(board.At(name));
  ASSERT_EQ(::mkfifo(board.At(name).c_str(), 0644), 0);
}

void LinkToDevNull(const Board& board, const char* name) {
  fs::remove(board.At(name));
  fs::create_symlink(kDevNull, board.At(name));
}

void HardLinkOutside(const Board& board, const char* name) {
  fs::create_hard_link(board.At(name), board.At("outside/hard"));
}

void ExpectHardLinkKept(const Board& board, const char* name) {
  EXPECT_EQ(fs::hard_link_count(board.At(name)), 2u);
  EXPECT_TRUE(fs::equivalent(board.At(name), board.At("outside/hard")));
}

void GiveToBoardUser(const std::string& path) {
  ASSERT_EQ(::chown(path.c_str(), kBoardUser, kBoardGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), kBoardMode), 0);
}

void SetOldDate(const std::string& path) {
  const timeval times[2] = {{kOldDate, 0}, {kOldDate, 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

void ExpectOldDate(const Board& board, const char* name) {
  struct stat info {};
  ASSERT_EQ(::stat(board.At(name).c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, kOldDate) << name << " was rewritten";
}

// Bulletin 2's file name as QUILBEX.CFG would hold it after damage.
void NameBulletinTwo(const Board& board, std::string_view name) {
  config::ConfigRecord config = BoardConfig();
  config.FileName[1].Assign(name);
  testing::WriteConfigIn(board.At(kBoard), config);
}

// A leftover of a run killed on the spot, and one that a live run still holds.
int g_held_fd = -1;
void PlantLeftovers(const Board& board) {
  testing::WriteBytes(board.At("board/BULLETIN/.quilbex-deadbeef.tmp"), "killed run");
  testing::WriteBytes(board.At("board/BULLETIN/.quilbex-livelive.tmp"), "live run");
  g_held_fd = ::open(board.At("board/BULLETIN/.quilbex-livelive.tmp").c_str(), O_RDONLY);
  ASSERT_GE(g_held_fd, 0);
  ASSERT_EQ(::flock(g_held_fd, LOCK_EX), 0);
  // Of the right name but no regular file: never removed, never followed.
  fs::create_symlink("../../outside/victim", board.At("board/BULLETIN/.quilbex-symlink1.tmp"));
  testing::WriteBytes(board.At("outside/victim"), "not the board's");
}

// The bulletin directory on a small disk that holds TOP.ANS's new bytes but not its .MSG.
std::string g_mounted;
void FillDiskBetweenAnsAndMsg(const Board& board) {
  const std::string bulletins = board.At("board/BULLETIN");
  const std::string kept = board.At("outside/kept");
  fs::rename(bulletins, kept);
  fs::create_directory(bulletins);
  if (::mount("quilbex-test", bulletins.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs (not root?): " << std::strerror(errno);
  }
  g_mounted = bulletins;
  for (const auto& item : fs::directory_iterator(kept)) {
    fs::copy_file(item.path(), bulletins + "/" + item.path().filename().string());
  }
  fs::remove_all(kept);
  const auto pages = [](std::size_t bytes) { return (bytes + 4095) / 4096; };
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(bulletins.c_str(), &disk), 0);
  const std::uint64_t free_pages = disk.f_bavail * disk.f_frsize / 4096;
  const std::uint64_t ans_pages = pages(board.todays.at(kTopAns).size());
  ASSERT_GT(free_pages, ans_pages);
  // Bulletin 2 fits in the room bulletin 1 gives back when it is dropped.
  ASSERT_LE(pages(board.todays.at(kRatioAns).size()) + pages(board.todays.at(kRatioMsg).size()),
            ans_pages);
  testing::WriteBytes(bulletins + "/FILLER", std::string((free_pages - ans_pages) * 4096, 'x'));
}

const UnsafeCase kUnsafeCases[] = {
    {"AnsLinkedToAFileOutside", Drive::kGeneration,
     [](const Board& b) { LinkOutside(b, kTopAns, "top.ans"); }, 0, 0, {},
     {{"outside/top.ans", kTopAns}, {kTopMsg, kTopMsg}, {kRatioAns, kRatioAns}, {kRatioMsg, kRatioMsg}},
     {}},
    {"MsgLinkedToAFileOutside", Drive::kGeneration,
     [](const Board& b) { LinkOutside(b, kTopMsg, "top.msg"); }, 0, 0, {},
     {{kTopAns, kTopAns}, {"outside/top.msg", kTopMsg}, {kRatioAns, kRatioAns}, {kRatioMsg, kRatioMsg}},
     {}},
    {"DanglingAnsLink", Drive::kGeneration,
     [](const Board& b) {
       fs::remove(b.At(kTopAns));
       fs::create_symlink("../../outside/missing", b.At(kTopAns));
     },
     0, 2, {"Bulletin 1 file BULLETIN\\TOP.ANS", "is a link to ../../outside/missing, which does not exist; it was left as it is"},
     kRatioRewritten, {}},
    {"FifoAtTheAns", Drive::kGeneration, [](const Board& b) { PlantFifo(b, kTopAns); }, 0, 2,
     {"Bulletin 1 file BULLETIN\\TOP.ANS", "is a FIFO, not a file; it was left as it is"},
     kRatioRewritten, {}},
    // The .ANS could be written, but the pair changes together: neither does.
    {"FifoAtTheMsg", Drive::kGeneration, [](const Board& b) { PlantFifo(b, kTopMsg); }, 0, 2,
     {"Bulletin 1 file BULLETIN\\TOP.MSG", "is a FIFO, not a file; it was left as it is"},
     kRatioRewritten, {}},
    {"AnsLinkedToDevNull", Drive::kGeneration, [](const Board& b) { LinkToDevNull(b, kTopAns); },
     0, 2, {"Bulletin 1 file BULLETIN\\TOP.ANS", "is a link to /dev/null, a character device, not a file; it was left as it is"},
     kRatioRewritten, {}},
    // A sysop who turns the .MSG copies off with a link to /dev/null keeps /dev/null.
    {"MsgLinkedToDevNull", Drive::kGeneration, [](const Board& b) { LinkToDevNull(b, kTopMsg); },
     0, 2, {"Bulletin 1 file BULLETIN\\TOP.MSG", "is a link to /dev/null, a character device, not a file; it was left as it is"},
     kRatioRewritten, {}},
    // Rewritten in place: both names are still one file, with today's bytes.
    {"AnsWithASecondHardLink", Drive::kGeneration,
     [](const Board& b) { HardLinkOutside(b, kTopAns); }, 0, 0, {},
     {{kTopAns, kTopAns}, {"outside/hard", kTopAns}, {kTopMsg, kTopMsg}, {kRatioAns, kRatioAns},
      {kRatioMsg, kRatioMsg}},
     {}, [](const Board& b) { ExpectHardLinkKept(b, kTopAns); }},
    {"MsgWithASecondHardLink", Drive::kGeneration,
     [](const Board& b) { HardLinkOutside(b, kTopMsg); }, 0, 0, {},
     {{kTopAns, kTopAns}, {kTopMsg, kTopMsg}, {"outside/hard", kTopMsg}, {kRatioAns, kRatioAns},
      {kRatioMsg, kRatioMsg}},
     {}, [](const Board& b) { ExpectHardLinkKept(b, kTopMsg); }},
    // Nothing is written through a name planted where a list file goes.
    {"ListFileNameLinkedOutside", Drive::kGeneration,
     [](const Board& b) {
       testing::WriteBytes(b.At("outside/victim"), "not the board's");
       fs::create_symlink("../outside/victim", b.At("board/TOPPOST.$$$"));
     },
     0, 0, {}, kAllRewritten, {"board/TOPPOST.$$$"}},
    // The board reads its bulletins as its own user: a root run keeps owner, group and mode.
    {"BulletinsOfTheBoardUserStayTheirs", Drive::kGeneration,
     [](const Board& b) {
       for (const char* name : {kTopAns, kTopMsg, kRatioAns, kRatioMsg}) GiveToBoardUser(b.At(name));
     },
     0, 0, {}, kAllRewritten, {}},
    {"ConfigurationOfTheBoardUserStaysTheirs", Drive::kConfigurationMode,
     [](const Board& b) { GiveToBoardUser(b.At(kConfig)); }, 0, 0, {}, {}, {}, nullptr, {kConfig}},
    {"EmptyFileName", Drive::kGeneration, [](const Board& b) { NameBulletinTwo(b, ""); }, 0, 2,
     {"Bulletin 2 not written: it has no file name in QUILBEX.CFG"},
     {{kTopAns, kTopAns}, {kTopMsg, kTopMsg}}, {}},
    {"FileNameCutByANul", Drive::kGeneration,
     [](const Board& b) { NameBulletinTwo(b, std::string_view("RA\0IO", 5)); }, 0, 2,
     {"Bulletin 2 not written: its file name RA^@IO in QUILBEX.CFG holds the control character 0"},
     {{kTopAns, kTopAns}, {kTopMsg, kTopMsg}}, {}},
    {"SigtermWhileTheBulletinsAreWritten", Drive::kSignalWhileWriting, nullptr, SIGTERM,
     128 + SIGTERM, {"Quilbex: interrupted by SIGTERM; the bulletins were not changed"}, {}, {}},
    {"SighupWhileTheBulletinsAreWritten", Drive::kSignalWhileWriting, nullptr, SIGHUP,
     128 + SIGHUP, {"Quilbex: interrupted by SIGHUP; the bulletins were not changed"}, {}, {}},
    {"SigquitWhileTheBulletinsAreWritten", Drive::kSignalWhileWriting, nullptr, SIGQUIT,
     128 + SIGQUIT, {"Quilbex: interrupted by SIGQUIT; the bulletins were not changed"}, {}, {}},
    {"SigintWhileTheBulletinsAreWritten", Drive::kSignalWhileWriting, nullptr, SIGINT,
     128 + SIGINT, {"Quilbex: interrupted by SIGINT; the bulletins were not changed"}, {}, {}},
    // The renames are few and quick: a signal waits for them, and so never parts a
    // bulletin's .ANS from its .MSG; then the report names what was replaced.
    {"SigtermWhileTheBulletinsAreRenamed", Drive::kSignalWhileRenaming, nullptr, SIGTERM,
     128 + SIGTERM,
     {"Quilbex: interrupted by SIGTERM; already replaced: ", "BULLETIN/TOP.ANS, ",
      "BULLETIN/TOP.MSG, ", "BULLETIN/RATIO.ANS, ", "BULLETIN/RATIO.MSG; the other bulletins were not changed"},
     kAllRewritten, {}},
    {"SigkillWhileTheBulletinsAreWrittenThenARun", Drive::kKillThenRun, nullptr, SIGKILL, 0, {},
     kAllRewritten, {}},
    // Only what no live run holds goes; a link of that name is neither followed nor removed.
    {"LeftoversOfAKilledRunGo", Drive::kGeneration, PlantLeftovers, 0, 0, {}, kAllRewritten,
     {"board/BULLETIN/.quilbex-deadbeef.tmp", "board/BULLETIN/.quilbex-livelive.tmp",
      "board/BULLETIN/.quilbex-symlink1.tmp"},
     [](const Board& b) {
       EXPECT_FALSE(fs::exists(fs::symlink_status(b.At("board/BULLETIN/.quilbex-deadbeef.tmp"))));
       EXPECT_TRUE(fs::is_regular_file(b.At("board/BULLETIN/.quilbex-livelive.tmp")));
       EXPECT_TRUE(fs::is_symlink(b.At("board/BULLETIN/.quilbex-symlink1.tmp")));
       ::close(g_held_fd);
     }},
    {"FullDiskBetweenAnsAndMsg", Drive::kGeneration, FillDiskBetweenAnsAndMsg, 0, 2,
     {"Bulletin 1 file BULLETIN\\TOP.MSG", "No space left on device"}, kRatioRewritten, {}},
    // The board marks bulletins new by their date: an unchanged one keeps it.
    {"UnchangedBulletinsKeepTheirDate", Drive::kGeneration,
     [](const Board& b) {
       for (const char* name : {kTopAns, kTopMsg, kRatioAns, kRatioMsg}) {
         testing::WriteBytes(b.At(name), b.todays.at(name));
         SetOldDate(b.At(name));
       }
     },
     0, 0, {}, {}, {},
     [](const Board& b) {
       for (const char* name : {kTopAns, kTopMsg, kRatioAns, kRatioMsg}) ExpectOldDate(b, name);
     }},
};

void PrintTo(const UnsafeCase& row, std::ostream* out) { *out << row.name; }

class UnsafeOutputs : public ::testing::TestWithParam<UnsafeCase> {
 protected:
  void TearDown() override {
    if (!g_mounted.empty()) ::umount2(g_mounted.c_str(), MNT_DETACH);
    g_mounted.clear();
  }
};

// The pid of the only child of `parent` (the program under strace).
pid_t ChildOf(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

struct Ended {
  testing::ChildExit exit;
  std::string errors;
};

// Runs the program under strace with every call of one kind held (each sync before it
// starts, or each rename after it is done), and sends `signal_number` to it once `caught`
// says that the moment has come.
std::optional<Ended> SignalWhileHeld(const std::string& board, const std::string& held_call,
                                     int signal_number, const std::function<bool()>& caught) {
  const std::string delay = held_call == "renameat2" ? "delay_exit=" + std::to_string(kHeldRenameUs)
                                                     : "delay_enter=" + std::to_string(kHeldSyncUs);
  ChildOptions options{board, {}, {}, {}, {}};
  options.arguments = {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + held_call,
                       "-e", "inject=" + held_call + ":" + delay,
                       QUILBEX_BINARY};
  ChildProcess child(options, "/usr/bin/strace");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunTimeoutMs);
  while (!caught()) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const pid_t program = ChildOf(child.pid());
  if (program <= 0 || ::kill(program, signal_number) != 0) return std::nullopt;
  std::optional<testing::ChildExit> exit = child.Wait(kRunTimeoutMs);
  if (!exit) return std::nullopt;
  return Ended{*exit, child.Errors()};
}

// The signal once the run's four temporary bulletins stand written beside the old ones.
std::optional<Ended> SignalWhileWriting(const std::string& board, int signal_number) {
  return SignalWhileHeld(board, "fsync", signal_number,
                         [&] { return CountTemporaryBulletins(board + "/BULLETIN") == 4; });
}

// The signal once the first bulletin file is renamed into place.
std::optional<Ended> SignalWhileRenaming(const Board& board, int signal_number) {
  return SignalWhileHeld(board.At(kBoard), "renameat2", signal_number, [&] {
    return testing::ReadBytes(board.At(kTopAns)) == board.todays.at(kTopAns);
  });
}

// Changes bulletin 1's file name in configuration mode and leaves with Q, which saves.
std::optional<Ended> ChangeInConfigurationMode(const std::string& board) {
  testing::TmuxSession session(std::string(QUILBEX_BINARY) + " /C", board);
  if (!session.WaitForText("Quilbex - Main Config Menu")) return std::nullopt;
  session.Type("1");
  if (!session.WaitForText("Activate this Bulletin ?")) return std::nullopt;
  session.Type("y");
  if (!session.WaitForText("(ex:'ABCDE')")) return std::nullopt;
  session.Type("ab");
  session.Press("Enter");
  if (!session.WaitForText("Without extension !!")) return std::nullopt;
  session.Type("changed");
  session.Press("Enter");
  if (!session.WaitForText("CHANGED")) return std::nullopt;
  session.Type("q");
  std::optional<int> code = session.WaitForExit(kRunTimeoutMs);
  if (!code) return std::nullopt;
  return Ended{{true, *code, 0}, ""};
}

TEST_P(UnsafeOutputs, RefusesOrReplacesAndTouchesNothingElse) {
  const UnsafeCase& row = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "the rows plant other owners and devices: root only";
  const bool traced = row.drive == Drive::kSignalWhileWriting ||
                      row.drive == Drive::kKillThenRun || row.drive == Drive::kSignalWhileRenaming;
  if (traced && !fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
  if (row.drive == Drive::kConfigurationMode && !testing::TmuxAvailable()) {
    GTEST_SKIP() << "tmux is not installed";
  }

  // Yesterday's bulletins, then the board's users change.
  ScratchDirectory scratch(false);
  Board board{scratch.path(), {}};
  const std::string board_directory = board.At(kBoard);
  fs::create_directory(board.At(kOutside));
  const config::ConfigRecord config = BoardConfig();
  testing::WriteBoardIn(board_directory, testing::NumberedUsers("OLD", 12, 1));
  testing::WriteConfigIn(board_directory, config);
  testing::ChildRun earlier = testing::RunChild({board_directory, {}, {}, {}, {}}, kRunTimeoutMs);
  ASSERT_TRUE(earlier.exit.exited && earlier.exit.exit_code == 0) << earlier.errors;
  const std::vector<board::BoardUser> users = testing::NumberedUsers("NEW", 12, 2);
  testing::ReplaceUserFileIn(board_directory, users);

  // What a good run on today's board writes.
  ScratchDirectory reference(false);
  testing::WriteBoardIn(reference.path(), users);
  testing::WriteConfigIn(reference.path(), config);
  testing::ChildRun good = testing::RunChild({reference.path(), {}, {}, {}, {}}, kRunTimeoutMs);
  ASSERT_TRUE(good.exit.exited && good.exit.exit_code == 0) << good.errors;
  for (const char* name : {kTopAns, kTopMsg, kRatioAns, kRatioMsg}) {
    board.todays[name] = testing::ReadBytes(reference.path() + "/" + (name + 6));
    ASSERT_NE(board.todays[name], testing::ReadBytes(board.At(name))) << name << " must change";
  }

  if (row.plant != nullptr) row.plant(board);
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  HostSnapshot expected = SnapshotHost(board.root);
  for (const Rewritten& file : row.rewritten) expected[file.name].content = board.todays.at(file.bulletin);

  std::optional<Ended> ended;
  auto started = std::chrono::steady_clock::now();
  switch (row.drive) {
    case Drive::kGeneration: {
      testing::ChildRun run = testing::RunChild({board_directory, {}, {}, {}, {}}, kRunTimeoutMs);
      ended = Ended{run.exit, run.errors};
      break;
    }
    case Drive::kConfigurationMode:
      ended = ChangeInConfigurationMode(board_directory);
      break;
    case Drive::kSignalWhileWriting:
      ended = SignalWhileWriting(board_directory, row.signal_number);
      break;
    case Drive::kSignalWhileRenaming:
      ended = SignalWhileRenaming(board, row.signal_number);
      break;
    case Drive::kKillThenRun: {
      std::optional<Ended> killed = SignalWhileWriting(board_directory, SIGKILL);
      ASSERT_TRUE(killed.has_value()) << "the run was not caught while writing";
      EXPECT_GT(CountTemporaryBulletins(board_directory + "/BULLETIN"), 0)
          << "a run killed on the spot leaves its temporary bulletins";
      testing::ChildRun run = testing::RunChild({board_directory, {}, {}, {}, {}}, kRunTimeoutMs);
      ended = Ended{run.exit, run.errors};
      break;
    }
  }
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(ended.has_value()) << "the run did not end, or was not caught while writing";
  EXPECT_LT(took, std::chrono::milliseconds(2 * kRunTimeoutMs));

  EXPECT_TRUE(ended->exit.exited) << "ended by signal " << ended->exit.signal;
  EXPECT_EQ(ended->exit.exit_code, row.exit_code) << ended->errors;
  for (const std::string& part : row.message_parts) {
    EXPECT_NE(ended->errors.find(part), std::string::npos)
        << "missing \"" << part << "\" in:\n" << ended->errors;
  }
  if (row.message_parts.empty()) {
    EXPECT_EQ(ended->errors, "");
  }

  if (row.verify != nullptr) row.verify(board);
  HostSnapshot actual = SnapshotHost(board.root);
  for (const std::string& name : row.may_go) {
    if (actual.count(name) == 0) expected.erase(name);
  }
  for (const std::string& name : row.changed) {
    ASSERT_EQ(actual.count(name), 1u) << name << " is gone";
    EXPECT_NE(actual[name].content, expected[name].content) << name << " was not written";
    expected[name].content = actual[name].content;
  }
  EXPECT_EQ(DescribeDifferences(expected, actual), "");
  EXPECT_EQ(Leftovers(board.root, row.may_go), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Plants, UnsafeOutputs, ::testing::ValuesIn(kUnsafeCases),
                         [](const ::testing::TestParamInfo<UnsafeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quilbex
