// The directories beside QUILBEX.CFG (the history) made, listed and emptied as every board
// path is walked: never through a link the run may not follow, never a link itself.
#include "files/directories.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quilbex::files {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

TEST(Directories, AreMadeListedAndEmptiedOnlyWhereTheWalkMayGo) {
  ScratchDirectory scratch;
  ASSERT_TRUE(MakeDirectoryIfMissing("history"));
  ASSERT_TRUE(MakeDirectoryIfMissing("history")) << "one already there is fine";
  testing::WriteBytes("history/2026-01-09.qhs", "x");
  Result<std::vector<std::string>> names = ListDirectory("history");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, std::vector<std::string>{"2026-01-09.qhs"});
  ASSERT_TRUE(EraseFile("history/2026-01-09.qhs"));
  names = ListDirectory("history");
  ASSERT_TRUE(names);
  EXPECT_TRUE(names->empty());
  EXPECT_TRUE(FailedWith(ListDirectory("missing"), Fault::kMissing));

  // A link at the directory itself is never taken, even to a directory.
  fs::create_directory_symlink("history", "linked");
  EXPECT_TRUE(FailedWith(MakeDirectoryIfMissing("linked"), Fault::kNotAFile));
  EXPECT_TRUE(FailedWith(ListDirectory("linked"), Fault::kNotAFile));
}

// The second user's link on the way, in a directory others may write: nothing is made,
// listed or removed through it.
TEST(Directories, ALinkOfAnotherInASharedDirectoryIsNotWalked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: a link of another user";
  constexpr uid_t kOtherUser = 64002;
  ScratchDirectory scratch;
  fs::create_directories("target/history");
  testing::WriteBytes("target/history/2026-01-09.qhs", "x");
  fs::create_directory("shared");
  fs::permissions("shared", fs::perms(01777));
  fs::create_directory_symlink("../target", "shared/board");
  ASSERT_EQ(::lchown("shared/board", kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chown("target", kOtherUser, kOtherUser), 0);
  Result<std::vector<std::string>> listed = ListDirectory("shared/board/history");
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().fault, Fault::kBrokenLink);
  EXPECT_NE(listed.error().reason.find("the link is user 64002's"), std::string::npos)
      << listed.error().reason;
  EXPECT_TRUE(FailedWith(MakeDirectoryIfMissing("shared/board/new"), Fault::kBrokenLink));
  EXPECT_TRUE(FailedWith(EraseFile("shared/board/history/2026-01-09.qhs"), Fault::kBrokenLink));
  EXPECT_TRUE(fs::exists("target/history/2026-01-09.qhs"));
  EXPECT_FALSE(fs::exists("target/new"));
}

}  // namespace
}  // namespace quilbex::files
