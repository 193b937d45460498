// quilbex --check run as a nightly job runs the binary (no terminal): what it reports on a
// good board and on the mistakes of a first night, and that it changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/board_writer.h"
#include "config/config_record.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

// The size handed to both writers of the board, and the one the report must give back as "11471
// bytes".
constexpr std::size_t kRenegade140Bytes = 11471;

// A Renegade 1.40 board in DIR whose host record names drive C: (QUILBEX_DRIVE_C=DIR),
// with 12 users, one of them deleted, and bulletins 1 and 3 active.
void WriteDriveBoardIn(const std::string& dir) {
  // The report's user counts follow from here: 12 users and the reserved records 0 and 1 make 14
  // records, and the one deleted user leaves 11 ranked.
  std::vector<board::BoardUser> users = testing::NumberedUsers("USER", 12, 1);
  users[4].status = host::kDeletedBit;
  testing::WriteBoardIn(dir, users, 0, host::kRenegade119Layout, kRenegade140Bytes);
  // Written after WriteBoardIn, so that the C: paths are the ones left in RENEGADE.DAT. The ASSERT
  // needs a function that returns void, so this helper cannot hand back a value.
  ASSERT_TRUE(board::WriteHostConfigFile(dir + "/RENEGADE.DAT", "C:\\DATA\\", "C:\\BULLETIN\\",
                                         host::kRenegade119Layout, kRenegade140Bytes));
  testing::WriteConfigIn(dir, testing::ConfigWithBulletins(
                                  {{1, "BULL1", config::kAllContents}, {3, "BULL3", 1}},
                                  "C:\\RENEGADE.DAT"));
}

testing::ChildRun RunCheck(const std::string& dir, std::vector<std::string> environment,
                           std::optional<uid_t> user = std::nullopt) {
  testing::ChildOptions options{dir, {"--check"}, std::move(environment), {}, user};
  // The tests look in run.errors for the whole report, ordinary lines and PROBLEM lines alike.
  options.output_with_errors = true;
  return testing::RunChild(options);
}

// Each of `lines` ends a line of the report; one that ends in "(" or " " is the start of
// a line whose end depends on the host (the user's name, the directory's owner).
void ExpectLines(const std::string& report, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // The empty() test comes first because back() on an empty string is undefined. A complete line
    // is searched for with its newline, so extra text at its end fails the test; "Permission
    // denied (as " is searched for without one, since a user name follows it.
    const bool start_only = !line.empty() && (line.back() == '(' || line.back() == ' ');
    EXPECT_NE(report.find(start_only ? line : line + "\n"), std::string::npos) << "missing line:\n"
                                                            << line << "\nin:\n"
                                                            << report;
  }
}

