// The top-N ranking of the users of USERS.DAT.
#include "lists/ranking.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include "history/history.h"
#include "history/snapshot.h"
#include "process/resources.h"
#include "settings/settings.h"

namespace quilbex::lists {

namespace {

int TableLength(int list_length) { return std::min(list_length, kMaxListLength); }

// The name of the record being offered, looked at once for all its rankings (in the
// record's own bytes), and whether the sysop keeps that user off the lists.
class RecordName {
 public:
  RecordName(const std::uint8_t* record, const ExcludedUsers* excluded)
      : record_(record), excluded_(excluded) {}
  bool operator()(std::string_view& name) {
    if (!taken_) {
      name_ = host::ViewUserName(record_);
      kept_off_ = excluded_ != nullptr && excluded_->ByName(name_);
      taken_ = true;
    }
    name = name_;
    return !kept_off_;
  }

 private:
  const std::uint8_t* record_;
  const ExcludedUsers* excluded_;
  std::string_view name_;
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

// A before b among users: the higher value, and on equal values the earlier record.
bool UserRanksBefore(const RankEntry& a, const RankEntry& b) {
  if (b.value < a.value) return true;
  if (a.value < b.value) return false;
  return a.record_number < b.record_number;
}

// One worker's ranks of one list while the pass goes on: the best N users it has seen, as
// a heap with the lowest of them on top, and their names in the slots the entries name.
// A newcomer costs a few steps down the heap instead of moving every rank below its place;
// the ranks are put in order once, when the pass is over.
class PassTable {
 public:
  explicit PassTable(int list_length)
      : length_(static_cast<std::size_t>(TableLength(list_length))), names_(length_) {
    entries_.reserve(length_);
  }

  // Whether a user of `value` enters: above 0 while there is room, else above the lowest
  // rank. Each worker's records come in file order, so a user equal to the lowest rank
  // comes after it and stays out, as in one pass.
  bool Enters(const RankValue& value) const { return length_ > 0 && to_beat_ < value; }

  // Puts a user known to enter in place; a full table lets its lowest rank go.
  void Place(const RankValue& value, std::uint32_t record_number, std::string_view name) {
    if (entries_.size() < length_) {
      const auto slot = static_cast<std::uint8_t>(entries_.size());
      entries_.push_back(RankEntry{value, record_number, slot});
      std::push_heap(entries_.begin(), entries_.end(), UserRanksBefore);
      names_[slot].assign(name);
    } else {
      const std::uint8_t slot = entries_.front().name_slot;
      SinkFromTop(RankEntry{value, record_number, slot});
      names_[slot].assign(name);
    }
    if (entries_.size() == length_) to_beat_ = entries_.front().value;
  }

  // Puts the ranks in order, 1 first; the table takes no more users afterwards.
  void Sort() { std::sort_heap(entries_.begin(), entries_.end(), UserRanksBefore); }

  // The users of the table: a heap until Sort, then in rank order.
  const std::vector<RankEntry>& entries() const { return entries_; }
  // The list length N: the ranks this table can hold.
  std::size_t length() const { return length_; }
  const std::string& Name(const RankEntry& entry) const { return names_[entry.name_slot]; }

 private:
  // The newcomer takes the lowest rank's place on top and sinks below every rank it
  // ranks after.
  void SinkFromTop(const RankEntry& entry) {
    const std::size_t count = entries_.size();
    std::size_t at = 0;
    for (std::size_t child = 1; child < count; child = 2 * at + 1) {
      if (child + 1 < count && UserRanksBefore(entries_[child], entries_[child + 1])) ++child;
      if (!UserRanksBefore(entry, entries_[child])) break;
      entries_[at] = entries_[child];
      at = child;
    }
    entries_[at] = entry;
  }

