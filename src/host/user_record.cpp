// One record of the board's USERS.DAT.
#include "host/user_record.h"

#include "base/bytes.h"

namespace quilbex::host {

std::string DecodeUserName(const std::uint8_t* record) { return std::string(ViewUserName(record)); }

std::string_view ViewUserName(const std::uint8_t* record) {
  std::size_t length = record[kNameOffset];
  return std::string_view(reinterpret_cast<const char*>(record + kNameOffset + 1), length);
}

}  // namespace quilbex::host
