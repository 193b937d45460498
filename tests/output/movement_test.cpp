// Movement since the night before on random boards: a bulletin that does not ask for it
// is byte for byte what a board without history writes, and one that asks for it only
// gains a printable ending on each rank line, within 80 columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "config/config_record.h"
#include "driver/generation_run.h"
#include "history/history.h"
#include "support/board_files.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"

namespace quilbex::output {
namespace {

using testing::ReadBytes;

constexpr int kNights = 3;

// A board of `users` with random names and counts, and bulletins with random lists.
struct RandomBoard {
  explicit RandomBoard(unsigned seed) : random(seed) {
    config = testing::TestBoardConfig();
    std::uniform_int_distribution<int> length(1, 12), contents(1, 0x1F);
    for (std::size_t b = 0; b < config::kBulletinCount; ++b) {
      config.Active[b] = 1;
      config.FileName[b].Assign("RND" + std::to_string(b + 1));
      config.Contents[b] = static_cast<std::uint8_t>(contents(random) << 1);
      config.ListLength[b] = static_cast<std::uint8_t>(length(random));
    }
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int u = 0; u < count; ++u) {
      std::string name = "USER" + std::to_string(u);
      if (u % 7 == 3) name += "\x82\x01";  // code page 437 and a control byte
      users.push_back({name, 0, 0, 0, 0, 0});
    }
  }

  // The next night: every count grows a little, some by a lot; some users are deleted.
  void NextNight() {
    std::uniform_int_distribution<int> step(0, 30), jump(0, 9), deleted(0, 19);
    for (board::BoardUser& user : users) {
      const int factor = jump(random) == 0 ? 20 : 1;
      user.upload_k += factor * step(random);
      user.download_k += factor * step(random);
      user.calls += factor * step(random) / 3;
      user.posts += factor * step(random) / 2;
      user.status = deleted(random) == 0 ? 2 : 0;
    }
  }

  std::mt19937 random;
  config::ConfigRecord config;
  std::vector<board::BoardUser> users;
};

int RunNight(const config::ConfigRecord& config, const process::LocalInstant& now) {
  testing::ConsoleFixture fixture("", /*interactive=*/false);
  driver::RunOptions options;
  options.now = now;
  return ProcessExitCode(driver::RunGeneration(config, fixture.console, fixture.errors, options));
}

TEST(MovementOnRandomBoards, OnlyABulletinThatAsksForItChangesAndThenOnlyByItsEndings) {
  using namespace std::chrono;
  int endings = 0;
  for (unsigned seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::ScratchDirectory scratch;
    RandomBoard board(seed);
    // Bulletin 1 shows movement; the others do not.
    testing::WriteBytes("quilbex.toml", "keep_days = 30\n[bulletin.1]\nmovement = true\n");
    const local_days first{days{20000}};
    process::LocalInstant now;
    for (int night = 0; night < kNights; ++night) {
      board.NextNight();
      testing::WriteTestBoard(board.users);
      now = {first + days{night} + hours{23}, minutes{0}};
      ASSERT_EQ(RunNight(board.config, now), 0);
    }
    std::vector<std::string> with_history;
    for (int b = 1; b <= config::kBulletinCount; ++b) {
      for (const char* extension : {".ANS", ".MSG"}) {
        with_history.push_back(ReadBytes("BULLETIN/RND" + std::to_string(b) + extension));
      }
    }
    std::filesystem::remove("quilbex.toml");
    std::filesystem::remove_all(history::kHistoryDirectory);
    ASSERT_EQ(RunNight(board.config, now), 0);
    for (int b = 1; b <= config::kBulletinCount; ++b) {
      for (int e = 0; e < 2; ++e) {
        const std::string name = "BULLETIN/RND" + std::to_string(b) + (e == 0 ? ".ANS" : ".MSG");
        SCOPED_TRACE(name);
        const std::string& shown = with_history[static_cast<std::size_t>(2 * (b - 1) + e)];
        const std::string plain = ReadBytes(name);
        if (b != 1) {
          EXPECT_TRUE(shown == plain) << "byte for byte as without history";
          continue;
        }
        // Line by line: the plain line, then " +N", " -N", " new" or " =" (in the .ANS
        // after the RANK colour), each line within 80 columns of printable text.
        std::size_t at_shown = 0, at_plain = 0;
        while (at_plain < plain.size()) {
          const std::size_t end_plain = plain.find("\r\n", at_plain);
          const std::size_t end_shown = shown.find("\r\n", at_shown);
          ASSERT_NE(end_shown, std::string::npos);
          const std::string plain_line = plain.substr(at_plain, end_plain - at_plain);
          const std::string shown_line = shown.substr(at_shown, end_shown - at_shown);
          ASSERT_EQ(shown_line.rfind(plain_line, 0), 0u) << shown_line;
          std::string ending = shown_line.substr(plain_line.size());
          if (e == 0 && !ending.empty()) ending = ending.substr(ending.find('m') + 1);
          endings += !ending.empty();
          EXPECT_TRUE(ending.empty() || ending == " new" || ending == " =" ||
                      ((ending.rfind(" +", 0) == 0 || ending.rfind(" -", 0) == 0) &&
                       ending.find_first_not_of("0123456789", 2) == std::string::npos &&
                       ending.size() > 2))
              << "[" << ending << "]";
          if (e == 1) {
            EXPECT_LE(shown_line.size(), 80u) << shown_line;
          }
          at_plain = end_plain == std::string::npos ? plain.size() : end_plain + 2;
          at_shown = end_shown + 2;
        }
      }
    }
  }
  EXPECT_GT(endings, 20) << "the boards' ranks moved";
}

// Movement asked for with nothing else in quilbex.toml: the history the night before's
// list comes from is kept, and only that night's snapshot stays.
TEST(MovementAlone, KeepsTheNightBeforeAndShowsWhereEachUserStood) {
  using namespace std::chrono;
  testing::ScratchDirectory scratch;
  config::ConfigRecord config = testing::TestBoardConfig();
  config.Active = {1, 0, 0, 0, 0};
  config.FileName[0].Assign("UP");
  config.Contents[0] = config::ContentsBit(1);
  config.ListLength = {3, 3, 3, 3, 3};
  testing::WriteBytes("quilbex.toml", "[bulletin.1]\nmovement = true\n");
  const local_days first{days{20000}};
  testing::WriteTestBoard({{"ALICE", 10, 0, 1, 0, 0}, {"BOB", 5, 0, 1, 0, 0}});
  ASSERT_EQ(RunNight(config, {first + hours{23}, minutes{0}}), 0);
  testing::WriteTestBoard(
      {{"ALICE", 10, 0, 1, 0, 0}, {"BOB", 25, 0, 1, 0, 0}, {"CAROL", 1, 0, 1, 0, 0}});
  ASSERT_EQ(RunNight(config, {first + days{1} + hours{23}, minutes{0}}), 0);
  const std::string msg = ReadBytes("BULLETIN/UP.MSG");
  EXPECT_NE(msg.find(" 1. BOB"), std::string::npos) << msg;
  EXPECT_NE(msg.find("25K +1\r\n"), std::string::npos) << msg;
  EXPECT_NE(msg.find("10K -1\r\n"), std::string::npos) << msg;
  EXPECT_NE(msg.find("1K new\r\n"), std::string::npos) << msg;
  EXPECT_EQ(testing::SortedNames(history::kHistoryDirectory).size(), 1u)
      << "tonight's snapshot alone: it is the next night's night before";
}

}  // namespace
}  // namespace quilbex::output
