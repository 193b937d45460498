// The history beside QUILBEX.CFG: one snapshot per day in quilbex-history/, named by the
// local date (YYYY-MM-DD.qhs); which one a period counts from, and which ones may go.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "files/files.h"
#include "history/snapshot.h"
#include "process/large_buffer.h"
#include "settings/settings.h"

namespace quilbex::history {

inline constexpr const char* kHistoryDirectory = "quilbex-history";
inline constexpr const char* kSnapshotExtension = ".qhs";

using Day = std::chrono::sys_days;

struct HistoryDay {
  Day day;
  std::string file_name;  // in the history directory
};

// "2026-01-05.qhs" for 5 January 2026; the name of no snapshot gives nothing.
std::optional<Day> DayOfSnapshotName(std::string_view file_name);
std::string SnapshotName(Day day);
std::string DescribeDay(Day day);  // "2026-01-05"

// The snapshots in `directory`, oldest first; a missing directory holds none. Other
// files there are not looked at.
Result<std::vector<HistoryDay>> ListHistory(const std::string& directory);

// The last day whose snapshot lies at or before the start of `period` on `today`: for
// "N days" the day N days ago; for "week" the Sunday before this week's Monday, for
// "month" the last day of the month before. Snapshots are taken by day, so the one of
// that day stands for the period's start.
Day BaselineDay(const settings::Period& period, Day today);

// The snapshot a period counts from: the newest one at or before `baseline_day`, or the
// oldest one when the history does not reach back that far. Only days before `today`
// count: today's own snapshot is the one this run replaces. Nothing when none is left.
std::optional<HistoryDay> ChooseBaseline(const std::vector<HistoryDay>& days, Day baseline_day,
                                         Day today);

// The snapshots that may go, after today's was written: those older than a newer one
// that also lies at or before `earliest_baseline_day` (every period's baseline stays),
// unless `keep_days` keeps them. Without a period the earliest baseline is today.
std::vector<HistoryDay> SnapshotsToRemove(const std::vector<HistoryDay>& days, Day today,
                                          Day earliest_baseline_day,
                                          std::optional<int> keep_days);

}  // namespace quilbex::history

namespace quilbex::history {

// Today's snapshot of a file of `record_count` records, header written, records zero.
std::string NewSnapshotBytes(Day today, std::uint32_t record_count);

// Today's snapshot, filled while the ranking pass reads USERS.DAT: the header and records
// 0 and 1 at Open, every record from 2 on by Write, from the pass's threads, block by
// block. It is put in place like a bulletin: temporary name, synced, renamed over an
// earlier one of the same day. Its temporary file is made at Open, and a thread of its
// own writes each piece there as soon as the pass has filled it in memory (20 bytes a
// user) and syncs it, so that the snapshot is mostly on the disk when the pass ends and
// the commit's wait is short. Not committed, it is removed.
class SnapshotWriter {
 public:
  // The group the snapshot takes in a FileReplacement shared with the bulletins (1..5).
  static constexpr int kReplacementGroup = 6;

  SnapshotWriter();
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;
  ~SnapshotWriter();

  // Makes `directory` when it is missing (a link or a file there is refused). The
  // snapshot goes into `shared` when given, to be committed with the bulletins (one wait
  // for the disk), otherwise into a replacement of its own.
  Result<void> Open(const std::string& directory, Day today, std::uint32_t record_count,
                    files::FileReplacement* shared = nullptr);
  // Records `first_record` on (2 or later), `count` of them, each once; threads may write
  // other records at once.
  void Write(std::uint32_t first_record, const std::uint8_t* records, std::uint32_t count) const;
  // Once every record is written: waits until the snapshot is whole under its temporary
  // name and lets go of the memory.
  Result<void> Prepare();
  // Prepare, then the commit of its own replacement.
  Result<void> Commit();
  // After a shared commit: what became of the snapshot, from the commit's failures.
  Result<void> Committed(const std::vector<files::FileReplacement::Failure>& failures) const;

 private:
  struct Pieces;  // the pieces of the file and the thread that writes them

  Result<void> Failed(const std::string& reason) const;
  // Counts bytes [from, from + count) of the snapshot as filled in memory.
  void Filled(std::size_t from, std::size_t count) const;
  // Writes each piece once it is filled; gives up on one still short after the pass.
  void WritePieces();
  // Tells the thread that the pass is over and waits for it to end.
  void FinishPieces();

  files::FileReplacement own_;
  files::FileReplacement* replacement_ = &own_;
  process::LargeBuffer bytes_;
  std::size_t size_bytes_ = 0;
  std::string path_;
  std::unique_ptr<Pieces> pieces_;  // none when the whole snapshot is prepared at once
  // The bytes filled so far when it is prepared at once: a pass that ended early leaves
  // it short, and a short snapshot is never prepared.
  mutable std::atomic<std::size_t> filled_bytes_{0};
};

// Removes the snapshots of `directory` that SnapshotsToRemove names.
Result<void> PruneHistory(const std::string& directory, Day today, Day earliest_baseline_day,
                              std::optional<int> keep_days);

// Today's whole snapshot, `snapshot_bytes`, through a SnapshotWriter, then PruneHistory.
// Records 0 and 1 are written as zero, as every run writes them.
Result<void> RecordSnapshot(const std::string& directory, Day today,
                                std::string_view snapshot_bytes, Day earliest_baseline_day,
                                std::optional<int> keep_days);

}  // namespace quilbex::history
