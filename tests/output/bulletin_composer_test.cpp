// Tests of the bulletin composer: .ANS and .MSG files from the composed lists.
#include "output/bulletin_composer.h"
#include "output/bulletin_model.h"
#include "output/bulletin_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "dos_names/dos_path.h"
#include "lists/ranking.h"
#include "output/header_box.h"
#include "output/list_text.h"
#include "output/message_converter.h"
#include "support/platform.h"
#include "support/rank_tables.h"
#include "support/temp_dir.h"

namespace quilbex::output {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::WriteBytes;

const std::string kEsc = "\x1B";
const std::string kClear = kEsc + "[2J";
const std::string kReset = kEsc + "[0m";

// A small list as it is composed: lines ended by CR LF, the header's lone LF, and ESC
// "[0m" with no line end.
std::string ListOf(char letter) {
  const std::string l(1, letter);
  return kEsc + "[1;37;40m" + l + "-top\r\n" + kEsc + "[0;37;40m" + l + "-box\n\r\n" +
         " 1. " + l + "-USER\r\n" + kReset;
}

// The same list as it stands in a bulletin: ESC "[0m" on a line of its own.
std::string CopiedListOf(char letter) { return ListOf(letter) + "\r\n"; }

// Lists A to E as a bulletin holds them.
ListTexts AllLists() {
  // AppendTextLines ends the closing ESC "[0m" with CR LF, which is why the expected bulletins
  // below use CopiedListOf and not ListOf. Index 0 holds list A and index 4 list E.
  ListTexts lists;
  for (int k = 0; k < 5; ++k) AppendTextLines(lists[static_cast<std::size_t>(k)], ListOf(static_cast<char>('A' + k)));
  return lists;
}

// A starting point with every bulletin off and empty, named BULL1 to BULL5. Each test switches on
// just what it needs, so any other file that appears is a failure. The arrays count from 0 and the
// names from 1: Active[2] belongs to BULL3.
config::ConfigRecord NoBulletins() {
  config::ConfigRecord config = config::CreateDefaultConfig();
  for (int i = 0; i < config::kBulletinCount; ++i) {
    config.Active[i] = 0;
    config.FileName[i].Assign("BULL" + std::to_string(i + 1));
    config.Contents[i] = 0;
  }
  return config;
}

// The bulletin directory is joined to the file name as it stands, so callers that mean a folder
// must pass the trailing backslash.
host::HostDirectories DirectoriesWith(const std::string& bulletin_directory) {
  host::HostDirectories directories;
  directories.DataDirectory.Assign("DATA\\");
  directories.BulletinDirectory.Assign(bulletin_directory);
  return directories;
}

// Writes the active bulletins of `config`, each made of `lists`, as a run writes its model.
Result<void> WriteBulletinsOf(const config::ConfigRecord& config,
                              const host::HostDirectories& directories, const ListTexts& lists) {
  BulletinModel model;
  model.config = config;
  // The list set has to be in the model before the loop, since each bulletin is composed from
  // model.lists.front().
  model.lists.push_back(ComposeListSet({}, lists));
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    // An inactive bulletin leaves its place in the model as it was default-constructed, and the
    // writer must then write nothing for it.
    if (config.Active[static_cast<std::size_t>(bulletin - 1)] == 0) continue;
    model.bulletins[static_cast<std::size_t>(bulletin - 1)] =
        ComposeBulletinOf(config, bulletin, model.lists.front());
  }
  files::FileReplacement replacement;
  std::vector<files::FileReplacement::Failure> others;
  return WriteBulletins(model, directories, replacement, others);
}

// GoogleTest builds a new fixture object for each test, and the members are constructed before
// SetUp runs. The scratch directory therefore exists before BULL is created, and a test may change
// lists_ without affecting the next one.
class BulletinComposerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("BULL");
  }
  // Each written bulletin's .MSG is the conversion of its .ANS.
  static void ExpectMessageFileMatches(const std::string& base) {
    // This compares the two files with each other, so it catches a .MSG left over from an earlier
    // run but not a mistake in the converter itself. The tests that spell out the .MSG bytes cover
    // that.
    EXPECT_EQ(ReadBytes(base + ".MSG"), ConvertToMessageText(ReadBytes(base + ".ANS"))) << base;
  }
  // Looks only at the names directly in the directory, for ".tmp" anywhere in them, and not in its
  // subdirectories.
  static bool NoTemporaryFilesIn(const std::string& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) return false;
    }
    return true;
  }

  testing::ScratchDirectory scratch_;
  ListTexts lists_ = AllLists();
};

