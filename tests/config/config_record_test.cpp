// The configuration record's byte layout, its defaults and QUILBEX.CFG.
#include "config/config_record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/config_file.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace quilbex::config {
namespace {

using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

std::string CountedText(const std::string& bytes, std::size_t offset) {
  // The byte at the offset is the length and the text follows it. The cast matters from 128 up: a
  // negative char would turn into a huge count, and substr would run on to the end of the record.
  return bytes.substr(offset + 1, static_cast<unsigned char>(bytes[offset]));
}

// Every meaningful offset of a record holding the defaults.
void ExpectDefaults(const std::string& bytes) {
  // The size is asserted first because the lines below index up to byte 260. The layout they check
  // is: path 0-40, four colors 41-44, header style 45, Active 46-50, FileName 51-95, Contents
  // 96-100, Title 101-255, ListLength 256-260.
  ASSERT_EQ(bytes.size(), kConfigRecordSize);
  EXPECT_EQ(bytes[0], 0) << "empty host path";
  EXPECT_EQ(bytes.substr(41, 4), std::string("\x02\x0A\x08\x0F", 4));
  EXPECT_EQ(bytes[45], 1);
  EXPECT_EQ(bytes.substr(46, 5), std::string(5, '\0'));
  // A name slot takes nine bytes, one for the length and eight for characters. The fifth starts at
  // 51 + 36 = 87 and ends at 95, right before Contents.
  for (int n = 0; n < 5; ++n) EXPECT_EQ(CountedText(bytes, 51 + 9 * n), "N/A");
  EXPECT_EQ(bytes.substr(96, 5), std::string(5, '\0'));
  const char* titles[] = {"Top Uploaders", "Top Downloaders", "Top Posters", "Top Callers",
                          "Top Post/Call Ratios"};
  // A title slot takes 31 bytes, one for the length and 30 for characters. The fifth starts at 101
  // + 124 = 225 and ends at 255, right before ListLength.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(CountedText(bytes, 101 + 31 * k), titles[k]);
  EXPECT_EQ(bytes.substr(256, 5), std::string(5, '\x0A'));
}

std::string AsString(const ConfigRecordBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(ConfigRecord, DefaultsSitAtTheirOffsets) {
  ExpectDefaults(AsString(EncodeConfigRecord(CreateDefaultConfig())));
}

// Mostly the last element of an array is set, because a wrong element size or start shows most
// clearly there: Active[4] must land on 50, FileName[4] on 87 and ListLength[4] on 260.
TEST(ConfigRecord, FieldsMapToTheirOffsets) {
  ConfigRecord record = CreateDefaultConfig();
  record.HostConfigPath.Assign("C:\\BBS\\RENEGADE.DAT");
  record.RankColor = 0x11;
  record.ScoreColor = 0x44;
  record.HeaderStyleNumber = 7;
  record.Active[4] = 1;
  record.FileName[4].Assign("TOPPOST1");
  // ContentsBit(n) has the value of bit n, counted from zero: 0x02 for 1 and 0x20 for 5, together
  // the 0x22 expected at byte 100.
  record.Contents[4] = ContentsBit(1) | ContentsBit(5);
  record.Title[2].Assign("Posters");
  // 255 is the most that the one-byte field holds; it is compared as unsigned below, since a
  // signed char would read it as -1.
  record.ListLength[4] = 255;
  std::string bytes = AsString(EncodeConfigRecord(record));
  EXPECT_EQ(CountedText(bytes, 0), "C:\\BBS\\RENEGADE.DAT");
  EXPECT_EQ(bytes[41], 0x11);
  EXPECT_EQ(bytes[44], 0x44);
  EXPECT_EQ(bytes[45], 7);
  EXPECT_EQ(bytes[50], 1);
  EXPECT_EQ(CountedText(bytes, 51 + 9 * 4), "TOPPOST1");
  EXPECT_EQ(static_cast<unsigned char>(bytes[100]), 0x22);
  EXPECT_EQ(CountedText(bytes, 101 + 31 * 2), "Posters");
  EXPECT_EQ(static_cast<unsigned char>(bytes[260]), 255);
}

TEST(ConfigRecord, DecodeKeepsEveryByteForTheNextSave) {
  ConfigRecordBytes bytes{};
  // Neighboring bytes differ, so a field moved by one byte would show. Byte 51 becomes 360 mod 256
  // = 104, a length far above the eight characters of FileName[0], and it too must come back
  // unchanged.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  bytes[0] = 12;  // a plausible path length; the bytes after it are kept though unused
  EXPECT_EQ(EncodeConfigRecord(DecodeConfigRecord(bytes)), bytes);
}

TEST(ConfigRecord, LengthAboveCapacityReadsAsCapacity) {
  ConfigRecordBytes bytes = EncodeConfigRecord(CreateDefaultConfig());
  bytes[51] = 200;  // FileName[1] claims 200 characters in a field of 8
  ConfigRecord record = DecodeConfigRecord(bytes);
  EXPECT_EQ(record.FileName[0].Text().size(), 8u);
  // Just three characters are compared: the other five are whatever the slot held behind "N/A",
  // which the false length now brings into view.
  EXPECT_EQ(record.FileName[0].Text().substr(0, 3), "N/A");
}

TEST(ConfigRecord, AssignCutsToCapacity) {
  CountedString<8> name;
  name.Assign("TOOLONGNAME");
  EXPECT_EQ(name.Text(), "TOOLONGN");
  CountedString<30> title("x");
  title.Assign("");
  // The length byte alone decides that the text is empty, whatever the bytes after it hold.
  EXPECT_EQ(title.bytes[0], 0);
}

TEST(ConfigFile, SaveThenLoadGivesTheSameRecordAnd261Bytes) {
  ScratchDirectory scratch;
  ConfigRecord saved = CreateDefaultConfig();
  saved.Title[0].Assign("Uploads of the month");
  ASSERT_TRUE(SaveConfig(saved));
  EXPECT_EQ(ReadBytes("QUILBEX.CFG").size(), kConfigRecordSize);
  Result<ConfigRecord> loaded = LoadConfig();
  ASSERT_TRUE(loaded) << loaded.error().reason;
  EXPECT_EQ(loaded->Title[0].Text(), "Uploads of the month");
  // Saving the loaded record again shows that loading lost nothing, not even the unused bytes
  // behind short texts.
  ASSERT_TRUE(SaveConfig(*loaded));
  EXPECT_EQ(ReadBytes("QUILBEX.CFG"), AsString(EncodeConfigRecord(saved)));
}

TEST(ConfigFile, LongerFileLoadsFromItsFirst261BytesAndSavesBackTo261) {
  ScratchDirectory scratch;
  std::string bytes = AsString(EncodeConfigRecord(CreateDefaultConfig()));
  // Byte 45 is the header style. 4 differs from the default 1, so the test can tell a loaded file
  // from a default record.
  bytes[45] = 4;
  WriteBytes("QUILBEX.CFG", bytes + "trailing junk");
  Result<ConfigRecord> loaded = LoadConfig();
  ASSERT_TRUE(loaded) << loaded.error().reason;
  EXPECT_EQ(loaded->HeaderStyleNumber, 4);
  ASSERT_TRUE(SaveConfig(*loaded));
  EXPECT_EQ(ReadBytes("QUILBEX.CFG"), bytes);
}

TEST(ConfigFile, LoadTellsMissingShortAndNotAFileApart) {
  ScratchDirectory scratch;
  // This has to run while the directory is still empty, as each later step puts something at the
  // name.
  EXPECT_TRUE(FailedWith(LoadConfig(), Fault::kMissing));

  WriteBytes("QUILBEX.CFG", std::string(100, 'x'));
  Result<ConfigRecord> short_file = LoadConfig();
  ASSERT_FALSE(short_file);
  // kMissing alone stands for a first start. A short file must report another fault, or a caller
  // could take it for a new installation and write defaults over it.
  EXPECT_EQ(short_file.error().fault, Fault::kOther) << "no first start";
  EXPECT_NE(short_file.error().reason.find("QUILBEX.CFG (" + ConfigFilePath() +
                                           ") holds 100 bytes, not the 261"),
            std::string::npos)
      << short_file.error().reason;
  EXPECT_EQ(ReadBytes("QUILBEX.CFG"), std::string(100, 'x')) << "left as it is";

  // What stands at the name instead of a file is no first start, and is left alone.
  const struct {
    const char* name;
    void (*plant)();
    Fault fault;
    const char* reason;
    // True for rows that need a symbolic link; they are skipped where the platform does not let
    // the test create one.
    bool link;
  } planted[] = {
      {"directory", [] { std::filesystem::create_directory("QUILBEX.CFG"); },
       Fault::kNotAFile, "is a directory, not a file", false},
      {"link to nowhere", [] { std::filesystem::create_symlink("GONE.CFG", "QUILBEX.CFG"); },
       Fault::kBrokenLink, "is a link to GONE.CFG, which does not exist", true},
      {"looping link", [] { std::filesystem::create_symlink("QUILBEX.CFG", "QUILBEX.CFG"); },
       Fault::kBrokenLink, "is a link to QUILBEX.CFG that loops back on itself", true},
      {"link to a device", [] { std::filesystem::create_symlink("/dev/null", "QUILBEX.CFG"); },
       Fault::kNotAFile, "is a link to /dev/null, a character device, not a file", true},
  };
  for (const auto& c : planted) {
    SCOPED_TRACE(c.name);
    if (c.link && !testing::CanPlantSymbolicLinks()) continue;
    // Clears what the previous step left, at first the 100-byte file. remove() takes away a link
    // itself and never its target, so it also works on dangling and looping links and leaves
    // /dev/null alone.
    std::filesystem::remove("QUILBEX.CFG");
    c.plant();
    Result<ConfigRecord> loaded = LoadConfig();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().fault, c.fault);
    // The reason must name the file, its full path and what stands there, and say that it was not
    // touched.
    EXPECT_NE(loaded.error().reason.find(std::string("QUILBEX.CFG (") + ConfigFilePath() +
                                         ") " + c.reason + "; it was left as it is."),
              std::string::npos)
        << loaded.error().reason;
  }
}

TEST(ConfigFile, FindsALowerCaseFileName) {
  ScratchDirectory scratch;
  std::string bytes = AsString(EncodeConfigRecord(CreateDefaultConfig()));
  // 3 is not the default, so it can come only from the file with the lower-case name, even on a
  // file system that tells case apart.
  bytes[45] = 3;
  WriteBytes("quilbex.cfg", bytes);
  Result<ConfigRecord> loaded = LoadConfig();
  ASSERT_TRUE(loaded) << loaded.error().reason;
  EXPECT_EQ(loaded->HeaderStyleNumber, 3);
}

}  // namespace
}  // namespace quilbex::config
