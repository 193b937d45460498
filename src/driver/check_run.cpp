// The check of a nightly run.
#include "driver/check_run.h"

#include <cctype>

#include "base/message_text.h"
#include "dos_names/dos_path.h"
#include "dos_names/host_advice.h"
#include "driver/run_steps.h"
#include "files/files.h"
#include "history/history.h"
#include "host/user_file.h"
#include "host/user_record.h"
#include "lists/period_ranking.h"
#include "lists/ranking.h"
#include "output/bulletin_writer.h"
#include "process/local_date.h"
#include "settings/settings.h"
#include "web/web_writer.h"

namespace quilbex::driver {

namespace {

// Remembers the drive of a DOS name, so the report can say which variables the run needs.
void NoteDrive(CheckState& state, const std::string& dos_name) {
  // The casts matter: isalpha and toupper are undefined for negative values, which a byte of 128
  // or more can be as a plain char.
  if (dos_name.size() >= 2 && dos_name[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(dos_name[0]))) {
    // Stored in upper case, so c: and C: count as one drive, matching the variable name that
    // DriveVariableName builds.
    state.drives.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(dos_name[0]))));
  }
}

// "C:\RENEGADE\DATA\ (/srv/bbs/RENEGADE/DATA/)", or the name and why it cannot be found.
std::string DescribeResolved(const std::string& dos_name) {
  Result<std::string> resolved = dos_names::ResolveDosPath(dos_name);
  return base::TextInMessage(dos_name) +
         (resolved.has_value() ? " (" + dos_names::PathInMessage(resolved.value()) + ")"
                               : " (" + resolved.error().reason + ")");
}

void CheckWhere(CheckState& state, CheckReport& report) {
  const std::string directory = files::AbsolutePath(".");
  report.Fact("Checked in " + dos_names::PathInMessage(directory) + " as " +
              files::RunningUserName() + "; nothing was written.");
  report.Fact("Configuration: " + dos_names::PathInMessage(state.config_path));
}

void CheckHostFile(CheckState& state, CheckReport& report) {
  NoteDrive(state, state.config.HostConfigPath.Text());
  Result<host::HostDirectories> read = host::ReadHostConfig(state.config);
  if (!read) {
    report.Problem(read.error().reason);
    return;
  }
  state.directories = std::move(*read);
  state.host_read = true;
  const host::HostDirectories& found = state.directories;
  report.Fact("Host file: " + base::TextInMessage(found.HostFileStored) + " (" +
              dos_names::PathInMessage(found.HostFileResolved) + "), " +
              std::to_string(found.HostFileBytes) + " bytes, read as " + found.Layout->Generation);
  NoteDrive(state, found.DataDirectory.Text());
  NoteDrive(state, found.BulletinDirectory.Text());
  report.Fact("Data path: " + DescribeResolved(found.DataDirectory.Text()) + ", " +
              host::DescribeDataPathOrigin(found));
  report.Fact("Misc path: " + DescribeResolved(found.BulletinDirectory.Text()) + ", " +
              host::DescribeMiscPathOrigin(found));
}

void CheckUsers(CheckState& state, CheckReport& report) {
  if (!state.host_read) return;
  host::UserFile file;
  if (Result<void> opened = file.Open(state.directories); !opened) {
    report.Problem(opened.error().reason);
    return;
  }
  // The users quilbex.toml keeps off the lists are not counted as ranked; a mistake in
  // it is the settings' section's to report.
  Result<settings::Settings> loaded = settings::LoadSettings();
  const lists::ExcludedUsers excluded(loaded ? loaded->exclusions
                                             : std::vector<settings::Exclusion>{});
  // Read through to the end, as a run reads it: a file that cannot be read shows here.
  host::UserFileReader reader(file, 0);
  std::uint32_t ranked = 0, kept_off = 0;
  const std::uint8_t* record = nullptr;
  std::uint32_t number = 0;
  while (reader.Next(record, number)) {
    if (number < host::kFirstRankedRecord) continue;
    if (host::DecodeUserCounts(file.layout(), record).IsDeleted()) continue;
    if (!excluded.Empty() &&
        (excluded.ByNumber(number) || excluded.ByName(host::DecodeUserName(record)))) {
      ++kept_off;
    } else {
      ++ranked;
    }
  }
  if (!reader.outcome()) {
    report.Problem(reader.outcome().error().reason);
    return;
  }
  report.Fact(
      "Users: " + file.stored_path() + " (" + file.resolved_path() + "), " +
      std::to_string(file.RecordCount()) + " records, " + std::to_string(ranked) + " users ranked" +
      (excluded.Empty() ? "" : ", " + std::to_string(kept_off) + " excluded by quilbex.toml") +
      " (records 0 and 1 and deleted users never are)");
  if (std::optional<std::string> partial = file.PartialRecordWarning()) report.Warning(*partial);
}