// The .MSG bytes are put together from each list's own .MSG text; they must be what the
// converter makes of the whole .ANS bulletin, for every set of lists, every header style
// and names that hold escape sequences, a lone LF and more than a line's room.
TEST(ComposeMessageBulletinTest, IsTheAnsBulletinConverted) {
  lists::RankTables tables;
  // Converting list by list is only right if no list's text changes how its neighbour is read.
  // These names try that: a clear-screen inside a name, a line break without CR, a sequence right
  // after a lone ESC, and a last name that ends in an unfinished ESC "[", so the text after it is
  // read as its continuation.
  const std::string names[] = {"PLAIN", kEsc + "[2JCLEAR", "LONE\nLF", std::string(240, 'W'),
                               kEsc + "x" + kEsc + "[0m[1mTWO", "TAIL" + kEsc + "["};
  for (std::size_t k = 0; k < tables.size(); ++k) {
    std::uint32_t record = 2;
    for (const std::string& name : names) {
      // Records run from 2 to 7 and the values from 98 down to 93, so no two names tie and each
      // has its own record number.
      testing::InsertRanked(tables[k], 10, {static_cast<std::int64_t>(100 - record), 1}, record, name);
      ++record;
    }
  }
  config::ConfigRecord config = config::CreateDefaultConfig();
  // Eight places for six names, so the length setting cuts none of the awkward names off.
  config.ListLength.fill(8);
  config.NameColor = 0x8A;  // blinking: a longer colour sequence
  for (std::uint8_t style = 0; style <= 11; ++style) {
    config.HeaderStyleNumber = style;
    // Composed once per style, because Contents only chooses among finished lists. The 12 styles
    // and 32 choices give 384 comparisons.
    const ListTexts lists = ComposeLists(config, tables);
    const ListTexts message_lists = ConvertToMessageLists(lists);
    for (int contents = 0; contents < 32; ++contents) {
      // The letters use bits 1 to 5, hence the shift: contents 5 becomes 0x0A, which sets bits 1
      // and 3. Value 0 covers the bulletin without lists.
      config.Contents[0] = static_cast<std::uint8_t>(contents << 1);
      SCOPED_TRACE("style " + std::to_string(style) + ", contents " + std::to_string(contents));
      EXPECT_EQ(ComposeMessageBulletin(config, 1, message_lists),
                ConvertToMessageText(ComposeBulletin(config, 1, lists)));
    }
  }
}

TEST_F(BulletinComposerTest, OnlyActiveBulletinsAreWritten) {
  config::ConfigRecord config = NoBulletins();
  config.Active[1] = 1;
  config.Active[3] = 2;  // any non-zero flag is active
  config.Contents[1] = config::ContentsBit(2);
  config.Contents[3] = config::ContentsBit(4);
  // Bulletins 1 and 3 are inactive and each has only one of its two files. The old one must keep
  // its bytes and the absent one must not appear, so inactive means left alone, neither deleted
  // nor completed.
  WriteBytes("BULL/BULL1.ANS", "old 1");
  WriteBytes("BULL/BULL3.MSG", "old 3");

  ASSERT_TRUE(WriteBulletinsOf(config, DirectoriesWith("BULL\\"), lists_));

  EXPECT_EQ(ReadBytes("BULL/BULL2.ANS"), kClear + CopiedListOf('B'));
  EXPECT_EQ(ReadBytes("BULL/BULL4.ANS"), kClear + CopiedListOf('D'));
  ExpectMessageFileMatches("BULL/BULL2");
  ExpectMessageFileMatches("BULL/BULL4");
  EXPECT_EQ(ReadBytes("BULL/BULL1.ANS"), "old 1");
  EXPECT_FALSE(Exists("BULL/BULL1.MSG"));
  EXPECT_FALSE(Exists("BULL/BULL3.ANS"));
  EXPECT_EQ(ReadBytes("BULL/BULL3.MSG"), "old 3");
  EXPECT_FALSE(Exists("BULL/BULL5.ANS"));
  EXPECT_FALSE(Exists("BULL/BULL5.MSG"));
}

TEST_F(BulletinComposerTest, ListsGoInLetterOrderWithResetLinesBetween) {
  config::ConfigRecord config = NoBulletins();
  config.Active[0] = 1;
  // Typed as C, A; bits 0, 6 and 7 name no letter.
  config.Contents[0] = static_cast<std::uint8_t>(config::ContentsBit(3) | config::ContentsBit(1) |
                                                 0x01 | 0x40 | 0x80);
  ASSERT_TRUE(WriteBulletinsOf(config, DirectoriesWith("BULL\\"), lists_));
  const std::string ans = ReadBytes("BULL/BULL1.ANS");
  // The order comes from the letters, not from how the contents were entered, and the stray bits
  // add nothing to the file.
  EXPECT_EQ(ans, kClear + CopiedListOf('A') + CopiedListOf('C'));
  // Between the last rank line of A and the first header line of C stands ESC "[0m".
  EXPECT_NE(ans.find(" 1. A-USER\r\n" + kReset + "\r\n" + kEsc + "[1;37;40mC-top"),
            std::string::npos);
  // "@7" stands once at the start, not once per list. The colour sequences vanish, so each closing
  // ESC "[0m" line is left as an empty line, while the lone LF after the box is kept.
  EXPECT_EQ(ReadBytes("BULL/BULL1.MSG"),
            "@7A-top\r\nA-box\n\r\n 1. A-USER\r\n\r\nC-top\r\nC-box\n\r\n 1. C-USER\r\n\r\n");
}

