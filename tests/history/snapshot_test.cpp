// Tests of the nightly snapshot's layout and of reading one back by block.
#include "history/snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "history/history.h"
#include "support/platform.h"
#include "support/result_value.h"
#include "support/temp_dir.h"

namespace quilbex::history {
namespace {

using namespace std::chrono;
using testing::ScratchDirectory;
using testing::WriteBytes;

// In the header this day is the bytes EA 07 01 05: the year 2026 with its low byte first, then
// month and day.
const Day kDay{year{2026} / January / 5};

TEST(SnapshotLayoutTest, HeaderAndRecordBytes) {
  std::string bytes = NewSnapshotBytes(kDay, 3);
  ASSERT_EQ(bytes.size(), 32u + 3 * 20);
  // The offset is the 32-byte header plus one 20-byte record, so record 1 is filled while 0 and 2
  // keep their zeros. A wrong record size would put bytes into a neighbour.
  EncodeSnapshotRecord({1000, -2, 0x01020304, 65536, 0xA1B2C3D4},
                       reinterpret_cast<std::uint8_t*>(bytes.data()) + 32 + 20);
  // The lengths are given because the text holds zero bytes, at which a string built without one
  // would end. Numbers stand low byte first and negative ones in two's complement: -2 is FE FF FF
  // FF, and 65536 is 00 00 01 00.
  const std::string expected =
      std::string("QBXSNAP\x1A", 8) +
      std::string("\x01\x00\x14\x00\x03\x00\x00\x00\xEA\x07\x01\x05", 12) + std::string(12, '\0') +
      std::string(20, '\0') +
      std::string("\xE8\x03\x00\x00\xFE\xFF\xFF\xFF\x04\x03\x02\x01\x00\x00\x01\x00\xD4\xC3\xB2\xA1", 20) +
      std::string(20, '\0');
  EXPECT_EQ(bytes, expected);

  const Result<SnapshotHeader> decoded =
      DecodeSnapshotHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  ASSERT_TRUE(decoded);
  const SnapshotHeader& header = *decoded;
  EXPECT_EQ(header.RecordCount, 3u);
  EXPECT_EQ(header.Year, 2026);
  EXPECT_EQ(header.Month, 1u);
  EXPECT_EQ(header.Day, 5u);
  SnapshotRecord record = DecodeSnapshotRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 52);
  EXPECT_EQ(record.UploadK, 1000);
  EXPECT_EQ(record.DownloadK, -2);
  EXPECT_EQ(record.Posts, 0x01020304);
  EXPECT_EQ(record.Calls, 65536);
  EXPECT_EQ(record.NameHash, 0xA1B2C3D4u);
}

// The instant a snapshot was taken stands in bytes 20 to 25, which snapshots written before
// it was recorded hold as zero; those still read, as taken at no recorded time.
TEST(SnapshotLayoutTest, TheInstantTakenAndSnapshotsWithout) {
  const process::LocalInstant taken{
      local_days{kDay.time_since_epoch()} + hours{23} + minutes{30} + seconds{7}, minutes{-300}};
  const std::string bytes = NewSnapshotBytes(taken, 0);
  // After the date come 01 for a recorded time, then 17 1E 07 for 23:30:07 and D4 FE for the
  // offset: FED4 is 65,236, which as a signed 16-bit number is -300.
  EXPECT_EQ(bytes.substr(16, 16),
            std::string("\xEA\x07\x01\x05\x01\x17\x1E\x07\xD4\xFE", 10) + std::string(6, '\0'));
  Result<SnapshotHeader> decoded =
      DecodeSnapshotHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  ASSERT_TRUE(decoded);
  SnapshotHeader header = *decoded;
  EXPECT_TRUE(header.Timed);
  EXPECT_EQ(header.Hour, 23u);
  EXPECT_EQ(header.Minute, 30u);
  EXPECT_EQ(header.Second, 7u);
  EXPECT_EQ(header.UtcOffsetMinutes, -300);

  struct Case {
    const char* name;
    std::string header_bytes;  // bytes 16 to 31
  };
  // The second row claims a recorded time, but its hour byte 18 is 24. Such a header is not
  // refused: only the time is dropped, and the date still counts.
  const Case untimed[] = {
      {"written before the instant was recorded",
       std::string("\xEA\x07\x01\x05", 4) + std::string(12, '\0')},
      {"an hour out of range",
       std::string("\xEA\x07\x01\x05\x01\x18\x00\x00", 8) + std::string(8, '\0')},
  };
  for (const Case& c : untimed) {
    SCOPED_TRACE(c.name);
    const std::string old = bytes.substr(0, 16) + c.header_bytes;
    decoded = DecodeSnapshotHeader(reinterpret_cast<const std::uint8_t*>(old.data()));
    ASSERT_TRUE(decoded);
    header = *decoded;
    EXPECT_FALSE(header.Timed);
    EXPECT_EQ(header.Day, 5u);
  }
}

TEST(SnapshotLayoutTest, NameHashIgnoresCaseAndTrailingSpacesOnly) {
  EXPECT_EQ(NameHash("Dark Angel"), NameHash("DARK ANGEL   "));
  EXPECT_NE(NameHash("DARK ANGEL"), NameHash(" DARK ANGEL"));
  EXPECT_NE(NameHash("DARK ANGEL"), NameHash("DARK ANGLE"));
  EXPECT_EQ(NameHash(""), 2166136261u);  // FNV-1a of nothing
  // One round worked by hand: the trailing space is dropped and the letter raised to upper case
  // before it is hashed. The product wraps modulo 2^32, as FNV-1a wants.
  EXPECT_EQ(NameHash("a "), (2166136261u ^ 'A') * 16777619u);
}

TEST(SnapshotFileTest, DamagedFilesAreRefusedNamingTheFile) {
  std::string good = NewSnapshotBytes(kDay, 4);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  std::string other_layout = good;
  // Byte 8, just after the eight identifying bytes, holds the layout number.
  other_layout[8] = 2;
  // The 64 bytes of the second row are more than a header needs, so they fail on their content and
  // not on their length. The last row has 111 of the 112 bytes that four records take.
  const Case cases[] = {
      {"empty", "", "is cut short"},
      {"another file", std::string(64, 'x'), "is not a Quilbex snapshot"},
      {"another layout", other_layout, "is a snapshot of layout 2"},
      {"fewer records than the header says", good.substr(0, good.size() - 1), "is cut short"},
  };
  ScratchDirectory scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written by its full path but opened by its bare name, so the message has to resolve the name
    // itself.
    WriteBytes(scratch.File("s.qhs"), c.bytes);
    SnapshotFile file;
    Result<void> opened = file.Open("s.qhs");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().reason.find("Snapshot " + testing::Resolved("s.qhs") + " " + c.says),
              std::string::npos)
        << opened.error().reason;
    EXPECT_NE(opened.error().reason.find("remove it"), std::string::npos) << opened.error().reason;
  }
}

