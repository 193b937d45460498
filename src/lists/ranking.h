// The top-N ranking of the users of USERS.DAT, one RankTable per sub-bulletin A to E.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "config/config_record.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "host/user_record.h"

namespace quilbex::history {
class SnapshotFile;
class SnapshotWriter;
}
namespace quilbex::settings {
struct Exclusion;
}

namespace quilbex::lists {

constexpr int kMaxListLength = 255;

// A large file is ranked by several threads at once, each for at least this many blocks
// of records (4 MiB): on a small board a thread costs more to start than it saves.
constexpr std::uint32_t kMinBlocksPerRange = 32;

// At most this many threads rank at once: more only wait for the memory.
constexpr unsigned kMaxRankingThreads = 8;

// The threads that rank a file of `blocks` blocks on `processors` usable processors: one
// per processor, up to kMaxRankingThreads, each for at least kMinBlocksPerRange blocks;
// a small file has one.
unsigned RankingThreadCount(std::uint32_t blocks, unsigned processors);

// A statistic's value as the fraction numerator / denominator (denominator above 0).
// Uploads, downloads, posts and calls have the denominator 1; the post/call ratio is
// Posts / Calls, kept exact so that 1/2 and 2/4 tie and no two other ratios do.
struct RankValue {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

// Compared by cross-multiplication: both sides stay below 2^63.
inline bool operator<(const RankValue& a, const RankValue& b) {
  return a.numerator * b.denominator < b.numerator * a.denominator;
}

// The value of sub-bulletin 1..5 (A..E) for one user: UploadK, DownloadK, Posts, Calls,
// Posts / Calls (0 unless both are above 0). Inline: the pass takes five of every user.
inline RankValue StatisticValue(int sub_bulletin, const host::UserRecord& user) {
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

// Record number 0 marks an empty rank: ranking starts at record 2. The user's name is
// kept by the table, in the slot the entry names, so that moving entries down the table
// moves no names.
struct RankEntry {
  RankValue value;
  std::uint32_t record_number = 0;
  std::uint8_t name_slot = 0;

  bool IsEmpty() const { return record_number == 0; }
};

// Ranks 1 to N at [0] to [N-1], N the list length (at most 255): a table holds only the
// ranks its list shows. Entries stay ordered by value, highest first, ties by record
// number; users come before the empty ranks. A rank beyond N is empty.
struct RankTable {
  RankTable() = default;
  explicit RankTable(int list_length) { Lengthen(list_length); }

  std::vector<RankEntry> entries;
  // The names of the users at the ranks, as stored, taken when each user entered.
  std::vector<std::string> names;

  // Gives the table empty ranks up to `list_length`, each with a name slot of its own.
  void Lengthen(int list_length);
  const RankEntry& Rank(int rank) const;
  const std::string& Name(int rank) const;
};

// One table per sub-bulletin A to E, at [0] to [4].
using RankTables = std::array<RankTable, config::kSubBulletinCount>;

// One pass over the user file from record 2 to its last whole record, ranking all five
// statistics at once and taking the names of the users that enter: each table ends as a
// pass of its own would leave it. A large file is read by a few threads at once, each
// taking the next block of records in turn.
Result<RankTables> RankUsers(const host::UserFile& file, const config::ConfigRecord& config);

// The users the sysop keeps off every list, by record number or by name (compared
// without regard to case or trailing spaces): never ranked, like deleted users.
class ExcludedUsers {
 public:
  ExcludedUsers() = default;
  explicit ExcludedUsers(const std::vector<settings::Exclusion>& exclusions);

  bool Empty() const { return numbers_.empty() && names_.empty(); }
  bool ByNumber(std::uint32_t record_number) const;
  bool ByName(std::string_view stored_name) const;

 private:
  std::vector<std::uint32_t> numbers_;  // sorted
  std::vector<std::string> names_;      // comparable form, sorted
};

// What one ranking counts: the counts as they stand, the change since a snapshot
// `from`, or the change from `from` to a later snapshot `to` (then a user counts only
// while the slot is still the same user's). A span that begins now counts nothing.
struct CountedSpan {
  const history::SnapshotFile* from = nullptr;  // none: from zero
  const history::SnapshotFile* to = nullptr;    // none: the counts as they stand
  bool nothing = false;
};

// What one pass over the user file ranks: one set of five tables per span. The pass can
// also write today's snapshot on the way.
struct RankingPlan {
  std::vector<CountedSpan> spans{CountedSpan{}};
  const ExcludedUsers* excluded = nullptr;
  // Today's snapshot, given every record from 2 on, block by block, when set.
  const history::SnapshotWriter* snapshot = nullptr;
};

// The counts a period list ranks: the change of each count since the baseline. A
// record with no baseline record, or whose name hash differs from the baseline's (the
// slot went to a new user), counts from zero; a count that went down counts zero.
host::UserRecord ChangeSince(const host::UserRecord& counts, std::uint32_t name_hash,
                             const std::uint8_t* baseline_record);

// RankUsers for every span of `plan` at once: the tables of spans[i] at [i].
Result<std::vector<RankTables>> RankUsers(const host::UserFile& file,
                                          const config::ConfigRecord& config,
                                          const RankingPlan& plan);

}  // namespace quilbex::lists
