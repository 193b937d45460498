// DOS names on Windows: drive letters are real; a drive whose variable is set maps to it.
#include "dos_names/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/platform.h"
#include "support/temp_dir.h"

namespace quilbex::console {
namespace {

EnvironmentLookup FakeEnvironment(std::map<std::string, std::string> variables) {
  return [variables](const std::string& name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(WindowsDosPath, NamesPassThroughAsTheBoardStoresThem) {
  for (const char* name : {"C:\\RENEGADE\\DATA\\USERS.DAT", "c:\\bbs\\renegade.dat",
                           "D:/BBS/MISC/", "\\\\SERVER\\BBS\\RENEGADE.DAT",
                           "C:\\BBS\\..\\..\\X"}) {
    SCOPED_TRACE(name);
    ResolvedPath resolved = ResolveDosPath(name, FakeEnvironment({}));
    EXPECT_TRUE(resolved.ok);
    EXPECT_EQ(resolved.path, name);
  }
  // A name without a drive is taken in the current directory, and said so in full.
  ResolvedPath relative = ResolveDosPath("BULL1.ANS", FakeEnvironment({}));
  EXPECT_TRUE(relative.ok);
  EXPECT_EQ(relative.path, testing::Resolved("BULL1.ANS"));
}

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
  for (const char* mapped : {"", "\\"}) {
    EnvironmentLookup environment = FakeEnvironment({{"QUILBEX_DRIVE_C", root + mapped}});
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.dos_name) + " with " + root + mapped);
      ResolvedPath resolved = ResolveDosPath(c.dos_name, environment);
      EXPECT_TRUE(resolved.ok);
      EXPECT_EQ(resolved.path, c.expected);
    }
  }
  // Another drive is still the real one.
  EXPECT_EQ(ResolveDosPath("D:\\X", FakeEnvironment({{"QUILBEX_DRIVE_C", root}})).path, "D:\\X");
}

}  // namespace
}  // namespace quilbex::console
