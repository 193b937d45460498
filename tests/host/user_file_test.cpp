// Tests of USERS.DAT access: the path, whole records, block reads and read-back.
#include "host/user_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board/board_writer.h"
#include "support/platform.h"
#include "support/result_value.h"
#include "support/temp_dir.h"
#include "support/user_records.h"

namespace quilbex::host {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;
using testing::DecodeUserRecord;

// Checks how the reader of user records finds its file, counts its records and hands them out. A
// typical test writes a small board into a scratch directory, opens it through the directories
// built here, steps a reader until it gives no more, then asks the reader for its outcome. The
// written values carry the check: user i is named "U" plus i, uploads i, and lands in record i +
// 2, so a record number alone tells what its bytes must decode to.
HostDirectories DataIn(const std::string& data_directory) {
  HostDirectories directories;
  directories.DataDirectory.Assign(data_directory);
  return directories;
}

TEST(UserFileTest, PathIsPlainConcatenation) {
  EXPECT_EQ(UserFilePath(DataIn("C:\\BBS\\DATA\\")), "C:\\BBS\\DATA\\USERS.DAT");
  // No separator is added: "DATA" and "USERS.DAT" run together, so a data directory has to bring
  // its own trailing backslash.
  EXPECT_EQ(UserFilePath(DataIn("C:\\BBS\\DATA")), "C:\\BBS\\DATAUSERS.DAT");
  // An empty directory leaves the bare file name, a relative path. The tests below rely on this to
  // open the USERS.DAT they just wrote.
  EXPECT_EQ(UserFilePath(DataIn("")), "USERS.DAT");
}

TEST(UserFileTest, ReadsEveryRecordInOrderAcrossBlocksInEveryGeneration) {
  ScratchDirectory scratch;
  for (const BoardLayout& layout : kBoardLayouts) {
    SCOPED_TRACE(layout.Generation);
    std::vector<board::BoardUser> users;
    // Read from the first ranked record, this makes two full blocks and a last one of 5 records,
    // so both a block change and a short final block are crossed.
    const std::uint32_t user_count = 2 * UserFileReader::RecordsPerBlock(layout) + 5;
    for (std::uint32_t i = 0; i < user_count; ++i) {
      users.push_back({"U" + std::to_string(i), static_cast<std::int32_t>(i), 0, 0, 0, 0});
    }
    board::WriteUserFile("USERS.DAT", users, layout);
    HostDirectories directories = DataIn("");
    directories.Layout = &layout;
    UserFile file;
    ASSERT_TRUE(file.Open(directories));
    // Two records stand before the first written user: record 0 and the sysop's record 1.
    EXPECT_EQ(file.RecordCount(), user_count + 2);

    UserFileReader reader(file, kFirstRankedRecord);
    const std::uint8_t* record = nullptr;
    std::uint32_t number = 0;
    std::uint32_t expected = kFirstRankedRecord;
    while (reader.Next(record, number)) {
      ASSERT_EQ(number, expected);
      UserRecord user = DecodeUserRecord(layout, record);
      ASSERT_EQ(user.UploadK, static_cast<std::int32_t>(number - 2));
      ASSERT_EQ(user.Name, "U" + std::to_string(number - 2));
      ++expected;
    }
    // The loop ends on a false Next whatever the cause, so the outcome is checked apart from the
    // number of records seen.
    EXPECT_TRUE(reader.outcome());
    EXPECT_EQ(expected, user_count + 2);

    std::vector<std::uint8_t> one(layout.UserRecordSize);
    std::uint32_t got = 0;
    // Reads by record number, independent of where the reader stopped: first the last record,
    // user_count + 1, then back to record 1, which the ranked range leaves out.
    got = testing::ValueOf(file.ReadRecords(user_count + 1, 1, one.data()));
    ASSERT_EQ(got, 1u);
    EXPECT_EQ(DecodeUserRecord(layout, one.data()).Name, "U" + std::to_string(user_count - 1));
    got = testing::ValueOf(file.ReadRecords(1, 1, one.data()));
    ASSERT_EQ(got, 1u);
    EXPECT_EQ(DecodeUserRecord(layout, one.data()).Name, "RENEGADE SYSOP");
  }
}

TEST(UserFileTest, ReaderOfARangeGivesItsRecordsInPageAlignedBlocksOfWholeRecords) {
  ScratchDirectory scratch;
  const std::uint32_t per_block = UserFileReader::RecordsPerBlock(kEarlyLayout);
  std::vector<board::BoardUser> users;
  for (std::uint32_t i = 0; i < 3 * per_block; ++i) {
    users.push_back({"U" + std::to_string(i), static_cast<std::int32_t>(i), 0, 0, 0, 0});
  }
  board::WriteUserFile("USERS.DAT", users);
  UserFile file;
  ASSERT_TRUE(file.Open(DataIn("")));
  struct Case {
    std::uint32_t first, end;
    std::uint32_t expected_end;  // the range is cut at the last whole record
  };
  // With 3 * per_block users the file has 3 * per_block + 2 records. The ranges are an empty one,
  // a single record, a block and 4 more, a block and 1 more, and an end far past the file, which
  // is cut to the record count.
  const Case cases[] = {
      {2, 2, 2},
      {2, 3, 3},
      {5, per_block + 9, per_block + 9},
      {per_block, 2 * per_block + 1, 2 * per_block + 1},
      {2 * per_block, 10 * per_block, file.RecordCount()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.end));
    UserFileReader reader(file, c.first, c.end);
    const std::uint8_t* record = nullptr;
    std::uint32_t number = 0;
    std::uint32_t expected = c.first;
    while (reader.Next(record, number)) {
      ASSERT_EQ(number, expected);
      // Blocks are counted from the start of the range, not from record 0: a range from 5 has its
      // block starts at 5 and 5 + per_block. The alignment checked is that of the record's address
      // in memory, not of its offset in the file.
      if ((number - c.first) % per_block == 0) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record) % UserFileReader::kPageBytes, 0u)
            << "a block starts on a page";
      }
      ASSERT_EQ(DecodeUserRecord(kEarlyLayout, record).UploadK, static_cast<std::int32_t>(number - 2));
      ++expected;
    }
    EXPECT_TRUE(reader.outcome());
    EXPECT_EQ(expected, c.expected_end);
  }
}

