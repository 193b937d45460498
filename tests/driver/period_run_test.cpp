// Whole generation runs with quilbex.toml, in-process on chosen days: a weekly bulletin
// counts the change since its baseline, the all-time ones stay as they were, the history
// keeps what the periods need, and a board without the file runs as it always did.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/config_file.h"
#include "driver/generation_run.h"
#include "history/history.h"
#include "support/board_directory.h"
#include "support/board_files.h"
#include "support/console_fixture.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace quilbex::driver {
namespace {

using board::BoardUser;
using namespace std::chrono;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::SortedNames;
using testing::WriteBytes;

const history::Day kDay0{year{2026} / January / 1};

// Bulletin 1 holds every list, all time; bulletin 2 the callers only.
config::ConfigRecord PeriodConfig() {
  config::ConfigRecord config = testing::ConfigWithBulletins(
      {{1, "ALLTIME", config::kAllContents}, {2, "WEEKLY", config::ContentsBit(4)}});
  config.ListLength = {3, 3, 3, 3, 3};
  return config;
}

constexpr const char* kWeeklyToml =
    "[bulletin.2]\n"
    "period = \"7 days\"\n"
    "titles = { D = \"Top Callers This Week\" }\n";

// (name, up, down, calls, posts)
std::vector<BoardUser> Day0Users() {
  return {{"VETERAN", 5000, 800, 900, 400, 0},
          {"QUIET", 10, 5, 3, 1, 0},
          {"RISER", 1, 0, 1, 0, 0},
          {"LEAVER", 70, 0, 40, 2, 0}};
}

// Day 8: RISER called 30 times, QUIET 5, VETERAN once; LEAVER's slot went to NEWBIE.
std::vector<BoardUser> Day8Users() {
  return {{"VETERAN", 5000, 800, 901, 400, 0},
          {"QUIET", 10, 5, 8, 1, 0},
          {"RISER", 201, 0, 31, 6, 0},
          {"NEWBIE", 3, 0, 12, 0, 0}};
}

int RunOn(history::Day day, std::string* errors = nullptr, minutes time_of_day = hours{12}) {
  Result<config::ConfigRecord> loaded = config::LoadConfig();
  EXPECT_TRUE(loaded) << loaded.error().reason;
  const config::ConfigRecord config = loaded ? *loaded : config::ConfigRecord{};
  testing::ConsoleFixture fixture("", /*interactive=*/false);
  RunOptions options;
  options.now = process::LocalInstantAt(year_month_day{day}, time_of_day);
  int code = ProcessExitCode(RunGeneration(config, fixture.console, fixture.errors, options));
  if (errors != nullptr) *errors = fixture.errors.str();
  return code;
}

// The bulletins of the same board and configuration without quilbex.toml, in a
// directory of their own.
testing::FileSnapshot BulletinsWithoutSettings(const std::vector<BoardUser>& users,
                                               const config::ConfigRecord& config,
                                               history::Day day) {
  ScratchDirectory plain;
  testing::WriteTestBoard(users);
  EXPECT_TRUE(config::SaveConfig(config));
  EXPECT_EQ(RunOn(day), 0);
  EXPECT_FALSE(std::filesystem::exists(history::kHistoryDirectory));
  return testing::SnapshotBulletins(".");
}

// The day-0 board in the current directory, with PeriodConfig and `toml` beside it.
void WriteWeeklyBoard(const std::string& toml = kWeeklyToml) {
  testing::WriteTestBoard(Day0Users());
  ASSERT_TRUE(config::SaveConfig(PeriodConfig()));
  WriteBytes("quilbex.toml", toml);
}

std::vector<std::string> History() { return SortedNames(history::kHistoryDirectory); }

TEST(PeriodRun, WeeklyBulletinCountsTheChangeAndTheHistoryKeepsWhatItNeeds) {
  ScratchDirectory board;
  WriteWeeklyBoard();

  // Day 0: no history yet, so the week counts from zero: the all-time counts.
  std::string errors;
  ASSERT_EQ(RunOn(kDay0, &errors), 0) << errors;
  EXPECT_EQ(History(), std::vector<std::string>{"2026-01-01.qhs"});
  const testing::FileSnapshot day0 = testing::SnapshotBulletins(".");
  EXPECT_EQ(day0.at("ALLTIME.ANS"),
            BulletinsWithoutSettings(Day0Users(), PeriodConfig(), kDay0).at("ALLTIME.ANS"));

  // Day 8: the week counts from day 0's snapshot.
  testing::WriteTestBoard(Day8Users());
  ASSERT_EQ(RunOn(kDay0 + days{8}, &errors), 0) << errors;
  EXPECT_EQ(History(), (std::vector<std::string>{"2026-01-01.qhs", "2026-01-09.qhs"}));
  const testing::FileSnapshot day8 = testing::SnapshotBulletins(".");
  const testing::FileSnapshot plain8 = BulletinsWithoutSettings(Day8Users(), PeriodConfig(), kDay0);
  EXPECT_EQ(day8.at("ALLTIME.ANS"), plain8.at("ALLTIME.ANS")) << "all time: unchanged";
  EXPECT_EQ(day8.at("ALLTIME.MSG"), plain8.at("ALLTIME.MSG"));
  // The weekly bulletin is the one a board of the changes alone would show, under its
  // own title: RISER 30, NEWBIE 12 (a new user in LEAVER's slot), QUIET 5; VETERAN's
  // one call is below them.
  config::ConfigRecord titled = PeriodConfig();
  titled.Title[3].Assign("Top Callers This Week");
  const std::vector<BoardUser> changes = {{"VETERAN", 0, 0, 1, 0, 0},
                                          {"QUIET", 0, 0, 5, 0, 0},
                                          {"RISER", 200, 0, 30, 6, 0},
                                          {"NEWBIE", 3, 0, 12, 0, 0}};
  const testing::FileSnapshot of_changes = BulletinsWithoutSettings(changes, titled, kDay0);
  EXPECT_EQ(day8.at("WEEKLY.ANS"), of_changes.at("WEEKLY.ANS"));
  EXPECT_EQ(day8.at("WEEKLY.MSG"), of_changes.at("WEEKLY.MSG"));
  const std::string& weekly = day8.at("WEEKLY.MSG");
  EXPECT_NE(weekly.find("Top Callers This Week"), std::string::npos) << weekly;
  EXPECT_LT(weekly.find(" 1. RISER"), weekly.find(" 2. NEWBIE")) << weekly;
  EXPECT_LT(weekly.find(" 2. NEWBIE"), weekly.find(" 3. QUIET")) << weekly;
  EXPECT_EQ(weekly.find("VETERAN"), std::string::npos) << weekly;

  // Day 70: day 8 is the newest snapshot at or before the week's start (day 63), so
  // day 0 goes.
  ASSERT_EQ(RunOn(kDay0 + days{70}, &errors), 0) << errors;
  EXPECT_EQ(History(), (std::vector<std::string>{"2026-01-09.qhs", "2026-03-12.qhs"}));
  // Nothing changed since day 8: nobody called this week.
  EXPECT_NE(testing::SnapshotBulletins(".").at("WEEKLY.MSG").find(" 1. <Nobody>"), std::string::npos);
}

// A week of nightly jobs at 00:05, night by night: the history each run leaves. The
// Sunday run already counts from its own week, so the snapshots it no longer needs go
// that night, not the night after.
TEST(PeriodRun, AWeekOfJobsAtFiveAfterMidnightKeepsTheSnapshotsItsWeekNeeds) {
  ScratchDirectory board;
  WriteWeeklyBoard("[bulletin.2]\nperiod = \"week\"\n");
  const auto on = [](int day) {
    return "2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ".qhs";
  };
  const auto from_to = [&](int first, int last) {
    std::vector<std::string> names;
    for (int day = first; day <= last; ++day) names.push_back(on(day));
    return names;
  };
  struct Night {
    int day;  // of January 2026; the 4th and the 11th are Sundays
    std::vector<std::string> history_after;
  };
  const Night nights[] = {
      {1, from_to(1, 1)}, {2, from_to(1, 2)},   {3, from_to(1, 3)},   {4, from_to(2, 4)},
      {5, from_to(2, 5)}, {10, from_to(2, 10)}, {11, from_to(9, 11)}, {12, from_to(9, 12)},
  };
  int previous = 0;
  for (const Night& night : nights) {
    SCOPED_TRACE(night.day);
    for (int day = previous + 1; day <= night.day; ++day) {
      std::string errors;
      ASSERT_EQ(RunOn(kDay0 + days{day - 1}, &errors, hours{0} + minutes{5}), 0) << errors;
    }
    previous = night.day;
    EXPECT_EQ(History(), night.history_after);
  }
}

// [web] directory of quilbex.toml: each bulletin's web page shows the lists its .ANS shows.
TEST(PeriodRun, WebPagesShowEachBulletinsOwnPeriod) {
  ScratchDirectory board;
  WriteWeeklyBoard(std::string(kWeeklyToml) + "[web]\ndirectory = \"www\"\n");
  std::filesystem::create_directory("www");
  ASSERT_EQ(RunOn(kDay0), 0);
  testing::WriteTestBoard(Day8Users());
  std::string errors;
  ASSERT_EQ(RunOn(kDay0 + days{8}, &errors), 0) << errors;
  const std::string weekly = ReadBytes("www/WEEKLY.json");
  const std::string all_time = ReadBytes("www/ALLTIME.json");
  EXPECT_NE(weekly.find("Top Callers This Week"), std::string::npos) << weekly;
  EXPECT_NE(weekly.find("RISER"), std::string::npos) << weekly;
  EXPECT_EQ(weekly.find("VETERAN"), std::string::npos) << weekly;
  EXPECT_NE(all_time.find("VETERAN"), std::string::npos) << all_time;
  EXPECT_EQ(all_time.find("Top Callers This Week"), std::string::npos) << all_time;
}

// A clock set back: the run says so, counts from the snapshots before its day only, and
// leaves the later ones as they are.
TEST(PeriodRun, ARunOnADateBeforeTheNewestSnapshotSaysSoAndLeavesItAlone) {
  ScratchDirectory board;
  WriteWeeklyBoard();
  ASSERT_EQ(RunOn(kDay0), 0);
  testing::WriteTestBoard(Day8Users());
  ASSERT_EQ(RunOn(kDay0 + days{30}), 0);
  const std::string later = ReadBytes(std::string(history::kHistoryDirectory) + "/2026-01-31.qhs");
  std::string errors;
  ASSERT_EQ(RunOn(kDay0 + days{8}, &errors), 0) << errors;
  EXPECT_NE(errors.find("Quilbex: The history holds snapshots of days after today (2026-01-09), "
                        "up to 2026-01-31: the clock went back; they were left alone and are "
                        "not counted from"),
            std::string::npos)
      << errors;
  EXPECT_EQ(History(),
            (std::vector<std::string>{"2026-01-01.qhs", "2026-01-09.qhs", "2026-01-31.qhs"}));
  EXPECT_TRUE(ReadBytes(std::string(history::kHistoryDirectory) + "/2026-01-31.qhs") == later);
  // The week counts from day 0, as it would have: RISER's 30 calls.
  EXPECT_NE(testing::SnapshotBulletins(".").at("WEEKLY.MSG").find(" 1. RISER"), std::string::npos);
}

TEST(PeriodRun, WithoutSettingsOrWithAnEmptyFileNothingNewIsWritten) {
  for (bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file ? "an empty quilbex.toml" : "no quilbex.toml");
    ScratchDirectory board;
    testing::WriteTestBoard(Day0Users());
    ASSERT_TRUE(config::SaveConfig(PeriodConfig()));
    if (empty_file) WriteBytes("quilbex.toml", "");
    const std::vector<std::string> before = SortedNames(".");
    ASSERT_EQ(RunOn(kDay0), 0);
    // Nothing beside QUILBEX.CFG but the lock every run takes.
    std::vector<std::string> after = SortedNames(".");
    std::erase(after, ".quilbex.lock");
    EXPECT_EQ(after, before);
    EXPECT_EQ(testing::SnapshotBulletins("."),
              BulletinsWithoutSettings(Day0Users(), PeriodConfig(), kDay0));
  }
}

