// One record of the board's USERS.DAT.
#include "host/user_record.h"

#include "base/bytes.h"

namespace quilbex::host {

namespace {

std::int32_t ReadCount(const BoardLayout& layout, const std::uint8_t* record,
                       std::size_t offset) {
  if (layout.Counts == CountWidth::kSigned32) {
    return console::ReadLe32(record, offset);
  }
  return console::ReadLe16(record, offset);
}

}  // namespace

UserRecord DecodeUserCounts(const BoardLayout& layout, const std::uint8_t* record) {
  UserRecord user;
  user.UploadK = console::ReadLe32(record, layout.UploadKOffset);
  user.DownloadK = console::ReadLe32(record, layout.DownloadKOffset);
  user.Calls = ReadCount(layout, record, layout.CallsOffset);
  user.Posts = ReadCount(layout, record, layout.PostsOffset);
  user.Status = record[layout.StatusOffset];
  return user;
}

std::string DecodeUserName(const std::uint8_t* record) { return std::string(ViewUserName(record)); }

std::string_view ViewUserName(const std::uint8_t* record) {
  std::size_t length = record[kNameOffset];
  return std::string_view(reinterpret_cast<const char*>(record + kNameOffset + 1), length);
}

UserRecord DecodeUserRecord(const BoardLayout& layout, const std::uint8_t* record) {
  UserRecord user = DecodeUserCounts(layout, record);
  user.Name = DecodeUserName(record);
  return user;
}

}  // namespace quilbex::host
