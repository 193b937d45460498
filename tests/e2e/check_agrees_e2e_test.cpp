// quilbex --check against the night it promises: each row spoils one thing of a board, a
// night runs on one copy and the check on its twin, and the two must agree. A night that
// refuses (exit 2) has a check that refuses too and names the same file; a check that
// passes has a night that works. A refusal the run learns is a row here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board/board_writer.h"
#include "config/config_record.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

constexpr std::size_t kRenegade140Bytes = 11471;

// Bulletin 3 counts the week: the night keeps a history beside QUILBEX.CFG.
constexpr const char* kWeekly = "[bulletin.3]\nperiod = \"week\"\n";
constexpr const char* kWeb = "[web]\ndirectory = \"WEB\"\n";
// A web directory and a history: the night writes feed.xml too.
constexpr const char* kWebWithHistory =
    "[web]\ndirectory = \"WEB\"\n[bulletin.3]\nperiod = \"week\"\n";

// A Renegade 1.40 board on drive C: with bulletins 1 and 3 active, as a sysop sets one up.
void WriteBoard(const std::string& dir, const char* toml) {
  testing::WriteBoardIn(dir, testing::NumberedUsers("USER", 12, 1), 0, host::kRenegade119Layout,
                        kRenegade140Bytes);
  ASSERT_TRUE(board::WriteHostConfigFile(dir + "/RENEGADE.DAT", "C:\\DATA\\", "C:\\BULLETIN\\",
                                         host::kRenegade119Layout, kRenegade140Bytes));
  testing::WriteConfigIn(
      dir, testing::ConfigWithBulletins({{1, "BULL1", config::kAllContents}, {3, "BULL3", 1}},
                                        "C:\\RENEGADE.DAT"));
  if (*toml != '\0') testing::WriteBytes(dir + "/quilbex.toml", toml);
  if (std::string(toml).find(kWeb) != std::string::npos) fs::create_directory(dir + "/WEB");
}

void Mode(const std::string& path, unsigned mode) {
  fs::permissions(path, static_cast<fs::perms>(mode));
}
void Link(const std::string& target, const std::string& path) {
  fs::remove_all(path);
  fs::create_symlink(target, path);
}
void Directory(const std::string& path) {
  fs::remove_all(path);
  fs::create_directory(path);
}
void Fifo(const std::string& path) {
  fs::remove_all(path);
  testing::MakeFifo(path);
}
void Lock(const std::string& path, unsigned mode) {
  fs::remove_all(path);
  testing::WriteBytes(path, "");
  Mode(path, mode);
}

// The name of the snapshot a night run now writes.
std::string TodaysSnapshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char name[32];
  std::strftime(name, sizeof name, "%Y-%m-%d.qhs", &local);
  return name;
}

struct BoardFault {
  const char* name;
  const char* toml;  // quilbex.toml, "" for none
  // Spoils the board before it is handed to the user who runs it.
  void (*spoil)(const std::string& dir);
  // What the night does here: 2 shows a refusal, 0 a board that still works.
  int night_exit;
  // What the night's message and a PROBLEM line of the check both name, relative to the
  // twin's directory; "" when the night works.
  const char* named;
  // The check's PROBLEM lines where the night refuses: a row is one cause, which is one
  // line unless a row says otherwise.
  int problems = -1;
  bool maps_drive = true;
  // Run after the board is handed over, as root only: an owner the run does not expect.
  void (*as_root)(const std::string& dir) = nullptr;
};