  std::size_t length_;
  RankValue to_beat_;
  std::vector<RankEntry> entries_;
  std::vector<std::string> names_;
};

// What one worker ranked, and the block it could not read, if any.
struct WorkerTables {
  std::vector<std::vector<PassTable>> tables;  // [ranking][list]
  Result<void> outcome = Result<void>{};
  std::uint32_t failed_block = std::numeric_limits<std::uint32_t>::max();
};

// Two opens of one night's snapshot: the same file, as its header tells, read alike.
bool SameSnapshot(const history::SnapshotFile& a, const history::SnapshotFile& b) {
  return &a == &b || (a.path() == b.path() && a.header() == b.header());
}

std::string_view StoredName(const std::uint8_t* record) {
  return {reinterpret_cast<const char*>(record + host::kNameOffset + 1), record[host::kNameOffset]};
}

// Offers one user's counts to the five tables of one ranking; the name is looked at only
// when the user enters one, and a user the sysop keeps off by name enters none.
void OfferCounts(std::vector<PassTable>& tables, const host::UserRecord& user,
                 std::uint32_t record_number, RecordName& name_of) {
  if (user.IsDeleted()) return;
  // Most users enter no table: which ones they enter is found first, without a branch
  // per list, and only a user who enters one is given a name and places.
  const std::array<RankValue, config::kSubBulletinCount> values = {
      StatisticValue(1, user), StatisticValue(2, user), StatisticValue(3, user),
      StatisticValue(4, user), StatisticValue(5, user)};
  unsigned entered = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    entered |= static_cast<unsigned>(tables[k].Enters(values[k])) << k;
  }
  if (entered == 0) return;
  std::string_view name;
  if (!name_of(name)) return;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if ((entered >> k & 1u) != 0) tables[k].Place(values[k], record_number, name);
  }
}

// Blocks of records a period run's worker takes at once.
constexpr std::uint32_t kBlocksPerPeriodTake = 4;

// Ranks the blocks the worker takes; each worker's blocks come in file order, so its
// tables break ties by record number as one pass would. The baselines' records of the
// same block are read beside it.
void RankBlocks(const host::UserFile& file, const config::ConfigRecord& config,
                const RankingPlan& plan, std::uint32_t per_take, BlockQueue& queue,
                WorkerTables& worker) {
  host::UserFileReader reader(file, 0, 0);
  const std::size_t rankings = plan.spans.size();
  // Made by the worker itself, so its tables lie in memory near the processor it runs on.
  worker.tables.resize(rankings);
  for (std::vector<PassTable>& ranking : worker.tables) {
    for (std::uint8_t list_length : config.ListLength) ranking.emplace_back(list_length);
  }
  // The snapshots' records of the block: from [2r], to [2r + 1] of span r.
  std::vector<const history::SnapshotFile*> snapshots(2 * rankings, nullptr);
  for (std::size_t r = 0; r < rankings; ++r) {
    if (plan.spans[r].nothing) continue;
    snapshots[2 * r] = plan.spans[r].from;
    snapshots[2 * r + 1] = plan.spans[r].to;
  }
  // One night's snapshot often ends or begins several spans (a week and a month from the
  // same baseline, the night before's lists, the feed): its block is read once, into the
  // buffer of the first span that names it, and the others look there.
  std::vector<std::size_t> read_into(snapshots.size());
  for (std::size_t s = 0; s < snapshots.size(); ++s) {
    read_into[s] = s;
    for (std::size_t before = 0; before < s && snapshots[s] != nullptr; ++before) {
      if (snapshots[before] != nullptr && SameSnapshot(*snapshots[before], *snapshots[s])) {
        read_into[s] = before;
        break;
      }
    }
  }
  std::vector<std::vector<std::uint8_t>> snapshot_blocks(snapshots.size());
  std::vector<std::uint32_t> snapshot_got(snapshots.size(), 0);
  bool needs_hash = plan.snapshot != nullptr;
  std::vector<std::uint8_t> snapshot_block(
      plan.snapshot != nullptr ? std::size_t{per_take} * history::kSnapshotRecordSize : 0);
  for (std::size_t s = 0; s < snapshots.size(); ++s) {
    if (snapshots[s] == nullptr) continue;
    needs_hash = true;
    if (read_into[s] != s) continue;
    snapshot_blocks[s].resize(std::size_t{per_take} * history::kSnapshotRecordSize);
  }
  const ExcludedUsers* excluded =
      plan.excluded != nullptr && !plan.excluded->Empty() ? plan.excluded : nullptr;

  std::uint32_t block = 0, first = 0, end = 0;
  while (worker.outcome && queue.Take(block, first, end)) {
    reader.Restart(first, end);
    for (std::size_t s = 0; s < snapshots.size() && worker.outcome; ++s) {
      if (snapshots[s] == nullptr || read_into[s] != s) continue;
      Result<std::uint32_t> read =
          snapshots[s]->ReadRecords(first, end - first, snapshot_blocks[s].data());
      snapshot_got[s] = read ? *read : 0;
      if (!read) worker.outcome = read.error();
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
      const std::uint32_t in_block = number - first;
      const auto record_of = [&](std::size_t s) -> const std::uint8_t* {
        const std::size_t read = read_into[s];
        return in_block < snapshot_got[read]
                   ? snapshot_blocks[read].data() +
                         std::size_t{in_block} * history::kSnapshotRecordSize
                   : nullptr;
      };
      for (std::size_t r = 0; r < rankings; ++r) {
        const CountedSpan& span = plan.spans[r];
        if (span.nothing) continue;
        if (span.from == nullptr && span.to == nullptr) {
          OfferCounts(worker.tables[r], counts, number, name_of);
          continue;
        }
        host::UserRecord until = counts;
        if (span.to != nullptr) {
          // The counts at the span's end are the user's only while the slot is still
          // theirs; a user who came later had none then.
          const std::uint8_t* end_record = record_of(2 * r + 1);
          if (end_record == nullptr) continue;
          const history::SnapshotRecord then = history::DecodeSnapshotRecord(end_record);
          if (then.NameHash != name_hash) continue;
          until.UploadK = then.UploadK;
          until.DownloadK = then.DownloadK;
          until.Posts = then.Posts;
          until.Calls = then.Calls;
        }
        const host::UserRecord change =
            span.from != nullptr ? ChangeSince(until, name_hash, record_of(2 * r)) : until;
        OfferCounts(worker.tables[r], change, number, name_of);
      }
    }
    if (!reader.outcome()) {
      worker.outcome = reader.outcome();
      worker.failed_block = block;
    } else if (plan.snapshot != nullptr) {
      plan.snapshot->Write(first, snapshot_block.data(), end - first);
    }
  }
  // Each worker puts its own ranks in order, all at once.
  for (std::vector<PassTable>& ranking : worker.tables) {
    for (PassTable& table : ranking) table.Sort();
  }
}

// The final ranks of list k of ranking r from what every worker kept, each worker's in
// rank order: the best N of them all, taken from the heads in turn, each with its name.
// Every worker's table is N long, so the final table is too.
void TakeFinalRanks(const std::vector<WorkerTables>& workers, std::size_t r, int k,
                    RankTable& table) {
  std::vector<std::size_t> heads(workers.size(), 0);
  const auto kept = [&](std::size_t worker) -> const PassTable& {
    return workers[worker].tables[r][static_cast<std::size_t>(k - 1)];
  };
  const int list_length = static_cast<int>(kept(0).length());
  table = RankTable(list_length);
  for (int rank = 0; rank < list_length; ++rank) {
    std::size_t best = workers.size();
    for (std::size_t worker = 0; worker < workers.size(); ++worker) {
      if (heads[worker] == kept(worker).entries().size()) continue;
      if (best == workers.size() ||
          UserRanksBefore(kept(worker).entries()[heads[worker]], kept(best).entries()[heads[best]])) {
        best = worker;
      }
    }
    if (best == workers.size()) break;  // fewer users than ranks: the rest stay empty
    const RankEntry& entry = kept(best).entries()[heads[best]++];
    RankEntry& place = table.entries[static_cast<std::size_t>(rank)];
    place.value = entry.value;
    place.record_number = entry.record_number;
    table.names[place.name_slot] = kept(best).Name(entry);
  }
}

}  // namespace

