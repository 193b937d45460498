// The rankings of one run and the report of the settings.
#include "lists/period_ranking.h"

#include <algorithm>

namespace quilbex::lists {

// Works out which snapshot each bulletin's period counts from, and describes the settings in plain
// lines for the sysop. PlanRankings builds a list of rankings and gives each bulletin an index
// into it, so bulletins with the same baseline share one ranking and one open snapshot.
// SettingsReportLines looks up the exclusions in the user file, then calls PlanRankings itself, so
// its baselines come from the same choice. It therefore opens the snapshots too, and fails when
// one cannot be opened.
Result<RunRankings> PlanRankings(const settings::Settings& settings,
                                 const config::ConfigRecord& config,
                                 const std::vector<history::HistoryDay>& days, history::Day today,
                                 const std::string& history_directory) {
  RunRankings plan;
  // The all-time ranking must come first: ranking_of_bulletin starts as zeros, so every bulletin
  // skipped below points at it.
  plan.rankings.emplace_back();
  plan.earliest_baseline_day = today;
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    const settings::Period& period = settings.bulletins[static_cast<std::size_t>(bulletin - 1)].period;
    // An inactive bulletin writes nothing, so its period needs no ranking.
    if (config.Active[static_cast<std::size_t>(bulletin - 1)] == 0 || period.IsAllTime()) continue;
    const history::Day baseline_day = history::BaselineDay(period, today);
    plan.earliest_baseline_day = std::min(plan.earliest_baseline_day, baseline_day);
    const std::optional<history::HistoryDay> baseline =
        history::ChooseBaseline(days, baseline_day, today);
    // Two rankings are the same when both lack a baseline or both have one of the same day. Entry
    // 0 has none, so a period without a baseline always finds it, and the branch below runs only
    // with a baseline to dereference.
    auto same = std::find_if(plan.rankings.begin(), plan.rankings.end(), [&](const PeriodRanking& r) {
      return r.baseline.has_value() == baseline.has_value() &&
             (!baseline || r.baseline->day == baseline->day);
    });
    if (same == plan.rankings.end()) {
      PeriodRanking ranking;
      ranking.baseline = baseline;
      ranking.snapshot = std::make_unique<history::SnapshotFile>();
      const std::string path = history_directory + "/" + baseline->file_name;
      if (Result<void> opened = ranking.snapshot->Open(path); !opened) return opened.error();
      plan.rankings.push_back(std::move(ranking));
      // push_back may move the vector's storage, which leaves the old iterator invalid; it is
      // taken anew before the index is worked out. The plan keeps indexes for the same reason.
      same = plan.rankings.end() - 1;
    }
    plan.ranking_of_bulletin[static_cast<std::size_t>(bulletin - 1)] =
        static_cast<std::size_t>(same - plan.rankings.begin());
  }
  // Periods of inactive bulletins still keep their baselines when snapshots are pruned.
  for (const settings::BulletinSettings& bulletin : settings.bulletins) {
    if (!bulletin.period.IsAllTime()) {
      plan.earliest_baseline_day =
          std::min(plan.earliest_baseline_day, history::BaselineDay(bulletin.period, today));
    }
  }
  return plan;
}

