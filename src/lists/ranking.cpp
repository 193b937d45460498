// The top-N ranking of the users of USERS.DAT.
#include "lists/ranking.h"

#include <algorithm>
#include <thread>
#include <vector>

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

// At most this many ranges of the file are read at once.
constexpr unsigned kMaxRankingThreads = 8;

int TableLength(int list_length) { return std::min(list_length, kMaxListLength); }

// Values do not increase down the table, so the last rank tells at once whether the
// newcomer enters at all; most users of a large board stop here.
bool Enters(const RankTable& table, int n, const RankValue& value) {
  return n > 0 && table.entries[static_cast<std::size_t>(n - 1)].value < value;
}

// Puts a newcomer known to beat rank n into ranks 1..n.
void PlaceRanked(RankTable& table, int n, RankValue value, std::uint32_t record_number,
                 std::string_view name) {
  auto first = table.entries.begin();
  auto last = first + n;
  // Above the first rank whose value is strictly lower: values do not increase down the
  // table, so that rank is found by halving.
  auto place = std::partition_point(first, last, [&](const RankEntry& entry) {
    return !(entry.value < value);
  });
  // The entry at rank N leaves the table and its name's slot goes to the newcomer; the
  // ones below the new place move down one.
  std::uint8_t slot = (last - 1)->name_slot;
  std::move_backward(place, last - 1, last);
  *place = RankEntry{value, record_number, slot};
  table.names[slot].assign(name);
}

// RankUser, with the name taken from `name_of()` only when the user enters a table.
template <typename NameOf>
void OfferUser(RankTables& tables, const config::ConfigRecord& config,
               const host::UserRecord& user, std::uint32_t record_number, NameOf name_of) {
  if (user.IsDeleted()) return;
  std::string name;
  bool named = false;
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    RankTable& table = tables[static_cast<std::size_t>(k - 1)];
    int n = TableLength(config.ListLength[static_cast<std::size_t>(k - 1)]);
    RankValue value = StatisticValue(k, user);
    if (!Enters(table, n, value)) continue;
    if (!named) {
      name = name_of();
      named = true;
    }
    PlaceRanked(table, n, value, record_number, name);
  }
}

// Ranks records [first, end) into `tables`.
console::Outcome RankRange(const host::UserFile& file, const config::ConfigRecord& config,
                           std::uint32_t first, std::uint32_t end, RankTables& tables) {
  host::UserFileReader reader(file, first, end);
  const std::uint8_t* record = nullptr;
  std::uint32_t number = 0;
  while (reader.Next(record, number)) {
    OfferUser(tables, config, host::DecodeUserCounts(file.layout(), record), number,
              [record] { return host::DecodeUserName(record); });
  }
  return reader.outcome();
}

// One range per thread, each of whole blocks; a small file is one range.
unsigned RangeCount(const host::UserFile& file, std::uint32_t records) {
  std::uint32_t per_block = host::UserFileReader::RecordsPerBlock(file.layout());
  std::uint32_t blocks = (records + per_block - 1) / per_block;
  unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), kMaxRankingThreads));
  return std::max(1u, std::min<unsigned>(threads, blocks / kMinBlocksPerRange));
}

}  // namespace

void InsertRanked(RankTable& table, int list_length, RankValue value,
                  std::uint32_t record_number, std::string_view name) {
  int n = TableLength(list_length);
  if (!Enters(table, n, value)) return;
  PlaceRanked(table, n, value, record_number, name);
}

void RankUser(RankTables& tables, const config::ConfigRecord& config,
              const host::UserRecord& user, std::uint32_t record_number) {
  OfferUser(tables, config, user, record_number, [&user] { return user.Name; });
}

void MergeRanked(RankTable& into, const RankTable& from, int list_length) {
  const int n = TableLength(list_length);
  const RankEntry nobody;
  RankTable merged;
  int a = 0, b = 0;
  for (int rank = 1; rank <= n; ++rank) {
    const RankEntry& left = a < n ? into.entries[static_cast<std::size_t>(a)] : nobody;
    const RankEntry& right = b < n ? from.entries[static_cast<std::size_t>(b)] : nobody;
    if (left.IsEmpty() && right.IsEmpty()) break;
    // Every record of `from` follows those of `into`: on equal values `into`'s stays first,
    // as in one pass.
    const bool from_later = !right.IsEmpty() && (left.IsEmpty() || left.value < right.value);
    const RankTable& source = from_later ? from : into;
    const RankEntry& entry = from_later ? right : left;
    RankEntry& place = merged.entries[static_cast<std::size_t>(rank - 1)];
    place.value = entry.value;
    place.record_number = entry.record_number;
    merged.names[place.name_slot] = source.names[entry.name_slot];
    ++(from_later ? b : a);
  }
  into = std::move(merged);
}

console::Outcome RankUsers(const host::UserFile& file, const config::ConfigRecord& config,
                           RankTables& tables) {
  tables = RankTables{};
  const std::uint32_t first = host::kFirstRankedRecord;
  const std::uint32_t records = file.RecordCount() > first ? file.RecordCount() - first : 0;
  const unsigned ranges = RangeCount(file, records);
  if (ranges == 1) return RankRange(file, config, first, file.RecordCount(), tables);

  std::vector<RankTables> range_tables(ranges);
  std::vector<console::Outcome> outcomes(ranges, console::Outcome::Success());
  std::vector<std::thread> threads;
  auto bound = [&](unsigned range) {
    return first + static_cast<std::uint32_t>(std::uint64_t{records} * range / ranges);
  };
  for (unsigned range = 1; range < ranges; ++range) {
    threads.emplace_back([&, range] {
      outcomes[range] = RankRange(file, config, bound(range), bound(range + 1), range_tables[range]);
    });
  }
  outcomes[0] = RankRange(file, config, bound(0), bound(1), range_tables[0]);
  for (std::thread& thread : threads) thread.join();
  // The first failure in file order is the one reported.
  for (const console::Outcome& outcome : outcomes) {
    if (!outcome) return outcome;
  }
  tables = std::move(range_tables[0]);
  for (unsigned range = 1; range < ranges; ++range) {
    for (int k = 1; k <= config::kSubBulletinCount; ++k) {
      MergeRanked(tables[static_cast<std::size_t>(k - 1)],
                  range_tables[range][static_cast<std::size_t>(k - 1)],
                  config.ListLength[static_cast<std::size_t>(k - 1)]);
    }
  }
  return console::Outcome::Success();
}

console::Outcome RankBoardUsers(const config::ConfigRecord& config,
                                const host::HostDirectories& directories, RankTables& tables) {
  host::UserFile file;
  if (console::Outcome opened = file.Open(directories); !opened) return opened;
  return RankUsers(file, config, tables);
}

}  // namespace quilbex::lists
