// Board paths walked one name at a time: where each walk ends, and which links it follows.
#include "files/path_walk_posix.h"

#include <fcntl.h>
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

// DIR/a/b/FILE, DIR/up -> a, DIR/abs -> DIR/a/b/FILE, DIR/gone -> nowhere, DIR/loop -> loop.
void MakeTree(const ScratchDirectory& scratch) {
  // All names here are relative, so the tree is made under the working directory. FILE needs a/b
  // to exist before it is written.
  fs::create_directories("a/b");
  testing::WriteBytes("a/b/FILE", "x");
  // A link stores its target as plain text and nothing checks it, which is why gone and loop can
  // be made although their targets lead nowhere.
  fs::create_symlink("a", "up");
  fs::create_symlink(scratch.File("a/b/FILE"), "abs");
  fs::create_symlink("nowhere", "gone");
  fs::create_symlink("loop", "loop");
}

// The field ok decides how the rest is read: when true, ends_at is the whole walked path and
// exists is compared too; when false, ends_at need only occur somewhere in the reason, and exists
// is not looked at.
struct WalkCase {
  const char* name;
  const char* path;
  bool ok;
  bool exists;
  const char* ends_at;  // the walked path, or a part of the reason
};

// Expects MakeTree's tree in the working directory, because the paths of the cases are relative.
void ExpectWalks(const std::vector<WalkCase>& cases) {
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Result<WalkedPath> result = WalkPath(c.path);
    EXPECT_EQ(result.has_value(), c.ok) << result.error().reason;
    if (c.ok && result.has_value()) {
      EXPECT_EQ(result->exists, c.exists);
      EXPECT_EQ(result->Path(), c.ends_at);
    } else {
      EXPECT_NE(result.error().reason.find(c.ends_at), std::string::npos) << result.error().reason;
    }
  }
}

// A missing last name still counts as a walk that succeeds, with exists false, while a missing
// directory or a dangling link is refused. In up/../gone, up leads to a, dot-dot goes from there
// to the directory holding a, and gone is met there; a purely textual reading would have dropped
// up without following it.
const std::vector<WalkCase> kWalkCases = {
      {"plain", "a/b/FILE", true, true, "a/b/FILE"},
      {"dot and dot-dot", "./a/b/../b/FILE", true, true, "a/b/FILE"},
      {"dots on the way", "./a/./b//FILE", true, true, "a/b/FILE"},
      {"a file on the way", "a/b/FILE/x", false, false, "Not a directory"},
      {"link in the middle", "up/b/FILE", true, true, "a/b/FILE"},
      {"missing last name", "a/b/NEW", true, false, "a/b/NEW"},
      {"missing directory", "a/x/FILE", false, false, "No such file or directory"},
      {"dangling", "gone", false, false, "is a link to nowhere, which does not exist"},
      {"loop", "loop", false, false, "is a link to loop that loops back on itself"},
      {"dangling in the middle", "gone/FILE", false, false,
       "passes through the link gone to nowhere"},
      {"dangling last name in a directory reached through a link", "up/../gone", false, false,
       "passes through the link gone to nowhere"},
};

TEST(PathWalk, EndsWhereTheLinksLeadAndSaysWhyNot) {
  ScratchDirectory scratch;
  MakeTree(scratch);
  ExpectWalks(kWalkCases);
  // Kept out of the table because the expected path depends on where the scratch directory lies.
  // The link's target is absolute, so the walked path is absolute as well, and canonical also
  // resolves links in the scratch directory's own path.
  Result<WalkedPath> absolute = WalkPath("abs");
  ASSERT_TRUE(absolute.has_value());
  EXPECT_EQ(absolute->Path(), fs::canonical(scratch.File("a/b/FILE")).string());
}

// A run walks each directory once: every path then ends, and every refusal reads, as a
// walk of its own would have it, the second time round (from the directories reached) too.
TEST(PathWalk, DirectoriesReachedOnceEndEveryWalkAsAFreshWalk) {
  ScratchDirectory scratch;
  MakeTree(scratch);
  // WalkPath is not handed this object; it counts by being alive. It therefore stands outside the
  // loop, so that round two starts from the directories round one reached.
  WalkedDirectories walks;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ExpectWalks(kWalkCases);
  }
}

