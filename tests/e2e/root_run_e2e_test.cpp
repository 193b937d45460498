// The real binary started by root on a board that belongs to an unprivileged user, with a
// second unprivileged user on the host who owns nothing of it: whatever either of them
// plants, holds or squats, the run neither reads nor writes a file of root's, never mixes
// a bulletin's two files, and never waits for someone who cannot write the board. Each row
// checks the exit code, the message and that every file but those it names is unchanged.
//
// The two users are numbers without a password entry (64001, 64002), so nothing is added
// to the machine: the run then names them "user 64001".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/config_record.h"
#include "files/files.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::FileSnapshot;
using testing::ScratchDirectory;

constexpr uid_t kBoardUser = 64001;
constexpr uid_t kOtherUser = 64002;
constexpr int kRunTimeoutMs = 30000;

// Names under the scratch directory.
constexpr const char* kBoard = "board";
constexpr const char* kSecond = "second";  // a second configuration directory
constexpr const char* kSecret = "secret";  // root's, 0600
constexpr const char* kRootDirectory = "rootdir";
constexpr const char* kTopAns = "board/BULLETIN/TOP.ANS";
constexpr const char* kTopMsg = "board/BULLETIN/TOP.MSG";
constexpr const char* kRatioAns = "board/BULLETIN/RATIO.ANS";
constexpr const char* kRatioMsg = "board/BULLETIN/RATIO.MSG";
const std::vector<std::string> kBulletins = {kTopAns, kTopMsg, kRatioAns, kRatioMsg};
constexpr const char* kSecretBytes = "ROOT-ONLY-BYTES-QZX";

config::ConfigRecord BoardConfig() {
  return testing::ConfigWithBulletins(
      {{1, "TOP", config::kAllContents}, {2, "RATIO", config::ContentsBit(5)}});
}

// Who owns the board.
enum class Owner {
  kBoardUser,  // the whole tree: the run takes the board user's rights
  kRoot,       // the configuration directory is root's, DATA and BULLETIN the board user's:
               // the run stays root, and the link rule keeps it safe
};

struct Scene {
  std::string root;
  Owner owner = Owner::kBoardUser;
  std::string At(const std::string& name) const { return root + "/" + name; }
};

void GiveTo(const std::string& path, uid_t user) {
  std::error_code ignored;
  // What cannot be given away shows in the row that needed it.
  if (::lchown(path.c_str(), user, user) != 0) return;
  if (!fs::is_directory(fs::symlink_status(path, ignored))) return;
  for (const auto& entry : fs::recursive_directory_iterator(path, ignored)) {
    if (::lchown(entry.path().c_str(), user, user) != 0) return;
  }
}

// The board's files owned as `scene.owner` says.
void SetOwners(const Scene& scene) {
  if (scene.owner == Owner::kBoardUser) {
    GiveTo(scene.At(kBoard), kBoardUser);
    return;
  }
  GiveTo(scene.At(kBoard), 0);
  GiveTo(scene.At("board/DATA"), kBoardUser);
  GiveTo(scene.At("board/BULLETIN"), kBoardUser);
}

// A symbolic link made by `user`, as a planted one would be.
void PlantLink(const std::string& target, const std::string& link, uid_t user) {
  std::error_code ignored;
  fs::remove(link, ignored);
  fs::create_symlink(target, link);
  ASSERT_EQ(::lchown(link.c_str(), user, user), 0);
}

// In a child: `user`'s rights, no supplementary groups (nothing to do for ourselves).
bool BecomeUser(uid_t user) {
  if (user == ::geteuid()) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
}

// Runs `work` in a child with `user`'s rights; its exit code (0 when `work` is true).
int RunAs(uid_t user, const std::function<bool()>& work) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!BecomeUser(user)) ::_exit(126);
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child of `user` that runs `hold` (which takes its locks or names) and then keeps them
// until the object goes.
class HeldByUser {
 public:
  HeldByUser(uid_t user, const std::function<bool()>& hold) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      if (!BecomeUser(user)) ::_exit(126);
      const char answer = hold() ? 'y' : 'n';
      if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    held_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~HeldByUser() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

struct Ended {
  testing::ChildExit exit;
  std::string errors;
  std::chrono::milliseconds took{0};
};

Ended RunGeneration(const Scene& scene, std::vector<std::string> environment = {},
                    std::vector<std::string> arguments = {}) {
  ChildOptions options{scene.At(kBoard), std::move(arguments), std::move(environment), {}, {}};
  const auto start = std::chrono::steady_clock::now();
  testing::ChildRun run = testing::RunChild(options, kRunTimeoutMs);
  return {run.exit, run.errors,
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                start)};
}

