// The top-N ranking of the users of USERS.DAT.
#include "lists/ranking.h"

#include <algorithm>

namespace quilbex::lists {

RankValue StatisticValue(int sub_bulletin, const host::UserRecord& user) {
  switch (sub_bulletin) {
    case 1: return {user.UploadK, 1};
    case 2: return {user.DownloadK, 1};
    case 3: return {user.Posts, 1};
    case 4: return {user.Calls, 1};
    default:
      // A user with posts but no calls has no ratio, nor has a negative count of a
      // damaged 1.x record.
      if (user.Calls <= 0 || user.Posts <= 0) return {0, 1};
      return {user.Posts, user.Calls};
  }
}

namespace {

// Puts a newcomer known to beat rank n into ranks 1..n.
void PlaceRanked(RankTable& table, int n, RankValue value, std::uint32_t record_number) {
  auto first = table.entries.begin();
  auto last = first + n;
  auto place = std::find_if(first, last, [&](const RankEntry& entry) { return entry.value < value; });
  // The entry at rank N leaves the table; the ones below the new place move down one.
  std::move_backward(place, last - 1, last);
  *place = RankEntry{value, record_number};
}

}  // namespace

void InsertRanked(RankTable& table, int list_length, RankValue value,
                  std::uint32_t record_number) {
  if (list_length <= 0) return;
  int n = std::min(list_length, kMaxListLength);
  // Values do not increase down the table, so the last rank tells at once whether the
  // newcomer enters at all; most users of a large board stop here.
  if (!(table.entries[static_cast<std::size_t>(n - 1)].value < value)) return;
  PlaceRanked(table, n, value, record_number);
}

void RankUser(RankTables& tables, const config::ConfigRecord& config,
              const host::UserRecord& user, std::uint32_t record_number) {
  if (user.IsDeleted()) return;
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    InsertRanked(tables[static_cast<std::size_t>(k - 1)], config.ListLength[k - 1],
                 StatisticValue(k, user), record_number);
  }
}

console::Outcome RankUsers(host::UserFile& file, const config::ConfigRecord& config,
                           RankTables& tables) {
  tables = RankTables{};
  host::UserFileReader reader(file, host::kFirstRankedRecord);
  const std::uint8_t* record = nullptr;
  std::uint32_t number = 0;
  while (reader.Next(record, number)) {
    RankUser(tables, config, host::DecodeUserCounts(file.layout(), record), number);
  }
  return reader.outcome();
}

}  // namespace quilbex::lists
