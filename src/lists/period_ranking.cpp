// The rankings of one run and the report of the settings.
#include "lists/period_ranking.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/message_text.h"

namespace quilbex::lists {

namespace {

// Which snapshot one end of a span is: its file's name, "now" or "zero".
std::string KeyOf(const std::optional<history::SpanEnd>& end) {
  // `PlanRankings` compares spans by these keys, so two ends count as the same when their
  // snapshots have the same file name. A `SpanEnd` passed directly becomes a filled optional,
  // which is why the end of a span can give "now" but never "zero".
  if (!end) return "zero";
  return end->snapshot ? end->snapshot->file_name : "now";
}

// The file lives behind a pointer, so a `PeriodRanking` can move into the plan's vector while the
// opened `SnapshotFile` stays at its address. A failed open hands on the error from `Open`.
Result<std::unique_ptr<history::SnapshotFile>> OpenSnapshot(const std::string& directory,
                                                            const history::HistoryDay& day) {
  auto snapshot = std::make_unique<history::SnapshotFile>();
  if (Result<void> opened = snapshot->Open(directory + "/" + day.file_name); !opened) {
    return opened.error();
  }
  return snapshot;
}

// A code page 437 name as the report gives it: UTF-8, its control bytes left for the
// report to show.
std::string NameInReport(std::string_view cp437) {
  std::string utf8;
  for (char c : cp437) {
    // Plain `char` may be signed, and then a byte such as 0x81 would be negative and pass the test
    // below as ASCII.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += base::Cp437ToUtf8(byte);
    }
  }
  return utf8;
}

}  // namespace

// Gives each bulletin the index of a ranking. Bulletins whose spans have the same two ends share
// one entry, so its snapshots are opened once. The first snapshot that fails to open ends the
// planning with its error, and those opened before it are released with the plan.
Result<RunRankings> PlanRankings(const settings::Settings& settings,
                                 const config::ConfigRecord& config,
                                 const std::vector<history::HistoryDay>& days,
                                 const process::LocalInstant& now,
                                 const std::string& history_directory) {
  RunRankings plan;
  // Index 0 is the all-time ranking. `ranking_of_bulletin` starts out as zeros, so a bulletin
  // skipped in the loop below points here.
  plan.rankings.emplace_back();
  const history::Day today{now.Date()};
  // Starts at today and can only move back, so with no period set it stays today.
  plan.earliest_baseline_day = today;
  for (const history::HistoryDay& day : days) {
    // The last match wins, so this is the newest day only as long as `days` runs from oldest to
    // newest.
    if (day.day > today) plan.newer_than_now = day;
  }
  // `keys[i]` names the span of `plan.rankings[i]`; the two vectors must grow together. The first
  // pair stands for all time, so a period with neither a start nor an end snapshot finds it and
  // shares ranking 0.
  std::vector<std::pair<std::string, std::string>> keys = {{"zero", "now"}};
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    const std::size_t b = static_cast<std::size_t>(bulletin - 1);
    const settings::Period& period = settings.bulletins[b].period;
    if (period.IsAllTime()) continue;
    BulletinSpan& span = plan.span_of_bulletin[b];
    span.wanted = history::SpanOfPeriod(period, now);
    // Periods of inactive bulletins still keep their baselines when snapshots are pruned.
    plan.earliest_baseline_day =
        std::min(plan.earliest_baseline_day, history::EarliestDayNeeded(span.wanted.start));
    // An inactive bulletin writes nothing, so its period needs no ranking.
    if (config.Active[b] == 0) continue;
    span.from = history::ChooseStart(days, span.wanted.start, now);
    // Without a wanted end, `span.to` keeps its default, no snapshot, which `KeyOf` turns into
    // "now".
    if (span.wanted.end) span.to = history::ChooseEnd(days, *span.wanted.end, now);
    // For example, if bulletins 2 and 4 are the first with periods and both count from the same
    // snapshot to now, bulletin 2 adds ranking 1, and bulletin 4 finds its key at position 1 and
    // opens nothing.
    const std::pair<std::string, std::string> key{KeyOf(span.from), KeyOf(span.to)};
    auto same = std::find(keys.begin(), keys.end(), key);
    if (same == keys.end()) {
      PeriodRanking ranking;
      // A span that begins where it ends, or after, counts nothing.
      ranking.nothing = key.first == key.second || key.first == "now" ||
                        (span.from && span.to.snapshot &&
                         span.from->snapshot->taken.Utc() >= span.to.snapshot->taken.Utc());
      // An empty span opens no files. A start that is set but has no snapshot has the key "now"
      // and was marked as nothing above, so the snapshot can be dereferenced here.
      if (!ranking.nothing && span.from) {
        ranking.baseline = span.from->snapshot;
        Result<std::unique_ptr<history::SnapshotFile>> opened =
            OpenSnapshot(history_directory, *ranking.baseline);
        if (!opened) return opened.error();
        ranking.snapshot = std::move(*opened);
      }
      // A span from zero to a snapshot gets here with no baseline: it has its own ranking, apart
      // from all time, with just the end file open.
      if (!ranking.nothing && span.to.snapshot) {
        ranking.end = span.to.snapshot;
        Result<std::unique_ptr<history::SnapshotFile>> opened =
            OpenSnapshot(history_directory, *ranking.end);
        if (!opened) return opened.error();
        ranking.end_snapshot = std::move(*opened);
      }
      plan.rankings.push_back(std::move(ranking));
      keys.push_back(key);
      // `push_back` may have moved the keys and left the old iterator invalid, so it is set again
      // before the index is taken from it.
      same = keys.end() - 1;
    }
    plan.ranking_of_bulletin[b] = static_cast<std::size_t>(same - keys.begin());
  }
  return plan;
}