const BoardFault kBoardFaults[] = {
    {"a good board", "", [](const std::string&) {}, 0, ""},
    {"a good board with a history and web pages",
     "[bulletin.3]\nperiod = \"week\"\n[web]\ndirectory = \"WEB\"\n", [](const std::string&) {}, 0,
     ""},
    // The inputs.
    {"host file missing", "", [](const std::string& d) { fs::remove(d + "/RENEGADE.DAT"); }, 2,
     "RENEGADE.DAT"},
    {"host file unreadable", "", [](const std::string& d) { Mode(d + "/RENEGADE.DAT", 0); }, 2,
     "RENEGADE.DAT"},
    {"host file a dangling link", "",
     [](const std::string& d) { Link("NOWHERE", d + "/RENEGADE.DAT"); }, 2, "RENEGADE.DAT"},
    {"host file a device", "", [](const std::string& d) { Link("/dev/null", d + "/RENEGADE.DAT"); },
     2, "RENEGADE.DAT"},
    {"host file a FIFO", "", [](const std::string& d) { Fifo(d + "/RENEGADE.DAT"); }, 2,
     "RENEGADE.DAT"},
    {"host file a directory", "", [](const std::string& d) { Directory(d + "/RENEGADE.DAT"); }, 2,
     "RENEGADE.DAT"},
    {"USERS.DAT missing", "", [](const std::string& d) { fs::remove(d + "/DATA/USERS.DAT"); }, 2,
     "DATA/USERS.DAT"},
    {"USERS.DAT unreadable", "", [](const std::string& d) { Mode(d + "/DATA/USERS.DAT", 0); }, 2,
     "DATA/USERS.DAT"},
    {"USERS.DAT a dangling link", "",
     [](const std::string& d) { Link("NOWHERE", d + "/DATA/USERS.DAT"); }, 2, "DATA/USERS.DAT"},
    {"USERS.DAT a device", "",
     [](const std::string& d) { Link("/dev/zero", d + "/DATA/USERS.DAT"); }, 2, "DATA/USERS.DAT"},
    {"USERS.DAT a FIFO", "", [](const std::string& d) { Fifo(d + "/DATA/USERS.DAT"); }, 2,
     "DATA/USERS.DAT"},
    {"USERS.DAT a directory", "", [](const std::string& d) { Directory(d + "/DATA/USERS.DAT"); }, 2,
     "DATA/USERS.DAT"},
    {"USERS.DAT holds no whole record", "",
     [](const std::string& d) { fs::resize_file(d + "/DATA/USERS.DAT", 100); }, 2, "DATA/USERS.DAT"},
    {"USERS.DAT ends in part of a record", "",
     [](const std::string& d) {
       fs::resize_file(d + "/DATA/USERS.DAT", fs::file_size(d + "/DATA/USERS.DAT") + 433);
     },
     0, ""},
    {"USERS.DAT a link of another user in a directory its group may write", "",
     [](const std::string& d) {
       Mode(d + "/DATA", 0775);
       fs::create_directory(d + "/hers");
       testing::WriteBytes(d + "/hers/USERS.DAT", testing::ReadBytes(d + "/DATA/USERS.DAT"));
       Link(d + "/hers/USERS.DAT", d + "/DATA/USERS.DAT");
     },
     2, "DATA/USERS.DAT", -1, true,
     [](const std::string& d) {
       for (const char* path : {"/hers", "/hers/USERS.DAT", "/DATA/USERS.DAT"}) {
         ASSERT_EQ(::lchown((d + path).c_str(), 1, 1), 0);
       }
       Mode(d + "/hers", 0777);
     }},
    {"data directory unreadable", "", [](const std::string& d) { Mode(d + "/DATA", 0); }, 2,
     "DATA/USERS.DAT"},
    {"QUILBEX.CFG a FIFO", "", [](const std::string& d) { Fifo(d + "/QUILBEX.CFG"); }, 2,
     "QUILBEX.CFG"},
    {"QUILBEX.CFG a dangling link", "",
     [](const std::string& d) { Link("NOWHERE", d + "/QUILBEX.CFG"); }, 2, "QUILBEX.CFG"},
    {"QUILBEX.CFG a directory", "", [](const std::string& d) { Directory(d + "/QUILBEX.CFG"); }, 2,
     "QUILBEX.CFG"},
    {"QUILBEX.CFG unreadable", "", [](const std::string& d) { Mode(d + "/QUILBEX.CFG", 0); }, 2,
     "QUILBEX.CFG"},
    {"QUILBEX.CFG short", "",
     [](const std::string& d) { fs::resize_file(d + "/QUILBEX.CFG", 100); }, 2, "QUILBEX.CFG"},
    {"quilbex.toml unreadable", kWeekly, [](const std::string& d) { Mode(d + "/quilbex.toml", 0); },
     2, "quilbex.toml"},
    {"quilbex.toml a FIFO", "", [](const std::string& d) { Fifo(d + "/quilbex.toml"); }, 2,
     "quilbex.toml"},
    {"quilbex.toml a directory", "", [](const std::string& d) { Directory(d + "/quilbex.toml"); },
     2, "quilbex.toml"},
    {"quilbex.toml a dangling link", "",
     [](const std::string& d) { Link("NOWHERE", d + "/quilbex.toml"); }, 2, "quilbex.toml"},
    // The settings' mistakes.
    {"quilbex.toml unknown key", "keep_dayz = 3\n", [](const std::string&) {}, 2,
     "quilbex.toml:1:"},
    {"quilbex.toml syntax", "exclude = [\"A\"\n", [](const std::string&) {}, 2, "quilbex.toml:"},
    {"quilbex.toml bad period", "[bulletin.3]\nperiod = \"fortnight\"\n", [](const std::string&) {},
     2, "quilbex.toml:2:"},
    {"quilbex.toml bulletin out of range", "[bulletin.9]\nperiod = \"week\"\n",
     [](const std::string&) {}, 2, "quilbex.toml:"},
    {"quilbex.toml web directory not a string", "[web]\ndirectory = 3\n", [](const std::string&) {},
     2, "quilbex.toml:2:"},
    {"quilbex.toml web directory with a control byte", "[web]\ndirectory = \"WEB\\u0007\"\n",
     [](const std::string&) {}, 2, "quilbex.toml:2:"},
    // The web directory.
    {"web directory missing", kWeb, [](const std::string& d) { fs::remove(d + "/WEB"); }, 2, "WEB"},
    {"web directory a file", kWeb, [](const std::string& d) { Lock(d + "/WEB", 0644); }, 2, "WEB"},
    {"web directory not writable", kWeb, [](const std::string& d) { Mode(d + "/WEB", 0555); }, 2,
     "WEB", 1},
    {"web directory the host's /etc", "[web]\ndirectory = \"/etc\"\n", [](const std::string&) {}, 2,
     "/etc"},
    {"web directory a dangling link", kWeb,
     [](const std::string& d) { Link("NOWHERE", d + "/WEB"); }, 2, "WEB"},
    {"web page a directory", kWeb, [](const std::string& d) { Directory(d + "/WEB/BULL1.html"); },
     2, "WEB/BULL1.html"},
    {"web index a FIFO", kWeb, [](const std::string& d) { Fifo(d + "/WEB/index.html"); }, 2,
     "WEB/index.html"},
    {"web feed a directory", kWebWithHistory,
     [](const std::string& d) { Directory(d + "/WEB/feed.xml"); }, 2, "WEB/feed.xml"},
    {"web feed a directory, no history kept", kWeb,
     [](const std::string& d) { Directory(d + "/WEB/feed.xml"); }, 0, ""},
    {"web lock file open to others", kWeb,
     [](const std::string& d) { Lock(d + "/WEB/.quilbex.lock", 0644); }, 2, "WEB/.quilbex.lock"},
    // The history.
    {"history cannot be made", kWeekly, [](const std::string& d) { Mode(d, 0555); }, 2,
     "quilbex-history", 1},
    {"history read-only", kWeekly,
     [](const std::string& d) {
       fs::create_directory(d + "/quilbex-history");
       Mode(d + "/quilbex-history", 0555);
     },
     2, "quilbex-history", 1},
    {"history unreadable", kWeekly,
     [](const std::string& d) {
       fs::create_directory(d + "/quilbex-history");
       Mode(d + "/quilbex-history", 0300);
     },
     2, "quilbex-history"},
    {"history a link", kWeekly,
     [](const std::string& d) {
       fs::create_directory(d + "/elsewhere");
       Link("elsewhere", d + "/quilbex-history");
     },
     2, "quilbex-history", 1},
    {"history a dangling link", kWeekly,
     [](const std::string& d) { Link("NOWHERE", d + "/quilbex-history"); }, 2, "quilbex-history",
     1},
    {"history a file", kWeekly, [](const std::string& d) { Lock(d + "/quilbex-history", 0644); }, 2,
     "quilbex-history", 1},
    {"history without a period", "",
     [](const std::string& d) { Lock(d + "/quilbex-history", 0644); }, 0, ""},
    {"today's snapshot a directory", kWeekly,
     [](const std::string& d) {
       fs::create_directory(d + "/quilbex-history");
       fs::create_directory(d + "/quilbex-history/" + TodaysSnapshot());
     },
     2, "quilbex-history/"},
    // Seven days, not the week: a week that began within a day and a half counts from now
    // and never looks at an older snapshot, so the row would depend on the day it runs.
    {"a baseline snapshot a directory", "keep_days = 1\n[bulletin.3]\nperiod = \"7 days\"\n",
     [](const std::string& d) {
       fs::create_directories(d + "/quilbex-history/2020-01-01.qhs/inside");
     },
     2, "quilbex-history/2020-01-01.qhs"},
    // The lock files.
    {"bulletin lock file open to others", "",
     [](const std::string& d) { Lock(d + "/BULLETIN/.quilbex.lock", 0644); }, 2,
     "BULLETIN/.quilbex.lock", 1},
    {"bulletin lock file a directory", "",
     [](const std::string& d) { Directory(d + "/BULLETIN/.quilbex.lock"); }, 2,
     "BULLETIN/.quilbex.lock", 1},
    {"bulletin lock file a FIFO", "",
     [](const std::string& d) { Fifo(d + "/BULLETIN/.quilbex.lock"); }, 2, "BULLETIN/.quilbex.lock",
     1},
    {"bulletin lock file a link", "",
     [](const std::string& d) { Link("/dev/null", d + "/BULLETIN/.quilbex.lock"); }, 2,
     "BULLETIN/.quilbex.lock", 1},
    {"board lock file open to others", "",
     [](const std::string& d) { Lock(d + "/.quilbex.lock", 0640); }, 2, ".quilbex.lock", 1},
    {"board lock file of another user", "",
     [](const std::string& d) { Lock(d + "/.quilbex.lock", 0600); }, 2, ".quilbex.lock", 1, true,
     [](const std::string& d) { ASSERT_EQ(::chown((d + "/.quilbex.lock").c_str(), 1, 1), 0); }},
    {"bulletin lock file of another user", "",
     [](const std::string& d) { Lock(d + "/BULLETIN/.quilbex.lock", 0600); }, 2,
     "BULLETIN/.quilbex.lock", 1, true,
     [](const std::string& d) {
       ASSERT_EQ(::chown((d + "/BULLETIN/.quilbex.lock").c_str(), 1, 1), 0);
     }},
    // The bulletins.
    {"bulletin directory missing", "",
     [](const std::string& d) { fs::remove_all(d + "/BULLETIN"); }, 2, "BULLETIN", 1},
    {"bulletin directory a file", "", [](const std::string& d) { Lock(d + "/BULLETIN", 0644); }, 2,
     "BULLETIN", 1},
    {"bulletin directory not writable", "",
     [](const std::string& d) { Mode(d + "/BULLETIN", 0555); }, 2, "BULLETIN", 1},
    {"bulletin directory not writable, its lock file there", "",
     [](const std::string& d) {
       Lock(d + "/BULLETIN/.quilbex.lock", 0600);
       Mode(d + "/BULLETIN", 0555);
     },
     2, "BULLETIN", 1},
    {"bulletin a directory", "", [](const std::string& d) { Directory(d + "/BULLETIN/BULL1.ANS"); },
     2, "BULLETIN/BULL1.ANS"},
    {"bulletin a FIFO", "", [](const std::string& d) { Fifo(d + "/BULLETIN/BULL3.MSG"); }, 2,
     "BULLETIN/BULL3.MSG"},
    {"bulletin a dangling link", "",
     [](const std::string& d) { Link("NOWHERE", d + "/BULLETIN/BULL1.MSG"); }, 2,
     "BULLETIN/BULL1.MSG"},
    {"bulletin a link to a device", "",
     [](const std::string& d) { Link("/dev/null", d + "/BULLETIN/BULL1.ANS"); }, 2,
     "BULLETIN/BULL1.ANS"},
    // Its group may write the directory: a link there is followed only when it is the
    // run's user's or the directory owner's.
    {"bulletin a link of another user in a directory its group may write", "",
     [](const std::string& d) {
       Mode(d + "/BULLETIN", 0775);
       fs::create_directory(d + "/hers");
       testing::WriteBytes(d + "/hers/notes", "her notes");
       Link(d + "/hers/notes", d + "/BULLETIN/BULL1.ANS");
     },
     2, "BULLETIN/BULL1.ANS", 1, true,
     [](const std::string& d) {
       for (const char* path : {"/hers", "/hers/notes", "/BULLETIN/BULL1.ANS"}) {
         ASSERT_EQ(::lchown((d + path).c_str(), 1, 1), 0);
       }
       Mode(d + "/hers", 0777);
     }},
    {"bulletin read-only, its directory writable", "",
     [](const std::string& d) { Lock(d + "/BULLETIN/BULL1.ANS", 0444); }, 0, ""},
    {"bulletin of another user in a sticky directory", "",
     [](const std::string& d) { Lock(d + "/BULLETIN/BULL1.ANS", 0644); }, 2, "BULLETIN/BULL1.ANS",
     1, true,
     [](const std::string& d) {
       ASSERT_EQ(::chown((d + "/BULLETIN/BULL1.ANS").c_str(), 2, 2), 0);
       ASSERT_EQ(::chown((d + "/BULLETIN").c_str(), 1, 1), 0);
       Mode(d + "/BULLETIN", 01777);
     }},
    // The environment.
    {"drive variable unset", "", [](const std::string&) {}, 2, "QUILBEX_DRIVE_C", -1, false},
    {"drive variable of the misc path unset", "",
     [](const std::string& d) {
       ASSERT_TRUE(board::WriteHostConfigFile(d + "/RENEGADE.DAT", "C:\\DATA\\", "D:\\BULLETIN\\",
                                              host::kRenegade119Layout, kRenegade140Bytes));
     },
     2, "QUILBEX_DRIVE_D"},
};