void RankTable::Lengthen(int list_length) {
  const std::size_t length = static_cast<std::size_t>(TableLength(list_length));
  for (std::size_t slot = entries.size(); slot < length; ++slot) {
    entries.push_back(RankEntry{{}, 0, static_cast<std::uint8_t>(slot)});
  }
  if (names.size() < length) names.resize(length);
}

const RankEntry& RankTable::Rank(int rank) const {
  static const RankEntry kNobody;
  const auto at = static_cast<std::size_t>(rank - 1);
  return at < entries.size() ? entries[at] : kNobody;
}

const std::string& RankTable::Name(int rank) const {
  static const std::string kNoName;
  const auto at = static_cast<std::size_t>(rank - 1);
  return at < entries.size() ? names[entries[at].name_slot] : kNoName;
}

unsigned RankingThreadCount(std::uint32_t blocks, unsigned processors) {
  const unsigned threads = std::max(1u, std::min(processors, kMaxRankingThreads));
  return std::max(1u, std::min<unsigned>(threads, blocks / kMinBlocksPerRange));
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

Result<RankTables> RankUsers(const host::UserFile& file, const config::ConfigRecord& config) {
  Result<std::vector<RankTables>> ranked = RankUsers(file, config, RankingPlan{});
  if (!ranked) return ranked.error();
  return std::move(ranked->front());
}

Result<std::vector<RankTables>> RankUsers(const host::UserFile& file,
                                          const config::ConfigRecord& config,
                                          const RankingPlan& plan) {
  std::vector<RankTables> tables(plan.spans.size());
  const std::uint32_t first = host::kFirstRankedRecord;
  const std::uint32_t end = std::max(first, file.RecordCount());
  const std::uint32_t per_block = host::UserFileReader::RecordsPerBlock(file.layout());
  // A baseline and today's snapshot cost a read and a write of their own for each take of
  // records: a period run takes several blocks at once, and makes those calls fewer.
  const bool beside =
      plan.snapshot != nullptr ||
      std::any_of(plan.spans.begin(), plan.spans.end(), [](const CountedSpan& span) {
        return span.from != nullptr || span.to != nullptr;
      });
  const std::uint32_t per_take = per_block * (beside ? kBlocksPerPeriodTake : 1);
  BlockQueue queue(first, end, per_take);
  // Threads beyond the processors this process may use would only take turns.
  const unsigned workers = RankingThreadCount((end - first + per_block - 1) / per_block,
                                              process::UsableProcessorCount());

  std::vector<WorkerTables> results(workers);
  std::vector<std::thread> threads;
  for (unsigned worker = 1; worker < workers; ++worker) {
    try {
      threads.emplace_back(
          [&, worker] { RankBlocks(file, config, plan, per_take, queue, results[worker]); });
    } catch (const std::system_error&) {
      break;  // no thread to spare (a machine under load): those started take every block
    }
  }
  RankBlocks(file, config, plan, per_take, queue, results[0]);
  for (std::thread& thread : threads) thread.join();
  results.resize(threads.size() + 1);  // the tables of workers that never started go

  // Every block before the first one that failed was handed out, and so ranked: that
  // failure is the first in file order, and the one reported.
  const WorkerTables* failed = nullptr;
  for (const WorkerTables& result : results) {
    if (!result.outcome && (failed == nullptr || result.failed_block < failed->failed_block)) {
      failed = &result;
    }
  }
  if (failed != nullptr) return failed->outcome.error();
  for (std::size_t r = 0; r < tables.size(); ++r) {
    for (int k = 1; k <= config::kSubBulletinCount; ++k) {
      TakeFinalRanks(results, r, k, tables[r][static_cast<std::size_t>(k - 1)]);
    }
  }
  return tables;
}

}  // namespace quilbex::lists
