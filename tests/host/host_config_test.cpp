// Tests of the host configuration record and ReadHostConfig.
#include "host/host_config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "board/board_writer.h"
#include "support/temp_dir.h"

namespace quilbex::host {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;

config::ConfigRecord ConfigNaming(const std::string& host_config_path) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HostConfigPath.Assign(host_config_path);
  return config;
}

TEST(HostConfigTest, TakesBothDirectoriesAsStored) {
  ScratchDirectory scratch;
  WriteBytes("RENEGADE.DAT", board::EncodeHostConfigRecord("C:\\BBS\\DATA\\", "c:\\bbs\\misc"));
  HostDirectories directories;
  ASSERT_TRUE(ReadHostConfig(ConfigNaming("RENEGADE.DAT"), directories));
  EXPECT_EQ(directories.DataDirectory.Text(), "C:\\BBS\\DATA\\");
  EXPECT_EQ(directories.BulletinDirectory.Text(), "c:\\bbs\\misc");
}

TEST(HostConfigTest, LengthByteAboveFortyIsCutToForty) {
  std::string record = board::EncodeHostConfigRecord("", "B");
  record[0] = 45;
  for (int i = 1; i <= 40; ++i) record[i] = static_cast<char>('A' + i % 26);
  HostConfigRecord decoded =
      DecodeHostConfigRecord(reinterpret_cast<const std::uint8_t*>(record.data()));
  EXPECT_EQ(decoded.DataDirectory.Text(), record.substr(1, 40));
  EXPECT_EQ(decoded.DataDirectory.bytes[0], 40);
  EXPECT_EQ(decoded.BulletinDirectory.Text(), "B");
}

TEST(HostConfigTest, LongerFileReadsOnlyTheFirstRecord) {
  ScratchDirectory scratch;
  WriteBytes("RENEGADE.DAT", board::EncodeHostConfigRecord("D1\\", "B1\\") +
                                 board::EncodeHostConfigRecord("D2\\", "B2\\"));
  HostDirectories directories;
  ASSERT_TRUE(ReadHostConfig(ConfigNaming("renegade.dat"), directories));
  EXPECT_EQ(directories.DataDirectory.Text(), "D1\\");
}

TEST(HostConfigTest, FailuresNameThePathAndTheReason) {
  ScratchDirectory scratch;
  ::unsetenv("QUILBEX_DRIVE_Q");
  WriteBytes("SHORT.DAT", board::EncodeHostConfigRecord("DATA\\", "BULL\\").substr(0, 7030));
  struct Case {
    const char* host_config_path;
    std::vector<std::string> message_parts;
  };
  const Case cases[] = {
      {"", {"No host configuration file is set", "QUILBEX /C"}},
      {"MISSING.DAT", {"MISSING.DAT (MISSING.DAT)", "No such file or directory"}},
      {"SHORT.DAT", {"SHORT.DAT (SHORT.DAT)", "7030 bytes", "7031-byte record"}},
      {"Q:\\BBS\\RENEGADE.DAT", {"Q:\\BBS\\RENEGADE.DAT", "QUILBEX_DRIVE_Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_config_path);
    HostDirectories directories;
    console::Outcome outcome = ReadHostConfig(ConfigNaming(c.host_config_path), directories);
    EXPECT_FALSE(outcome.ok);
    for (const std::string& part : c.message_parts) {
      EXPECT_NE(outcome.message.find(part), std::string::npos) << outcome.message;
    }
  }
}

}  // namespace
}  // namespace quilbex::host
