// Tests of the host configuration record and ReadHostConfig.
#include "host/host_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>

#include "board/board_writer.h"
#include "support/platform.h"
#include "support/samples.h"
#include "support/temp_dir.h"

namespace quilbex::host {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;

// Everything but the path to the host's file keeps its default, so the outcome of ReadHostConfig
// depends on that path and the file it leads to.
config::ConfigRecord ConfigNaming(const std::string& host_config_path) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HostConfigPath.Assign(host_config_path);
  return config;
}

TEST(HostConfigTest, TakesBothDirectoriesAsStored) {
  ScratchDirectory scratch;
  // One path ends in a backslash and the other does not, and their case differs: neither may be
  // evened out on reading.
  WriteBytes("RENEGADE.DAT", board::EncodeHostConfigRecord("C:\\BBS\\DATA\\", "c:\\bbs\\misc"));
  Result<HostDirectories> read = ReadHostConfig(ConfigNaming("RENEGADE.DAT"));
  ASSERT_TRUE(read) << read.error().reason;
  const HostDirectories& directories = *read;
  EXPECT_EQ(directories.DataDirectory.Text(), "C:\\BBS\\DATA\\");
  EXPECT_EQ(directories.BulletinDirectory.Text(), "c:\\bbs\\misc");
}

TEST(HostConfigTest, LengthByteAboveFortyIsCutToForty) {
  std::string record = board::EncodeHostConfigRecord("", "B");
  record[0] = 45;
  // Neighbouring letters differ, from B at position 1 to O at position 40, so text taken from a
  // shifted place would not match.
  for (int i = 1; i <= 40; ++i) record[i] = static_cast<char>('A' + i % 26);
  HostConfigRecord decoded =
      DecodeHostConfigRecord(kEarlyLayout, reinterpret_cast<const std::uint8_t*>(record.data()));
  EXPECT_EQ(decoded.DataDirectory.Text(), record.substr(1, 40));
  // The length byte itself is lowered from 45 to 40, so whoever reads it later stays within the
  // field. The bulletin path after it has to come through unharmed.
  EXPECT_EQ(decoded.DataDirectory.bytes[0], 40);
  EXPECT_EQ(decoded.BulletinDirectory.Text(), "B");
}

TEST(HostConfigTest, LongerFileReadsOnlyTheFirstRecord) {
  ScratchDirectory scratch;
  // Two records make 14,062 bytes, a size that belongs to no later generation, so the file is read
  // by the early layout. The configured name is in lower case and still has to find the file.
  WriteBytes("RENEGADE.DAT", board::EncodeHostConfigRecord("D1\\", "B1\\") +
                                 board::EncodeHostConfigRecord("D2\\", "B2\\"));
  Result<HostDirectories> read = ReadHostConfig(ConfigNaming("renegade.dat"));
  ASSERT_TRUE(read) << read.error().reason;
  const HostDirectories& directories = *read;
  EXPECT_EQ(directories.DataDirectory.Text(), "D1\\");
}

