// Tables of ranks built one user at a time, for the tests of what is made from them (the
// program itself ranks a whole pass at once, see lists/ranking.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "config/config_record.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "lists/ranking.h"

namespace quilbex::testing {

// Offers one user to a table of list length N (0 to 255). The user enters above the first
// rank whose value is strictly lower, so 0 (and anything negative) never enters, equal
// values keep file order, and a newcomer equal to rank N does not enter.
inline void InsertRanked(lists::RankTable& table, int list_length, lists::RankValue value,
                         std::uint32_t record_number, std::string_view name = {}) {
  const int n = std::min(list_length, lists::kMaxListLength);
  table.Lengthen(n);
  if (n <= 0 || !(table.entries[static_cast<std::size_t>(n - 1)].value < value)) return;
  auto first = table.entries.begin();
  auto last = first + n;
  auto place = std::partition_point(first, last, [&](const lists::RankEntry& entry) {
    return !(entry.value < value);
  });
  // The entry at rank N leaves and its name's slot goes to the newcomer.
  const std::uint8_t slot = (last - 1)->name_slot;
  std::move_backward(place, last - 1, last);
  *place = lists::RankEntry{value, record_number, slot};
  table.names[slot].assign(name);
}

// Opens the board's USERS.DAT and ranks its users, all time (a run ranks them with its
// periods, in driver/generation_run.cpp).
inline Result<lists::RankTables> RankBoardUsers(const config::ConfigRecord& config,
                                                const host::HostDirectories& directories) {
  host::UserFile file;
  if (Result<void> opened = file.Open(directories); !opened) return opened.error();
  return lists::RankUsers(file, config);
}

}  // namespace quilbex::testing
