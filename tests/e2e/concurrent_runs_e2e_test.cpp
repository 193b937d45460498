// Eight generation runs of the real binary started at once in one directory, as two
// overlapping nightly events would: one after the other, each ends well, and the
// bulletins are those of a single run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

using testing::ChildOptions;
using testing::ChildProcess;
using testing::ScratchDirectory;

constexpr int kRuns = 8;
// Enough blank records that the runs overlap in time.
constexpr std::uint64_t kBlankRecords = 20000;

config::ConfigRecord TwoBulletins() {
  return testing::ConfigWithBulletins(
      {{1, "TOPALL", config::kAllContents}, {3, "TOPCALLS", config::ContentsBit(4)}});
}

TEST(ConcurrentRuns, EightRunsAtOnceAllSucceedAndLeaveTheBulletinsOfOne) {
  const std::vector<board::BoardUser> users = testing::NumberedUsers("CALLER", 25, 3);
  ScratchDirectory reference(false);
  testing::WriteBoardIn(reference.path(), users);
  testing::WriteConfigIn(reference.path(), TwoBulletins());
  testing::ChildRun single = testing::RunChild({reference.path(), {}, {}, {}, {}});
  ASSERT_TRUE(single.exit.exited && single.exit.exit_code == 0) << single.errors;
  const testing::FileSnapshot expected = testing::SnapshotBulletins(reference.path());
  ASSERT_EQ(expected.size(), 4u);

  // Yesterday's bulletins from other users, so every file must be written anew.
  ScratchDirectory scratch(false);
  const std::string board = scratch.path();
  testing::WriteBoardIn(board, testing::NumberedUsers("OLD", 25, 4), kBlankRecords);
  testing::WriteConfigIn(board, TwoBulletins());
  testing::ChildRun yesterday = testing::RunChild({board, {}, {}, {}, {}});
  ASSERT_TRUE(yesterday.exit.exited && yesterday.exit.exit_code == 0) << yesterday.errors;
  ASSERT_NE(testing::SnapshotBulletins(board), expected);
  testing::ReplaceUserFileIn(board, users, kBlankRecords);

  std::vector<std::unique_ptr<ChildProcess>> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<ChildProcess>(ChildOptions{board, {}, {}, {}, {}}));
  }
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    std::optional<testing::ChildExit> exit = runs[static_cast<std::size_t>(i)]->Wait(60000);
    ASSERT_TRUE(exit.has_value()) << "still running after a minute";
    EXPECT_TRUE(exit->exited) << "signal " << exit->signal;
    EXPECT_EQ(exit->exit_code, 0);
    EXPECT_EQ(runs[static_cast<std::size_t>(i)]->Errors(), "");
  }
  EXPECT_EQ(testing::DescribeChanges(expected, testing::SnapshotBulletins(board)), "");
  EXPECT_TRUE(testing::LeftoverFiles(board).empty())
      << ::testing::PrintToString(testing::LeftoverFiles(board));
}

}  // namespace
}  // namespace quilbex
