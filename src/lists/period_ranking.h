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

// One ranking: the snapshots it counts between. No start: from zero, as all time does;
// no end: to the counts as they stand.
struct PeriodRanking {
  std::optional<history::HistoryDay> baseline;
  std::unique_ptr<history::SnapshotFile> snapshot;
  std::optional<history::HistoryDay> end;
  std::unique_ptr<history::SnapshotFile> end_snapshot;
  bool nothing = false;  // begins now: counts nothing yet
};

// A bulletin's period as the history meets it: the instants wanted, and the snapshots
// taken for them.
struct BulletinSpan {
  history::PeriodSpan wanted;
  std::optional<history::SpanEnd> from;  // none: from zero
  history::SpanEnd to;                   // no snapshot: now
};

struct RunRankings {
  // [0] is all time, and every period without a baseline yet; each other span once,
  // however many bulletins and periods count over it.
  std::vector<PeriodRanking> rankings;
  // The ranking each bulletin 1..5 shows, at [0]..[4], and its span.
  std::array<std::size_t, config::kBulletinCount> ranking_of_bulletin{};
  std::array<BulletinSpan, config::kBulletinCount> span_of_bulletin{};
  // The earliest day a baseline needs: older snapshots than its own may go.
  history::Day earliest_baseline_day;
  // The newest snapshot taken on a later day than now's: the clock went back.
  std::optional<history::HistoryDay> newer_than_now;
};

// Chooses each period's baseline (and end) among `days` and opens them.
Result<RunRankings> PlanRankings(const settings::Settings& settings,
                                 const config::ConfigRecord& config,
                                 const std::vector<history::HistoryDay>& days,
                                 const process::LocalInstant& now,
                                 const std::string& history_directory);

// What a run says of a history with snapshots of later days than now's; empty when there
// is none.
std::string DescribeNewerSnapshots(const RunRankings& plan, const process::LocalInstant& now);

// The settings as a sysop checks them: each exclusion and the record it matches (names
// looked up in USERS.DAT), each active bulletin's period and its span, and the days of
// history on hand.
struct SettingsReport {
  std::vector<std::string> lines;  // those found before a failure, when there was one
  Result<void> outcome;
};
SettingsReport ReportSettings(const settings::Settings& settings,
                              const config::ConfigRecord& config,
                              const host::HostDirectories& directories,
                              const process::LocalInstant& now);

}  // namespace quilbex::lists