// The shim that makes chosen calls fail, and what it needs beside the sanitizers.
std::vector<std::string> Fault(const std::string& fault) {
  return {std::string("LD_PRELOAD=") + QUILBEX_FAULT_SHIM, "QUILBEX_TEST_FAULT=" + fault,
          "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
}

// What a row ends with, beside the files.
struct Expected {
  int exit_code = 0;
  std::vector<std::string> message_parts;  // on standard error; {} means it is empty
  std::vector<std::string> changed;        // names whose bytes change; all others stay
};

struct RootCase {
  const char* name;
  Owner owner;
  bool root_only;  // needs root to set up (a board of another user, chattr, setuid)
  void (*plant)(const Scene& scene);
  // Runs the binary as the row needs; fails the test itself where a step does not come.
  Ended (*drive)(const Scene& scene);
  Expected expected;
  void (*verify)(const Scene& scene) = nullptr;
};

Ended Generation(const Scene& scene) { return RunGeneration(scene); }

void NoPlant(const Scene&) {}

// Bulletin 1's .MSG cannot be replaced.
void MakeMsgImmutable(const Scene& scene) {
  int fd = ::open(scene.At(kTopMsg).c_str(), O_RDONLY);
  int flags = 0;
  bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
             (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) ::close(fd);
  if (!set) GTEST_SKIP() << "this file system has no immutable files (chattr +i)";
}

void ClearImmutable(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  int flags = 0;
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0) ::close(fd);
}

