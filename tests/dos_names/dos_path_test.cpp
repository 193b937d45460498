// DOS file names resolved onto the POSIX file system.
#include "dos_names/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace quilbex::dos_names {
namespace {

using testing::ScratchDirectory;

// An environment that holds only `variables`.
EnvironmentLookup FakeEnvironment(std::map<std::string, std::string> variables) {
  // The map is captured by value, so the returned lookup carries its own copy and stays usable
  // after this function's parameter is gone.
  return [variables](const std::string& name) -> std::optional<std::string> {
    auto found = variables.find(name);
    // An absent name gives nullopt while a name stored with "" gives an empty string, so a test
    // can tell an unset variable from one set to nothing.
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// Changes only ASCII a to z, whatever the locale. Digits, separators and bytes from 0x80 up stay
// as they are, so a path keeps its length and its structure.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The tree mixes cases on purpose: bbs/Data/USERS.DAT has a lower, a mixed and an upper-case
// component, so neither an all-upper nor an all-lower name matches it byte for byte. The files are
// empty because only their names matter here.
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(board.File("bbs/Data"));
    testing::WriteBytes(board.File("bbs/Data/USERS.DAT"), "");
    testing::WriteBytes(board.File("bbs/renegade.dat"), "");
  }
  ScratchDirectory board;
};

struct PathCase {
  // Holds raw DOS bytes, which need not be valid UTF-8.
  const char* dos_name;
  const char* under_board;  // the expected path below the board directory
};

// The drive is replaced by the board's directory and each component is then matched against the
// disk: C:\BBS\DATA\USERS.DAT takes bbs, Data and USERS.DAT in turn. A component that does not
// exist, such as NEWDIR, keeps its typed spelling. Runs of separators shrink to one slash, and a
// trailing one survives as a single slash.
TEST_F(DosPathTest, DriveMapsToItsDirectoryAndNamesMatchIgnoringCase) {
  EnvironmentLookup environment = FakeEnvironment({{"QUILBEX_DRIVE_C", board.path()}});
  const PathCase cases[] = {
      {"C:\\BBS\\DATA\\USERS.DAT", "/bbs/Data/USERS.DAT"},
      {"c:\\bbs\\data\\users.dat", "/bbs/Data/USERS.DAT"},
      {"C:\\BBS\\RENEGADE.DAT", "/bbs/renegade.dat"},
      {"C:/BBS/DATA/USERS.DAT", "/bbs/Data/USERS.DAT"},
      {"C:\\\\BBS\\\\DATA\\USERS.DAT", "/bbs/Data/USERS.DAT"},    // doubled backslashes
      {"C:\\BBS\\DATA\\", "/bbs/Data/"},                           // a directory text
      {"C:\\BBS\\DATA\\\\", "/bbs/Data/"},
      {"C:\\BBS\\BULL1.ANS", "/bbs/BULL1.ANS"},                    // a new file: as written
      {"C:\\NEWDIR\\BULL1.ANS", "/NEWDIR/BULL1.ANS"},
      {"C:BBS\\RENEGADE.DAT", "/bbs/renegade.dat"},                // no root after the drive
      {"C:\\BBS\\DATA\\..\\RENEGADE.DAT", "/bbs/Data/../renegade.dat"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.dos_name);
    Result<std::string> resolved = ResolveDosPath(c.dos_name, environment);
    // The check must stop the test, because the next line reads the value of the result. The
    // reason is streamed only on failure, so error() is not called on a good result.
    ASSERT_TRUE(resolved.has_value()) << resolved.error().reason;
    EXPECT_EQ(resolved.value(), board.path() + c.under_board);
  }
}

// Plain joining of "board/" and "/bbs" would give "board//bbs"; one slash must remain.
TEST_F(DosPathTest, MappedDirectoryWithTrailingSlashGivesNoDoubleSlash) {
  Result<std::string> resolved = ResolveDosPath(
      "C:\\BBS\\RENEGADE.DAT", FakeEnvironment({{"QUILBEX_DRIVE_C", board.path() + "/"}}));
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved.value(), board.path() + "/bbs/renegade.dat");
}

