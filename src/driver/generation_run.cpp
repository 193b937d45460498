// The generation run.
#include "driver/generation_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "dos_names/dos_path.h"
#include "driver/run_steps.h"
#include "files/files.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "lists/period_ranking.h"
#include "lists/ranking.h"
#include "lists/value_history.h"
#include "output/bulletin_model.h"
#include "output/bulletin_writer.h"
#include "process/interruption.h"
#include "process/local_date.h"
#include "screens/screen_images.h"
#include "settings/settings.h"
#include "web/web_feed.h"
#include "web/web_page.h"
#include "web/web_writer.h"

namespace quilbex::driver {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

void ShowCompletion(console::Console& console) {
  console.MoveTo(1, kCompletionRow);
  console.SetAttribute(kCompletionAttribute);
  console.Write(kCompletionText);
  console.Write("\a");
}

// Each line on rows of its own, filled to the right edge so that nothing of the splash's
// "Processing" text stays beside it; at most `rows` rows.
std::string AsRows(const std::vector<std::string>& lines, int rows) {
  std::string text;
  for (const std::string& line : lines) {
    std::string row = line;
    std::size_t padded = (row.size() + console::kColumns - 1) / console::kColumns * console::kColumns;
    row.resize(std::max<std::size_t>(padded, console::kColumns), ' ');
    text += row;
  }
  const std::size_t room = static_cast<std::size_t>(rows) * console::kColumns;
  if (text.size() > room) text.resize(room);
  return text;
}

// The message over row 17 and on, one problem per line. Returns the row after it.
int ShowFailure(console::Console& console, const std::string& message) {
  console.MoveTo(1, kCompletionRow);
  console.SetAttribute(kFailureAttribute);
  // The last row is left for the shell: never scroll the splash away.
  const std::string text = AsRows(SplitLines(message), console::kRows - kCompletionRow);
  console.Write(text);
  console.Write("\a");
  return kCompletionRow + static_cast<int>(text.size() / console::kColumns);
}

// The warnings of a run that succeeded, under the completion text in the failure's
// colour. Returns the row after them.
int ShowWarnings(console::Console& console, const std::vector<std::string>& warnings) {
  std::vector<std::string> lines;
  for (const std::string& warning : warnings) lines.push_back("Warning: " + warning);
  const std::string text = AsRows(lines, console::kRows - kCompletionRow - 1);
  console.MoveTo(1, kCompletionRow + 1);
  console.SetAttribute(kFailureAttribute);
  console.Write(text);
  return kCompletionRow + 1 + static_cast<int>(text.size() / console::kColumns);
}

// Each list's chart: its top users' values on each night before `today` that the history
// keeps, and today's. None for a list that counts up to an earlier snapshot, or none of
// whose nights can be read.
void SetCharts(const lists::RankTables& tables, const lists::PeriodRanking& ranking,
               const std::vector<history::HistoryDay>& days, const process::LocalInstant& now,
               output::ListRowsTable& rows) {
  std::vector<history::HistoryDay> nights;
  for (const history::HistoryDay& day : days) {
    if (day.day < history::Day{now.Date()}) nights.push_back(day);
  }
  if (nights.empty() || ranking.nothing || ranking.end) return;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    Result<lists::ValueHistory> read =
        lists::ReadValueHistory(static_cast<int>(k + 1), tables[k], nights,
                                history::kHistoryDirectory, ranking.baseline);
    if (!read || read->values.empty()) continue;
    output::ListChart chart;
    for (const history::HistoryDay& night : nights) chart.nights.push_back(history::DescribeDay(night.day));
    chart.nights.push_back(history::DescribeDay(history::Day{now.Date()}));
    for (std::size_t r = 0; r < read->values.size(); ++r) {
      std::vector<std::optional<double>>& series = chart.values.emplace_back();
      for (const std::optional<lists::RankValue>& value : read->values[r]) {
        if (value) {
          series.push_back(static_cast<double>(value->numerator) / static_cast<double>(value->denominator));
        } else {
          series.emplace_back();
        }
      }
      const lists::RankValue& today = rows[k].rows[r].value;
      series.push_back(static_cast<double>(today.numerator) / static_cast<double>(today.denominator));
    }
    rows[k].chart = std::move(chart);
  }
}