TEST_F(BulletinComposerTest, EmptyContentsGiveTheClearScreenAlone) {
  config::ConfigRecord config = NoBulletins();
  config.Active[2] = 1;
  ASSERT_TRUE(WriteBulletinsOf(config, DirectoriesWith("BULL\\"), lists_));
  EXPECT_EQ(ReadBytes("BULL/BULL3.ANS"), kClear);
  // The .ANS has no line end here, yet the .MSG gets a CR LF after "@7". With lists present the
  // text already ends in CR LF and no further one is added.
  EXPECT_EQ(ReadBytes("BULL/BULL3.MSG"), "@7\r\n");
}

TEST_F(BulletinComposerTest, RealHeaderBoxFollowsTheClearScreenAtOnce) {
  config::ConfigRecord config = NoBulletins();
  config.HeaderStyleNumber = 2;
  config.Title[0].Assign("Top Uploaders");
  std::string list;
  WriteHeaderBox(list, config, 1);
  list += kEsc + "[0;32;40m 1. " + kEsc + "[1;32;40mSYSOP\r\n" + kReset;
  // AppendTextLines adds to what is there, so the made-up list A from AllLists has to be emptied
  // first or it would stand before the real box.
  lists_[0].clear();
  AppendTextLines(lists_[0], list);
  config.Active[0] = 1;
  config.Contents[0] = config::ContentsBit(1);

  ASSERT_TRUE(WriteBulletinsOf(config, DirectoriesWith("BULL\\"), lists_));
  const std::string ans = ReadBytes("BULL/BULL1.ANS");
  // The clear sequence is 4 bytes and the box's first colour 10, which makes 14: nothing, not even
  // a line end, may come between them.
  EXPECT_EQ(ans.substr(0, 14), kClear + kEsc + "[1;37;40m");
  EXPECT_EQ(ans, kClear + list + "\r\n");
  // The edge is the 13 characters of "Top Uploaders" plus a space on either side, 15 in all.
  const std::string edge(15, '\xC4');
  EXPECT_EQ(ReadBytes("BULL/BULL1.MSG"), "@7\xDA" + edge + "\xBF\r\n\xB3 Top Uploaders \xB3\r\n\xC0" +
                                             edge + "\xD9\n\r\n 1. SYSOP\r\n\r\n");
}

TEST_F(BulletinComposerTest, DirectoryIsAPlainPrefix) {
  config::ConfigRecord config = NoBulletins();
  config.Active[0] = 1;
  config.FileName[0].Assign("B1");
  // Without a trailing backslash "OUT" and "B1" join to OUTB1, a file beside BULL and not one
  // inside a folder OUT.
  ASSERT_TRUE(WriteBulletinsOf(config, DirectoriesWith("OUT"), lists_));
  EXPECT_EQ(ReadBytes("OUTB1.ANS"), kClear);
  EXPECT_EQ(ReadBytes("OUTB1.MSG"), "@7\r\n");
}

TEST_F(BulletinComposerTest, OneListInFiveBulletinsAndASharedFileName) {
  config::ConfigRecord config = NoBulletins();
  for (int i = 0; i < 5; ++i) {
    config.Active[i] = 1;
    config.Contents[i] = config::ContentsBit(5);
  }
  config.FileName[4].Assign("SAME");
  config.FileName[3].Assign("SAME");
  // Bulletin 4 holds list E alone and bulletin 5 holds A and E, so the contents of SAME.ANS tell
  // which of the two was written last.
  config.Contents[4] = static_cast<std::uint8_t>(config::ContentsBit(5) | config::ContentsBit(1));
  ASSERT_TRUE(WriteBulletinsOf(config, DirectoriesWith("BULL\\"), lists_));
  for (const char* base : {"BULL/BULL1", "BULL/BULL2", "BULL/BULL3"}) {
    // The same list text must come out whole in each bulletin, so composing one may not use it up.
    EXPECT_EQ(ReadBytes(std::string(base) + ".ANS"), kClear + CopiedListOf('E')) << base;
    ExpectMessageFileMatches(base);
  }
  // The later bulletin replaces the earlier one of the same name.
  EXPECT_EQ(ReadBytes("BULL/SAME.ANS"), kClear + CopiedListOf('A') + CopiedListOf('E'));
  ExpectMessageFileMatches("BULL/SAME");
  EXPECT_TRUE(NoTemporaryFilesIn("BULL"));
}