// What a run checked is what it uses: a directory swapped for a link while the run goes on
// is not followed; the next run walks anew and meets the link.
TEST(PathWalk, ARunKeepsTheDirectoryItReached) {
  ScratchDirectory scratch;
  fs::create_directories("board/BULLETIN");
  fs::create_directories("elsewhere");
  testing::WriteBytes("board/BULLETIN/TOP.ANS", "x");
  testing::WriteBytes("elsewhere/TOP.ANS", "y");
  // Gives '?' when the walk, the open or the read fails, or when the file is empty, so a failure
  // cannot pass for the 'x' or 'y' that tells the two files apart.
  const auto first_byte = [](const std::string& path) {
    Result<WalkedPath> walked = WalkPath(path);
    if (!walked.has_value()) return '?';
    Result<Descriptor> fd = OpenRegularFile(*walked, O_RDONLY);
    if (!fd.has_value()) return '?';
    char byte = '?';
    if (::read(fd->get(), &byte, 1) != 1) byte = '?';
    return byte;
  };
  {
    // The run lasts as long as this object, so the enclosing braces end it before the last
    // expectation.
    WalkedDirectories walks;
    // Reaches the directory before the swap. Without this call the first walk would come after the
    // rename and meet the link.
    ASSERT_TRUE(OpenDirectory("board/BULLETIN/").has_value());
    fs::rename("board/BULLETIN", "board/OLD");
    // The target is read from board, where the link stands, so ../elsewhere is the directory
    // beside board.
    fs::create_directory_symlink("../elsewhere", "board/BULLETIN");
    EXPECT_EQ(first_byte("board/BULLETIN/TOP.ANS"), 'x');
  }
  EXPECT_EQ(first_byte("board/BULLETIN/TOP.ANS"), 'y');
}