// One bulletin file: whether this user can put it in place, and what stands there now;
// false when it cannot.
bool CheckBulletinFile(const std::string& dos_name, int bulletin, CheckReport& report) {
  const std::string what = "Bulletin " + std::to_string(bulletin) + " file " + dos_name;
  Result<std::string> resolved = dos_names::ResolveDosPath(dos_name);
  if (!resolved.has_value()) {
    report.Problem(what + ": " + resolved.error().reason);
    return false;
  }
  const std::string named = what + " (" + resolved.value() + ")";
  const Result<files::ReplacementCheck> may = files::CheckReplacement(resolved.value());
  if (!may) {
    const bool refused = may.error().fault == Fault::kNotAFile ||
                         may.error().fault == Fault::kBrokenLink;
    report.Problem(named + (refused ? " " : " cannot be written: ") + may.error().reason);
    return false;
  }
  const files::ReplacementCheck& found = *may;
  const std::string link = found.target != resolved.value() ? ", a link to " + found.target : "";
  if (!found.exists) {
    report.Fact(named + link + ": not there yet, can be created");
    return true;
  }
  std::string state = "exists";
  if (!found.owner.empty()) state += ", " + found.owner;
  if (!found.mode.empty()) state += " " + found.mode;
  if (found.hard_links > 1) state += ", " + std::to_string(found.hard_links) + " hard links";
  report.Fact(named + link + ": " + state + ", can be replaced");
  return true;
}

void CheckBulletins(CheckState& state, CheckReport& report) {
  if (!state.host_read) return;
  bool any_active = false;
  for (std::uint8_t active : state.config.Active) any_active = any_active || active != 0;
  if (!any_active) {
    report.Fact("No bulletin is active: a nightly run writes none.");
    return;
  }
  if (Result<void> refused = output::CheckBulletinDirectory(state.directories); !refused) {
    report.Problem(refused.error().reason);
    return;
  }
  // The night writes nothing: what it would meet further is not its reason.
  if (state.locked_out) return;
  // One cause, one line: a directory that takes no file takes none of the bulletins.
  const Result<void> takes = output::CheckBulletinDirectoryTakesFiles(state.directories);
  if (!takes) report.Problem(takes.error().reason);
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    if (state.config.Active[bulletin - 1] == 0) {
      report.Fact("Bulletin " + std::to_string(bulletin) + ": not active");
      continue;
    }
    if (Result<void> refused =
            output::CheckBulletinFileName(bulletin, state.config.FileName[bulletin - 1].Text());
        !refused) {
      report.Problem(refused.error().reason);
      continue;
    }
    if (!takes) continue;
    for (const char* extension : {".ANS", ".MSG"}) {
      // The pair changes whole or not at all: the night says why of its first file alone.
      if (!CheckBulletinFile(
              output::BulletinFileName(state.directories, state.config, bulletin, extension),
              bulletin, report)) {
        break;
      }
    }
  }
}

void CheckDrives(CheckState& state, CheckReport& report) {
  if (state.drives.empty()) {
    report.Fact("Drive variables: none used");
    return;
  }
  for (char letter : state.drives) {
    const std::string name = dos_names::DriveVariableName(letter);
    std::optional<std::string> value = dos_names::LookUpSystemEnvironment(name);
    report.Fact(std::string("Drive ") + letter + ": " +
                (value ? name + "=" + *value : dos_names::UnsetDriveMeaning(name)));
  }
}