// One line for the directory, naming the misc path it came from, not one per bulletin.
TEST_F(BulletinComposerTest, MissingBulletinDirectoryIsReportedOnceWithTheFieldItCameFrom) {
  config::ConfigRecord config = NoBulletins();
  config.Active[0] = 1;
  config.Active[4] = 1;
  host::HostDirectories directories = DirectoriesWith("NOWHERE\\");
  directories.HostFileStored = "C:\\RENEGADE\\RENEGADE.DAT";
  Result<void> outcome = WriteBulletinsOf(config, directories, lists_);
  ASSERT_FALSE(outcome);
  // The whole reason is compared, so a second line for bulletin 5, which is also active, would
  // fail the test.
  EXPECT_EQ(outcome.error().reason,
            "Bulletin directory NOWHERE\\ (" + testing::Resolved("NOWHERE") +
                "), the misc path of C:\\RENEGADE\\RENEGADE.DAT at offset 41, does not exist, "
                "so no bulletin was written: create it, or correct the misc path in the "
                "board's configuration");
  // The writer reports the missing directory and does not create it.
  EXPECT_FALSE(Exists("NOWHERE"));
}

TEST_F(BulletinComposerTest, FailedBulletinKeepsItsOldFilesAndOthersAreWritten) {
  config::ConfigRecord config = NoBulletins();
  for (int i = 0; i < 3; ++i) {
    config.Active[i] = 1;
    config.Contents[i] = config::ContentsBit(1);
  }
  // Bulletin 1's .ANS cannot be written: a directory stands in its place.
  std::filesystem::create_directory("BULL/BULL1.ANS");
  WriteBytes("BULL/BULL1.MSG", "old message 1");
  // Bulletin 2 gets another list than its neighbours, so its new file cannot be mistaken for one
  // of theirs.
  config.Contents[1] = config::ContentsBit(2);
  WriteBytes("BULL/BULL2.ANS", "old bulletin 2");

  Result<void> outcome = WriteBulletinsOf(config, DirectoriesWith("BULL\\"), lists_);
  ASSERT_FALSE(outcome);
  // The message gives both the DOS path and the path it resolves to, and names no bulletin that
  // was written.
  EXPECT_NE(outcome.error().reason.find("Bulletin 1 file BULL\\BULL1.ANS (" + testing::Resolved("BULL/BULL1.ANS") + ")"),
            std::string::npos) << outcome.error().reason;
  EXPECT_EQ(outcome.error().reason.find("Bulletin 2"), std::string::npos) << outcome.error().reason;
  EXPECT_EQ(outcome.error().reason.find("Bulletin 3"), std::string::npos) << outcome.error().reason;

  // The .MSG could have been written, but a bulletin's two files change together or not at all, so
  // the old one stays.
  EXPECT_EQ(ReadBytes("BULL/BULL1.MSG"), "old message 1");
  EXPECT_EQ(ReadBytes("BULL/BULL2.ANS"), kClear + CopiedListOf('B'));
  ExpectMessageFileMatches("BULL/BULL2");
  EXPECT_EQ(ReadBytes("BULL/BULL3.ANS"), kClear + CopiedListOf('A'));
  ExpectMessageFileMatches("BULL/BULL3");
  EXPECT_TRUE(NoTemporaryFilesIn("BULL"));
}

TEST_F(BulletinComposerTest, UnmappedDriveIsAFailureNamingTheVariable) {
  // The test needs drive Q: to have no mapping, so it is skipped on a machine whose environment
  // sets one.
  if (dos_names::LookUpSystemEnvironment("QUILBEX_DRIVE_Q")) GTEST_SKIP() << "drive Q: is mapped";
  config::ConfigRecord config = NoBulletins();
  config.Active[0] = 1;
  Result<void> outcome = WriteBulletinsOf(config, DirectoriesWith("Q:\\BBS\\BULL\\"), lists_);
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().reason.find("Q:\\BBS\\BULL\\"), std::string::npos) << outcome.error().reason;
  EXPECT_NE(outcome.error().reason.find(testing::UnmappedDirectoryReason("QUILBEX_DRIVE_Q")),
            std::string::npos)
      << outcome.error().reason;
}

TEST_F(BulletinComposerTest, NothingActiveWritesNothing) {
  // The directory is on a drive that normally has no mapping, yet the run succeeds: with no active
  // bulletin, a directory that cannot be used is not an error.
  ASSERT_TRUE(WriteBulletinsOf(NoBulletins(), DirectoriesWith("Q:\\UNMAPPED\\"), lists_));
  EXPECT_TRUE(std::filesystem::is_empty("BULL"));
}

}  // namespace
}  // namespace quilbex::output
