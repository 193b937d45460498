// The real binary run as the nightly job runs it, under a faked date: a weekly bulletin on
// a Sunday and on the Monday after counts from the snapshot before that week began.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using board::BoardUser;
using testing::ReadBytes;
using testing::ScratchDirectory;

// The real binary on the local date `date` (YYYY-MM-DD, at noon), through faketime. Its
// library comes first in the sanitizer build too, which the sanitizer is told to allow.
testing::ChildRun RunOnDate(const std::string& directory, const std::string& date) {
  const std::string faketime = testing::RunShell("command -v faketime").output;
  testing::ChildOptions options{directory, {"-f", "@" + date + " 12:00:00", QUILBEX_BINARY},
                                {"QUILBEX_DRIVE_C", "TZ=UTC", "ASAN_OPTIONS=verify_asan_link_order=0"}, {}, {}};
  testing::ChildProcess child(options, faketime.substr(0, faketime.find('\n')));
  testing::ChildRun run;
  if (std::optional<testing::ChildExit> exit = child.Wait()) run.exit = *exit;
  run.errors = child.Errors();
  return run;
}

TEST(PeriodE2E, CalendarWeekUnderAFakedDate) {
  if (!testing::CommandAvailable("faketime")) GTEST_SKIP() << "faketime is not installed";
  ScratchDirectory scratch(/*enter=*/false);
  const std::string dir = fs::canonical(scratch.path()).string();
  testing::WriteBoardIn(dir, {{"CALLER", 0, 0, 10, 0, 0}, {"OTHER", 0, 0, 10, 0, 0}});
  testing::WriteConfigIn(dir, testing::ConfigWithBulletins({{1, "WEEK", config::ContentsBit(4)}}));
  testing::WriteBytes(dir + "/quilbex.toml", "[bulletin.1]\nperiod = \"week\"\n");

  // Sunday 4 January 2026: the snapshot that stands for the start of the next week.
  testing::ChildRun sunday = RunOnDate(dir, "2026-01-04");
  ASSERT_TRUE(sunday.exit.exited);
  ASSERT_EQ(sunday.exit.exit_code, 0) << sunday.errors;
  ASSERT_TRUE(fs::exists(dir + "/quilbex-history/2026-01-04.qhs")) << "named by the faked date";

  // Monday: CALLER called 7 times since Sunday's snapshot, OTHER twice.
  testing::WriteBoardIn(dir, {{"CALLER", 0, 0, 17, 0, 0}, {"OTHER", 0, 0, 12, 0, 0}});
  testing::ChildRun monday = RunOnDate(dir, "2026-01-05");
  ASSERT_EQ(monday.exit.exit_code, 0) << monday.errors;
  const std::string week = ReadBytes(dir + "/BULLETIN/WEEK.MSG");
  EXPECT_NE(week.find(" 1. CALLER"), std::string::npos) << week;
  EXPECT_NE(week.find(" 7\r\n"), std::string::npos) << week;
  EXPECT_NE(week.find(" 2. OTHER"), std::string::npos) << week;
  EXPECT_NE(week.find(" 2\r\n"), std::string::npos) << week;
  EXPECT_EQ(testing::SortedNames(dir + "/quilbex-history"),
            (std::vector<std::string>{"2026-01-04.qhs", "2026-01-05.qhs"}));
}

TEST(PeriodE2E, ABoardWithoutSettingsHasNoHistory) {
  ScratchDirectory scratch(/*enter=*/false);
  const std::string dir = fs::canonical(scratch.path()).string();
  testing::WriteBoardIn(dir, {{"CALLER", 0, 0, 10, 0, 0}});
  testing::WriteConfigIn(dir, testing::ConfigWithBulletins({{1, "WEEK", config::kAllContents}}));
  testing::ChildRun run = testing::RunChild({dir, {}, {"QUILBEX_DRIVE_C"}, {}, {}});
  ASSERT_EQ(run.exit.exit_code, 0) << run.errors;
  EXPECT_FALSE(fs::exists(dir + "/quilbex-history"));
  EXPECT_TRUE(testing::LeftoverFiles(dir).empty());
}

}  // namespace
}  // namespace quilbex
