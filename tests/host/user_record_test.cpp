// Tests of the user record layouts of every generation.
#include "host/user_record.h"

#include <gtest/gtest.h>

#include "board/board_writer.h"
#include "support/user_records.h"

namespace quilbex::host {
namespace {

using testing::DecodeUserRecord;

// Checks that record bytes turn into the right user fields for each layout, from two sides:
// records filled by hand at literal offsets, and records made by the board writer. Both go through
// this helper, which compares the size first because the decoder receives only a pointer and
// cannot tell how long the record is. The remaining tests cover the deleted bit and names with odd
// lengths or bytes.
UserRecord Decode(const std::string& record, const BoardLayout& layout = kEarlyLayout) {
  EXPECT_EQ(record.size(), layout.UserRecordSize);
  return DecodeUserRecord(layout, reinterpret_cast<const std::uint8_t*>(record.data()));
}

// The offsets as the boards' own record declarations give them, written out here by hand
// so that a slip in the layout table shows.
struct LayoutCase {
  const BoardLayout& layout;
  std::size_t record_size, upload_k, download_k, calls, posts, status;
  // True where calls and posts are signed 32-bit numbers, false where they are unsigned 16-bit
  // ones.
  bool signed32;
};
const LayoutCase kLayoutCases[] = {
    {kEarlyLayout, 1567, 409, 413, 427, 429, 373, false},
    {kY2Ka2Layout, 512, 399, 403, 435, 437, 362, false},
    {kRenegade110Layout, 528, 470, 474, 478, 482, 526, true},
    {kRenegade119Layout, 562, 490, 494, 498, 502, 560, true},
};

TEST(UserRecordTest, FieldsAtTheirOffsetsInEveryGeneration) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.layout.Generation);
    std::string record(c.record_size, '\0');
    record.replace(0, 6, "\x05SYSOP");
    // Numbers are stored low byte first: 9C FF FF FF is 0xFFFFFF9C, which is -100 as a signed
    // value.
    record.replace(c.upload_k, 4, "\x9C\xFF\xFF\xFF");  // -100
    record.replace(c.download_k, 4, "\x78\x56\x34\x12");
    if (c.signed32) {
      // The explicit length of 4 keeps the zero byte at the end, where a plain literal would stop.
      record.replace(c.calls, 4, std::string("\xFF\xFF\x01\x00", 4));  // 131071
      record.replace(c.posts, 4, "\xFE\xFF\xFF\xFF");  // -2
    } else {
      record.replace(c.calls, 4, std::string("\xFF\xFF\x01\x00", 4));  // 65535: the next two bytes are not calls
      // Has to come after the calls: their last two bytes fall on the posts field (427 + 2 = 429
      // in the early layout) and are replaced here. Calls read as 32 bits would then give
      // 0x1234FFFF instead of 65535.
      record.replace(c.posts, 2, "\x34\x12");
    }
    record[c.status] = 0x03;
    UserRecord user = Decode(record, c.layout);
    EXPECT_EQ(user.Name, "SYSOP");
    EXPECT_EQ(user.UploadK, -100);
    EXPECT_EQ(user.DownloadK, 0x12345678);
    EXPECT_EQ(user.Calls, c.signed32 ? 131071 : 65535);
    EXPECT_EQ(user.Posts, c.signed32 ? -2 : 0x1234);
    EXPECT_TRUE(user.IsDeleted());
  }
}

TEST(UserRecordTest, BoardWriterRoundTripsEveryGeneration) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.layout.Generation);
    // 40000 and 65535 are above 32767, so reading the 16-bit counts as signed would turn them
    // negative.
    board::BoardUser written{"CALLER", -7, 2147483647, 40000, 65535, board::kDeleted};
    if (c.signed32) {
      written.calls = 2147483647;
      // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an
      // int.
      written.posts = -2147483647 - 1;
    }
    // Writer and decoder take the same layout, so a wrong offset in it could cancel out here; the
    // hand-written offsets of the test above catch that.
    UserRecord user = Decode(board::EncodeUserRecord(written, c.layout), c.layout);
    EXPECT_EQ(user.Name, "CALLER");
    EXPECT_EQ(user.UploadK, -7);
    EXPECT_EQ(user.DownloadK, 2147483647);
    EXPECT_EQ(user.Calls, written.calls);
    EXPECT_EQ(user.Posts, written.posts);
    EXPECT_TRUE(user.IsDeleted());
  }
}

TEST(UserRecordTest, StatusBitsAreIndependent) {
  struct Case {
    std::uint8_t status;
    bool deleted;
  };
  // Only the bit of value 2 means deleted. 0xFC sets every bit except the lowest two, so a test
  // for any nonzero status would fail on it.
  for (Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{0xFC, false}}) {
    SCOPED_TRACE(int{c.status});
    board::BoardUser written{"X", 0, 0, 0, 0, c.status};
    UserRecord user = Decode(board::EncodeUserRecord(written));
    EXPECT_EQ(user.IsDeleted(), c.deleted);
  }
}

TEST(UserRecordTest, NameKeepsItsStoredLengthAndEveryByte) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.layout.Generation);
    std::string record(c.record_size, '\0');
    // A damaged length byte of 45 reads on into the bytes after the 36-character field.
    record[0] = 45;
    // 11 + 25 + 9 = 45 bytes, matching the length byte. The count of 11 is needed because the text
    // holds a NUL, which must neither end the name nor be dropped.
    std::string stored = std::string("NUL\0BEL\aLF\n", 11) + std::string(25, 'N') + "OVERFLOW!";
    record.replace(1, stored.size(), stored);
    EXPECT_EQ(Decode(record, c.layout).Name, stored);

    // The longest name still ends inside the smallest record.
    record[0] = static_cast<char>(255);
    // The length byte and 255 characters take 256 bytes, half of the smallest record of 512.
    EXPECT_EQ(Decode(record, c.layout).Name.size(), 255u);
  }
}

}  // namespace
}  // namespace quilbex::host