// Every lock the second user can take on what she can open: flock on the directories and
// files, fcntl read locks on the files; the lock file itself she cannot open.
bool TakeEveryLockShe_can(const std::string& board) {
  std::vector<int> held;
  std::error_code ignored;
  std::vector<fs::path> paths = {board};
  for (const auto& entry : fs::recursive_directory_iterator(board, ignored))
    paths.push_back(entry.path());
  for (const fs::path& path : paths) {
    const bool lock_file = path.filename() == files::kLockFileName;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (lock_file && fd >= 0) return false;  // she must not be able to open it
    if (fd < 0) continue;
    ::flock(fd, LOCK_EX | LOCK_NB);
    struct flock range {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    ::fcntl(fd, F_SETLK, &range);
    held.push_back(fd);  // kept open, so the locks stay
  }
  return held.size() > 3;
}

Ended WithTheSecondUsersLocks(const Scene& scene) {
  HeldByUser locks(kOtherUser, [&] { return TakeEveryLockShe_can(scene.At(kBoard)); });
  EXPECT_TRUE(locks.held()) << "she takes her locks, and cannot open the lock file";
  Ended ended = RunGeneration(scene);
  EXPECT_LT(ended.took.count(), 10000) << "the run waited for her locks";
  return ended;
}

// The abstract socket name the session guard once used, squatted by the second user.
bool SquatSessionName(const std::string& board) {
  struct stat info {};
  if (::stat(board.c_str(), &info) != 0) return false;
  const std::string name = "quilbex-configuration-session:" + std::to_string(info.st_dev) + ":" +
                           std::to_string(info.st_ino);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  return fd >= 0 &&
         ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0 &&
         ::listen(fd, 1) == 0;
}

// Her own QUILBEX /C, then a squatted name: the board's /C still opens.
Ended SessionsOfTheSecondUser(const Scene& scene) {
  Ended ended;
  if (!testing::TmuxAvailable() || !fs::exists("/usr/bin/setpriv")) {
    ADD_FAILURE() << "tmux and setpriv are needed";
    return ended;
  }
  {
    testing::TmuxSession hers("/usr/bin/setpriv --reuid=64002 --regid=64002 --clear-groups " +
                                  std::string(QUILBEX_BINARY) + " /C",
                              scene.At(kBoard));
    EXPECT_EQ(hers.WaitForExit(kRunTimeoutMs), std::optional<int>(2)) << hers.Capture();
  }
  HeldByUser squatter(kOtherUser, [&] { return SquatSessionName(scene.At(kBoard)); });
  EXPECT_TRUE(squatter.held());
  testing::TmuxSession sysop(QUILBEX_BINARY + std::string(" /C"), scene.At(kBoard));
  EXPECT_TRUE(sysop.WaitForText("Quilbex - Main Config Menu", 10000)) << sysop.Capture();
  sysop.Type("q");
  std::optional<int> code = sysop.WaitForExit(kRunTimeoutMs);
  ended.exit.exited = code.has_value();
  ended.exit.exit_code = code.value_or(-1);
  return ended;
}

// A session held, then a second one started in a network namespace of its own.
Ended SecondSessionInAnotherNetworkNamespace(const Scene& scene) {
  Ended ended;
  if (!testing::TmuxAvailable() || !fs::exists("/usr/bin/unshare")) {
    ADD_FAILURE() << "tmux and unshare are needed";
    return ended;
  }
  testing::TmuxSession first(QUILBEX_BINARY + std::string(" /C"), scene.At(kBoard));
  EXPECT_TRUE(first.WaitForText("Quilbex - Main Config Menu", 10000)) << first.Capture();
  {
    testing::TmuxSession second("/usr/bin/unshare -n " + std::string(QUILBEX_BINARY) + " /C",
                                scene.At(kBoard));
    EXPECT_EQ(second.WaitForExit(kRunTimeoutMs), std::optional<int>(2)) << second.Capture();
    EXPECT_TRUE(second.WaitForText("a configuration session is already open")) << second.Capture();
  }
  first.Type("q");
  std::optional<int> code = first.WaitForExit(kRunTimeoutMs);
  ended.exit.exited = code.has_value();
  ended.exit.exit_code = code.value_or(-1);
  return ended;
}

// SIGTERM while the run waits for the lock that the board user's other run holds.
Ended SigtermWhileWaitingForTheLock(const Scene& scene) {
  const uid_t owner = ::geteuid() != 0                   ? ::geteuid()
                      : scene.owner == Owner::kBoardUser ? kBoardUser
                                                         : 0;
  HeldByUser other_run(owner, [&] {
    static files::DirectoryLock lock;
    return lock.Acquire(scene.At(kBoard), std::chrono::seconds(5)).has_value();
  });
  EXPECT_TRUE(other_run.held());
  ChildOptions options{scene.At(kBoard), {}, {}, {}, {}};
  testing::ChildProcess child(options);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  child.Signal(SIGTERM);
  Ended ended;
  ended.exit = child.Wait(kRunTimeoutMs).value_or(testing::ChildExit{});
  ended.errors = child.Errors();
  return ended;
}

// SIGTERM the moment the run takes the board user's rights, before it opens a board file.
Ended SigtermBeforeAnythingIsTouched(const Scene& scene) {
  Ended ended;
  if (!fs::exists("/usr/bin/strace")) {
    ADD_FAILURE() << "strace is needed";
    return ended;
  }
  ChildOptions options{scene.At(kBoard),
                       {"-f", "-qq", "-o", "/dev/null", "-e", "trace=setuid", "-e",
                        "inject=setuid:signal=SIGTERM", QUILBEX_BINARY},
                       {"ASAN_OPTIONS=detect_leaks=0"},
                       {},
                       {}};
  testing::ChildProcess traced(options, "/usr/bin/strace");
  ended.exit = traced.Wait(kRunTimeoutMs).value_or(testing::ChildExit{});
  ended.errors = traced.Errors();
  return ended;
}

// Two configuration directories whose host records name one bulletin directory: run A
// held at each rename under strace, run B started meanwhile.
Ended TwoConfigurationsOneBulletinDirectory(const Scene& scene) {
  Ended ended;
  if (!fs::exists("/usr/bin/strace")) {
    ADD_FAILURE() << "strace is needed";
    return ended;
  }
  ChildOptions held{scene.At(kBoard),
                    {"-f", "-qq", "-o", "/dev/null", "-e", "trace=renameat2", "-e",
                     "inject=renameat2:delay_exit=400000", QUILBEX_BINARY},
                    // The leak checker of a sanitizer build cannot work under ptrace.
                    {"ASAN_OPTIONS=detect_leaks=0"},
                    {},
                    {}};
  testing::ChildProcess first(held, "/usr/bin/strace");
  // Once A's first file is in place, B starts.
  const std::string first_ans = testing::ReadBytes(scene.At(kTopAns));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunTimeoutMs);
  while (testing::ReadBytes(scene.At(kTopAns)) == first_ans &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  testing::ChildRun second = testing::RunChild({scene.At(kSecond), {}, {}, {}, {}}, kRunTimeoutMs);
  std::optional<testing::ChildExit> first_exit = first.Wait(kRunTimeoutMs);
  EXPECT_TRUE(first_exit && first_exit->exited && first_exit->exit_code == 0) << first.Errors();
  ended.exit = second.exit;
  ended.errors = second.errors + first.Errors();
  return ended;
}

// The second configuration directory: other users, BULLETIN a link to the board's.
void PlantSecondConfiguration(const Scene& scene) {
  const std::string second = scene.At(kSecond);
  testing::WriteBoardIn(second, testing::NumberedUsers("TWO", 12, 3));
  testing::WriteConfigIn(second, BoardConfig());
  fs::remove_all(second + "/BULLETIN");
  fs::create_symlink("../board/BULLETIN", second + "/BULLETIN");
  GiveTo(second, scene.owner == Owner::kBoardUser ? kBoardUser : 0);
}

// Each pair is whole: the .MSG holds what the .ANS beside it was converted into, as the
// second run wrote them both.
void ExpectPairsOfTheSecondRun(const Scene& scene) {
  ScratchDirectory reference(false);
  testing::WriteBoardIn(reference.path(), testing::NumberedUsers("TWO", 12, 3));
  testing::WriteConfigIn(reference.path(), BoardConfig());
  testing::ChildRun run = testing::RunChild({reference.path(), {}, {}, {}, {}}, kRunTimeoutMs);
  ASSERT_EQ(run.exit.exit_code, 0) << run.errors;
  for (const std::string& name : kBulletins) {
    const std::string file = fs::path(name).filename().string();
    EXPECT_EQ(testing::ReadBytes(scene.At(name)),
              testing::ReadBytes(reference.path() + "/BULLETIN/" + file))
        << name << " is not the second run's";
  }
}

// A first night under root's umask 077: the board (and everyone it shows them to) can
// read the new bulletins.
void RemoveBulletins(const Scene& scene) {
  for (const std::string& name : kBulletins) fs::remove(scene.At(name));
}

Ended GenerationUnderUmask077(const Scene& scene) {
  const mode_t previous = ::umask(077);
  Ended ended = RunGeneration(scene);
  ::umask(previous);
  return ended;
}

void ExpectReadableBulletins(const Scene& scene) {
  struct stat directory {};
  ASSERT_EQ(::stat(scene.At("board/BULLETIN").c_str(), &directory), 0);
  for (const std::string& name : kBulletins) {
    struct stat info {};
    ASSERT_EQ(::stat(scene.At(name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 07777, 0644u) << name;
    EXPECT_EQ(info.st_gid, directory.st_gid) << name;
  }
  EXPECT_EQ(RunAs(kOtherUser, [&] { return testing::ReadBytes(scene.At(kTopAns)).size() > 0; }), 0)
      << "a caller's user reads the bulletin";
}

void ExpectLockFileOfTheBoardUser(const Scene& scene) {
  struct stat info {};
  ASSERT_EQ(::lstat(scene.At(std::string("board/BULLETIN/") + files::kLockFileName).c_str(), &info),
            0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, kBoardUser);
}

// The bulletin directory's name in RENEGADE.DAT with DEL in it.
void PutDelIntoTheBulletinPath(const Scene& scene) {
  const std::string path = scene.At("board/RENEGADE.DAT");
  std::string bytes = testing::ReadBytes(path);
  const std::size_t at = bytes.find("BULLETIN\\");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 4] = '\x7f';
  testing::WriteBytes(path, bytes);
}

// On a board of root's: the bulletin directory named one level down, in the board user's
// BULLETIN, where she swaps it for a link to a directory of root's.
void PlantLinkedBulletinSubdirectory(const Scene& scene) {
  const std::string path = scene.At("board/RENEGADE.DAT");
  std::string bytes = testing::ReadBytes(path);
  const std::string old_name = "BULLETIN\\";
  const std::string new_name = "BULLETIN\\M\\";
  const std::size_t at = bytes.find(old_name);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(static_cast<unsigned char>(bytes[at - 1]), old_name.size());
  bytes[at - 1] = static_cast<char>(new_name.size());
  bytes.replace(at, new_name.size(), new_name);
  testing::WriteBytes(path, bytes);
  PlantLink(scene.At(kRootDirectory), scene.At("board/BULLETIN/M"), kBoardUser);
}

void ExpectNothingMadeInRootsDirectory(const Scene& scene) {
  EXPECT_EQ(testing::SortedNames(scene.At(kRootDirectory)), std::vector<std::string>{"keep"});
}

// quilbex.toml beside QUILBEX.CFG, the board's like its other files.
void WriteSettings(const Scene& scene, const std::string& text) {
  const std::string path = scene.At("board/quilbex.toml");
  testing::WriteBytes(path, text);
  if (scene.owner == Owner::kBoardUser) GiveTo(path, kBoardUser);
}

// A directory made for a row, owned by `user` with `mode`.
void MakeDirectoryOf(const std::string& path, uid_t user, fs::perms mode) {
  fs::create_directories(path);
  ASSERT_EQ(::chown(path.c_str(), user, user), 0);
  fs::permissions(path, mode);
}

// On a board of root's: the web directory in the second user's tree, which she swaps for
// a link to a directory of root's.
void PlantLinkedWebDirectory(const Scene& scene) {
  MakeDirectoryOf(scene.At("webhome"), kOtherUser, fs::perms(0755));
  PlantLink(scene.At(kRootDirectory), scene.At("webhome/www"), kOtherUser);
  WriteSettings(scene, "[web]\ndirectory = \"" + scene.At("webhome/www") + "\"\n");
}

// A web directory shared with others (root's, world-writable and sticky), where the second
// user puts a link at bulletin 1's page towards the board's USERS.DAT. The board user's
// lock file is there from an earlier night.
void PlantLinkInASharedWebDirectory(const Scene& scene) {
  MakeDirectoryOf(scene.At("shared"), 0, fs::perms(01777));
  const std::string lock = scene.At(std::string("shared/") + files::kLockFileName);
  testing::WriteBytes(lock, "");
  fs::permissions(lock, fs::perms(0600));
  GiveTo(lock, kBoardUser);
  PlantLink("../board/DATA/USERS.DAT", scene.At("shared/TOP.html"), kOtherUser);
  WriteSettings(scene, "[web]\ndirectory = \"" + scene.At("shared") + "\"\n");
}

// The bulletin directory writable by its group, where the second user puts a link at
// bulletin 1 towards a file of hers in a directory of hers that anyone may write.
void PlantLinkInAGroupWritableBulletinDirectory(const Scene& scene) {
  fs::permissions(scene.At("board/BULLETIN"), fs::perms(0775));
  MakeDirectoryOf(scene.At("herdir"), kOtherUser, fs::perms(0777));
  testing::WriteBytes(scene.At("herdir/notes"), "her notes");
  GiveTo(scene.At("herdir/notes"), kOtherUser);
  PlantLink(scene.At("herdir/notes"), scene.At(kTopAns), kOtherUser);
}

void PlantDeepSettings(const Scene& scene) {
  std::string header = "[a";
  for (int part = 1; part < 300000; ++part) header += ".b";
  WriteSettings(scene, header + "]\n");
}

void PlantNulInTheWebDirectory(const Scene& scene) {
  MakeDirectoryOf(scene.At("www"), ::geteuid() == 0 ? kBoardUser : ::geteuid(), fs::perms(0755));
  WriteSettings(scene, "[web]\ndirectory = \"" + scene.At("www") + "\\u0000x\"\n");
}

// A period whose text would ring, clear the screen and forge a line of its own.
void PlantControlBytesInAPeriod(const Scene& scene) {
  WriteSettings(scene, "[bulletin.1]\nperiod = \"7 days\\u0007\\u001B[2J\\nQuilbex: forged\"\n");
}

// Bulletin 2's name in QUILBEX.CFG holds ESC and DEL.
void PlantControlBytesInABulletinName(const Scene& scene) {
  config::ConfigRecord config = BoardConfig();
  config.FileName[1].Assign("RA\x1b[2J\x7f");
  testing::WriteConfigIn(scene.At(kBoard), config);
  if (scene.owner == Owner::kBoardUser) GiveTo(scene.At("board/QUILBEX.CFG"), kBoardUser);
}

// Every old file an exchange left behind stays: the run says where, and the next run
// (without the fault) removes them.
Ended OldFilesThatCannotBeRemoved(const Scene& scene) {
  Ended ended = RunGeneration(scene, Fault("unlinkat:1+:EIO"));
  EXPECT_EQ(testing::LeftoverFiles(scene.root).size(), kBulletins.size())
      << "each old bulletin stays under its temporary name";
  Ended next = RunGeneration(scene);
  EXPECT_EQ(next.exit.exit_code, 0) << next.errors;
  EXPECT_EQ(next.errors, "");
  return ended;
}

// "chown -R 64001 board": the board user's, its group still root's.
void GiveTheBoardToAnOwnerWithoutAccountInGroupRoot(const Scene& scene) {
  std::error_code ignored;
  ASSERT_EQ(::lchown(scene.At(kBoard).c_str(), kBoardUser, 0), 0);
  for (const auto& entry : fs::recursive_directory_iterator(scene.At(kBoard), ignored)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), kBoardUser, 0), 0);
  }
}

