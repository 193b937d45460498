// Tests of the user record layout.
#include "host/user_record.h"

#include <gtest/gtest.h>

#include "board/board_writer.h"

namespace quilbex::host {
namespace {

UserRecord Decode(const std::string& record) {
  EXPECT_EQ(record.size(), kUserRecordSize);
  return DecodeUserRecord(reinterpret_cast<const std::uint8_t*>(record.data()));
}

TEST(UserRecordTest, FieldsAtTheirOffsets) {
  std::string record(kUserRecordSize, '\0');
  record.replace(0, 6, "\x05SYSOP");
  record.replace(409, 4, "\x9C\xFF\xFF\xFF");  // -100
  record.replace(413, 4, "\x78\x56\x34\x12");
  record.replace(427, 2, "\xFF\xFF");
  record.replace(429, 2, "\x34\x12");
  record[373] = 0x03;
  UserRecord user = Decode(record);
  EXPECT_EQ(user.Name, "SYSOP");
  EXPECT_EQ(user.UploadK, -100);
  EXPECT_EQ(user.DownloadK, 0x12345678);
  EXPECT_EQ(user.Calls, 65535);
  EXPECT_EQ(user.Posts, 0x1234);
  EXPECT_TRUE(user.IsDeleted());
  EXPECT_TRUE(user.IsLockedOut());
}

TEST(UserRecordTest, StatusBitsAreIndependent) {
  struct Case {
    std::uint8_t status;
    bool deleted, locked_out;
  };
  for (Case c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, false},
                 Case{0xFC, false, false}}) {
    SCOPED_TRACE(int{c.status});
    board::BoardUser written{"X", 0, 0, 0, 0, c.status};
    UserRecord user = Decode(board::EncodeUserRecord(written));
    EXPECT_EQ(user.IsDeleted(), c.deleted);
    EXPECT_EQ(user.IsLockedOut(), c.locked_out);
  }
}

TEST(UserRecordTest, NameKeepsItsStoredLengthAndEveryByte) {
  std::string record(kUserRecordSize, '\0');
  // A damaged length byte of 45 reads on into the bytes after the 36-character field.
  record[0] = 45;
  std::string stored = std::string("NUL\0BEL\aLF\n", 11) + std::string(25, 'N') + "OVERFLOW!";
  record.replace(1, stored.size(), stored);
  EXPECT_EQ(Decode(record).Name, stored);

  record[0] = static_cast<char>(255);
  EXPECT_EQ(Decode(record).Name.size(), 255u);
}

}  // namespace
}  // namespace quilbex::host