// The drive stands for bbs, one level below the scratch directory, so a climb past its root would
// show up as a path outside /bbs.
TEST_F(DosPathTest, DotDotNeverClimbsOutOfTheDrive) {
  EnvironmentLookup environment = FakeEnvironment({{"QUILBEX_DRIVE_C", board.path() + "/bbs"}});
  // A ".." is kept while there is a component to leave and dropped at the drive's root. In
  // C:\DATA\..\..\..\RENEGADE.DAT the first one undoes DATA and stays in the text, and the other
  // two vanish, giving /bbs/Data/../renegade.dat. A "." is kept but adds no depth, so the ".."
  // after it in C:\.\..\DATA is still dropped.
  const PathCase cases[] = {
      {"C:..", "/bbs"},
      {"C:\\..\\..\\renegade.dat", "/bbs/renegade.dat"},
      {"C:\\DATA\\..\\..\\..\\RENEGADE.DAT", "/bbs/Data/../renegade.dat"},
      {"C:\\.\\..\\DATA\\USERS.DAT", "/bbs/./Data/USERS.DAT"},
      {"C:\\DATA\\.\\..\\..\\DATA\\..\\..\\X", "/bbs/Data/./../Data/../X"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.dos_name);
    Result<std::string> resolved = ResolveDosPath(c.dos_name, environment);
    ASSERT_TRUE(resolved.has_value()) << resolved.error().reason;
    EXPECT_EQ(resolved.value(), board.path() + c.under_board);
  }
  // Without a drive the name is the sysop's own and stays as written, below the current
  // directory.
  EXPECT_EQ(ResolveDosPath("..\\RENEGADE.DAT", FakeEnvironment({})).value(),
            std::filesystem::current_path().string() + "/../RENEGADE.DAT");
}

// An unset variable and one set to an empty string both count as unmapped. The name is typed with
// a lower-case d, yet the message must give the drive and its variable in upper case.
TEST_F(DosPathTest, UnmappedDriveNamesTheVariableToSet) {
  for (auto environment : {FakeEnvironment({{"QUILBEX_DRIVE_C", board.path()}}),
                           FakeEnvironment({{"QUILBEX_DRIVE_D", ""}})}) {
    Result<std::string> resolved = ResolveDosPath("d:\\BBS\\RENEGADE.DAT", environment);
    EXPECT_FALSE(resolved.has_value());
    EXPECT_NE(resolved.error().reason.find("QUILBEX_DRIVE_D"), std::string::npos)
        << resolved.error().reason;
    EXPECT_NE(resolved.error().reason.find("D:"), std::string::npos) << resolved.error().reason;
  }
}

// Needs a file system that tells case apart, since otherwise both writes below would reach the
// same file. When neither spelling is exact, the expected Bull1.Ans is the one that comes first in
// byte order, 'B' being 0x42 and 'b' 0x62.
TEST_F(DosPathTest, TheExactNameWinsOverOnesThatDifferInCase) {
  testing::WriteBytes(board.File("bbs/bull1.ans"), "");
  testing::WriteBytes(board.File("bbs/Bull1.Ans"), "");
  EnvironmentLookup environment = FakeEnvironment({{"QUILBEX_DRIVE_C", board.path()}});
  EXPECT_EQ(ResolveDosPath("C:\\BBS\\bull1.ans", environment).value(),
            board.path() + "/bbs/bull1.ans");
  EXPECT_EQ(ResolveDosPath("C:\\BBS\\Bull1.Ans", environment).value(),
            board.path() + "/bbs/Bull1.Ans");
  // Without an exact match the choice does not depend on the directory's order.
  EXPECT_EQ(ResolveDosPath("C:\\BBS\\BULL1.ANS", environment).value(),
            board.path() + "/bbs/Bull1.Ans");
}