Result<void> SettingsReportLines(const settings::Settings& settings,
                                     const config::ConfigRecord& config,
                                     const host::HostDirectories& directories,
                                     history::Day today, std::vector<std::string>& lines) {
  // Lines from an earlier call are dropped. After a failure the vector may hold part of a report.
  lines.clear();
  if (!settings.present) {
    lines.push_back("No quilbex.toml: every list counts all time, nobody is excluded, no history is kept.");
    return Result<void>{};
  }
  // Names are looked up in one pass; a name can match several records.
  std::vector<std::vector<std::uint32_t>> matches(settings.exclusions.size());
  bool any_name = false;
  for (const settings::Exclusion& exclusion : settings.exclusions) any_name = any_name || !exclusion.name.empty();
  std::uint32_t record_count = 0;
  // The user file is opened only when there are exclusions. Excluded numbers need just its record
  // count; the records are read only if some exclusion gives a name.
  if (!settings.exclusions.empty()) {
    host::UserFile file;
    if (Result<void> opened = file.Open(directories); !opened) return opened;
    record_count = file.RecordCount();
    if (any_name) {
      // Starts at record 2, so the template and the sysop never match by name. Status is not
      // checked, so a deleted user's record is reported as well.
      host::UserFileReader reader(file, host::kFirstRankedRecord);
      const std::uint8_t* record = nullptr;
      std::uint32_t number = 0;
      while (reader.Next(record, number)) {
        const std::string name = settings::ComparableName(host::DecodeUserName(record));
        for (std::size_t i = 0; i < settings.exclusions.size(); ++i) {
          const settings::Exclusion& exclusion = settings.exclusions[i];
          // Both names go through ComparableName, as in ExcludedUsers, so the report matches names
          // the way the ranking does.
          if (!exclusion.name.empty() && settings::ComparableName(exclusion.name) == name) {
            matches[i].push_back(number);
          }
        }
      }
      // The loop ends the same way at the last record and on a failed read; only the outcome tells
      // them apart.
      if (!reader.outcome()) return reader.outcome();
    }
  }
  for (std::size_t i = 0; i < settings.exclusions.size(); ++i) {
    const settings::Exclusion& exclusion = settings.exclusions[i];
    // An empty name marks an exclusion by number. Records count from 0: with 50 records the last
    // is 49, and 50 is reported as missing.
    if (exclusion.name.empty()) {
      lines.push_back("Excluded: record " + std::to_string(exclusion.record_number) +
                      (exclusion.record_number < record_count ? "" : " (USERS.DAT has no such record)"));
      continue;
    }
    std::string line = "Excluded: \"" + exclusion.name + "\": ";
    if (matches[i].empty()) {
      line += "no user of that name in USERS.DAT";
    } else {
      line += matches[i].size() == 1 ? "record " : "records ";
      for (std::size_t m = 0; m < matches[i].size(); ++m) {
        line += (m == 0 ? "" : ", ") + std::to_string(matches[i][m]);
      }
    }
    lines.push_back(line);
  }

  Result<std::vector<history::HistoryDay>> listed = history::ListHistory(history::kHistoryDirectory);
  if (!listed) return listed.error();
  const std::vector<history::HistoryDay>& days = *listed;
  Result<RunRankings> planned =
      PlanRankings(settings, config, days, today, history::kHistoryDirectory);
  if (!planned) return planned.error();
  const RunRankings& plan = *planned;
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    const std::size_t b = static_cast<std::size_t>(bulletin - 1);
    if (config.Active[b] == 0) continue;
    // An all-time bulletin and a period without a snapshot both land on ranking 0, so the period
    // must be asked which case it is.
    const PeriodRanking& ranking = plan.rankings[plan.ranking_of_bulletin[b]];
    const settings::Period& period = settings.bulletins[b].period;
    std::string line = "Bulletin " + std::to_string(bulletin) + ": period " +
                       settings::DescribePeriod(period);
    if (!period.IsAllTime()) {
      const history::Day wanted = history::BaselineDay(period, today);
      if (!ranking.baseline) {
        line += ", no snapshot yet: counts from zero";
      } else {
        line += ", counts from the snapshot of " + history::DescribeDay(ranking.baseline->day);
        // A baseline later than the wanted day means a shorter period is counted: if the snapshot
        // is three days younger, those three days are missing and the line says so. An earlier
        // baseline gets no remark beyond its date.
        if (ranking.baseline->day > wanted) {
          line += " (the history does not reach back to " + history::DescribeDay(wanted) + ")";
        }
      }
    }
    lines.push_back(line);
  }
  std::string history_line = "History: " + std::to_string(days.size()) +
                             (days.size() == 1 ? " day" : " days") + " on hand";
  // front and back need at least one day; with an empty history the line stops at "0 days on
  // hand".
  if (!days.empty()) {
    history_line += ", " + history::DescribeDay(days.front().day) + " to " +
                    history::DescribeDay(days.back().day);
  }
  if (!settings.KeepsHistory()) history_line += "; none is recorded (no period, no keep_days)";
  lines.push_back(history_line);
  return Result<void>{};
}

}  // namespace quilbex::lists
