// The days of the history, the baseline of each period, and what is kept.
#include "history/history.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "dos_names/dos_path_native.h"
#include "files/directories.h"
#include "files/files.h"
#include "history/snapshot.h"
#include "host/user_record.h"

namespace quilbex::history {

namespace {

bool Digits(std::string_view text, std::size_t from, std::size_t count, unsigned& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

// `path` as the sysop finds it: absolute, also when nothing stands there yet, its
// directory alone made so (a last name that is a link is named, not where it leads).
// Joined with the host's separator, as the rest of the message spells its paths.
std::string Where(const std::string& path) {
  const std::string separator(1, dos_names::NativeSeparator());
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return files::AbsolutePath(".") + separator + path;
  const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  const std::string absolute = files::AbsolutePath(directory);
  return (absolute == "/" ? "" : absolute) + separator + path.substr(slash + 1);
}

Result<void> SnapshotFailure(const std::string& path, const std::string& reason) {
  return quilbex::Failure("Snapshot " + Where(path) + " cannot be written: " + reason +
                          "; the older snapshots were kept");
}

// "History directory /board/quilbex-history is a link; ..." or "...: Permission denied".
std::string DescribeDirectory(const std::string& directory, const Error& failed) {
  return "History directory " + Where(directory) + (failed.fault == Fault::kNotAFile ? " " : ": ") +
         failed.reason;
}

}  // namespace

std::optional<Day> DayOfSnapshotName(std::string_view file_name) {
  // YYYY-MM-DD.qhs, exactly: nothing else in the directory is ever taken or removed.
  if (file_name.size() != 14 || file_name[4] != '-' || file_name[7] != '-' ||
      file_name.substr(10) != kSnapshotExtension) {
    return std::nullopt;
  }
  unsigned year = 0, month = 0, day = 0;
  if (!Digits(file_name, 0, 4, year) || !Digits(file_name, 5, 2, month) ||
      !Digits(file_name, 8, 2, day)) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)},
                                         std::chrono::month{month}, std::chrono::day{day}};
  if (!date.ok()) return std::nullopt;
  return Day{date};
}

