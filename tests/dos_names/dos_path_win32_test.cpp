// DOS names on Windows: drive letters are real; a drive whose variable is set maps to it.
#include "dos_names/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "files/files.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace quilbex::dos_names {
namespace {

// Answers only from the given map, so the machine's real variables cannot change a result. An
// empty map leaves each drive letter unmapped.
EnvironmentLookup FakeEnvironment(std::map<std::string, std::string> variables) {
  return [variables](const std::string& name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// With no variable set, the expected value is the input itself: letter case, forward slashes, a
// server name and even ".." steps above the root are left untouched.
TEST(WindowsDosPath, NamesPassThroughAsTheBoardStoresThem) {
  for (const char* name : {"C:\\RENEGADE\\DATA\\USERS.DAT", "c:\\bbs\\renegade.dat",
                           "D:/BBS/MISC/", "\\\\SERVER\\BBS\\RENEGADE.DAT",
                           "C:\\BBS\\..\\..\\X"}) {
    SCOPED_TRACE(name);
    Result<std::string> resolved = ResolveDosPath(name, FakeEnvironment({}));
    EXPECT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved.value(), name);
  }
  // A name without a drive is taken in the current directory, and said so in full.
  Result<std::string> relative = ResolveDosPath("BULL1.ANS", FakeEnvironment({}));
  EXPECT_TRUE(relative.has_value());
  EXPECT_EQ(relative.value(), testing::Resolved("BULL1.ANS"));
}

// Below a mapped drive, separators become backslashes but letter case stays as typed: BBS is
// expected although the directory was created as bbs. The ".." steps at the root are dropped, so
// C:\..\..\RENEGADE.DAT lands directly in the mapped directory.
TEST(WindowsDosPath, AMappedDriveStandsForItsDirectoryAndNeverClimbsOut) {
  testing::ScratchDirectory board;
  std::filesystem::create_directories(board.File("bbs/Data"));
  testing::WriteBytes(board.File("bbs/renegade.dat"), "");
  const std::string root = board.path();
  struct Case {
    const char* dos_name;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\BBS\\RENEGADE.DAT", root + "\\BBS\\RENEGADE.DAT"},
      {"c:/bbs/data/", root + "\\bbs\\data\\"},
      {"C:\\BBS\\NEW.ANS", root + "\\BBS\\NEW.ANS"},
      {"C:\\..\\..\\RENEGADE.DAT", root + "\\RENEGADE.DAT"},
      {"C:BBS", root + "\\BBS"},
  };
  // The directory is given with and without a trailing backslash, and both must produce the same
  // text with a single separator at the join.
  for (const char* mapped : {"", "\\"}) {
    EnvironmentLookup environment = FakeEnvironment({{"QUILBEX_DRIVE_C", root + mapped}});
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.dos_name) + " with " + root + mapped);
      Result<std::string> resolved = ResolveDosPath(c.dos_name, environment);
      EXPECT_TRUE(resolved.has_value());
      EXPECT_EQ(resolved.value(), c.expected);
    }
  }
  // Another drive is still the real one.
  EXPECT_EQ(ResolveDosPath("D:\\X", FakeEnvironment({{"QUILBEX_DRIVE_C", root}})).value(), "D:\\X");
}

TEST(WindowsDosPath, CodePage437BytesReachTheNamesTheyShowOnARealDrive) {
  // The scratch directory is on a real drive letter, as a board is on Windows.
  testing::ScratchDirectory board;
  namespace fs = std::filesystem;
  // The UTF-16 literal gives Windows the name directly, without passing through the conversion
  // under test.
  fs::create_directories(fs::path(board.path()) / fs::path(u"BULLÇX"));
  // The byte 0x80 is Ç in code page 437, so this text must lead to the directory just created,
  // spelt C3 87 in the result.
  const std::string misc = board.path() + "\\BULL\x80X\\";
  struct Case {
    const char* name;
    std::string dos_name;
    std::string expected;
  };
  // The expected texts are UTF-8: 0x82 becomes é, or C3 A9, and each box byte becomes three bytes,
  // 0xC9 turning into E2 95 94.
  const Case cases[] = {
      {"e acute", misc + "CAF\x82.ANS", board.path() + "\\BULL\xC3\x87X\\CAF\xC3\xA9.ANS"},
      {"box", misc + "\xC9\xCD\xBB.MSG",
       board.path() + "\\BULL\xC3\x87X\\\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.MSG"},
      {"bytes that look like UTF-8", misc + "\xC3\xA9",
       board.path() + "\\BULL\xC3\x87X\\\xE2\x94\x9C\xE2\x8C\x90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> resolved = ResolveDosPath(c.dos_name, FakeEnvironment({}));
    ASSERT_TRUE(resolved.has_value()) << resolved.error().reason;
    EXPECT_EQ(resolved.value(), c.expected);
    // Writing through the resolved name shows where it really leads, which comparing text cannot.
    // The checks after the loop then look for the files by their UTF-16 names, so they depend on
    // these writes.
    ASSERT_TRUE(files::WriteFileAtomically(resolved.value(), "bulletin")) << resolved.value();
  }
  EXPECT_TRUE(fs::exists(fs::path(board.path()) / fs::path(u"BULLÇX") / fs::path(u"CAFé.ANS")));
  EXPECT_TRUE(fs::exists(fs::path(board.path()) / fs::path(u"BULLÇX") / fs::path(u"╔═╗.MSG")));
  // A drive mapped by its variable gets the same spelling below its directory.
  Result<std::string> mapped = ResolveDosPath("C:\\BULL\x80X\\CAF\x82.ANS",
                                              FakeEnvironment({{"QUILBEX_DRIVE_C", board.path()}}));
  // C: stands for the board's directory here, so the result must equal the first row's, which
  // reached the same file by its full path.
  EXPECT_EQ(mapped.value(), cases[0].expected);
}

}  // namespace
}  // namespace quilbex::dos_names