// The error lines of a night, the PROBLEM lines of a check, with the paths in the twin's
// directory written relative to it, as the night may name them.
std::string Named(std::string text, const std::string& dir, bool problems_only) {
  for (std::size_t at; (at = text.find(dir + "/")) != std::string::npos;)
    text.erase(at, dir.size() + 1);
  for (std::size_t at; (at = text.find(dir)) != std::string::npos;)
    text.replace(at, dir.size(), ".");
  if (!problems_only) return text;
  std::string problems;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind("PROBLEM: ", 0) == 0) problems += line + "\n";
    start = end + 1;
  }
  return problems;
}

int CountOf(const std::string& lines, const std::string& part) {
  int count = 0;
  for (std::size_t at = 0; (at = lines.find(part, at)) != std::string::npos; at += part.size())
    ++count;
  return count;
}

// The board as a row leaves it, handed to `user`.
std::string Twin(const ScratchDirectory& scratch, const BoardFault& row,
                 std::optional<uid_t> user) {
  const std::string dir = fs::canonical(scratch.path()).string();
  WriteBoard(dir, row.toml);
  // Handed over first, so what the row makes is the user's, like what a sysop makes.
  testing::HandOver(dir, user);
  if (user) {
    const uid_t uid = *user;
    // The row's files are made as the board's user would make them.
    EXPECT_EQ(::setegid(static_cast<gid_t>(uid)), 0);
    EXPECT_EQ(::seteuid(uid), 0);
    row.spoil(dir);
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(0), 0);
  } else {
    row.spoil(dir);
  }
  if (row.as_root != nullptr) row.as_root(dir);
  return dir;
}

