// The top-N ranking of the users of USERS.DAT.
#include "lists/ranking.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "process/processors.h"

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

// A before b in a table: the higher value, and on equal values the earlier record.
bool RanksBefore(const RankEntry& a, const RankEntry& b);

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

  // Whether a user of `value` enters. Each worker's records come in file order, so a user
  // equal to the lowest rank comes after it, and stays out as in one pass.
  bool Enters(const RankValue& value) const {
    if (entries_.size() < length_) return RankValue{} < value;
    return length_ > 0 && entries_.front().value < value;
  }

  // Puts a user known to enter in place; a full table lets its lowest rank go.
  void Place(const RankValue& value, std::uint32_t record_number, std::string_view name) {
    std::uint8_t slot = static_cast<std::uint8_t>(entries_.size());
    if (entries_.size() == length_) {
      std::pop_heap(entries_.begin(), entries_.end(), RanksBefore);
      slot = entries_.back().name_slot;
      entries_.pop_back();
    }
    entries_.push_back(RankEntry{value, record_number, slot});
    std::push_heap(entries_.begin(), entries_.end(), RanksBefore);
    names_[slot].assign(name);
  }

  const std::vector<RankEntry>& entries() const { return entries_; }
  const std::string& Name(const RankEntry& entry) const { return names_[entry.name_slot]; }

 private:
  std::size_t length_;
  std::vector<RankEntry> entries_;
  std::vector<std::string> names_;
};

// What one worker ranked, and the block it could not read, if any.
struct WorkerTables {
  std::vector<PassTable> tables;
  console::Outcome outcome = console::Outcome::Success();
  std::uint32_t failed_block = std::numeric_limits<std::uint32_t>::max();
};

// Ranks the blocks the worker takes; each worker's blocks come in file order, so its
// tables break ties by record number as one pass would.
void RankBlocks(const host::UserFile& file, const config::ConfigRecord& config,
                BlockQueue& queue, WorkerTables& worker) {
  // Made by the worker itself, so its tables lie in memory near the processor it runs on.
  for (std::uint8_t list_length : config.ListLength) worker.tables.emplace_back(list_length);
  host::UserFileReader reader(file, 0, 0);
  std::uint32_t block = 0, first = 0, end = 0;
  while (worker.outcome && queue.Take(block, first, end)) {
    reader.Restart(first, end);
    const std::uint8_t* record = nullptr;
    std::uint32_t number = 0;
    while (reader.Next(record, number)) {
      const host::UserRecord user = host::DecodeUserCounts(file.layout(), record);
      if (user.IsDeleted()) continue;
      for (int k = 1; k <= config::kSubBulletinCount; ++k) {
        PassTable& table = worker.tables[static_cast<std::size_t>(k - 1)];
        const RankValue value = StatisticValue(k, user);
        if (table.Enters(value)) table.Place(value, number, host::ViewUserName(record));
      }
    }
    if (!reader.outcome()) {
      worker.outcome = reader.outcome();
      worker.failed_block = block;
    }
  }
}

// The final ranks of list k from what every worker kept: the best N of them all, in rank
// order, each with its name.
void TakeFinalRanks(const std::vector<WorkerTables>& workers, int k, int list_length,
                    RankTable& table) {
  struct Candidate {
    RankEntry entry;
    const PassTable* from;
  };
  std::vector<Candidate> candidates;
  for (const WorkerTables& worker : workers) {
    const PassTable& kept = worker.tables[static_cast<std::size_t>(k - 1)];
    for (const RankEntry& entry : kept.entries()) candidates.push_back({entry, &kept});
  }
  const std::size_t n = std::min(candidates.size(), static_cast<std::size_t>(TableLength(list_length)));
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(n),
                    candidates.end(), [](const Candidate& a, const Candidate& b) {
                      return RanksBefore(a.entry, b.entry);
                    });
  for (std::size_t rank = 0; rank < n; ++rank) {
    RankEntry& place = table.entries[rank];
    place.value = candidates[rank].entry.value;
    place.record_number = candidates[rank].entry.record_number;
    table.names[place.name_slot] = candidates[rank].from->Name(candidates[rank].entry);
  }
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

unsigned RankingThreadCount(std::uint32_t blocks, unsigned processors) {
  const unsigned threads = std::max(1u, std::min(processors, kMaxRankingThreads));
  return std::max(1u, std::min<unsigned>(threads, blocks / kMinBlocksPerRange));
}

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

console::Outcome RankUsers(const host::UserFile& file, const config::ConfigRecord& config,
                           RankTables& tables) {
  tables = RankTables{};
  const std::uint32_t first = host::kFirstRankedRecord;
  const std::uint32_t end = std::max(first, file.RecordCount());
  const std::uint32_t per_block = host::UserFileReader::RecordsPerBlock(file.layout());
  BlockQueue queue(first, end, per_block);
  // Threads beyond the processors this process may use would only take turns.
  const unsigned workers = RankingThreadCount((end - first + per_block - 1) / per_block,
                                              console::UsableProcessorCount());

  std::vector<WorkerTables> results(workers);
  std::vector<std::thread> threads;
  for (unsigned worker = 1; worker < workers; ++worker) {
    threads.emplace_back([&, worker] { RankBlocks(file, config, queue, results[worker]); });
  }
  RankBlocks(file, config, queue, results[0]);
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
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    TakeFinalRanks(results, k, config.ListLength[static_cast<std::size_t>(k - 1)],
                   tables[static_cast<std::size_t>(k - 1)]);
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