TEST(PeriodRun, ExcludedUsersAreOffEveryListOfEveryBulletin) {
  ScratchDirectory board;
  std::vector<BoardUser> users = Day0Users();
  users.push_back({"Co Sysop", 99999, 99999, 9999, 9999, 0});
  users.push_back({"TEST USER", 8888, 8888, 8888, 8888, 0});
  testing::WriteTestBoard(users);
  ASSERT_TRUE(config::SaveConfig(PeriodConfig()));
  WriteBytes("quilbex.toml", std::string("exclude = [\"CO SYSOP  \", 7]\n") + kWeeklyToml);
  ASSERT_EQ(RunOn(kDay0), 0);
  users.resize(4);  // the board as if they were not there
  const testing::FileSnapshot without = BulletinsWithoutSettings(users, PeriodConfig(), kDay0);
  const testing::FileSnapshot with = testing::SnapshotBulletins(".");
  EXPECT_EQ(with.at("ALLTIME.ANS"), without.at("ALLTIME.ANS"));
  EXPECT_EQ(with.at("WEEKLY.MSG").find("Co Sysop"), std::string::npos);
  EXPECT_EQ(with.at("WEEKLY.MSG").find("TEST USER"), std::string::npos);
}

TEST(PeriodRun, AMistakeInTheSettingsStopsTheRunBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    const char* toml;
    const char* message;
  };
  const Case cases[] = {
      {"not TOML", "[bulletin.2\n", "quilbex.toml:1:"},
      {"unknown key", "keep_day = 3\n", "quilbex.toml:1:1: unknown key 'keep_day'"},
      {"wrong type", "[bulletin.2]\nperiod = 7\n", "quilbex.toml:2:10: period must be"},
      {"out of range", "keep_days = 4000\n", "quilbex.toml:1:13: keep_days must be a whole number from 1 to 3660, not 4000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory board;
    WriteWeeklyBoard(c.toml);
    const testing::FileSnapshot before = testing::SnapshotFiles(".");
    std::string errors;
    EXPECT_EQ(RunOn(kDay0, &errors), 2);
    EXPECT_NE(errors.find(std::string("Quilbex: ") + c.message), std::string::npos) << errors;
    EXPECT_EQ(testing::DescribeChanges(before, testing::SnapshotFiles(".")), "");
    EXPECT_FALSE(std::filesystem::exists(history::kHistoryDirectory));
  }
}