TEST(HostConfigTest, FailuresNameThePathAndTheReason) {
  ScratchDirectory scratch;
  // A mapping left in the environment would give drive Q a directory, and the rows that expect an
  // unmapped drive would fail for another reason.
  testing::UnsetEnvironment("QUILBEX_DRIVE_Q");
  // One byte short of the 7,031 the early layout needs.
  WriteBytes("SHORT.DAT", board::EncodeHostConfigRecord("DATA\\", "BULL\\").substr(0, 7030));
  struct Case {
    std::string host_config_path;
    std::vector<std::string> message_parts;
  };
  // Resolved paths are named absolutely; so is the QUILBEX.CFG an empty path came from.
  const std::string forty(40, 'L');
  const std::string thirty_nine(39, 'L');
  const std::string cut_hint = "holds at most 40 characters";
  // The hint about a cut path depends on the length alone: it is expected for 40 characters
  // whether the file is missing or the drive is unmapped. `Q:` and 38 letters make exactly 40.
  const Case cases[] = {
      {"", {"No host configuration file is set in QUILBEX.CFG (" + testing::Resolved("QUILBEX.CFG") + ")",
            "quilbex /C in that directory"}},
      {"MISSING.DAT", {"MISSING.DAT (" + testing::Resolved("MISSING.DAT") + ")", testing::kNoSuchFileReason}},
      {"SHORT.DAT", {"SHORT.DAT (" + testing::Resolved("SHORT.DAT") + ")", "7030 bytes", "7031-byte record"}},
      {"Q:\\BBS\\RENEGADE.DAT", {"Q:\\BBS\\RENEGADE.DAT", testing::UnmappedDriveReason("QUILBEX_DRIVE_Q")}},
      // A path that fills its field was most likely cut: say how to keep it short.
      {forty, {forty + " (" + testing::Resolved(forty) + ")", testing::kNoSuchFileReason,
                       cut_hint, std::string("so a longer one was cut: ") + testing::kShortPathAdvice}},
      {"Q:" + std::string(38, 'L'), {testing::UnmappedDriveReason("QUILBEX_DRIVE_Q"), cut_hint}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_config_path);
    Result<HostDirectories> outcome = ReadHostConfig(ConfigNaming(c.host_config_path));
    EXPECT_FALSE(outcome.has_value());
    for (const std::string& part : c.message_parts) {
      EXPECT_NE(outcome.error().reason.find(part), std::string::npos) << outcome.error().reason;
    }
  }
  // One character short of the field: nothing was cut, so no word about the limit.
  Result<HostDirectories> outcome = ReadHostConfig(ConfigNaming(thirty_nine));
  EXPECT_EQ(outcome.error().reason.find(cut_hint), std::string::npos) << outcome.error().reason;
}

TEST(HostConfigTest, GenerationIsToldByTheFileSize) {
  struct Case {
    std::uint64_t size_bytes;
    // A reference, because the test compares addresses; a copy of the layout would have an address
    // of its own.
    const BoardLayout& layout;
  };
  // Sizes are matched one by one and not as ranges: 11,392 is known, but 11,393 falls back to the
  // early layout, as does 9,472, one byte below a known size. Even an empty file gets a layout
  // here; whether it is long enough is judged elsewhere.
  const Case cases[] = {
      {7031, kEarlyLayout},         {9473, kY2Ka2Layout},         {11323, kRenegade110Layout},
      {11392, kRenegade119Layout},  {11422, kRenegade119Layout},  {11471, kRenegade119Layout},
      {11473, kRenegade119Layout},  {12597, kRenegade119Layout},  {14062, kEarlyLayout},
      {11393, kEarlyLayout},        {9472, kEarlyLayout},         {0, kEarlyLayout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size_bytes);
    EXPECT_EQ(&LayoutForHostFileSize(c.size_bytes), &c.layout);
  }
}

TEST(HostConfigTest, EachGenerationTakesItsOwnPathsAndLayout) {
  ScratchDirectory scratch;
  struct Case {
    const BoardLayout& layout;
    std::size_t size_bytes;
  };
  const Case cases[] = {{kEarlyLayout, 7031},        {kY2Ka2Layout, 9473},
                        {kRenegade110Layout, 11323}, {kRenegade119Layout, 11392},
                        {kRenegade119Layout, 11473}, {kRenegade119Layout, 12597}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout.Generation) + ", " + std::to_string(c.size_bytes));
    std::string file =
        board::EncodeHostConfigRecord("C:\\RG\\DATA\\", "C:\\RG\\MISC\\", c.layout, c.size_bytes);
    // The layout is chosen by size, so a file of another length would test the wrong generation.
    ASSERT_EQ(file.size(), c.size_bytes);
    WriteBytes("RENEGADE.DAT", file);
    Result<HostDirectories> read = ReadHostConfig(ConfigNaming("RENEGADE.DAT"));
    ASSERT_TRUE(read) << read.error().reason;
    const HostDirectories& directories = *read;
    EXPECT_EQ(directories.DataDirectory.Text(), "C:\\RG\\DATA\\");
    EXPECT_EQ(directories.BulletinDirectory.Text(), "C:\\RG\\MISC\\");
    // The result points at the shared layout constant, not at a copy.
    EXPECT_EQ(directories.Layout, &c.layout);
  }
}