// The nights the feed looks back over: a feed reader keeps what it has read, so a
// fortnight is plenty, and costs the pass a fortnight of snapshots read beside USERS.DAT.
constexpr std::size_t kFeedNights = 14;

// The all-time lists of each of the last kFeedNights nights before today, ranked in
// today's pass from that night's snapshot, for the feed of first places.
struct FeedNights {
  std::vector<history::HistoryDay> nights;  // oldest first
  std::vector<std::unique_ptr<history::SnapshotFile>> snapshots;
  std::size_t first_span = 0;
};

std::optional<FeedNights> PlanFeedNights(const std::vector<history::HistoryDay>& days,
                                         history::Day today, lists::RankingPlan& plan) {
  FeedNights feed;
  for (const history::HistoryDay& day : days) {
    if (day.day < today) feed.nights.push_back(day);
  }
  if (feed.nights.size() > kFeedNights) {
    feed.nights.erase(feed.nights.begin(), feed.nights.end() - kFeedNights);
  }
  feed.first_span = plan.spans.size();
  for (const history::HistoryDay& night : feed.nights) {
    auto snapshot = std::make_unique<history::SnapshotFile>();
    if (!snapshot->Open(std::string(history::kHistoryDirectory) + "/" + night.file_name)) {
      plan.spans.resize(feed.first_span);
      return std::nullopt;
    }
    plan.spans.push_back({nullptr, snapshot.get(), false});
    feed.snapshots.push_back(std::move(snapshot));
  }
  return feed;
}

// The nights whose first places changed, newest first: each all-time list that an active
// bulletin shows, compared with the night before; tonight's lists are `tonight`.
std::vector<web::FeedEntry> FeedEntries(const config::ConfigRecord& config,
                                        const settings::Settings& settings, const FeedNights& feed,
                                        const std::vector<lists::RankTables>& tables,
                                        const lists::RankTables& tonight,
                                        const process::LocalInstant& now) {
  std::array<bool, config::kSubBulletinCount> shown{};
  for (int b = 1; b <= config::kBulletinCount; ++b) {
    if (config.Active[b - 1] == 0 || !settings.bulletins[b - 1].period.IsAllTime()) continue;
    for (int k = 1; k <= config::kSubBulletinCount; ++k) {
      shown[k - 1] = shown[k - 1] || config.HasSubBulletin(b, k);
    }
  }
  std::vector<web::FeedEntry> entries;
  for (std::size_t n = 1; n <= feed.nights.size(); ++n) {
    const lists::RankTables& before = tables[feed.first_span + n - 1];
    const bool is_tonight = n == feed.nights.size();
    const lists::RankTables& then = is_tonight ? tonight : tables[feed.first_span + n];
    const process::LocalInstant taken = is_tonight ? now : feed.nights[n].taken;
    web::FeedEntry entry{taken.Utc(), static_cast<int>(taken.utc_offset.count()),
                         history::DescribeDay(history::Day{taken.Date()}), {}};
    for (std::size_t k = 0; k < shown.size(); ++k) {
      if (!shown[k] || before[k].Rank(1).record_number == then[k].Rank(1).record_number) continue;
      output::ListRows heading;
      heading.sub_bulletin = static_cast<int>(k + 1);
      heading.title = config.Title[k].Text();
      entry.changed.push_back({web::ListHeading(heading),
                               then[k].Rank(1).IsEmpty() ? "" : output::ShownName(then[k].Name(1))});
    }
    if (!entry.changed.empty()) entries.insert(entries.begin(), std::move(entry));
  }
  return entries;
}