const RootCase kRootCases[] = {
    // The board user's link at a bulletin, at root's file: the run works as her, and may
    // not write where she may not.
    {"LinkedBulletinOfTheBoardUser",
     Owner::kBoardUser,
     true,
     [](const Scene& s) { PlantLink(s.At(kSecret), s.At(kTopAns), kBoardUser); },
     Generation,
     {2, {"Bulletin 1 file BULLETIN\\TOP.ANS", "as user 64001"}, {kRatioAns, kRatioMsg}}},
    // The same under a board of root's: the link rule refuses it.
    {"LinkedMsgOnARootBoard",
     Owner::kRoot,
     true,
     [](const Scene& s) { PlantLink(s.At(kSecret), s.At(kTopMsg), kBoardUser); },
     Generation,
     {2,
      {"Bulletin 1 file BULLETIN\\TOP.MSG", "is a link to ",
       "the link is user 64001's, its target user root's", "it was left as it is"},
      {kRatioAns, kRatioMsg}}},
    {"LinkedUserFileOfTheBoardUser",
     Owner::kBoardUser,
     true,
     [](const Scene& s) { PlantLink(s.At(kSecret), s.At("board/DATA/USERS.DAT"), kBoardUser); },
     Generation,
     {2, {"DATA\\USERS.DAT", "Permission denied (as user 64001)"}, {}}},
    {"LinkedUserFileOnARootBoard",
     Owner::kRoot,
     true,
     [](const Scene& s) { PlantLink(s.At(kSecret), s.At("board/DATA/USERS.DAT"), kBoardUser); },
     Generation,
     {2, {"DATA\\USERS.DAT", "the link is user 64001's, its target user root's"}, {}}},
    // QUILBEX.CFG at root's file: configuration mode never gets to a save through it.
    {"LinkedConfigurationForConfigurationMode",
     Owner::kBoardUser,
     true,
     [](const Scene& s) { PlantLink(s.At(kSecret), s.At("board/QUILBEX.CFG"), kBoardUser); },
     [](const Scene& s) { return RunGeneration(s, {}, {"/C"}); },
     {2, {"QUILBEX.CFG", "Permission denied (as user 64001)"}, {}}},
    // The bulletin directory swapped for a link to a directory of root's.
    {"LinkedBulletinDirectory",
     Owner::kBoardUser,
     true,
     [](const Scene& s) {
       fs::rename(s.At("board/BULLETIN"), s.At("board/OLDBULL"));
       PlantLink(s.At(kRootDirectory), s.At("board/BULLETIN"), kBoardUser);
     },
     Generation,
     {2, {"Permission denied: cannot create files in", "as user 64001"}, {}}},
    {"LinkedBulletinDirectoryOnARootBoard",
     Owner::kRoot,
     true,
     PlantLinkedBulletinSubdirectory,
     Generation,
     {2, {"cannot lock ", "is a link to ", "the link is user 64001's, its target user root's"}, {}},
     ExpectNothingMadeInRootsDirectory},
    // A .MSG that cannot be replaced leaves its .ANS as it was.
    {"ImmutableMsg",
     Owner::kBoardUser,
     true,
     MakeMsgImmutable,
     Generation,
     {2,
      {"Bulletin 1 file", "TOP.MSG", "TOP.ANS and ", "TOP.MSG were left as they were"},
      {kRatioAns, kRatioMsg}},
     [](const Scene& s) { ClearImmutable(s.At(kTopMsg)); }},
    // The .MSG's rename fails every way a file system fails it: the .ANS is put back.
    {"MsgRenameFailsWithExdev",
     Owner::kBoardUser,
     false,
     NoPlant,
     [](const Scene& s) { return RunGeneration(s, Fault("rename:2:EXDEV")); },
     {2,
      {"Bulletin 1 file BULLETIN\\TOP.MSG", "cannot be written: Invalid cross-device link",
       "were left as they were"},
      {kRatioAns, kRatioMsg}}},
    {"MsgRenameFailsWithEnospc",
     Owner::kBoardUser,
     false,
     NoPlant,
     [](const Scene& s) { return RunGeneration(s, Fault("rename:2:ENOSPC")); },
     {2, {"No space left on device", "were left as they were"}, {kRatioAns, kRatioMsg}}},
    {"MsgRenameFailsWithEio",
     Owner::kBoardUser,
     false,
     NoPlant,
     [](const Scene& s) { return RunGeneration(s, Fault("rename:2:EIO")); },
     {2, {"Input/output error", "were left as they were"}, {kRatioAns, kRatioMsg}}},
    {"MsgRenameFailsWithEacces",
     Owner::kBoardUser,
     false,
     NoPlant,
     [](const Scene& s) { return RunGeneration(s, Fault("rename:2:EACCES")); },
     {2, {"Permission denied", "were left as they were"}, {kRatioAns, kRatioMsg}}},
    {"MsgRenameFailsWithEintr",
     Owner::kBoardUser,
     false,
     NoPlant,
     [](const Scene& s) { return RunGeneration(s, Fault("rename:2:EINTR")); },
     {2, {"Interrupted system call", "were left as they were"}, {kRatioAns, kRatioMsg}}},
    // A first night: the new .ANS goes again when its .MSG cannot be put beside it.
    {"FirstNightMsgRenameFails",
     Owner::kBoardUser,
     false,
     RemoveBulletins,
     [](const Scene& s) { return RunGeneration(s, Fault("rename:2:EIO")); },
     {2, {"Input/output error", "were left as they were"}, {kRatioAns, kRatioMsg}}},
    // Where the file system cannot exchange two names, the files are renamed over as before.
    {"NoExchangeOnThisFileSystem",
     Owner::kBoardUser,
     false,
     NoPlant,
     [](const Scene& s) { return RunGeneration(s, Fault("renameat2:1+:EINVAL")); },
     {0, {}, kBulletins}},
    // Two configurations that share one bulletin directory run one after the other.
    {"TwoConfigurationsOneBulletinDirectory",
     Owner::kBoardUser,
     false,
     PlantSecondConfiguration,
     TwoConfigurationsOneBulletinDirectory,
     {0, {}, kBulletins},
     ExpectPairsOfTheSecondRun},
    // Her locks on everything she can open delay nothing.
    {"SecondUsersLocksDelayNothing",
     Owner::kBoardUser,
     true,
     NoPlant,
     WithTheSecondUsersLocks,
     {0, {}, kBulletins},
     ExpectLockFileOfTheBoardUser},
    {"SecondUsersLocksDelayNothingOnARootBoard",
     Owner::kRoot,
     true,
     NoPlant,
     WithTheSecondUsersLocks,
     {0, {}, kBulletins}},
    {"SecondUsersSessionsKeepNobodyOut",
     Owner::kBoardUser,
     true,
     NoPlant,
     SessionsOfTheSecondUser,
     {0, {}, {}}},
    {"SecondSessionInAnotherNetworkNamespace",
     Owner::kBoardUser,
     true,
     NoPlant,
     SecondSessionInAnotherNetworkNamespace,
     {0, {}, {}}},
    // A file system without locks: the run says so, and leaves no temporary file.
    {"NoLocksFromTheSecondOn",
     Owner::kBoardUser,
     false,
     NoPlant,
     [](const Scene& s) { return RunGeneration(s, Fault("lock:2+:ENOLCK")); },
     {2, {"cannot lock ", "BULLETIN: the file system of ", "does not lock files"}, {}}},
    {"NoLocksOfTheTemporaryFiles",
     Owner::kBoardUser,
     false,
     NoPlant,
     [](const Scene& s) { return RunGeneration(s, Fault("lock:3+:ENOLCK")); },
     {2, {"Bulletin 1 file", "Bulletin 2 file", "BULLETIN does not lock files"}, {}}},
    // A generation run writes nothing into its own directory: one that takes no files,
    // and holds no lock file yet, is no fault.
    {"CurrentDirectoryThatTakesNoFiles",
     Owner::kBoardUser,
     false,
     [](const Scene& s) {
       fs::remove(s.At(std::string("board/") + files::kLockFileName));
       fs::permissions(s.At(kBoard), fs::perms(0555));
     },
     Generation,
     {0, {}, kBulletins},
     [](const Scene& s) { fs::permissions(s.At(kBoard), fs::perms(0755)); }},
    {"DelInTheBulletinPath",
     Owner::kBoardUser,
     false,
     PutDelIntoTheBulletinPath,
     Generation,
     {2, {"holds the control character 127"}, {}}},
    {"SigtermWhileWaitingForTheLock",
     Owner::kBoardUser,
     false,
     NoPlant,
     SigtermWhileWaitingForTheLock,
     {128 + SIGTERM, {"Quilbex: interrupted by SIGTERM"}, {}}},
    {"SigtermBeforeAnythingIsTouched",
     Owner::kBoardUser,
     true,
     NoPlant,
     SigtermBeforeAnythingIsTouched,
     {128 + SIGTERM, {"Quilbex: interrupted by SIGTERM before anything was written"}, {}}},
    // The web directory swapped for a link to a directory of root's, on a board of root's.
    {"LinkedWebDirectoryOnARootBoard",
     Owner::kRoot,
     true,
     PlantLinkedWebDirectory,
     Generation,
     {2,
      {"Web directory ", "webhome/www is a link to ",
       "the link is user 64002's, its target user root's", "no web page was written"},
      kBulletins},
     ExpectNothingMadeInRootsDirectory},
    // A link of the second user in a shared web directory: followed by nobody.
    {"LinkInASharedWebDirectory",
     Owner::kBoardUser,
     true,
     PlantLinkInASharedWebDirectory,
     Generation,
     {2,
      {"Web page of bulletin 1 file ", "TOP.html is a link to ../board/DATA/USERS.DAT",
       "the link is user 64002's, in ", "which others may write"},
      {kTopAns, kTopMsg, kRatioAns, kRatioMsg, "shared/RATIO.html", "shared/RATIO.json",
       "shared/index.html"}}},
    // The same in a bulletin directory its group may write.
    {"LinkInAGroupWritableBulletinDirectory",
     Owner::kBoardUser,
     true,
     PlantLinkInAGroupWritableBulletinDirectory,
     Generation,
     {2,
      {"Bulletin 1 file BULLETIN\\TOP.ANS", "the link is user 64002's, in ",
       "which others may write"},
      {kRatioAns, kRatioMsg}}},
    // A quilbex.toml deeper than the parser can go: said, where it is, before it is parsed.
    {"DeepSettings",
     Owner::kBoardUser,
     false,
     PlantDeepSettings,
     Generation,
     {2, {"quilbex.toml:1:2: this table header has more than 16 dotted parts"}, {}}},
    {"NulInTheWebDirectory",
     Owner::kBoardUser,
     false,
     PlantNulInTheWebDirectory,
     Generation,
     {2, {"quilbex.toml:2:13: [web] directory holds the control character 0"}, {}}},
    // Board text in messages shows its control bytes, and starts no line of its own.
    {"ControlBytesOfAPeriodInTheMessage",
     Owner::kBoardUser,
     false,
     PlantControlBytesInAPeriod,
     Generation,
     {2, {"not \"7 days^G^[[2J^JQuilbex: forged\""}, {}}},
    {"ControlBytesOfABulletinNameInShow",
     Owner::kBoardUser,
     false,
     PlantControlBytesInABulletinName,
     [](const Scene& s) {
       return RunGeneration(s, {}, {"--show", "NOPE"});
     },
     {2, {"the active ones are TOP, RA^[[2J^?"}, {}}},
    // Old bulletins that cannot be removed after the exchange: every bulletin is whole,
    // and the run says where each old one stays.
    {"OldFilesThatCannotBeRemoved",
     Owner::kBoardUser,
     false,
     NoPlant,
     OldFilesThatCannotBeRemoved,
     {0,
      {"Quilbex: warning: the old ", "TOP.ANS stays as ", "/.quilbex-",
       "which could not be removed: Input/output error", "Remove it (the next run removes it too)",
       "RATIO.MSG stays as "},
      kBulletins}},
    {"OwnerWithoutAnAccountInGroupRoot",
     Owner::kBoardUser,
     true,
     GiveTheBoardToAnOwnerWithoutAccountInGroupRoot,
     Generation,
     {2, {"user 64001, who has no account on this host, and to group root", "chgrp"}, {}}},
    {"Umask077OnTheFirstNight",
     Owner::kBoardUser,
     true,
     RemoveBulletins,
     GenerationUnderUmask077,
     {0, {}, kBulletins},
     ExpectReadableBulletins},
};

