// The rankings of one run: all time, and one per period the active bulletins name, each
// counting from its baseline snapshot; and the lines that report the settings.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "base/result.h"
#include "history/history.h"
#include "history/snapshot.h"
#include "host/host_config.h"
#include "lists/ranking.h"
#include "settings/settings.h"

namespace quilbex::lists {

// One ranking: the snapshot it counts from (none: from zero, as all time does).
struct PeriodRanking {
  std::optional<history::HistoryDay> baseline;
  std::unique_ptr<history::SnapshotFile> snapshot;
};

struct RunRankings {
  // [0] is all time, and every period without a baseline yet; each other baseline once,
  // however many bulletins and periods count from it.
  std::vector<PeriodRanking> rankings;
  // The ranking each bulletin 1..5 shows, at [0]..[4].
  std::array<std::size_t, config::kBulletinCount> ranking_of_bulletin{};
  // The earliest day a baseline needs: older snapshots than its own may go.
  history::Day earliest_baseline_day;
};

// Chooses each period's baseline among `days` and opens it.
Result<RunRankings> PlanRankings(const settings::Settings& settings,
                                 const config::ConfigRecord& config,
                                 const std::vector<history::HistoryDay>& days, history::Day today,
                                 const std::string& history_directory);

// The settings as a sysop checks them: each exclusion and the record it matches (names
// looked up in USERS.DAT), each active bulletin's period and its baseline's date, and the
// days of history on hand.
Result<void> SettingsReportLines(const settings::Settings& settings,
                                     const config::ConfigRecord& config,
                                     const host::HostDirectories& directories,
                                     history::Day today, std::vector<std::string>& lines);

}  // namespace quilbex::lists