TEST(Check, AGoodBoardNamesEveryPathAndBulletinAndChangesNothing) {
  ScratchDirectory scratch(false);
  // The expected lines contain this path. It is resolved first because a temporary directory
  // reached through a symbolic link would otherwise be spelled differently from the working
  // directory the child sees.
  const std::string dir = fs::canonical(scratch.path()).string();
  WriteDriveBoardIn(dir);
  // Two active bulletins with an .ANS and a .MSG file each make four files to report. This one
  // exists beforehand, so that the "can be replaced" answer is tested beside three of "can be
  // created".
  testing::WriteBytes(dir + "/BULLETIN/BULL1.ANS", "yesterday");
  ::chmod((dir + "/BULLETIN/BULL1.ANS").c_str(), 0640);
  // Both snapshots are taken once the board is complete, so a difference at the end can only have
  // arisen during the check.
  const testing::FileSnapshot kinds = testing::SnapshotKinds(dir);
  const testing::FileSnapshot files = testing::SnapshotFiles(dir);

  testing::ChildRun run = RunCheck(dir, {"QUILBEX_DRIVE_C=" + dir});
  ASSERT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.exit_code, 0) << run.errors;
  ExpectLines(run.errors, {
      "Configuration: " + dir + "/QUILBEX.CFG",
      "Host file: C:\\RENEGADE.DAT (" + dir + "/RENEGADE.DAT), 11471 bytes, read as "
      "Renegade 1.19 to 1.40",
      "Data path: C:\\DATA\\ (" + dir + "/DATA/), the data path of C:\\RENEGADE.DAT at offset 275",
      "Misc path: C:\\BULLETIN\\ (" + dir + "/BULLETIN/), the misc path of C:\\RENEGADE.DAT "
      "at offset 316",
      "Users: C:\\DATA\\USERS.DAT (" + dir + "/DATA/USERS.DAT), 14 records, 11 users ranked "
      "(records 0 and 1 and deleted users never are)",
      "Bulletin 1 file C:\\BULLETIN\\BULL1.MSG (" + dir + "/BULLETIN/BULL1.MSG): not there "
      "yet, can be created",
      "Bulletin 2: not active",
      "Bulletin 3 file C:\\BULLETIN\\BULL3.ANS (" + dir + "/BULLETIN/BULL3.ANS): not there "
      "yet, can be created",
      "Bulletin 3 file C:\\BULLETIN\\BULL3.MSG (" + dir + "/BULLETIN/BULL3.MSG): not there "
      "yet, can be created",
      "No quilbex.toml: every list counts all time, nobody is excluded, no history is kept.",
      "Drive C: QUILBEX_DRIVE_C=" + dir,
      "No problem found: a nightly run here, as this user and with this environment, would work.",
  });
  // This line is checked in two pieces because the text between "exists, " and the mode depends on
  // the host. The 0640 in the second piece is the mode set above.
  EXPECT_NE(run.errors.find("Bulletin 1 file C:\\BULLETIN\\BULL1.ANS (" + dir +
                            "/BULLETIN/BULL1.ANS): exists, "),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find(" 0640, can be replaced\n"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("PROBLEM"), std::string::npos) << run.errors;
  EXPECT_EQ(testing::DescribeChanges(kinds, testing::SnapshotKinds(dir)), "");
  EXPECT_EQ(testing::DescribeChanges(files, testing::SnapshotFiles(dir)), "");
}

// Nothing is created, written, renamed or removed anywhere, not even for a moment.
TEST(Check, MakesNoChangeToAnyFileAnywhere) {
  if (!testing::CommandAvailable("strace")) GTEST_SKIP() << "strace is not installed";
  // Once on a first night's board, once with the history, web pages and lock files a
  // night before left: the check asks of every lock and directory without making one.
  for (bool kept_before : {false, true}) {
    SCOPED_TRACE(kept_before ? "after a night" : "first night");
    ScratchDirectory scratch(false);
    const std::string dir = fs::canonical(scratch.path()).string();
    WriteDriveBoardIn(dir);
    if (kept_before) {
      testing::WriteBytes(dir + "/quilbex.toml",
                          "[bulletin.3]\nperiod = \"week\"\n[web]\ndirectory = \"WEB\"\n");
      fs::create_directory(dir + "/WEB");
      testing::ChildRun night = testing::RunChild({dir, {}, {"QUILBEX_DRIVE_C=" + dir}, {}, {}});
      ASSERT_EQ(night.exit.exit_code, 0) << night.errors;
      ASSERT_TRUE(fs::exists(dir + "/BULLETIN/.quilbex.lock") &&
                  fs::exists(dir + "/quilbex-history"));
    }
    const std::string trace = dir + ".trace";
    testing::ShellRun run = testing::RunShell(
        "cd " + testing::ShellQuote(dir) + " && QUILBEX_DRIVE_C=" + testing::ShellQuote(dir) +
        // A leak check cannot run under a tracer; the sanitizer build would fail for that.
        " ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o " + testing::ShellQuote(trace) +
        " -e trace=%file,%desc " + testing::ShellQuote(QUILBEX_BINARY) +
        " --check >/dev/null 2>&1");
    ASSERT_EQ(run.exit_code, 0);
    const std::string calls = testing::ReadBytes(trace);
    fs::remove(trace);
    for (const char* change :
         {"O_CREAT", "O_WRONLY", "O_RDWR", "O_TRUNC", "rename", "unlink", "mkdir", "rmdir",
          "symlink", "chmod", "chown", "truncate", " link(", " linkat("}) {
      std::size_t at = calls.find(change);
      EXPECT_EQ(at, std::string::npos)
          << change << " in: " << calls.substr(calls.rfind('\n', at) + 1, 200);
    }
  }
}