TEST(PathWalk, AsRootFollowsOnlyLinksOfRootOrOfTheTargetsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: links of other users";
  constexpr uid_t kBoardUser = 64001;
  ScratchDirectory scratch;
  testing::WriteBytes("roots", "r");
  testing::WriteBytes("hers", "h");
  ASSERT_EQ(::chown("hers", kBoardUser, kBoardUser), 0);
  // A link is followed when its owner is root or owns the target. In the last case the link is
  // 64001's and the target root's, so neither holds.
  struct Case {
    const char* name;
    const char* target;
    uid_t link_owner;
    bool followed;
  };
  const Case cases[] = {
      {"root's link to root's file", "roots", 0, true},
      {"root's link to her file", "hers", 0, true},
      {"her link to her file", "hers", kBoardUser, true},
      {"her link to root's file", "roots", kBoardUser, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    // The name must be free before the next link is made. Removing a link leaves its target alone.
    fs::remove("link", ignored);
    fs::create_symlink(c.target, "link");
    // lchown changes the link itself; chown would follow it and give the target away instead.
    ASSERT_EQ(::lchown("link", c.link_owner, c.link_owner), 0);
    Result<WalkedPath> result = WalkPath("link");
    EXPECT_EQ(result.has_value(), c.followed) << result.error().reason;
    if (!c.followed) {
      EXPECT_EQ(result.error().fault, Fault::kBrokenLink);
      EXPECT_NE(result.error().reason.find("the link is user 64001's, its target user root's"),
                std::string::npos)
          << result.error().reason;
    }
  }
}

// In a directory others may write, whoever may write there could have put a link: it is
// followed only when the run's user or the directory's owner made it, with root's rights
// or not, and whatever the host's own rule for links in such directories.
TEST(PathWalk, InADirectoryOthersMayWriteFollowsOnlyLinksOfTheRunOrTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: links and directories of other users";
  constexpr uid_t kBoardUser = 64001;
  constexpr uid_t kOtherUser = 64002;
  ScratchDirectory scratch;
  // The walks run as the board user must be able to pass through the scratch directory to reach
  // shared and the targets.
  fs::permissions(scratch.path(), fs::perms(0755));
  testing::WriteBytes("hers", "h");
  // The link's owner also owns this target, so the rule about the target's owner would allow the
  // link; a refusal can only come from the directory it stands in.
  ASSERT_EQ(::chown("hers", kOtherUser, kOtherUser), 0);
  testing::WriteBytes("boards", "b");
  ASSERT_EQ(::chown("boards", kBoardUser, kBoardUser), 0);
  struct Case {
    const char* name;
    uid_t run_as;
    uid_t directory_owner;
    unsigned mode;
    uid_t link_owner;
    const char* target;  // beside the directory
    bool followed;
  };
  // Modes 0775 and 0755 differ only in the group's write bit, and that alone turns the same link
  // from refused to followed.
  const Case cases[] = {
      {"hers in a sticky shared directory, as root", 0, kBoardUser, 01777, kOtherUser, "hers",
       false},
      {"hers in a group-writable directory, as root", 0, kBoardUser, 0775, kOtherUser, "hers",
       false},
      {"hers in a directory only its owner writes, as root", 0, kBoardUser, 0755, kOtherUser,
       "hers", true},
      {"the owner's in a shared directory, as root", 0, kBoardUser, 01777, kBoardUser, "boards",
       true},
      {"root's in a shared directory, as root", 0, kBoardUser, 01777, 0, "hers", true},
      {"hers in root's shared directory, as the board user", kBoardUser, 0, 01777, kOtherUser,
       "hers", false},
      {"hers in a world-writable directory, as the board user", kBoardUser, 0, 0777, kOtherUser,
       "hers", false},
      {"the run's own in root's shared directory", kBoardUser, 0, 01777, kBoardUser, "boards",
       true},
      {"root's in root's shared directory, as the board user", kBoardUser, 0, 01777, 0, "boards",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all("shared", ignored);
    fs::create_directory("shared");
    ASSERT_EQ(::chown("shared", c.directory_owner, c.directory_owner), 0);
    // The mode is set explicitly because the umask cuts what create_directory grants: with 022, a
    // wanted 0775 would end up 0755.
    ASSERT_EQ(::chmod("shared", c.mode), 0);
    fs::create_symlink(std::string("../") + c.target, "shared/link");
    ASSERT_EQ(::lchown("shared/link", c.link_owner, c.link_owner), 0);
    // Only the effective user changes, so root can be taken back right after the walk. That must
    // happen before the next round, whose chown calls need root.
    ASSERT_EQ(::seteuid(c.run_as), 0);
    Result<WalkedPath> result = WalkPath("shared/link");
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_EQ(result.has_value(), c.followed) << result.error().reason;
    if (!c.followed) {
      EXPECT_EQ(result.error().fault, Fault::kBrokenLink);
      EXPECT_NE(result.error().reason.find("the link is user 64002's, in shared ("),
                std::string::npos)
          << result.error().reason;
      EXPECT_NE(result.error().reason.find("which others may write"), std::string::npos);
    }
  }
}

TEST(PathWalk, OpensOnlyRegularFiles) {
  ScratchDirectory scratch;
  testing::WriteBytes("FILE", "x");
  testing::MakeFifo("FIFO");
  for (const char* name : {"FIFO", "/dev/zero"}) {
    SCOPED_TRACE(name);
    Result<WalkedPath> walked = WalkPath(name);
    // The walk accepts names of any kind; what kind of thing stands there is judged when it is
    // opened.
    ASSERT_TRUE(walked.has_value());
    Result<Descriptor> opened = OpenRegularFile(*walked, O_RDONLY);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().fault, Fault::kNotAFile);
  }
  Result<WalkedPath> walked = WalkPath("FILE");
  ASSERT_TRUE(walked.has_value());
  Result<Descriptor> fd = OpenRegularFile(*walked, O_RDONLY);
  ASSERT_TRUE(fd.has_value());
  char byte = 0;
  EXPECT_EQ(::read(fd->get(), &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
}

// What stands at a name by the time it is opened (swapped in after the walk looked) is
// refused as no file, for reading and for writing, and a FIFO without a writer or reader
// keeps nobody waiting.
TEST(PathWalk, RefusesWhatWasSwappedInAtTheName) {
  ScratchDirectory scratch;
  testing::WriteBytes("FILE", "x");
  testing::MakeFifo("FIFO");
  testing::MakeSocket("SOCKET");
  fs::create_directory("DIRECTORY");
  // LINK leads to a regular file, so an open that followed it would succeed. The refusal shows
  // that the last name is not followed.
  fs::create_symlink("FILE", "LINK");
  const int directory_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory_fd, 0);
  // The system itself answers differently by kind and mode, for instance refusing a directory only
  // for writing, yet fault and reason must be the same in both rounds.
  for (int flags : {O_RDONLY, O_RDWR}) {
    struct Found {
      const char* name;
      const char* reason;
    };
    for (const Found& found : {Found{"FIFO", "is a FIFO, not a file"},
                               Found{"SOCKET", "is a socket, not a file"},
                               Found{"DIRECTORY", "is a directory, not a file"},
                               Found{"LINK", "is a link, not a file"}}) {
      const char* name = found.name;
      SCOPED_TRACE(std::string(name) + (flags == O_RDWR ? " for writing" : " for reading"));
      Result<Descriptor> opened = OpenRegularFileAt(directory_fd, name, flags);
      EXPECT_FALSE(opened.has_value());
      if (!opened.has_value()) {
        EXPECT_EQ(opened.error().fault, Fault::kNotAFile);
        EXPECT_EQ(opened.error().reason, found.reason);
      }
    }
    // Each open starts at offset 0, so both rounds read the same first byte; O_RDWR allows reading
    // too.
    Result<Descriptor> fd = OpenRegularFileAt(directory_fd, "FILE", flags);
    ASSERT_TRUE(fd.has_value());
    char byte = 0;
    EXPECT_EQ(::read(fd->get(), &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
  }
  ::close(directory_fd);
}

}  // namespace
}  // namespace quilbex::files
