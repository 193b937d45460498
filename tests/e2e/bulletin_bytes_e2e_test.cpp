// The bulletins of whole runs of the real binary, byte for byte the same as a known-good
// program wrote them: demo boards of both record layouts at list lengths 10 and 255, and
// a board of awkward names (CR, lone LF, 0x1A, names of up to 255 bytes), written as
// every output shows such names: each control byte a "?", a name cut to 36 characters. Each case's bulletin directory is
// fingerprinted as a whole: every file name and its bytes, in name order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "board/board_writer.h"
#include "board/digest.h"
#include "config/config_record.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

enum class Users { kDemo, kAwkwardNames };

struct BulletinCase {
  const char* name;
  Users users;
  std::uint32_t user_count;  // demo users; the awkward board has its own
  const host::BoardLayout* layout;
  std::uint8_t list_length;
  bool mixed_bulletins;  // else five bulletins, each with lists A to E
  const char* digest;
};

// Listed in this order in every list; the 0x1A, which ended a list's text before names
// showed control bytes as "?", comes last.
std::vector<board::BoardUser> AwkwardUsers() {
  return {
      {"CR\rINSIDE", 900, 800, 70, 60, 0},
      {"CRLF\r\nINSIDE", 899, 799, 69, 59, 0},
      {"LONE\nLF", 898, 798, 68, 58, 0},
      {std::string(60, 'L'), 897, 797, 67, 57, 0},
      {std::string(200, 'M') + "\r" + std::string(20, 'm'), 896, 796, 66, 56, 0},
      {std::string(255, 'N'), 895, 795, 65, 55, 0},
      {"", 894, 794, 64, 54, 0},
      {"HIGH \xB0\xDB\xFE BYTES", 893, 793, 63, 53, 0},
      {"TRAILING CR\r", 892, 792, 62, 52, 0},
      {"EOF\x1A" "AFTER", 1, 1, 10, 1, 0},
  };
}

std::vector<board::BoardUser> UsersOf(const BulletinCase& c) {
  if (c.users == Users::kAwkwardNames) return AwkwardUsers();
  std::vector<board::BoardUser> users;
  for (std::uint32_t i = 0; i < c.user_count; ++i) users.push_back(board::DemoUser(i));
  return users;
}

config::ConfigRecord ConfigOf(const BulletinCase& c) {
  using config::ContentsBit;
  std::vector<testing::ActiveBulletin> bulletins;
  if (c.mixed_bulletins) {
    bulletins = {{1, "FILES", static_cast<std::uint8_t>(ContentsBit(1) | ContentsBit(2))},
                 {2, "POSTS", static_cast<std::uint8_t>(ContentsBit(5) | ContentsBit(3))},
                 {4, "CALLS", ContentsBit(4)}};
  } else {
    static constexpr const char* kNames[] = {"BULL1", "BULL2", "BULL3", "BULL4", "BULL5"};
    for (int n = 1; n <= config::kBulletinCount; ++n) {
      bulletins.push_back({n, kNames[n - 1], config::kAllContents});
    }
  }
  config::ConfigRecord config = testing::ConfigWithBulletins(bulletins);
  config.ListLength.fill(c.list_length);
  if (c.mixed_bulletins) {
    config.HeaderStyleNumber = 2;
    config.ListLength = {10, 3, 15, 20, c.list_length};
  }
  return config;
}

std::string DigestBulletinDirectory(const std::string& directory) {
  board::Sha256 digest;
  for (const auto& [name, bytes] : testing::SnapshotFiles(directory + "/" + testing::kBoardBulletins,
                                                          std::uint64_t{1} << 40)) {
    digest.Add(name);
    digest.Add(std::string_view("\0", 1));
    digest.Add(bytes);
  }
  return digest.Finish();
}

const BulletinCase kCases[] = {
    {"demo 300 early N=10", Users::kDemo, 300, &host::kEarlyLayout, 10, false,
     "45de2b60eca8260c63f243f0cb3b6243948bf673b4a12e6e730cb34c2212df9a"},
    {"demo 300 early N=255", Users::kDemo, 300, &host::kEarlyLayout, 255, false,
     "82b6a9f22e96335d003fcbdd1e553af3d4b2902299015a8514c5cc6c4b99b716"},
    {"demo 3000 early N=255", Users::kDemo, 3000, &host::kEarlyLayout, 255, false,
     "d25004186a238e73efd135abc663bbad8fe69f1d2e2cd35b6080e677f7e9292f"},
    {"demo 3000 562-byte N=10", Users::kDemo, 3000, &host::kRenegade119Layout, 10, false,
     "3f55bddfaed15d882fd59af2af97854b00e7ba71a23224909c2b3f58ff7bb80d"},
    {"demo 3000 562-byte N=255", Users::kDemo, 3000, &host::kRenegade119Layout, 255, false,
     "d25004186a238e73efd135abc663bbad8fe69f1d2e2cd35b6080e677f7e9292f"},
    {"demo 3000 early mixed", Users::kDemo, 3000, &host::kEarlyLayout, 10, true,
     "3b9e436eba2944e548144b70a5df3bd1ee577af3183ef2be5810fa5df3195f4f"},
    {"awkward names early N=12", Users::kAwkwardNames, 0, &host::kEarlyLayout, 12, false,
     "7d29690cabc73dcce8ca52a8f6efbcac5336b1a2d349bbe1f32817a10144160e"},
    {"awkward names 562-byte mixed", Users::kAwkwardNames, 0, &host::kRenegade119Layout, 12, true,
     "534b7920e0a603c447eb0746c030ac25104737d385109bf3c55411f7905a25c4"},
};

TEST(BulletinBytes, AreTheKnownGoodBytesOnEveryBoard) {
  for (const BulletinCase& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDirectory board(/*enter=*/false);
    testing::WriteBoardIn(board.path(), UsersOf(c), 0, *c.layout);
    testing::WriteConfigIn(board.path(), ConfigOf(c));
    testing::ChildRun run = testing::RunChild({board.path(), {}, {}, {}, {}});
    ASSERT_TRUE(run.exit.exited) << run.errors;
    ASSERT_EQ(run.exit.exit_code, 0) << run.errors;
    EXPECT_EQ(DigestBulletinDirectory(board.path()), c.digest);
  }
}

}  // namespace
}  // namespace quilbex