std::string DescribeDay(Day day) {
  const std::chrono::year_month_day date{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::string SnapshotName(Day day) { return DescribeDay(day) + kSnapshotExtension; }

HistoryDay UntimedDay(Day day, std::string file_name) {
  return {day, std::move(file_name),
          process::LocalInstantAt(std::chrono::year_month_day{day}, std::chrono::hours{12}), false};
}

std::string DescribeInstant(const process::LocalInstant& instant) {
  static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto day = std::chrono::floor<std::chrono::days>(instant.local);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss time{instant.local - day};
  char text[32];
  std::snprintf(text, sizeof text, "%s %u %s %02d:%02d",
                kWeekdays[std::chrono::weekday{day}.c_encoding()],
                static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
  return text;
}

namespace {

// The day and time a snapshot's header records; none when it records no time or cannot
// be read (the snapshot is then judged when a period counts from it).
std::optional<process::LocalInstant> TakenAt(const std::string& path) {
  files::InputFile file;
  if (!file.Open(path)) return std::nullopt;
  std::array<std::uint8_t, kSnapshotHeaderSize> bytes{};
  Result<std::size_t> read = file.ReadAt(bytes.data(), bytes.size(), 0);
  if (!read || *read < bytes.size()) return std::nullopt;
  const Result<SnapshotHeader> decoded = DecodeSnapshotHeader(bytes.data());
  if (!decoded || !decoded->Timed) return std::nullopt;
  const SnapshotHeader& header = *decoded;
  const std::chrono::year_month_day date{std::chrono::year{header.Year},
                                         std::chrono::month{header.Month},
                                         std::chrono::day{header.Day}};
  if (!date.ok()) return std::nullopt;
  using namespace std::chrono;
  return process::LocalInstant{
      local_days{date} + hours{header.Hour} + minutes{header.Minute} + seconds{header.Second},
      minutes{header.UtcOffsetMinutes}};
}

std::chrono::seconds Distance(const process::LocalInstant& a, const process::LocalInstant& b) {
  const std::chrono::seconds between = a.Utc() - b.Utc();
  return between < std::chrono::seconds{0} ? -between : between;
}

}  // namespace

Result<std::vector<HistoryDay>> ListHistory(const std::string& directory) {
  std::vector<HistoryDay> days;
  Result<std::vector<std::string>> listed = files::ListDirectory(directory);
  if (FailedWith(listed, Fault::kMissing)) return days;
  if (!listed) return quilbex::Failure(DescribeDirectory(directory, listed.error()));
  for (const std::string& name : *listed) {
    std::optional<Day> day = DayOfSnapshotName(name);
    if (!day) continue;
    HistoryDay found = UntimedDay(*day, name);
    // The name gives the day; a time of another day is no time of this snapshot.
    if (std::optional<process::LocalInstant> taken = TakenAt(directory + "/" + name);
        taken && Day{taken->Date()} == *day) {
      found.taken = *taken;
      found.timed = true;
    }
    days.push_back(std::move(found));
  }
  std::sort(days.begin(), days.end(),
            [](const HistoryDay& a, const HistoryDay& b) { return a.day < b.day; });
  return days;
}

PeriodSpan SpanOfPeriod(const settings::Period& period, const process::LocalInstant& now) {
  using std::chrono::days;
  const Day today{now.Date()};
  const auto midnight = [](Day day) {
    return process::LocalInstantAt(std::chrono::year_month_day{day}, std::chrono::seconds{0});
  };
  const Day sunday = today - days{std::chrono::weekday{today}.c_encoding()};
  const std::chrono::year_month_day date{today};
  const Day first = Day{date.year() / date.month() / std::chrono::day{1}};
  switch (period.kind) {
    case settings::PeriodKind::kAll: break;
    case settings::PeriodKind::kDays:
      return {process::LocalInstantOf(now.Utc() - std::chrono::hours{24} * period.days), {}};
    case settings::PeriodKind::kWeek: return {midnight(sunday), {}};
    case settings::PeriodKind::kMonth: return {midnight(first), {}};
    case settings::PeriodKind::kLastWeek: return {midnight(sunday - days{7}), midnight(sunday)};
    case settings::PeriodKind::kLastMonth: {
      const std::chrono::year_month_day before{first - days{1}};
      return {midnight(Day{before.year() / before.month() / std::chrono::day{1}}), midnight(first)};
    }
  }
  return {now, {}};
}

namespace {

// The snapshot taken nearest `wanted` among those before today's, where the counts as
// they stand are taken `now`: none for those. An earlier snapshot wins a tie.
std::pair<std::optional<HistoryDay>, std::chrono::seconds> Nearest(
    const std::vector<HistoryDay>& days, const process::LocalInstant& wanted,
    const process::LocalInstant& now) {
  std::optional<HistoryDay> nearest;
  std::chrono::seconds distance = Distance(now, wanted);
  const Day today{now.Date()};
  for (const HistoryDay& day : days) {
    if (day.day >= today) continue;
    if (const std::chrono::seconds d = Distance(day.taken, wanted); d <= distance) {
      if (d == distance && nearest) continue;
      nearest = day;
      distance = d;
    }
  }
  return {nearest, distance};
}

}  // namespace

std::optional<SpanEnd> ChooseStart(const std::vector<HistoryDay>& days,
                                   const process::LocalInstant& start,
                                   const process::LocalInstant& now) {
  const auto [nearest, distance] = Nearest(days, start, now);
  if (distance <= kNearestWithin) return SpanEnd{nearest, true};
  // Nothing near: the first snapshot after the start counts less than the period, where
  // one long before it would count far more; that one only when there is no other.
  std::optional<HistoryDay> newest_before;
  const Day today{now.Date()};
  for (const HistoryDay& day : days) {  // oldest first
    if (day.day >= today) continue;
    if (day.taken.Utc() > start.Utc()) return SpanEnd{day, false};
    newest_before = day;
  }
  if (newest_before) return SpanEnd{newest_before, false};
  return std::nullopt;
}

SpanEnd ChooseEnd(const std::vector<HistoryDay>& days, const process::LocalInstant& end,
                  const process::LocalInstant& now) {
  const auto [nearest, distance] = Nearest(days, end, now);
  return {nearest, distance <= kNearestWithin};
}

Day EarliestDayNeeded(const process::LocalInstant& start) {
  // A day and a half before the start, rounded down to the day before.
  return Day{std::chrono::floor<std::chrono::days>(start.local).time_since_epoch()} -
         std::chrono::days{2};
}

std::vector<HistoryDay> SnapshotsToRemove(const std::vector<HistoryDay>& days, Day today,
                                          Day earliest_baseline_day,
                                          std::optional<int> keep_days) {
  // The newest snapshot at or before the earliest baseline stays; every older one goes.
  std::optional<Day> kept_baseline;
  for (const HistoryDay& day : days) {
    if (day.day <= earliest_baseline_day) kept_baseline = day.day;
  }
  std::vector<HistoryDay> removed;
  if (!kept_baseline) return removed;
  const Day kept_from = today - std::chrono::days{keep_days.value_or(0)};
  for (const HistoryDay& day : days) {
    if (day.day < *kept_baseline && day.day <= kept_from) removed.push_back(day);
  }
  return removed;
}

}  // namespace quilbex::history

namespace quilbex::history {

namespace {

SnapshotHeader HeaderOf(Day day, std::uint32_t record_count) {
  const std::chrono::year_month_day date{day};
  SnapshotHeader header;
  header.RecordCount = record_count;
  header.Year = static_cast<int>(date.year());
  header.Month = static_cast<unsigned>(date.month());
  header.Day = static_cast<unsigned>(date.day());
  return header;
}

SnapshotHeader HeaderOf(const process::LocalInstant& taken, std::uint32_t record_count) {
  const auto day = std::chrono::floor<std::chrono::days>(taken.local);
  SnapshotHeader header = HeaderOf(Day{day.time_since_epoch()}, record_count);
  const std::chrono::hh_mm_ss time{taken.local - day};
  header.Timed = true;
  header.Hour = static_cast<unsigned>(time.hours().count());
  header.Minute = static_cast<unsigned>(time.minutes().count());
  header.Second = static_cast<unsigned>(time.seconds().count());
  header.UtcOffsetMinutes = static_cast<int>(taken.utc_offset.count());
  return header;
}

std::size_t SnapshotSize(std::uint32_t record_count) {
  return kSnapshotHeaderSize + std::size_t{record_count} * kSnapshotRecordSize;
}

}  // namespace

std::string NewSnapshotBytes(Day day, std::uint32_t record_count) {
  std::string bytes(SnapshotSize(record_count), '\0');
  EncodeSnapshotHeader(HeaderOf(day, record_count), reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

std::string NewSnapshotBytes(const process::LocalInstant& taken, std::uint32_t record_count) {
  std::string bytes(SnapshotSize(record_count), '\0');
  EncodeSnapshotHeader(HeaderOf(taken, record_count),
                       reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

// A piece is written once the pass has filled it; all pieces filled meanwhile go in one
// write and one sync, so the syncs keep pace with the disk however small a piece is. A
// small one leaves little to write when the pass ends, and lets the snapshot of a board
// of some thousand users (a few hundred KiB) reach the disk during its short pass too.
constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

// The bytes of one piece filled so far, on a cache line of its own: the pass's threads
// count into neighbouring pieces at once.
struct alignas(64) FilledBytes {
  std::atomic<std::size_t> bytes{0};
};

struct SnapshotWriter::Pieces {
  files::FilePieces file;
  std::size_t count = 0;
  std::unique_ptr<FilledBytes[]> filled;  // of each piece, in memory
  std::mutex mutex;
  std::condition_variable ready;  // a piece was filled, or the pass is over
  bool pass_over = false;         // under `mutex`
  Result<void> written;           // by the thread, read after it ended
  std::thread thread;
};

SnapshotWriter::SnapshotWriter() = default;

SnapshotWriter::~SnapshotWriter() {
  if (pieces_ != nullptr) FinishPieces();
}

Result<void> SnapshotWriter::Open(const std::string& directory, const process::LocalInstant& now,
                                  std::uint32_t record_count, files::FileReplacement* shared) {
  if (shared != nullptr) replacement_ = shared;
  if (Result<void> made = files::MakeDirectoryIfMissing(directory); !made) {
    return quilbex::Failure(DescribeDirectory(directory, made.error()) +
                            "; today's snapshot was not written");
  }
  path_ = directory + "/" + SnapshotName(Day{now.Date()});
  size_bytes_ = SnapshotSize(record_count);
  // Only the header and records 0 and 1 are written here: the pages of the others are
  // first touched by the threads that fill them.
  bytes_ = process::AllocateLargeBuffer(size_bytes_);
  if (!bytes_) return Failed("out of memory");
  // Made here, before the pass starts its threads: the temporary file is then made and
  // remembered for a signal to remove while no other thread can take the signal.
  Result<files::FilePieces> file =
      replacement_->PrepareInPieces(kReplacementGroup, path_, size_bytes_);
  if (!file) {
    bytes_.reset();
    return Failed(file.error().reason);
  }
  EncodeSnapshotHeader(HeaderOf(now, record_count), bytes_.get());
  const std::size_t unranked = std::min(record_count, host::kFirstRankedRecord);
  std::fill_n(bytes_.get() + kSnapshotHeaderSize, unranked * kSnapshotRecordSize, std::uint8_t{0});
  if (!*file) {  // prepared whole, after the pass
    filled_bytes_.store(kSnapshotHeaderSize + unranked * kSnapshotRecordSize);
    return Result<void>{};
  }
  pieces_ = std::make_unique<Pieces>();
  pieces_->file = std::move(*file);
  pieces_->count = (size_bytes_ + kPieceBytes - 1) / kPieceBytes;
  pieces_->filled.reset(new FilledBytes[pieces_->count]);
  Filled(0, kSnapshotHeaderSize + unranked * kSnapshotRecordSize);
  try {
    pieces_->thread = std::thread([this] { WritePieces(); });
  } catch (const std::system_error&) {
    // No thread to spare: the pieces are written when the pass is over.
  }
  return Result<void>{};
}

void SnapshotWriter::Write(std::uint32_t first_record, const std::uint8_t* records,
                           std::uint32_t count) const {
  const std::size_t from = kSnapshotHeaderSize + std::size_t{first_record} * kSnapshotRecordSize;
  const std::size_t size = std::size_t{count} * kSnapshotRecordSize;
  std::copy_n(records, size, bytes_.get() + from);
  if (pieces_ != nullptr) {
    Filled(from, size);
  } else {
    filled_bytes_.fetch_add(size, std::memory_order_relaxed);
  }
}

void SnapshotWriter::Filled(std::size_t from, std::size_t count) const {
  for (std::size_t at = from; at < from + count;) {
    const std::size_t piece = at / kPieceBytes;
    const std::size_t piece_end = std::min((piece + 1) * kPieceBytes, size_bytes_);
    const std::size_t in_piece = std::min(piece_end, from + count) - at;
    // Released with the bytes copied above: the thread that finds the piece full reads
    // them all.
    if (pieces_->filled[piece].bytes.fetch_add(in_piece, std::memory_order_acq_rel) + in_piece ==
        piece_end - piece * kPieceBytes) {
      { std::lock_guard<std::mutex> lock(pieces_->mutex); }
      pieces_->ready.notify_one();
    }
    at += in_piece;
  }
}

void SnapshotWriter::WritePieces() {
  Pieces& pieces = *pieces_;
  const auto size_of = [&](std::size_t piece) {
    return std::min(kPieceBytes, size_bytes_ - piece * kPieceBytes);
  };
  const auto full = [&](std::size_t piece) {
    return pieces.filled[piece].bytes.load(std::memory_order_acquire) == size_of(piece);
  };
  for (std::size_t piece = 0; piece < pieces.count;) {
    {
      std::unique_lock<std::mutex> lock(pieces.mutex);
      pieces.ready.wait(lock, [&] { return full(piece) || pieces.pass_over; });
    }
    // A pass that ended early (a block it could not read) leaves the snapshot short.
    if (!full(piece)) {
      pieces.written = quilbex::Failure("the ranking pass did not reach every user");
      return;
    }
    // Every piece filled meanwhile goes in the same write.
    std::size_t end = piece + 1;
    while (end < pieces.count && full(end)) ++end;
    const std::size_t from = piece * kPieceBytes;
    const std::size_t size = (end - 1) * kPieceBytes + size_of(end - 1) - from;
    pieces.written = pieces.file.Write(
        from, std::string_view(reinterpret_cast<const char*>(bytes_.get()) + from, size));
    piece = end;
    // What is written reaches the disk while the pass goes on, as fast as the disk takes
    // it: the commit then waits only for the last pieces. (Started write-back alone is
    // not enough where the disk keeps a cache of its own that only a sync empties.)
    if (pieces.written && piece < pieces.count) pieces.written = pieces.file.Sync();
    if (!pieces.written) return;
  }
}

void SnapshotWriter::FinishPieces() {
  {
    std::lock_guard<std::mutex> lock(pieces_->mutex);
    pieces_->pass_over = true;
  }
  pieces_->ready.notify_one();
  if (pieces_->thread.joinable()) pieces_->thread.join();
}

Result<void> SnapshotWriter::Prepare() {
  Result<void> prepared;
  if (pieces_ != nullptr) {
    const bool own_thread = pieces_->thread.joinable();
    FinishPieces();
    if (!own_thread) WritePieces();
    prepared = pieces_->written;
    pieces_.reset();
    // A snapshot cut short never takes the place of a whole one.
    if (!prepared) replacement_->Abandon(kReplacementGroup);
  } else if (filled_bytes_.load() != size_bytes_) {
    // A snapshot cut short never takes the place of a whole one.
    prepared = quilbex::Failure("the ranking pass did not reach every user");
  } else {
    prepared = replacement_->Prepare(
        kReplacementGroup, path_,
        std::string_view(reinterpret_cast<const char*>(bytes_.get()), size_bytes_));
  }
  bytes_.reset();
  if (!prepared) return Failed(prepared.error().reason);
  return Result<void>{};
}

Result<void> SnapshotWriter::Commit() {
  if (Result<void> prepared = Prepare(); !prepared) return prepared;
  return Committed(replacement_->Commit());
}

Result<void> SnapshotWriter::Committed(
    const std::vector<files::FileReplacement::Failure>& failures) const {
  for (const files::FileReplacement::Failure& failure : failures) {
    if (failure.group == kReplacementGroup) return Failed(failure.reason);
  }
  return Result<void>{};
}

Result<void> SnapshotWriter::Failed(const std::string& reason) const {
  return SnapshotFailure(path_, reason);
}

Result<void> CheckSnapshot(const std::string& directory, Day today) {
  if (Result<void> made = files::CheckMakeDirectory(directory); !made) {
    return quilbex::Failure(DescribeDirectory(directory, made.error()) +
                            "; today's snapshot was not written");
  }
  // A directory still to be made is its maker's: it takes the snapshot.
  if (!files::FileExists(directory)) return Result<void>{};
  const std::string path = directory + "/" + SnapshotName(today);
  if (Result<files::ReplacementCheck> may = files::CheckReplacement(path); !may) {
    return SnapshotFailure(path, may.error().reason);
  }
  return Result<void>{};
}

Result<void> PruneHistory(const std::string& directory, Day today, Day earliest_baseline_day,
                          std::optional<int> keep_days) {
  Result<std::vector<HistoryDay>> days = ListHistory(directory);
  if (!days) return days.error();
  for (const HistoryDay& day : SnapshotsToRemove(*days, today, earliest_baseline_day, keep_days)) {
    const std::string old_path = directory + "/" + day.file_name;
    if (Result<void> erased = files::EraseFile(old_path); !erased) {
      return quilbex::Failure("Snapshot " + Where(old_path) + " cannot be removed: " +
                                       erased.error().reason);
    }
  }
  return Result<void>{};
}

}  // namespace quilbex::history
