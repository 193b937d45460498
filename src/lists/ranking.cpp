// The top-N ranking of the users of USERS.DAT.
#include "lists/ranking.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "history/history.h"
#include "history/snapshot.h"
#include "settings/settings.h"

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

// Offers one user to all five tables, with the list lengths of the configuration, the
// name taken from `name_of(name)` only when the user enters a table; name_of returns false
// for a user kept off the lists, who then enters none. Deleted users are left out;
// locked-out users are ranked.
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
      if (!name_of(name)) return;
      named = true;
    }
    PlaceRanked(table, n, value, record_number, name);
  }
}

// The name of the record being offered, read once for all its rankings, and whether
// the sysop keeps that user off the lists.
class RecordName {
 public:
  RecordName(const std::uint8_t* record, const ExcludedUsers* excluded)
      : record_(record), excluded_(excluded) {}
  bool operator()(std::string& name) {
    if (!taken_) {
      name_ = host::DecodeUserName(record_);
      kept_off_ = excluded_ != nullptr && excluded_->ByName(name_);
      taken_ = true;
    }
    name = name_;
    return !kept_off_;
  }

 private:
  const std::uint8_t* record_;
  const ExcludedUsers* excluded_;
  std::string name_;
  bool taken_ = false;
  bool kept_off_ = false;
};

// The blocks of ranked records, handed out in file order to whichever worker asks next:
// a worker that starts late takes fewer blocks, and none waits for another.
class BlockQueue {
 public:
  BlockQueue(std::uint32_t first, std::uint32_t end, std::uint32_t per_block)
      : first_(first), end_(end), per_block_(per_block) {}

  // The next block's number and its records [first, end); false when none is left.
  bool Take(std::uint32_t& block, std::uint32_t& first, std::uint32_t& end) {
    block = next_.fetch_add(1, std::memory_order_relaxed);
    const std::uint64_t start = first_ + std::uint64_t{block} * per_block_;
    if (start >= end_) return false;
    first = static_cast<std::uint32_t>(start);
    end = static_cast<std::uint32_t>(std::min<std::uint64_t>(start + per_block_, end_));
    return true;
  }

 private:
  std::atomic<std::uint32_t> next_{0};
  const std::uint32_t first_, end_, per_block_;
};

// What one worker ranked, and the block it could not read, if any.
struct WorkerTables {
  std::vector<RankTables> tables;
  Result<void> outcome = Result<void>{};
  std::uint32_t failed_block = std::numeric_limits<std::uint32_t>::max();
};

std::string_view StoredName(const std::uint8_t* record) {
  return {reinterpret_cast<const char*>(record + host::kNameOffset + 1), record[host::kNameOffset]};
}