TEST(UserFileTest, TrailingPartialRecordIsNotARecord) {
  ScratchDirectory scratch;
  // One byte short of a fourth record: 3 * 1567 + 1566 bytes hold three whole records, and the
  // remainder must not be counted.
  WriteBytes("USERS.DAT", board::EncodeUserFile({{"A", 1, 1, 1, 1, 0}}) +
                              board::EncodeUserRecord({"PARTIAL", 9, 9, 9, 9, 0}).substr(0, 1566));
  UserFile file;
  ASSERT_TRUE(file.Open(DataIn("")));
  EXPECT_EQ(file.RecordCount(), 3u);
  UserFileReader reader(file, kFirstRankedRecord);
  const std::uint8_t* record = nullptr;
  std::uint32_t number = 0;
  ASSERT_TRUE(reader.Next(record, number));
  EXPECT_EQ(number, 2u);
  EXPECT_FALSE(reader.Next(record, number));
  // The leftover bytes are a normal end of the data, not a read error.
  EXPECT_TRUE(reader.outcome());
}

TEST(UserFileTest, OpenFailureNamesBothPathsAndTheReason) {
  ScratchDirectory scratch;
  // Only the file is missing, not its directory, so the reason expected below is the one for a
  // missing file.
  std::filesystem::create_directory("DATA");
  UserFile file;
  Result<void> outcome = file.Open(DataIn("DATA\\"));
  ASSERT_FALSE(outcome.has_value());
  // The message must give the path as the board spells it, with its backslash, followed by the
  // resolved host path in parentheses.
  EXPECT_NE(outcome.error().reason.find("DATA\\USERS.DAT (" + testing::Resolved("DATA/USERS.DAT") + ")"),
            std::string::npos)
      << outcome.error().reason;
  EXPECT_NE(outcome.error().reason.find(testing::kNoSuchFileReason), std::string::npos);
}

}  // namespace
}  // namespace quilbex::host
