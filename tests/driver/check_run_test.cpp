// The check against the night, in-process on both hosts (the real binary's table, as the
// users a night runs as, is tests/e2e/check_agrees_e2e_test.cpp): each row spoils one thing
// of a board, the night runs on one copy and the check on its twin. A night that refuses
// has a check that refuses and names the same file; a check that passes has a night that
// works. On Windows this is where the check meets the refusals of the Windows run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/board_directory.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

constexpr const char* kWeb = "[web]\ndirectory = \"WEB\"\n";
constexpr const char* kWeekly = "[bulletin.2]\nperiod = \"week\"\n";

void File(const fs::path& path) {
  fs::remove_all(path);
  testing::WriteBytes(path.string(), "");
}
void Directory(const fs::path& path) {
  fs::remove_all(path);
  fs::create_directories(path);
}
// The read-only attribute on Windows; on POSIX hosts a mode without write rights.
void ReadOnly(const fs::path& path) {
  testing::WriteBytes(path.string(), "yesterday");
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

struct Fault {
  const char* name;
  const char* toml;  // quilbex.toml, "" for none
  void (*spoil)();   // in the board's directory, the current one
  // What the night's message and a PROBLEM line both name ('/' for a separator); "" for
  // a fault a night may work past.
  const char* named;
  bool refused = true;  // the night refuses on every host
};

const Fault kFaults[] = {
    {"a good board", "", [] {}, "", false},
    {"a good board with a history and web pages", "[bulletin.2]\nperiod = \"week\"\n[web]\ndirectory = \"WEB\"\n",
     [] { Directory("WEB"); }, "", false},
    {"host file missing", "", [] { fs::remove("RENEGADE.DAT"); }, "RENEGADE.DAT"},
    {"host file a directory", "", [] { Directory("RENEGADE.DAT"); }, "RENEGADE.DAT"},
    {"USERS.DAT missing", "", [] { fs::remove("DATA/USERS.DAT"); }, "DATA/USERS.DAT"},
    {"USERS.DAT a directory", "", [] { Directory("DATA/USERS.DAT"); }, "DATA/USERS.DAT"},
    {"quilbex.toml a mistake", "keep_dayz = 3\n", [] {}, "quilbex.toml:1:"},
    {"quilbex.toml a directory", "", [] { Directory("quilbex.toml"); }, "quilbex.toml"},
    {"web directory missing", kWeb, [] {}, "WEB"},
    {"web directory a file", kWeb, [] { File("WEB"); }, "WEB"},
    {"web page a directory", kWeb,
     [] {
       Directory("WEB");
       Directory("WEB/TOP.html");
     },
     "WEB/TOP.html"},
    {"web page read-only", kWeb,
     [] {
       Directory("WEB");
       ReadOnly("WEB/RATIO.json");
     },
     "WEB/RATIO.json", false},
    {"history a file", kWeekly, [] { File("quilbex-history"); }, "quilbex-history"},
    {"bulletin directory missing", "", [] { fs::remove_all("BULLETIN"); }, "BULLETIN"},
    {"bulletin directory a file", "", [] { File("BULLETIN"); }, "BULLETIN"},
    {"bulletin lock file a directory", "", [] { Directory("BULLETIN/.quilbex.lock"); },
     "BULLETIN/.quilbex.lock"},
    {"bulletin a directory", "", [] { Directory("BULLETIN/TOP.ANS"); }, "BULLETIN/TOP.ANS"},
    {"bulletin read-only", "", [] { ReadOnly("BULLETIN/TOP.ANS"); }, "BULLETIN/TOP.ANS", false},
    {"bulletin .MSG read-only", "", [] { ReadOnly("BULLETIN/RATIO.MSG"); }, "BULLETIN/RATIO.MSG",
     false},
    // A name Windows keeps for a device, in every directory.
    {"bulletin named as a device", "", [] {
       config::ConfigRecord config = testing::ConfigWithBulletins(
           {{1, "TOP", config::kAllContents}, {2, "CON", config::ContentsBit(5)}});
       testing::WriteConfigIn(".", config);
     },
     "CON", false},
};

// `text` with `dir` left out of its paths and every separator written '/'.
std::string Relative(std::string text, std::string dir) {
  for (char& c : text) c = c == '\\' ? '/' : c;
  for (char& c : dir) c = c == '\\' ? '/' : c;
  for (std::size_t at; (at = text.find(dir + "/")) != std::string::npos;) text.erase(at, dir.size() + 1);
  return text;
}

std::string Problems(const std::string& report) {
  std::string problems;
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    if (report.compare(start, 9, "PROBLEM: ") == 0) problems += report.substr(start, end - start + 1);
    start = end + 1;
  }
  return problems;
}

// The twin: a board with a bulletin of every list and one of the ratios alone.
void WriteBoard(const Fault& row) {
  testing::WriteBoardIn(".", testing::NumberedUsers("USER", 12, 1));
  testing::WriteConfigIn(".", testing::ConfigWithBulletins({{1, "TOP", config::kAllContents},
                                                            {2, "RATIO", config::ContentsBit(5)}}));
  if (*row.toml != '\0') testing::WriteBytes("quilbex.toml", row.toml);
  row.spoil();
}

void Writable(const fs::path& directory) {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(directory, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  }
}

TEST(CheckRun, AgreesWithTheNightOnEveryFault) {
  for (const Fault& row : kFaults) {
    SCOPED_TRACE(row.name);
    std::string night_said;
    std::string check_said;
    std::string check_report;
    int night_exit = -1;
    int check_exit = -1;
    {
      ScratchDirectory night;
      WriteBoard(row);
      testing::ConsoleFixture fixture("", false);
      night_exit = fixture.Run({});
      night_said = Relative(fixture.errors.str(), fs::current_path().string());
      Writable(fs::current_path());
    }
    {
      ScratchDirectory check;
      WriteBoard(row);
      testing::ConsoleFixture fixture("", false);
      check_exit = fixture.Run({"--check"});
      check_report = Relative(fixture.out.str(), fs::current_path().string());
      check_said = Problems(check_report);
      Writable(fs::current_path());
    }
    SCOPED_TRACE("night (exit " + std::to_string(night_exit) + "):\n" + night_said + "check (exit " +
                 std::to_string(check_exit) + "):\n" + check_report);
    if (row.refused) {
      EXPECT_EQ(night_exit, 2);
    }
    if (*row.named == '\0') {
      EXPECT_EQ(night_exit, 0);
    }
    if (night_exit != 0) {
      EXPECT_EQ(check_exit, 2);
      EXPECT_NE(night_said.find(row.named), std::string::npos) << "the night names " << row.named;
      EXPECT_NE(check_said.find(row.named), std::string::npos) << "the check names " << row.named;
      // One cause, one line.
      EXPECT_EQ(std::count(check_said.begin(), check_said.end(), '\n'), 1);
    }
    if (check_exit == 0) {
      EXPECT_EQ(night_exit, 0) << "the check passed a board whose night fails";
    }
  }
}

}  // namespace
}  // namespace quilbex