TEST_F(DosPathTest, NamesWithoutADriveAreRelativeToTheCurrentDirectoryAndGivenAbsolute) {
  // The current directory is the board; a relative drive directory is below it too.
  const std::string current = std::filesystem::current_path().string();
  // An empty drive_c does no harm in rows whose name has no drive. An empty name resolves to the
  // current directory itself, with no slash added, and a mapping of "." adds no component of its
  // own. RENEGADE.DAT stays upper case in the last row because renegade.dat lies in bbs, not at
  // the top.
  const struct {
    const char* dos_name;
    const char* drive_c;
    const char* under_current;
  } cases[] = {
      {"BBS\\DATA\\USERS.DAT", "", "/bbs/Data/USERS.DAT"},
      {"QUILBEX.CFG", "", "/QUILBEX.CFG"},
      {"TOPUPL.$$$", "", "/TOPUPL.$$$"},
      {"", "", ""},
      {"C:\\DATA\\USERS.DAT", "bbs", "/bbs/Data/USERS.DAT"},
      {"C:\\RENEGADE.DAT", ".", "/RENEGADE.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos_name);
    Result<std::string> resolved =
        ResolveDosPath(c.dos_name, FakeEnvironment({{"QUILBEX_DRIVE_C", c.drive_c}}));
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved.value(), current + c.under_current);
  }
}

TEST_F(DosPathTest, UpperCasedPosixPathFindsTheDirectory) {
  // Configuration mode upper-cases typed paths: /SRV/BBS must still find /srv/bbs.
  Result<std::string> resolved = ResolveDosPath(Upper(board.path()) + "/BBS/", FakeEnvironment({}));
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved.value(), board.path() + "/bbs/");
}

TEST_F(DosPathTest, CodePage437NamesAreSpeltInUtf8AndRawBytesStillMatch) {
  // Today's emulators store a DOS name's byte 0x80 (Ç) as UTF-8; older ones as the byte.
  std::filesystem::create_directories(board.File("BULL\xC3\x87X"));
  // The X ends the hex escape. A letter from A to F or a digit in its place would be read as part
  // of the escape.
  std::filesystem::create_directories(board.File("OLD\x80X"));
  std::filesystem::create_directories(board.File("caf\xC3\xA9"));
  // Both BOTH directories show as é, one as the code page 437 byte 0x82 and the other as UTF-8 C3
  // A9, so the lookup has to choose between them.
  std::filesystem::create_directories(board.File("BOTH\x82"));
  std::filesystem::create_directories(board.File("BOTH\xC3\xA9"));
  EnvironmentLookup environment = FakeEnvironment({{"QUILBEX_DRIVE_C", board.path()}});
  // Each DOS byte is translated on its own. C3 A9 therefore means the two characters ├ and ⌐,
  // written E2 94 9C and E2 8C 90, and never é. A raw-byte spelling is used only where the disk
  // has it and no UTF-8 one, as with OLD.
  const PathCase cases[] = {
      {"C:\\BULL\x80X\\BULL1.ANS", "/BULL\xC3\x87X/BULL1.ANS"},
      {"C:\\bull\x80x\\", "/BULL\xC3\x87X/"},              // ignoring case around it
      {"C:\\OLD\x80X\\BULL1.ANS", "/OLD\x80X/BULL1.ANS"},   // spelt in the raw bytes
      {"C:\\old\x80x", "/OLD\x80X"},
      {"C:\\CAF\x82\\", "/caf\xC3\xA9/"},
      {"C:\\BOTH\x82", "/BOTH\xC3\xA9"},                     // the UTF-8 spelling wins
      {"C:\\NEW\x82\\CAF\x82.ANS", "/NEW\xC3\xA9/CAF\xC3\xA9.ANS"},  // new: UTF-8
      {"C:\\\xC9\xCD\xBB.ANS", "/\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.ANS"},
      {"C:\\\xC3\xA9", "/\xE2\x94\x9C\xE2\x8C\x90"},    // bytes that look like UTF-8 are DOS's too
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.dos_name);
    Result<std::string> resolved = ResolveDosPath(c.dos_name, environment);
    ASSERT_TRUE(resolved.has_value()) << resolved.error().reason;
    EXPECT_EQ(resolved.value(), board.path() + c.under_board);
  }
}

}  // namespace
}  // namespace quilbex::dos_names