TEST(HostConfigTest, PathThatIsNoPathIsRefusedNamingTheFileGenerationAndOffset) {
  ScratchDirectory scratch;
  struct Case {
    const char* title;
    const BoardLayout& layout;
    std::size_t offset;
    std::string field;  // length byte and text as stored
    std::vector<std::string> message_parts;
  };
  // A path field is a length byte and 40 characters, so the misc path starts 41 bytes after the
  // data path: 275 and 316, or 0 and 41. The first row's 42 bytes run one byte into the misc path,
  // and the message still has to name the data path. In the early row the literal is split after
  // \x03, since the A would otherwise be read as a hex digit, and its length is given because of
  // the zero byte inside.
  const Case cases[] = {
      {"1.x data path longer than 40", kRenegade119Layout, 275, std::string(1, 41) + std::string(41, 'D'),
       {"RENEGADE.DAT (" + testing::Resolved("RENEGADE.DAT") + ")", "Renegade 1.19 to 1.40 (11392 bytes)", "data path at offset 275",
        "length 41, above 40"}},
      {"1.x misc path with a control character", kRenegade110Layout, 316, "\x05MI\x07SC",
       {"Renegade 1.10 to 1.18a (11323 bytes)", "misc path at offset 316", "control character 7 at position 3"}},
      {"Y2Ka2 data path longer than 40", kY2Ka2Layout, 0, std::string(1, static_cast<char>(200)) + "X",
       {"04-05 Exp to Y2Ka2 (9473 bytes)", "data path at offset 0", "length 200"}},
      {"early misc path with a control character", kEarlyLayout, 41, std::string("\x03" "A\0B", 4),
       {"the early layout (1993-95) (7031 bytes)", "misc path at offset 41", "control character 0 at position 2"}},
      // An empty path would send the bulletins into the directory the run started in.
      {"early empty data path", kEarlyLayout, 0, std::string(1, '\0'),
       {"the early layout (1993-95) (7031 bytes)", "data path at offset 0 is empty"}},
      {"1.x empty misc path", kRenegade110Layout, 316, std::string(1, '\0'),
       {"Renegade 1.10 to 1.18a (11323 bytes)", "misc path at offset 316 is empty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string file = board::EncodeHostConfigRecord("DATA\\", "MISC\\", c.layout);
    // As many bytes are replaced as are put in, so the file keeps its size and with it its
    // generation.
    file.replace(c.offset, c.field.size(), c.field);
    WriteBytes("RENEGADE.DAT", file);
    Result<HostDirectories> outcome = ReadHostConfig(ConfigNaming("RENEGADE.DAT"));
    EXPECT_FALSE(outcome.has_value());
    for (const std::string& part : c.message_parts) {
      EXPECT_NE(outcome.error().reason.find(part), std::string::npos) << outcome.error().reason;
    }
  }
}

TEST(HostConfigTest, AZeroedFileIsRefusedAndNamedWhatItIs) {
  ScratchDirectory scratch;
  // The size alone makes this a Y2Ka2 file. With every length byte zero, the data path is the
  // first to be found empty.
  WriteBytes("RENEGADE.DAT", std::string(9473, '\0'));
  Result<HostDirectories> outcome = ReadHostConfig(ConfigNaming("RENEGADE.DAT"));
  EXPECT_FALSE(outcome.has_value());
  EXPECT_NE(outcome.error().reason.find("RENEGADE.DAT (" + testing::Resolved("RENEGADE.DAT") +
                                 "), read as 04-05 Exp to Y2Ka2 "
                                 "(9473 bytes): the data path at offset 0 is empty"),
            std::string::npos)
      << outcome.error().reason;
}

TEST(HostConfigTest, WhatStandsInPlaceOfTheFileIsNamed) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("DIR.DAT");
  // Where links cannot be made, the rows that need one are passed over below and the directory row
  // still runs.
  if (testing::CanPlantSymbolicLinks()) {
    std::filesystem::create_symlink("GONE.DAT", "LINK.DAT");
    // The device never comes to an end, so it has to be refused for what it is before anything
    // tries to read it whole.
    std::filesystem::create_symlink("/dev/zero", "ZERO.DAT");
  }
  const struct {
    const char* path;
    const char* says;
    bool link;
  } cases[] = {
      {"DIR.DAT", "is a directory, not a file", false},
      {"LINK.DAT", "is a link to GONE.DAT, which does not exist", true},
      {"ZERO.DAT", "is a link to /dev/zero, a character device, not a file", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.link && !testing::CanPlantSymbolicLinks()) continue;
    Result<HostDirectories> outcome = ReadHostConfig(ConfigNaming(c.path));
    EXPECT_FALSE(outcome.has_value());
    // The whole message is compared, so the path as configured, the resolved path and the reason
    // each have to appear once and in this order.
    EXPECT_EQ(outcome.error().reason, "Cannot use the host configuration file " + std::string(c.path) +
                                   " (" + testing::Resolved(c.path) + "): it " + c.says);
  }
}

TEST(HostConfigTest, EarlyLayoutStillCutsALongPathToForty) {
  ScratchDirectory scratch;
  std::string file = board::EncodeHostConfigRecord("", "B");
  // The later generations refuse a length above 40. In the early layout 45 is accepted and the
  // text cut to the 40 characters the field holds.
  file[0] = 45;
  file.replace(1, 40, std::string(40, 'P'));
  WriteBytes("RENEGADE.DAT", file);
  Result<HostDirectories> read = ReadHostConfig(ConfigNaming("RENEGADE.DAT"));
  ASSERT_TRUE(read) << read.error().reason;
  const HostDirectories& directories = *read;
  EXPECT_EQ(directories.DataDirectory.Text(), std::string(40, 'P'));
}

// Both real 1.x files hold the forgotten-password question at offset 0, where the early
// boards kept the data path.
TEST(HostConfigTest, RealRenegadeFilesGiveTheirOwnDirectories) {
  std::string samples = testing::SamplesDirectory();
  if (samples.empty()) GTEST_SKIP() << testing::kNoSamplesMessage;
  ScratchDirectory scratch;
  struct Case {
    const char* file;
    const char* data_directory;
    const char* misc_directory;
  };
  const Case cases[] = {{"renegade-1.20/RENEGADE.DAT", "F:\\RG\\DATA\\", "F:\\RG\\MISC\\"},
                        {"renegade-1.25/RENEGADE.DAT", "C:\\RENEGADE\\DATA\\", "C:\\RENEGADE\\MISC\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each sample is copied over the same name in the scratch directory, so the files in the
    // samples directory are only read.
    WriteBytes("RENEGADE.DAT", testing::ReadBytes(samples + "/" + c.file));
    Result<HostDirectories> outcome = ReadHostConfig(ConfigNaming("RENEGADE.DAT"));
    ASSERT_TRUE(outcome) << outcome.error().reason;
    // The layout is checked first, as the two paths can only come out right when the file's size
    // has led to the 1.x offsets.
    EXPECT_EQ(outcome->Layout, &kRenegade119Layout);
    EXPECT_EQ(outcome->DataDirectory.Text(), c.data_directory);
    EXPECT_EQ(outcome->BulletinDirectory.Text(), c.misc_directory);
  }
}

}  // namespace
}  // namespace quilbex::host
