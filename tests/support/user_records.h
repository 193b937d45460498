// A whole user record decoded, name included: the tests' view of a record, beside the
// counts and the name the program takes from it on its own.
#pragma once

#include <cstdint>

#include "host/board_layout.h"
#include "host/user_record.h"

namespace quilbex::testing {

inline host::UserRecord DecodeUserRecord(const host::BoardLayout& layout,
                                         const std::uint8_t* record) {
  host::UserRecord user = host::DecodeUserCounts(layout, record);
  user.Name = host::DecodeUserName(record);
  return user;
}

}  // namespace quilbex::testing
