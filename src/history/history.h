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
#include "process/resources.h"
#include "process/local_date.h"
#include "settings/settings.h"

namespace quilbex::history {

inline constexpr const char* kHistoryDirectory = "quilbex-history";
inline constexpr const char* kSnapshotExtension = ".qhs";

using Day = std::chrono::sys_days;

struct HistoryDay {
  Day day;
  std::string file_name;  // in the history directory
  // When it was taken. A snapshot that holds no time (one written before the time was
  // recorded, or one whose header cannot be read) counts as taken at noon of its day.
  process::LocalInstant taken{};
  bool timed = false;
};

// A snapshot of `day` that holds no time: taken at noon of that day.
HistoryDay UntimedDay(Day day, std::string file_name);

// "2026-01-05.qhs" for 5 January 2026; the name of no snapshot gives nothing.
std::optional<Day> DayOfSnapshotName(std::string_view file_name);
std::string SnapshotName(Day day);
std::string DescribeDay(Day day);  // "2026-01-05"
// "Sun 14 Feb 00:05": an instant as the check shows a period's span.
std::string DescribeInstant(const process::LocalInstant& instant);

// The snapshots in `directory`, oldest first, each with the time its header records; a
// missing directory holds none. Other files there are not looked at.
Result<std::vector<HistoryDay>> ListHistory(const std::string& directory);

// A period's baseline is the snapshot taken nearest its start, when one was taken this
// close to it: a job at 00:05 and one at 23:30 count from the same instant.
constexpr std::chrono::hours kNearestWithin{36};

// The instants a period's lists count between: "N days" from now minus N times 24 hours,
// "week" from Sunday 00:00, "month" from the 1st, 00:00, each until now (no end); "last
// week" and "last month" the calendar week or month before, start to end. Local time.
struct PeriodSpan {
  process::LocalInstant start;
  std::optional<process::LocalInstant> end;
};
PeriodSpan SpanOfPeriod(const settings::Period& period, const process::LocalInstant& now);

// One end of a span, as the history gives it.
struct SpanEnd {
  std::optional<HistoryDay> snapshot;  // none: the counts as they stand now
  // False when the history holds nothing within kNearestWithin of the instant wanted.
  bool reaches = true;
};

// The snapshot a period counts from: the one taken nearest `start`, within kNearestWithin,
// where the counts as they stand count as taken `now`; otherwise (then it does not reach)
// the earliest one taken after `start`, or else the newest one before it. Only days before now's count: today's own snapshot is the one this
// run replaces, and a later one was taken on a clock that has since gone back. Nothing
// when the history holds none: the lists count from zero.
std::optional<SpanEnd> ChooseStart(const std::vector<HistoryDay>& days,
                                   const process::LocalInstant& start,
                                   const process::LocalInstant& now);
// The snapshot a period counts to: the one taken nearest `end`, the counts as they stand
// taken `now`; it does not reach when even the nearest lies further than kNearestWithin.
SpanEnd ChooseEnd(const std::vector<HistoryDay>& days, const process::LocalInstant& end,
                  const process::LocalInstant& now);

// The earliest day whose snapshots the baseline of a span starting at `start` may need,
// this run or a later one.
Day EarliestDayNeeded(const process::LocalInstant& start);

// The snapshots that may go, after today's was written: those older than a newer one
// that also lies at or before `earliest_baseline_day` (every period's baseline stays),
// unless `keep_days` keeps them. Without a period the earliest baseline is today.
std::vector<HistoryDay> SnapshotsToRemove(const std::vector<HistoryDay>& days, Day today,
                                          Day earliest_baseline_day, std::optional<int> keep_days);

}  // namespace quilbex::history

namespace quilbex::history {

// Today's snapshot of a file of `record_count` records, header written, records zero: of
// `day` with no time recorded, or taken at `taken`.
std::string NewSnapshotBytes(Day day, std::uint32_t record_count);
std::string NewSnapshotBytes(const process::LocalInstant& taken, std::uint32_t record_count);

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
  Result<void> Open(const std::string& directory, const process::LocalInstant& now,
                    std::uint32_t record_count, files::FileReplacement* shared = nullptr);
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

// Succeeds when SnapshotWriter::Open and the commit would put today's snapshot into
// `directory`; otherwise says why, in the words of the run. Makes nothing.
Result<void> CheckSnapshot(const std::string& directory, Day today);

// Removes the snapshots of `directory` that SnapshotsToRemove names.
Result<void> PruneHistory(const std::string& directory, Day today, Day earliest_baseline_day,
                          std::optional<int> keep_days);

}  // namespace quilbex::history