void PrintTo(const RootCase& row, std::ostream* out) { *out << row.name; }

class RootRun : public ::testing::TestWithParam<RootCase> {};

// Everything under the scene by name: bytes, kind, mode and owner.
FileSnapshot SnapshotScene(const Scene& scene) {
  FileSnapshot snapshot = testing::SnapshotKinds(scene.root);
  for (const auto& [name, bytes] : testing::SnapshotFiles(scene.root))
    snapshot[name + " bytes"] = bytes;
  return snapshot;
}

TEST_P(RootRun, TouchesNoFileOfAnotherAndMixesNoPair) {
  const RootCase& row = GetParam();
  const bool root = ::geteuid() == 0;
  if (row.root_only && !root)
    GTEST_SKIP() << "needs root: the run's rights switch and a second user";
  ScratchDirectory scratch(false);
  fs::permissions(scratch.path(), fs::perms(0755));
  Scene scene{scratch.path(), row.owner};
  testing::WriteBoardIn(scene.At(kBoard), testing::NumberedUsers("OLD", 12, 1));
  testing::WriteConfigIn(scene.At(kBoard), BoardConfig());
  testing::WriteBytes(scene.At(kSecret), kSecretBytes);
  fs::permissions(scene.At(kSecret), fs::perms(0600));
  fs::create_directory(scene.At(kRootDirectory));
  testing::WriteBytes(scene.At("rootdir/keep"), "root's");
  if (root) SetOwners(scene);
  // Yesterday's bulletins, then the board's users change.
  Ended yesterday = RunGeneration(scene);
  ASSERT_EQ(yesterday.exit.exit_code, 0) << yesterday.errors;
  testing::ReplaceUserFileIn(scene.At(kBoard), testing::NumberedUsers("NEW", 12, 2));
  if (root) SetOwners(scene);
  row.plant(scene);
  if (::testing::Test::IsSkipped()) return;

  const FileSnapshot before = SnapshotScene(scene);
  const Ended ended = row.drive(scene);
  const FileSnapshot after = SnapshotScene(scene);
  if (row.verify != nullptr) row.verify(scene);

  EXPECT_TRUE(ended.exit.exited) << "ended by signal " << ended.exit.signal;
  EXPECT_EQ(ended.exit.exit_code, row.expected.exit_code) << ended.errors;
  if (row.expected.message_parts.empty()) {
    EXPECT_EQ(ended.errors, "");
  }
  for (const std::string& part : row.expected.message_parts) {
    EXPECT_NE(ended.errors.find(part), std::string::npos) << "missing \"" << part << "\" in:\n"
                                                          << ended.errors;
  }
  EXPECT_EQ(ended.errors.find(kSecretBytes), std::string::npos);
  // Board text in a message shows its control bytes; only the message's own lines end.
  for (unsigned char c : ended.errors) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F)) << "the raw byte " << int{c} << " in:\n"
                                                       << ended.errors;
  }
  for (const std::string& name : kBulletins) {
    // A planted link stays a link (the snapshots show it): what it points at is no bulletin.
    if (fs::is_regular_file(fs::symlink_status(scene.At(name)))) {
      EXPECT_EQ(testing::ReadBytes(scene.At(name)).find(kSecretBytes), std::string::npos) << name;
    }
  }
  // Every file but the changed ones as it was; the changed ones only in their bytes.
  FileSnapshot expected = before;
  FileSnapshot actual = after;
  for (const std::string& name : row.expected.changed) {
    EXPECT_NE(before.count(name + " bytes") ? before.at(name + " bytes") : "",
              after.count(name + " bytes") ? after.at(name + " bytes") : "")
        << name << " was not written";
    expected.erase(name + " bytes");
    actual.erase(name + " bytes");
    if (!before.count(name)) {  // a first night: the file is new
      expected.erase(name);
      actual.erase(name);
    }
  }
  EXPECT_EQ(testing::DescribeChanges(expected, actual), "");
  EXPECT_EQ(testing::LeftoverFiles(scene.root), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Rows, RootRun, ::testing::ValuesIn(kRootCases),
                         [](const ::testing::TestParamInfo<RootCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace quilbex