// The lists as the night before ranked them: the rankings that night's run made, each
// ending at that night's snapshot, ranked in today's pass beside today's. Where the
// history holds no night before today, or one of its snapshots cannot be opened, there
// is no movement to show.
struct LastNight {
  lists::RunRankings rankings;
  std::unique_ptr<history::SnapshotFile> snapshot;
  std::size_t first_span = 0;  // its rankings' tables follow today's in the pass
};

std::optional<LastNight> PlanLastNight(const settings::Settings& settings,
                                       const config::ConfigRecord& config,
                                       const std::vector<history::HistoryDay>& days,
                                       history::Day today, lists::RankingPlan& plan) {
  std::vector<history::HistoryDay> before;
  for (const history::HistoryDay& day : days) {
    if (day.day < today) before.push_back(day);
  }
  if (before.empty()) return std::nullopt;
  LastNight night;
  night.snapshot = std::make_unique<history::SnapshotFile>();
  if (!night.snapshot->Open(std::string(history::kHistoryDirectory) + "/" + before.back().file_name)) {
    return std::nullopt;
  }
  Result<lists::RunRankings> planned = lists::PlanRankings(
      settings, config, before, before.back().taken, history::kHistoryDirectory);
  if (!planned) return std::nullopt;
  night.rankings = std::move(*planned);
  night.first_span = plan.spans.size();
  for (const lists::PeriodRanking& ranking : night.rankings.rankings) {
    // What counted "as they stand" that night is that night's snapshot.
    plan.spans.push_back({ranking.snapshot.get(),
                          ranking.end_snapshot ? ranking.end_snapshot.get() : night.snapshot.get(),
                          ranking.nothing});
  }
  return night;
}

// The instants a period's lists count between, as the web files give them: those its
// snapshots were taken at, or now for the counts as they stand (a period that begins
// tonight counts from now). A period with no baseline at all counts from zero: no start.
void SetSpanOfLists(const lists::BulletinSpan& span, const process::LocalInstant& now,
                    output::BulletinSource& source) {
  auto instant = [&](const std::optional<history::HistoryDay>& day) {
    const process::LocalInstant& at = day ? day->taken : now;
    return web::Rfc3339Time(at.Utc(), static_cast<int>(at.utc_offset.count()));
  };
  if (span.from) source.since = instant(span.from->snapshot);
  if (span.to.snapshot) source.until = instant(span.to.snapshot);
}