// Ranks the blocks the worker takes; each worker's blocks come in file order, so its
// tables break ties by record number as one pass would. The baselines' records of the
// same block are read beside it.
void RankBlocks(const host::UserFile& file, const config::ConfigRecord& config,
                const RankingPlan& plan, BlockQueue& queue, WorkerTables& worker) {
  host::UserFileReader reader(file, 0, 0);
  const std::size_t rankings = plan.baselines.size();
  worker.tables.assign(rankings, RankTables{});
  const std::uint32_t per_block = host::UserFileReader::RecordsPerBlock(file.layout());
  std::vector<std::vector<std::uint8_t>> baseline_blocks(rankings);
  std::vector<std::uint32_t> baseline_got(rankings, 0);
  bool needs_hash = plan.snapshot != nullptr;
  std::vector<std::uint8_t> snapshot_block(
      plan.snapshot != nullptr ? std::size_t{per_block} * history::kSnapshotRecordSize : 0);
  for (std::size_t r = 0; r < rankings; ++r) {
    if (plan.baselines[r] == nullptr) continue;
    baseline_blocks[r].resize(std::size_t{per_block} * history::kSnapshotRecordSize);
    needs_hash = true;
  }
  const ExcludedUsers* excluded =
      plan.excluded != nullptr && !plan.excluded->Empty() ? plan.excluded : nullptr;

  std::uint32_t block = 0, first = 0, end = 0;
  while (worker.outcome && queue.Take(block, first, end)) {
    reader.Restart(first, end);
    for (std::size_t r = 0; r < rankings && worker.outcome; ++r) {
      if (plan.baselines[r] == nullptr) continue;
      worker.outcome = plan.baselines[r]->ReadRecords(first, end - first,
                                                      baseline_blocks[r].data(), baseline_got[r]);
    }
    if (!worker.outcome) {
      worker.failed_block = block;
      break;
    }
    const std::uint8_t* record = nullptr;
    std::uint32_t number = 0;
    while (reader.Next(record, number)) {
      const host::UserRecord counts = host::DecodeUserCounts(file.layout(), record);
      const std::uint32_t name_hash = needs_hash ? history::NameHash(StoredName(record)) : 0;
      if (plan.snapshot != nullptr) {
        history::EncodeSnapshotRecord(
            {counts.UploadK, counts.DownloadK, counts.Posts, counts.Calls, name_hash},
            snapshot_block.data() + std::size_t{number - first} * history::kSnapshotRecordSize);
      }
      if (excluded != nullptr && excluded->ByNumber(number)) continue;
      RecordName name_of(record, excluded);
      for (std::size_t r = 0; r < rankings; ++r) {
        if (plan.baselines[r] == nullptr) {
          OfferUser(worker.tables[r], config, counts, number, std::ref(name_of));
          continue;
        }
        const std::uint32_t in_block = number - first;
        const std::uint8_t* baseline =
            in_block < baseline_got[r]
                ? baseline_blocks[r].data() + std::size_t{in_block} * history::kSnapshotRecordSize
                : nullptr;
        OfferUser(worker.tables[r], config, ChangeSince(counts, name_hash, baseline), number,
                  std::ref(name_of));
      }
    }
    if (!reader.outcome()) {
      worker.outcome = reader.outcome();
      worker.failed_block = block;
    } else if (plan.snapshot != nullptr) {
      plan.snapshot->Write(first, snapshot_block.data(), end - first);
    }
  }
}

// One worker per processor, up to kMaxRankingThreads, each for at least
// kMinBlocksPerRange blocks; a small file has one.
unsigned WorkerCount(std::uint32_t blocks) {
  unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), kMaxRankingThreads));
  return std::max(1u, std::min<unsigned>(threads, blocks / kMinBlocksPerRange));
}

// A before b in a table: the higher value, and on equal values the earlier record.
bool RanksBefore(const RankEntry& a, const RankEntry& b) {
  if (b.IsEmpty()) return !a.IsEmpty();
  if (a.IsEmpty()) return false;
  if (b.value < a.value) return true;
  if (a.value < b.value) return false;
  return a.record_number < b.record_number;
}

}  // namespace

void InsertRanked(RankTable& table, int list_length, RankValue value,
                  std::uint32_t record_number, std::string_view name) {
  int n = TableLength(list_length);
  if (!Enters(table, n, value)) return;
  PlaceRanked(table, n, value, record_number, name);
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
    const bool take_from = RanksBefore(right, left);
    const RankTable& source = take_from ? from : into;
    const RankEntry& entry = take_from ? right : left;
    RankEntry& place = merged.entries[static_cast<std::size_t>(rank - 1)];
    place.value = entry.value;
    place.record_number = entry.record_number;
    merged.names[place.name_slot] = source.names[entry.name_slot];
    ++(take_from ? b : a);
  }
  into = std::move(merged);
}

ExcludedUsers::ExcludedUsers(const std::vector<settings::Exclusion>& exclusions) {
  for (const settings::Exclusion& exclusion : exclusions) {
    if (exclusion.name.empty()) {
      numbers_.push_back(exclusion.record_number);
    } else {
      names_.push_back(settings::ComparableName(exclusion.name));
    }
  }
  std::sort(numbers_.begin(), numbers_.end());
  std::sort(names_.begin(), names_.end());
}