// quilbex.toml is reported as the run would meet it: whom it keeps off the lists, where
// each period counts from, the history on hand; a mistake in it is a problem of the night.
TEST(Check, TheSettingsAreReportedAndAMistakeInThemIsAProblem) {
  ScratchDirectory scratch(false);
  const std::string dir = fs::canonical(scratch.path()).string();
  WriteDriveBoardIn(dir);
  testing::WriteBytes(dir + "/quilbex.toml",
                      "exclude = [\"user03  \", 7, \"NOBODY HERE\", \"caf\xC3\xA9\"]\n"
                      // Seven days, not the week: a week that began within a day and a half
                      // counts from now, so its line would depend on the day the test runs.
                      "[bulletin.3]\nperiod = \"7 days\"\n");
  const testing::FileSnapshot kinds = testing::SnapshotKinds(dir);

  testing::ChildRun run = RunCheck(dir, {"QUILBEX_DRIVE_C=" + dir});
  ASSERT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.exit_code, 0) << run.errors;
  ExpectLines(
      run.errors,
      {
          "Excluded: \"user03  \": record 4",
          "Excluded: record 7",
          "Excluded: \"NOBODY HERE\": no user of that name in USERS.DAT",
          "Excluded: \"caf\xC3\xA9\": no user of that name in USERS.DAT",  // in UTF-8, as typed
          "Bulletin 1: period all",
          "Bulletin 3: period 7 days, no snapshot yet: counts from zero",
          "History: 0 days on hand",
      });
  // The users it keeps off the lists are not counted as ranked.
  EXPECT_NE(run.errors.find(" records, 9 users ranked, 2 excluded by quilbex.toml (records 0 "
                            "and 1 and deleted users never are)\n"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(testing::DescribeChanges(kinds, testing::SnapshotKinds(dir)), "");

  testing::WriteBytes(dir + "/quilbex.toml", "keep_days = 62\nkeep_dayz = 1\n");
  run = RunCheck(dir, {"QUILBEX_DRIVE_C=" + dir});
  ASSERT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.exit_code, 2) << run.errors;
  EXPECT_NE(run.errors.find("PROBLEM: quilbex.toml:2:1: "), std::string::npos) << run.errors;
  EXPECT_EQ(testing::DescribeChanges(kinds, testing::SnapshotKinds(dir)), "");
}

// A row starts from the good board, spoils one thing and names the lines that must result. The
// lines come from a function because they contain the directory, known only at run time. Lambdas
// used here must capture nothing, or they would not convert to function pointers.
struct BadBoard {
  const char* name;
  void (*spoil)(const std::string& dir);
  bool needs_permission_bits;  // run as a user bound by them
  bool maps_drive;             // QUILBEX_DRIVE_C set
  int problems;                // in the last line
  std::vector<std::string> (*problem_lines)(const std::string& dir);
};