TEST(SnapshotFileTest, ReadsBlocksAndStopsAtTheLastRecord) {
  ScratchDirectory scratch;
  std::string bytes = NewSnapshotBytes(kDay, 5);
  for (int i = 0; i < 5; ++i) {
    EncodeSnapshotRecord({i, 0, 0, 0, 0}, reinterpret_cast<std::uint8_t*>(bytes.data()) + 32 + 20 * i);
  }
  // The 30 extra bytes would hold one more record of 20, so a count taken from the file size would
  // give 6. The header's count decides.
  WriteBytes(scratch.File("s.qhs"), bytes + "trailing bytes are not records");
  SnapshotFile file;
  ASSERT_TRUE(file.Open("s.qhs"));
  EXPECT_EQ(file.RecordCount(), 5u);
  std::uint8_t buffer[20 * 4];
  std::uint32_t got = 0;
  // Four records are asked for from 3 on, but only 3 and 4 exist, so the read is cut to two. A
  // start past the end, as below, gives 0 and no error.
  got = testing::ValueOf(file.ReadRecords(3, 4, buffer));
  ASSERT_EQ(got, 2u);
  EXPECT_EQ(DecodeSnapshotRecord(buffer).UploadK, 3);
  EXPECT_EQ(DecodeSnapshotRecord(buffer + 20).UploadK, 4);
  got = testing::ValueOf(file.ReadRecords(9, 4, buffer));
  EXPECT_EQ(got, 0u);
}

}  // namespace
}  // namespace quilbex::history