// quilbex.toml: a mistake in it stops a nightly run; what it asks for is told as the run
// would meet it (exclusions matched, each period's baseline, the history on hand).
void CheckSettings(CheckState& state, CheckReport& report) {
  Result<settings::Settings> loaded = settings::LoadSettings();
  if (!loaded) {
    report.Problem(loaded.error().reason);
    return;
  }
  state.settings = std::move(*loaded);
  const settings::Settings& settings = *state.settings;
  if (settings.present && !state.host_read) return;
  const lists::SettingsReport told =
      lists::ReportSettings(settings, state.config, state.directories, process::LocalNow());
  for (const std::string& line : told.lines) report.Fact(line);
  if (!told.outcome) {
    report.Problem(told.outcome.error().reason);
    state.history_refused = true;
  }
}

// The run's web directory: its settings' (the check is given none of its own).
std::string WebDirectory(const CheckState& state) {
  return state.settings ? WebDirectoryOf(*state.settings, "") : std::string{};
}

// The locks the run takes, and whether it would take them: a refusal there stops the
// night before it writes anything.
void CheckLocks(CheckState& state, CheckReport& report) {
  if (!state.host_read || !state.settings) return;
  const std::string web_directory = WebDirectory(state);
  if (Result<void> refused = LockDirectories(DirectoriesToLock(state.directories, web_directory),
                                             web_directory, nullptr);
      !refused) {
    report.Problem(refused.error().reason);
    state.locked_out = true;
  }
}

void CheckWebPages(CheckState& state, CheckReport& report) {
  const std::string web_directory = WebDirectory(state);
  if (!state.host_read || state.locked_out || web_directory.empty()) return;
  const std::vector<std::string> problems =
      web::CheckWebPages(web_directory, state.config, state.settings->KeepsHistory());
  for (const std::string& problem : problems) report.Problem(problem);
  if (problems.empty()) {
    report.Fact("Web directory: " + dos_names::PathInMessage(web_directory) + " (" +
                dos_names::PathInMessage(files::AbsolutePath(web_directory)) +
                "), the pages can be written");
  }
}

// Today's snapshot, where the settings keep a history.
void CheckHistory(CheckState& state, CheckReport& report) {
  if (!state.host_read || state.locked_out || state.history_refused || !state.settings ||
      !state.settings->KeepsHistory()) {
    return;
  }
  if (Result<void> refused =
          history::CheckSnapshot(history::kHistoryDirectory, history::Day{process::LocalToday()});
      !refused) {
    report.Problem(refused.error().reason);
  }
}

// In the order of the report; the locks come before what they guard, as in the run.
constexpr CheckSection kCheckSections[] = {
    CheckWhere,     CheckHostFile, CheckUsers,   CheckSettings, CheckLocks,
    CheckBulletins, CheckWebPages, CheckHistory, CheckDrives,
};

}  // namespace

ExitCode RunCheck(const config::ConfigRecord& config, const std::string& config_path,
                  std::ostream& out) {
  CheckState state{config, config_path, false, {}, {}, std::nullopt, false, false};
  CheckReport report;
  for (CheckSection section : kCheckSections) section(state, report);
  // Each line's own control bytes are shown, never sent.
  for (const std::string& line : report.lines()) {
    std::string shown;
    for (char c : line) {
      if (c == '\n')
        shown += c;
      else
        base::AppendInMessage(shown, c);
    }
    out << shown << "\n";
  }
  if (report.problems() == 0) {
    out << "No problem found: a nightly run here, as this user and with this environment, "
           "would work.\n";
    return ExitCode::kDone;
  }
  out << report.problems() << (report.problems() == 1 ? " problem" : " problems")
      << ": a nightly run here would fail (exit code 2).\n";
  return ExitCode::kFailed;
}

}  // namespace quilbex::driver