std::string DescribeNewerSnapshots(const RunRankings& plan, const process::LocalInstant& now) {
  if (!plan.newer_than_now) return "";
  return "The history holds snapshots of days after today (" +
         history::DescribeDay(history::Day{now.Date()}) + "), up to " +
         history::DescribeDay(plan.newer_than_now->day) +
         ": the clock went back; they were left alone and are not counted from";
}

SettingsReport ReportSettings(const settings::Settings& settings,
                              const config::ConfigRecord& config,
                              const host::HostDirectories& directories,
                              const process::LocalInstant& now) {
  std::vector<std::string> lines;
  // Moves the collected lines out, so each call must be the last use of `lines` and be returned at
  // once. On a failure the report still carries what was found before it.
  auto finish = [&lines](Result<void> outcome) {
    return SettingsReport{std::move(lines), std::move(outcome)};
  };
  if (!settings.present) {
    lines.push_back("No quilbex.toml: every list counts all time, nobody is excluded, no history is kept.");
    return finish({});
  }
  // Names are looked up in one pass; a name can match several records.
  std::vector<std::vector<std::uint32_t>> matches(settings.exclusions.size());
  bool any_name = false;
  for (const settings::Exclusion& exclusion : settings.exclusions) any_name = any_name || !exclusion.name.empty();
  std::uint32_t record_count = 0;
  // With no exclusions USERS.DAT is not opened, so a missing user file does not fail the report.
  // With record numbers alone it is opened for its record count, but no records are read.
  if (!settings.exclusions.empty()) {
    host::UserFile file;
    if (Result<void> opened = file.Open(directories); !opened) return finish(opened);
    record_count = file.RecordCount();
    if (any_name) {
      host::UserFileReader reader(file, host::kFirstRankedRecord);
      const std::uint8_t* record = nullptr;
      std::uint32_t number = 0;
      while (reader.Next(record, number)) {
        // Both names go through `ComparableName`, as in `ExcludedUsers`, so the report matches
        // names the way the ranking does. Deleted users are not filtered out here.
        const std::string name = settings::ComparableName(host::DecodeUserName(record));
        for (std::size_t i = 0; i < settings.exclusions.size(); ++i) {
          const settings::Exclusion& exclusion = settings.exclusions[i];
          if (!exclusion.name.empty() && settings::ComparableName(exclusion.name) == name) {
            matches[i].push_back(number);
          }
        }
      }
      // `Next` returns false both at the end and after a failed read; without this check a partial
      // list of matches would pass as complete.
      if (!reader.outcome()) return finish(reader.outcome());
    }
  }
  for (std::size_t i = 0; i < settings.exclusions.size(); ++i) {
    const settings::Exclusion& exclusion = settings.exclusions[i];
    if (exclusion.name.empty()) {
      // Records count from 0: with 10 whole records, number 9 exists and number 10 gets the
      // remark.
      lines.push_back("Excluded: record " + std::to_string(exclusion.record_number) +
                      (exclusion.record_number < record_count ? "" : " (USERS.DAT has no such record)"));
      continue;
    }
    std::string line = "Excluded: \"" + base::TextInMessage(NameInReport(exclusion.name)) + "\": ";
    if (matches[i].empty()) {
      line += "no user of that name in USERS.DAT";
    } else {
      // Matches in records 5 and 9 give "records 5, 9", in file order.
      line += matches[i].size() == 1 ? "record " : "records ";
      for (std::size_t m = 0; m < matches[i].size(); ++m) {
        line += (m == 0 ? "" : ", ") + std::to_string(matches[i][m]);
      }
    }
    lines.push_back(line);
  }

  Result<std::vector<history::HistoryDay>> listed = history::ListHistory(history::kHistoryDirectory);
  if (!listed) return finish(listed.error());
  const std::vector<history::HistoryDay>& days = *listed;
  // Planning opens the chosen snapshots, so one that cannot be opened ends the report here, after
  // the exclusion lines.
  Result<RunRankings> planned =
      PlanRankings(settings, config, days, now, history::kHistoryDirectory);
  if (!planned) return finish(planned.error());
  const RunRankings& plan = *planned;
  const auto taken = [&](const history::SpanEnd& end) {
    return end.snapshot ? history::DescribeInstant(end.snapshot->taken)
                        : history::DescribeInstant(now) + " (now)";
  };
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    const std::size_t b = static_cast<std::size_t>(bulletin - 1);
    // The plan chose no span for an inactive bulletin, and its index 0 would wrongly read as all
    // time.
    if (config.Active[b] == 0) continue;
    const PeriodRanking& ranking = plan.rankings[plan.ranking_of_bulletin[b]];
    const BulletinSpan& span = plan.span_of_bulletin[b];
    const settings::Period& period = settings.bulletins[b].period;
    std::string line = "Bulletin " + std::to_string(bulletin) + ": period " +
                       settings::DescribePeriod(period);
    if (!period.IsAllTime()) {
      if (!span.from) {
        line += ", no snapshot yet: counts from zero";
        if (span.wanted.end) line += " to " + taken(span.to);
      } else {
        line += ", from " + taken(*span.from) + " to " + taken(span.to);
        if (ranking.nothing) line += ": nothing to count yet";
        // The start used is not the one wanted, for one of two reasons. Wanted 1 March with
        // snapshots of 10 February and 5 March on hand, the history is old enough but has a gap;
        // with 5 March as the oldest, it does not go back that far. Today's snapshot does not
        // count as an earlier one.
        if (!span.from->reaches) {
          const bool earlier =
              std::any_of(days.begin(), days.end(), [&](const history::HistoryDay& d) {
                return d.day < history::Day{now.Date()} && d.taken.Utc() <= span.wanted.start.Utc();
              });
          line += (earlier ? " (no snapshot was taken near "
                           : " (the history does not reach back to ") +
                  history::DescribeInstant(span.wanted.start) + ")";
        }
      }
      if (span.wanted.end && !span.to.reaches) {
        line += " (no snapshot was taken near " + history::DescribeInstant(*span.wanted.end) + ")";
      }
    }
    lines.push_back(line);
  }
  // Today's own snapshot is replaced by the next run, and a later day's is not counted
  // from: the days on hand are those a period can count from.
  const history::Day today{now.Date()};
  // These point into `days`, which stays unchanged until the report is done.
  std::vector<const history::HistoryDay*> before;
  const history::HistoryDay* todays = nullptr;
  for (const history::HistoryDay& day : days) {
    if (day.day < today) before.push_back(&day);
    if (day.day == today) todays = &day;
  }
  std::string history_line = "History: " + std::to_string(before.size()) +
                             (before.size() == 1 ? " day" : " days") + " on hand";
  // `front` and `back` are the oldest and newest day because `days` is taken to be in day order;
  // both calls need a vector that is not empty.
  if (!before.empty()) {
    history_line += ", " + history::DescribeDay(before.front()->day) + " to " +
                    history::DescribeDay(before.back()->day);
  }
  if (todays != nullptr) {
    history_line += "; today's snapshot, taken " + history::DescribeInstant(todays->taken) +
                    ", is replaced by a later run today";
  }
  if (!settings.KeepsHistory())
    history_line += "; none is recorded (no period, no movement, no keep_days)";
  lines.push_back(history_line);
  if (const std::string newer = DescribeNewerSnapshots(plan, now); !newer.empty()) {
    lines.push_back(newer);
  }
  return finish({});
}

}  // namespace quilbex::lists