// The one way from USERS.DAT to every output: one pass ranks every list (all time, and
// each period from its baseline, without the users kept off; with no quilbex.toml that is
// all time alone; and the night before's lists where the history holds that night) and
// fills today's snapshot when history is kept; the lists are composed once into one
// model, and the bulletins and web pages are written from it. What the sysop should know
// of a run that did its work comes back as `notice`.
Result<void> RankComposeAndWrite(const config::ConfigRecord& config,
                                 const settings::Settings& settings,
                                 const host::HostDirectories& directories,
                                 const process::LocalInstant& now, const std::string& web_directory,
                                 const web::WebBoard& board, std::string& notice,
                                 std::vector<std::string>& warnings) {
  const history::Day today{now.Date()};
  host::UserFile file;
  if (Result<void> opened = file.Open(directories); !opened) return opened;
  if (std::optional<std::string> partial = file.PartialRecordWarning()) warnings.push_back(*partial);
  std::vector<history::HistoryDay> days;
  if (settings.KeepsHistory()) {
    Result<std::vector<history::HistoryDay>> listed = history::ListHistory(history::kHistoryDirectory);
    if (!listed) return listed.error();
    days = std::move(*listed);
  }
  Result<lists::RunRankings> planned =
      lists::PlanRankings(settings, config, days, now, history::kHistoryDirectory);
  if (!planned) return planned.error();
  const lists::RunRankings& rankings = *planned;
  notice = lists::DescribeNewerSnapshots(rankings, now);

  const lists::ExcludedUsers excluded(settings.exclusions);
  lists::RankingPlan plan;
  plan.spans.clear();
  for (const lists::PeriodRanking& ranking : rankings.rankings) {
    plan.spans.push_back({ranking.snapshot.get(), ranking.end_snapshot.get(), ranking.nothing});
  }
  if (!excluded.Empty()) plan.excluded = &excluded;
  const std::optional<LastNight> last_night =
      settings.KeepsHistory() ? PlanLastNight(settings, config, days, today, plan) : std::nullopt;
  const std::optional<FeedNights> feed_nights =
      settings.KeepsHistory() && !web_directory.empty() ? PlanFeedNights(days, today, plan)
                                                        : std::nullopt;
  // Today's snapshot is filled as the pass goes, and reaches the disk with the bulletins;
  // one that cannot be written does not keep the bulletins from being written.
  files::FileReplacement replacement;
  history::SnapshotWriter snapshot;
  Result<void> recorded = Result<void>{};
  if (settings.KeepsHistory()) {
    recorded = snapshot.Open(history::kHistoryDirectory, now, file.RecordCount(), &replacement);
    if (recorded) plan.snapshot = &snapshot;
  }
  Result<std::vector<lists::RankTables>> ranked = lists::RankUsers(file, config, plan);
  if (!ranked) return ranked.error();
  const std::vector<lists::RankTables>& tables = *ranked;

  std::array<output::BulletinSource, config::kBulletinCount> sources;
  for (std::size_t b = 0; b < config::kBulletinCount; ++b) {
    const settings::BulletinSettings& bulletin = settings.bulletins[b];
    output::BulletinSource& source = sources[b];
    source.ranking = rankings.ranking_of_bulletin[b];
    source.titles = bulletin.titles;
    if (!bulletin.period.IsAllTime()) {
      source.period = settings::DescribePeriod(bulletin.period);
      SetSpanOfLists(rankings.span_of_bulletin[b], now, source);
    }
    if (last_night) {
      source.last_night =
          &tables[last_night->first_span + last_night->rankings.ranking_of_bulletin[b]];
    }
    source.show_movement = bulletin.movement;
  }
  output::BulletinModel model = output::ComposeBulletinModel(config, tables, sources);
  for (output::ComposedLists& lists : model.lists) {
    SetCharts(tables[lists.source.ranking], rankings.rankings[lists.source.ranking], days, now,
              lists.rows);
  }
  if (plan.snapshot != nullptr) recorded = snapshot.Prepare();
  std::vector<files::FileReplacement::Failure> snapshot_failures;
  Result<void> written = output::WriteBulletins(model, directories, replacement, snapshot_failures);
  // The web pages are made from the same model as the bulletins, and written even when a
  // bulletin could not be.
  web::WebBoard board_tonight = board;
  if (feed_nights) {
    board_tonight.feed = FeedEntries(config, settings, *feed_nights, tables, tables[0], now);
  }
  written = BothOutcomes(written, web::WriteWebPages(model, web_directory, board_tonight));
  if (!settings.KeepsHistory()) return written;
  // The snapshot does not depend on the bulletins: it is recorded even when one failed.
  if (recorded) recorded = snapshot.Committed(snapshot_failures);
  if (recorded) {
    // The feed of a web directory looks back over its nights: they stay as long.
    history::Day keep_from = rankings.earliest_baseline_day;
    if (!web_directory.empty()) {
      keep_from = std::min(keep_from, today - std::chrono::days{static_cast<int>(kFeedNights)});
    }
    recorded =
        history::PruneHistory(history::kHistoryDirectory, today, keep_from, settings.keep_days);
  }
  return BothOutcomes(written, recorded);
}

