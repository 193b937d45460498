// Generation runs of the real binary killed (SIGKILL) at random moments: a bulletin is
// always yesterday's or today's, whole, never a mix or a half, and the next run mends all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

using testing::ChildOptions;
using testing::ChildProcess;
using testing::FileSnapshot;
using testing::ScratchDirectory;

// The random generator's fixed start, printed with every failure: the same value gives the
// same kill delays, so a failing round can be replayed.
constexpr unsigned kRandomStart = 20240611;
constexpr int kRounds = 40;
// A hole of blank records, so a run takes some tens of milliseconds and a kill can land in
// the read of USERS.DAT, the list files or the bulletins.
constexpr std::uint64_t kBlankRecords = 80000;

// Every bulletin active, each with other lists, as a board would have them.
config::ConfigRecord FiveBulletins() {
  using config::ContentsBit;
  return testing::ConfigWithBulletins({
      {1, "TOPFILES", static_cast<std::uint8_t>(ContentsBit(1) | ContentsBit(2))},
      {2, "TOPPOSTS", static_cast<std::uint8_t>(ContentsBit(3) | ContentsBit(5))},
      {3, "TOPCALLS", ContentsBit(4)},
      {4, "TOPALL", config::kAllContents},
      {5, "TOPRATIO", ContentsBit(5)},
  });
}

// The bulletins, without the temporary files a killed run may leave beside them.
FileSnapshot Bulletins(const std::string& board) {
  FileSnapshot bulletins = testing::SnapshotBulletins(board);
  for (auto it = bulletins.begin(); it != bulletins.end();) {
    it = it->first.size() >= 4 && it->first.compare(it->first.size() - 4, 4, ".tmp") == 0
             ? bulletins.erase(it)
             : std::next(it);
  }
  return bulletins;
}

struct GoodRun {
  FileSnapshot bulletins;
  long run_us = 0;
};

// One uninterrupted run on the board in `board`, timed.
GoodRun RunIn(const std::string& board) {
  auto start = std::chrono::steady_clock::now();
  testing::ChildRun run = testing::RunChild({board, {}, {}, {}, {}});
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(run.exit.exited && run.exit.exit_code == 0) << run.errors;
  return {Bulletins(board),
          static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count())};
}

// One uninterrupted run on a board of `users`, in a directory of its own.
GoodRun RunUninterrupted(const std::vector<board::BoardUser>& users) {
  ScratchDirectory directory(false);
  testing::WriteBoardIn(directory.path(), users, kBlankRecords);
  testing::WriteConfigIn(directory.path(), FiveBulletins());
  return RunIn(directory.path());
}

TEST(CrashedRuns, EveryBulletinIsTheOldOrTheNewWholeAndTheNextRunWritesTheNew) {
  const std::vector<board::BoardUser> contents[2] = {testing::NumberedUsers("ALPHA", 30, 1),
                                                     testing::NumberedUsers("BRAVO", 30, 2)};
  const GoodRun expected[2] = {RunUninterrupted(contents[0]), RunUninterrupted(contents[1])};
  ASSERT_EQ(expected[0].bulletins.size(), 10u);
  for (const auto& [name, bytes] : expected[0].bulletins) {
    ASSERT_NE(bytes, expected[1].bulletins.at(name)) << name << " must differ between the boards";
  }

  ScratchDirectory scratch(false);
  const std::string board = scratch.path();
  testing::WriteBoardIn(board, contents[0], kBlankRecords);
  testing::WriteConfigIn(board, FiveBulletins());
  // Timed on a freshly written user file, as every round finds it.
  const GoodRun first = RunIn(board);
  ASSERT_EQ(first.bulletins, expected[0].bulletins);
  const long run_us = first.run_us;

  std::mt19937 random(kRandomStart);
  // Up to a little past the length of a run, so some kills find it already done; every
  // other round in its last third, where the list files and the bulletins are written,
  // which takes only a small part of a run.
  std::uniform_int_distribution<long> whole_run_us(0, run_us + run_us / 5);
  std::uniform_int_distribution<long> last_third_us(run_us * 2 / 3, run_us + run_us / 10);
  int killed_before_any_bulletin = 0;
  int killed_among_the_bulletins = 0;
  int leftovers_of_kills = 0;
  for (int round = 1; round <= kRounds; ++round) {
    const int before = (round - 1) % 2;
    const int after = round % 2;
    const long wait_us = round % 2 == 0 ? last_third_us(random) : whole_run_us(random);
    SCOPED_TRACE("random start " + std::to_string(kRandomStart) + ", round " +
                 std::to_string(round) + ", killed after " + std::to_string(wait_us) + " us of a " +
                 std::to_string(run_us) + " us run");
    testing::ReplaceUserFileIn(board, contents[after], kBlankRecords);

    {
      ChildProcess child(ChildOptions{board, {}, {}, {}, {}});
      std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
      child.Kill();
    }
    const FileSnapshot left = Bulletins(board);
    for (const std::string& leftover : testing::LeftoverFiles(board)) {
      leftovers_of_kills += leftover.rfind("BULLETIN/.quilbex-", 0) == 0 ? 1 : 0;
    }
    ASSERT_EQ(left.size(), expected[before].bulletins.size());
    int rewritten = 0;
    for (const auto& [name, bytes] : left) {
      const bool old_whole = bytes == expected[before].bulletins.at(name);
      const bool new_whole = bytes == expected[after].bulletins.at(name);
      EXPECT_TRUE(old_whole || new_whole)
          << name << " is neither the old nor the new bulletin (" << bytes.size() << " bytes)";
      rewritten += new_whole ? 1 : 0;
    }
    if (rewritten == 0) ++killed_before_any_bulletin;
    if (rewritten > 0 && rewritten < static_cast<int>(left.size())) ++killed_among_the_bulletins;

    testing::ChildRun next = testing::RunChild({board, {}, {}, {}, {}});
    ASSERT_TRUE(next.exit.exited) << "signal " << next.exit.signal;
    ASSERT_EQ(next.exit.exit_code, 0) << next.errors;
    EXPECT_EQ(testing::DescribeChanges(expected[after].bulletins, Bulletins(board)), "");
    // A killed run cannot remove its temporary bulletins; the next run does.
    EXPECT_EQ(testing::LeftoverFiles(board), std::vector<std::string>{}) << "left behind";
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::printf("random start %u, a %ld us run: of %d kills, %d before any bulletin, %d among them; "
              "%d temporary bulletins left by killed runs, all removed by the next\n",
              kRandomStart, run_us, kRounds, killed_before_any_bulletin, killed_among_the_bulletins,
              leftovers_of_kills);
}

}  // namespace
}  // namespace quilbex