// Without its history a period list cannot be right: the run stops before anything is
// written, the old bulletins stay.
TEST(PeriodRun, AHistoryThatIsNoDirectoryStopsTheRun) {
  ScratchDirectory board;
  WriteWeeklyBoard();
  WriteBytes(history::kHistoryDirectory, "a file where the history would go");
  const testing::FileSnapshot before = testing::SnapshotFiles(".");
  std::string errors;
  EXPECT_EQ(RunOn(kDay0, &errors), 2);
  EXPECT_NE(errors.find("History directory " + testing::Resolved("quilbex-history") +
                        " is not a directory; it was left as it is"),
            std::string::npos)
      << errors;
  EXPECT_EQ(testing::DescribeChanges(before, testing::SnapshotFiles(".")), "");
}

// Today's snapshot is another matter: one that cannot be written keeps no bulletin from
// being written, and the run says so.
TEST(PeriodRun, ASnapshotThatCannotBeWrittenKeepsNoBulletinFromBeingWritten) {
  ScratchDirectory board;
  WriteWeeklyBoard();
  std::filesystem::create_directories(std::string(history::kHistoryDirectory) + "/2026-01-01.qhs");
  std::string errors;
  EXPECT_EQ(RunOn(kDay0, &errors), 2);
  EXPECT_NE(errors.find("Snapshot " + testing::Resolved("quilbex-history/2026-01-01.qhs") +
                        " cannot be written"),
            std::string::npos)
      << errors;
  const testing::FileSnapshot bulletins = testing::SnapshotBulletins(".");
  EXPECT_EQ(bulletins.at("ALLTIME.ANS"),
            BulletinsWithoutSettings(Day0Users(), PeriodConfig(), kDay0).at("ALLTIME.ANS"));
  EXPECT_NE(bulletins.at("WEEKLY.MSG").find("Top Callers This Week"), std::string::npos);
}

TEST(PeriodRun, ADamagedBaselineIsNamedAndNothingIsWritten) {
  ScratchDirectory board;
  WriteWeeklyBoard();
  std::filesystem::create_directory(history::kHistoryDirectory);
  WriteBytes(std::string(history::kHistoryDirectory) + "/2025-12-20.qhs", "not a snapshot");
  const testing::FileSnapshot before = testing::SnapshotFiles(".");
  std::string errors;
  EXPECT_EQ(RunOn(kDay0, &errors), 2);
  EXPECT_NE(errors.find("Snapshot " + testing::Resolved("quilbex-history/2025-12-20.qhs") +
                        " is cut short; remove it"),
            std::string::npos)
      << errors;
  EXPECT_EQ(testing::DescribeChanges(before, testing::SnapshotFiles(".")), "");
}

}  // namespace
}  // namespace quilbex::driver