bool ExcludedUsers::ByNumber(std::uint32_t record_number) const {
  return std::binary_search(numbers_.begin(), numbers_.end(), record_number);
}

bool ExcludedUsers::ByName(std::string_view stored_name) const {
  return !names_.empty() &&
         std::binary_search(names_.begin(), names_.end(), settings::ComparableName(stored_name));
}

host::UserRecord ChangeSince(const host::UserRecord& counts, std::uint32_t name_hash,
                             const std::uint8_t* baseline_record) {
  host::UserRecord change = counts;
  if (baseline_record == nullptr) return change;
  const history::SnapshotRecord baseline = history::DecodeSnapshotRecord(baseline_record);
  if (baseline.NameHash != name_hash) return change;
  // A damaged negative count in the baseline counts as zero, so a change never exceeds
  // the count itself.
  auto since = [](std::int32_t now, std::int32_t then) {
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(0, std::int64_t{now} - std::max<std::int32_t>(then, 0)));
  };
  change.UploadK = since(counts.UploadK, baseline.UploadK);
  change.DownloadK = since(counts.DownloadK, baseline.DownloadK);
  change.Posts = since(counts.Posts, baseline.Posts);
  change.Calls = since(counts.Calls, baseline.Calls);
  return change;
}

Result<void> RankUsers(const host::UserFile& file, const config::ConfigRecord& config,
                           RankTables& tables) {
  std::vector<RankTables> ranked;
  Result<void> outcome = RankUsers(file, config, RankingPlan{}, ranked);
  tables = outcome ? std::move(ranked[0]) : RankTables{};
  return outcome;
}

Result<void> RankUsers(const host::UserFile& file, const config::ConfigRecord& config,
                           const RankingPlan& plan, std::vector<RankTables>& tables) {
  tables.assign(plan.baselines.size(), RankTables{});
  const std::uint32_t first = host::kFirstRankedRecord;
  const std::uint32_t end = std::max(first, file.RecordCount());
  const std::uint32_t per_block = host::UserFileReader::RecordsPerBlock(file.layout());
  BlockQueue queue(first, end, per_block);
  const unsigned workers = WorkerCount((end - first + per_block - 1) / per_block);

  std::vector<WorkerTables> results(workers);
  std::vector<std::thread> threads;
  for (unsigned worker = 1; worker < workers; ++worker) {
    threads.emplace_back([&, worker] { RankBlocks(file, config, plan, queue, results[worker]); });
  }
  RankBlocks(file, config, plan, queue, results[0]);
  for (std::thread& thread : threads) thread.join();

  // Every block before the first one that failed was handed out, and so ranked: that
  // failure is the first in file order, and the one reported.
  const WorkerTables* failed = nullptr;
  for (const WorkerTables& result : results) {
    if (!result.outcome && (failed == nullptr || result.failed_block < failed->failed_block)) {
      failed = &result;
    }
  }
  if (failed != nullptr) return failed->outcome;
  tables = std::move(results[0].tables);
  for (unsigned worker = 1; worker < workers; ++worker) {
    for (std::size_t r = 0; r < tables.size(); ++r) {
      for (int k = 1; k <= config::kSubBulletinCount; ++k) {
        MergeRanked(tables[r][static_cast<std::size_t>(k - 1)],
                    results[worker].tables[r][static_cast<std::size_t>(k - 1)],
                    config.ListLength[static_cast<std::size_t>(k - 1)]);
      }
    }
  }
  return Result<void>{};
}

Result<void> RankBoardUsers(const config::ConfigRecord& config,
                                const host::HostDirectories& directories, RankTables& tables) {
  host::UserFile file;
  if (Result<void> opened = file.Open(directories); !opened) return opened;
  return RankUsers(file, config, tables);
}

}  // namespace quilbex::lists
