// The values of a list's top users over the kept nights.
#include "lists/value_history.h"

#include <array>

#include "history/snapshot.h"

namespace quilbex::lists {

namespace {

// The counts of one record in a snapshot, while the slot is `name_hash`'s.
std::optional<history::SnapshotRecord> ReadRecord(const history::SnapshotFile& snapshot,
                                                  std::uint32_t record_number,
                                                  std::uint32_t name_hash) {
  std::array<std::uint8_t, history::kSnapshotRecordSize> bytes{};
  Result<std::uint32_t> read = snapshot.ReadRecords(record_number, 1, bytes.data());
  // A failed read and a snapshot that ends before this record both give no value, so one
  // unreadable record leaves a gap in the chart and not an error.
  if (!read || *read != 1) return std::nullopt;
  const history::SnapshotRecord record = history::DecodeSnapshotRecord(bytes.data());
  if (record.NameHash != name_hash) return std::nullopt;
  return record;
}

host::UserRecord CountsOf(const history::SnapshotRecord& record) {
  // Only these four counts are set: StatisticValue reads no other field.
  host::UserRecord counts;
  counts.UploadK = record.UploadK;
  counts.DownloadK = record.DownloadK;
  counts.Posts = record.Posts;
  counts.Calls = record.Calls;
  return counts;
}

}  // namespace

Result<ValueHistory> ReadValueHistory(int sub_bulletin, const RankTable& table,
                                      const std::vector<history::HistoryDay>& nights,
                                      const std::string& directory,
                                      const std::optional<history::HistoryDay>& baseline) {
  ValueHistory history;
  history.nights = nights;
  struct Charted {
    std::uint32_t record_number;
    std::uint32_t name_hash;
  };
  std::vector<Charted> charted;
  for (int rank = 1; rank <= kChartedRanks; ++rank) {
    const RankEntry& entry = table.Rank(rank);
    // Users come before the empty ranks, so the first empty one ends the list; a table with three
    // users charts three.
    if (entry.IsEmpty()) break;
    charted.push_back({entry.record_number, history::NameHash(table.Name(rank))});
  }
  // Every row has a slot for each night from the start, so a skipped night stays empty and column
  // n still matches nights[n].
  history.values.assign(charted.size(), std::vector<std::optional<RankValue>>(nights.size()));
  history::SnapshotFile from;
  if (baseline) {
    if (Result<void> opened = from.Open(directory + "/" + baseline->file_name); !opened) {
      return opened.error();
    }
  }
  for (std::size_t n = 0; n < nights.size(); ++n) {
    const history::HistoryDay& night = nights[n];
    // The baseline's own night is skipped too: with nights 1 to 4 and the baseline at night 2,
    // only columns 2 and 3 can be filled.
    if (baseline && night.taken.Utc() <= baseline->taken.Utc()) continue;
    history::SnapshotFile snapshot;
    if (Result<void> opened = snapshot.Open(directory + "/" + night.file_name); !opened) {
      return opened.error();
    }
    for (std::size_t c = 0; c < charted.size(); ++c) {
      const std::optional<history::SnapshotRecord> then =
          ReadRecord(snapshot, charted[c].record_number, charted[c].name_hash);
      if (!then) continue;
      host::UserRecord counts = CountsOf(*then);
      if (baseline) {
        std::array<std::uint8_t, history::kSnapshotRecordSize> start{};
        Result<std::uint32_t> read = from.ReadRecords(charted[c].record_number, 1, start.data());
        // Without a baseline record the null pointer makes ChangeSince count from zero: 130 posts
        // stay 130, where a baseline of 100 for the same user gives 30.
        counts = ChangeSince(counts, charted[c].name_hash,
                             read && *read == 1 ? start.data() : nullptr);
      }
      // For list 5 this is the ratio of the changes, not the change of the ratio: posts from 10 to
      // 16 and calls from 5 to 8 give 6/3.
      history.values[c][n] = StatisticValue(sub_bulletin, counts);
    }
  }
  return history;
}

}  // namespace quilbex::lists