void Restore(const std::string& dir) {
  std::error_code ignored;
  for (const char* sub : {"", "/BULLETIN", "/DATA", "/WEB", "/quilbex-history"}) {
    fs::permissions(dir + sub, fs::perms::owner_all,
                    fs::perm_options::add | fs::perm_options::nofollow, ignored);
  }
}

TEST(CheckAgreesWithTheNight, OnEveryFaultOfTheBoard) {
  const std::optional<uid_t> user = testing::UnprivilegedUser();
  for (const BoardFault& row : kBoardFaults) {
    SCOPED_TRACE(row.name);
    if (row.as_root != nullptr && ::geteuid() != 0) continue;  // owners: root only
    ScratchDirectory night_scratch(false);
    ScratchDirectory check_scratch(false);
    const std::string night_dir = Twin(night_scratch, row, user);
    const std::string check_dir = Twin(check_scratch, row, user);
    const auto environment = [&](const std::string& dir) -> std::vector<std::string> {
      return {row.maps_drive ? "QUILBEX_DRIVE_C=" + dir : "QUILBEX_DRIVE_C"};
    };
    const testing::FileSnapshot kinds = testing::SnapshotKinds(check_dir);

    testing::ChildRun night = testing::RunChild({night_dir, {}, environment(night_dir), {}, user});
    testing::ChildOptions check_options{check_dir, {"--check"}, environment(check_dir), {}, user};
    check_options.output_with_errors = true;
    testing::ChildRun check = testing::RunChild(check_options);
    EXPECT_EQ(testing::DescribeChanges(kinds, testing::SnapshotKinds(check_dir)), "")
        << "the check changed the board";
    Restore(night_dir);
    Restore(check_dir);
    ASSERT_TRUE(night.exit.exited && check.exit.exited);

    const std::string night_said = Named(night.errors, night_dir, false);
    const std::string check_said = Named(check.errors, check_dir, true);
    SCOPED_TRACE("night (exit " + std::to_string(night.exit.exit_code) + "):\n" + night_said +
                 "check (exit " + std::to_string(check.exit.exit_code) + "):\n" +
                 Named(check.errors, check_dir, false));
    EXPECT_EQ(night.exit.exit_code, row.night_exit);
    if (night.exit.exit_code != 0) {
      EXPECT_EQ(check.exit.exit_code, 2);
      EXPECT_NE(night_said.find(row.named), std::string::npos) << "the night names " << row.named;
      EXPECT_NE(check_said.find(row.named), std::string::npos) << "the check names " << row.named;
    }
    if (check.exit.exit_code == 0) {
      EXPECT_EQ(night.exit.exit_code, 0) << "the check passed a board whose night fails";
    }
    if (row.problems >= 0 || night.exit.exit_code != 0) {
      EXPECT_EQ(CountOf(check_said, "PROBLEM: "), row.problems >= 0 ? row.problems : 1);
    }
  }
}

}  // namespace
}  // namespace quilbex