const BadBoard kBadBoards[] = {
    {"host file missing", [](const std::string& dir) { fs::remove(dir + "/RENEGADE.DAT"); }, false,
     true, 1,
     [](const std::string& dir) -> std::vector<std::string> {
       return {"PROBLEM: Cannot open the host configuration file C:\\RENEGADE.DAT (" + dir +
               "/RENEGADE.DAT): No such file or directory"};
     }},
    {"drive variable missing", [](const std::string&) {}, false, false, 1,
     [](const std::string&) -> std::vector<std::string> {
       return {"PROBLEM: Cannot open the host configuration file C:\\RENEGADE.DAT: drive C: is "
               "not mapped; set QUILBEX_DRIVE_C to the directory that stands for it",
               "Drive C: QUILBEX_DRIVE_C is not set"};
     }},
    {"bulletin directory missing",
     [](const std::string& dir) { fs::remove_all(dir + "/BULLETIN"); }, false, true, 1,
     [](const std::string& dir) -> std::vector<std::string> {
       return {"PROBLEM: Bulletin directory C:\\BULLETIN\\ (" + dir +
               "/BULLETIN), the misc path of C:\\RENEGADE.DAT at offset 316, does not exist, "
               "so no bulletin was written: create it, or correct the misc path in the "
               "board's configuration"};
     }},
    {"bulletin directory not writable by this user",
     [](const std::string& dir) { ::chmod((dir + "/BULLETIN").c_str(), 0555); }, true, true, 1,
     [](const std::string& dir) -> std::vector<std::string> {
       // One cause, one line, and what to type about it.
       return {"PROBLEM: cannot lock " + dir +
                   "/BULLETIN: Permission denied: cannot create "
                   "files in " +
                   dir + "/BULLETIN (",
               " (chmod u+w " + dir + "/BULLETIN); nothing was written"};
     }},
    {"USERS.DAT unreadable",
     [](const std::string& dir) { ::chmod((dir + "/DATA/USERS.DAT").c_str(), 0); }, true, true, 1,
     [](const std::string& dir) -> std::vector<std::string> {
       return {"PROBLEM: Cannot open the user file C:\\DATA\\USERS.DAT (" + dir +
               "/DATA/USERS.DAT): Permission denied (as ",
               ". Its directory C:\\DATA\\ is the data path of C:\\RENEGADE.DAT at offset 275"};
     }},
};

TEST(Check, EachBadBoardEndsWith2AndItsProblemLine) {
  for (const BadBoard& row : kBadBoards) {
    SCOPED_TRACE(row.name);
    ScratchDirectory scratch(false);
    const std::string dir = fs::canonical(scratch.path()).string();
    WriteDriveBoardIn(dir);
    // Permission bits do not bind root, so the rows that rely on them would find no problem if the
    // tests ran as root without another user.
    std::optional<uid_t> user =
        row.needs_permission_bits ? testing::UnprivilegedUser() : std::nullopt;
    testing::HandOver(dir, user);
    row.spoil(dir);
    // Taken after spoil, so that the damage done by the row itself does not count as a change.
    const testing::FileSnapshot kinds = testing::SnapshotKinds(dir);

    // An entry without "=" stands for a variable that is not set, which the report must then say.
    testing::ChildRun run =
        RunCheck(dir, {row.maps_drive ? "QUILBEX_DRIVE_C=" + dir : "QUILBEX_DRIVE_C"}, user);
    ASSERT_TRUE(run.exit.exited);
    EXPECT_EQ(run.exit.exit_code, 2) << run.errors;
    std::vector<std::string> lines = row.problem_lines(dir);
    // The last line gives the exact count, so a problem too many or too few fails the row even
    // where its text is not listed: "1 problem: ..." or "4 problems: ...".
    lines.push_back(std::to_string(row.problems) + (row.problems == 1 ? " problem" : " problems") +
                    ": a nightly run here would fail (exit code 2).");
    ExpectLines(run.errors, lines);
    EXPECT_EQ(testing::DescribeChanges(kinds, testing::SnapshotKinds(dir)), "");
    // The scratch directory is removed as the user who made it.
    ::chmod((dir + "/BULLETIN").c_str(), 0755);
  }
}

TEST(Check, StartedWhereThereIsNoConfigurationSaysSoAndWritesNothing) {
  ScratchDirectory scratch(false);
  const std::string dir = fs::canonical(scratch.path()).string();
  testing::ChildRun run = RunCheck(dir, {});
  ASSERT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.exit_code, 2);
  // The whole output is compared here, not searched, so the check must stop after this one line.
  EXPECT_EQ(run.errors, "PROBLEM: there is no QUILBEX.CFG in " + dir +
                            ": a nightly run started here would do nothing. Start the check "
                            "(and the job) in the board's directory, or run quilbex /C here "
                            "on a terminal.\n");
  // No board was written into this directory, so any file found here would have been made by the
  // check.
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace quilbex
