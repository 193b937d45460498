// One record of the board's USERS.DAT.
#include "host/user_record.h"

#include "console/bytes.h"

namespace quilbex::host {

// The longest name a length byte can give ends well inside its record.
static_assert(kNameOffset + 1 + 255 <= kUserRecordSize);

UserRecord DecodeUserCounts(const std::uint8_t* record) {
  UserRecord user;
  user.UploadK = console::ReadLe32(record, kUploadKOffset);
  user.DownloadK = console::ReadLe32(record, kDownloadKOffset);
  user.Calls = console::ReadLe16(record, kCallsOffset);
  user.Posts = console::ReadLe16(record, kPostsOffset);
  user.Status = record[kStatusOffset];
  return user;
}

std::string DecodeUserName(const std::uint8_t* record) {
  std::size_t length = record[kNameOffset];
  return std::string(reinterpret_cast<const char*>(record + kNameOffset + 1), length);
}

UserRecord DecodeUserRecord(const std::uint8_t* record) {
  UserRecord user = DecodeUserCounts(record);
  user.Name = DecodeUserName(record);
  return user;
}

}  // namespace quilbex::host