// What the web files say of the board besides its lists.
web::WebBoard BoardOnTheWeb(const settings::Settings& settings, const process::LocalInstant& now) {
  web::WebBoard board;
  if (settings.web_board) board.name = *settings.web_board;
  if (settings.web_link) board.link = *settings.web_link;
  board.made = now.Utc();
  board.utc_offset_minutes = static_cast<int>(now.utc_offset.count());
  return board;
}

}  // namespace

ExitCode RunGeneration(const config::ConfigRecord& config, console::Console& console,
                       std::ostream& errors, const RunOptions& options) {
  // A signal from here on, the splash included, removes this run's temporary files and
  // says which bulletins were already replaced.
  process::BeginReportingInterruptions();
  screens::ShowScreenImage(console, screens::SplashScreen());
  console.MoveTo(1, 1);
  console.Present();

  // What the run passed over, told after its outcome: the run still succeeds.
  std::vector<std::string> warnings;
  // A mistake in quilbex.toml stops the run before anything is read or written.
  settings::Settings settings;
  host::HostDirectories directories;
  Result<void> outcome;
  Result<settings::Settings> loaded = settings::LoadSettings();
  if (loaded) {
    settings = std::move(*loaded);
    Result<host::HostDirectories> read = host::ReadHostConfig(config);
    if (read)
      directories = std::move(*read);
    else
      outcome = read.error();
  } else {
    outcome = loaded.error();
  }
  // Two runs that write one directory would mix their bulletins: the second waits here,
  // whether it was started in the same directory or in another that names the same
  // bulletin directory.
  const std::string web_directory = WebDirectoryOf(settings, options.web_directory);
  std::vector<std::unique_ptr<files::DirectoryLock>> locks;
  if (outcome) {
    outcome = LockDirectories(DirectoriesToLock(directories, web_directory), web_directory, &locks);
  }
  // One instant for the whole run: the snapshot's, the periods' and the web files'.
  const process::LocalInstant now = options.now ? *options.now : process::LocalNow();
  const web::WebBoard board = BoardOnTheWeb(settings, now);
  std::string notice;
  if (outcome) {
    outcome = RankComposeAndWrite(config, settings, directories, now, web_directory, board, notice,
                                  warnings);
  }

  // Nothing on the screen but the completion: a notice is for the job's log.
  if (!notice.empty() && console.messages_to_errors()) errors << "Quilbex: " << notice << "\n";
  // An old file that could not be removed once its new one was in place: the night's work
  // is done, but the sysop learns where it stays.
  for (const files::LeftBehind& left : files::TakeLeftBehind()) {
    warnings.push_back("the old " + dos_names::PathInMessage(left.replaced) + " stays as " +
                       dos_names::PathInMessage(left.left_at) +
                       ", which could not be removed: " + left.reason +
                       "; the new one is in place. Remove it (the next run removes it too)");
  }
  int final_row = kCompletionRow + 1;
  if (outcome) {
    // Every bulletin is in place: a break in the pause no longer makes this a failure.
    process::NoteRunCompleted();
    ShowCompletion(console);
    if (!warnings.empty()) final_row = ShowWarnings(console, warnings);
  } else {
    final_row = ShowFailure(console, outcome.error().reason);
    if (console.messages_to_errors()) {
      for (const std::string& line : SplitLines(outcome.error().reason)) {
        errors << "Quilbex: " << line << "\n";
      }
    }
  }
  if (console.messages_to_errors()) {
    for (const std::string& warning : warnings) errors << "Quilbex: warning: " << warning << "\n";
  }
  console.MoveTo(1, 1);
  // Nobody watches a scheduled event: no pause without a terminal. A break in the pause
  // still says which bulletins were replaced.
  if (console.interactive()) console.WaitMs(kFinalPauseMs);
  process::EndReportingInterruptions();
  console.MoveTo(1, final_row);
  return outcome ? ExitCode::kDone : ExitCode::kFailed;
}

}  // namespace quilbex::driver
