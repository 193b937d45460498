// The generation run.
#include "driver/generation_run.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/outcome.h"
#include "dos_names/dos_path.h"
#include "files/files.h"
#include "host/host_config.h"
#include "lists/ranking.h"
#include "output/bulletin_writer.h"
#include "output/list_text.h"
#include "process/interruption.h"
#include "screens/screen_images.h"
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

// The message over row 17 and on, each row it takes filled to the right edge, so
// nothing of the splash's "Processing" text stays beside it. Returns the row after it.
int ShowFailure(console::Console& console, const std::string& message) {
  console.MoveTo(1, kCompletionRow);
  console.SetAttribute(kFailureAttribute);
  // One problem per line: each starts on a row of its own.
  std::string text;
  for (const std::string& line : SplitLines(message)) {
    std::string row = line;
    std::size_t padded = (row.size() + console::kColumns - 1) / console::kColumns * console::kColumns;
    row.resize(std::max<std::size_t>(padded, console::kColumns), ' ');
    text += row;
  }
  // The last row is left for the shell: never scroll the splash away.
  std::size_t room = static_cast<std::size_t>(console::kRows - kCompletionRow) * console::kColumns;
  if (text.size() > room) text.resize(room);
  console.Write(text);
  console.Write("\a");
  return kCompletionRow + static_cast<int>(text.size() / console::kColumns);
}

// Takes the lock of every directory the run writes, its own besides, in the order of
// where their paths lead (two runs then never wait for each other in a ring); "" when all
// are held. Each is locked by the path as given, so that its links are followed only as
// far as the run may follow them.
std::string LockDirectories(const std::vector<std::string>& directories,
                            std::vector<std::unique_ptr<console::DirectoryLock>>& locks) {
  std::vector<std::pair<std::string, std::string>> ordered;  // where it leads, as given
  for (const std::string& directory : directories) {
    ordered.emplace_back(console::AbsolutePath(directory), directory);
  }
  std::sort(ordered.begin(), ordered.end());
  ordered.erase(std::unique(ordered.begin(), ordered.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                ordered.end());
  for (const auto& [leads_to, directory] : ordered) {
    const std::string absolute = console::PathInMessage(leads_to);
    auto lock = std::make_unique<console::DirectoryLock>();
    console::FileResult locked = lock->Acquire(directory, kDirectoryLockWait);
    // A generation run writes nothing into its own directory: one that takes no files
    // (and so holds no lock file yet) is no fault, and the bulletin directory's lock
    // still keeps two runs apart.
    if (locked.fault == console::FileFault::kCannotCreate && directory == ".") continue;
    if (locked.fault == console::FileFault::kLockTimedOut) {
      return "another Quilbex run has held the lock on " + absolute + " for " +
             std::to_string(kDirectoryLockWait.count()) +
             " s; nothing was written. If no run is working there, look for one that is "
             "stuck (a process named quilbex) and end it";
    }
    if (!locked) return "cannot lock " + absolute + ": " + locked.reason + "; nothing was written";
    locks.push_back(std::move(lock));
  }
  return {};
}

}  // namespace

int RunGeneration(const config::ConfigRecord& config, console::Console& console,
                  std::ostream& errors, const RunOptions& options) {
  // A signal from here on, the splash included, removes this run's temporary files and
  // says which bulletins were already replaced.
  console::BeginReportingInterruptions();
  screens::ShowScreenImage(console, screens::SplashScreen());
  console.MoveTo(1, 1);
  console.Present();

  host::HostDirectories directories;
  console::Outcome outcome = host::ReadHostConfig(config, directories);
  // Two runs that write one directory would mix their bulletins: the second waits here,
  // whether it was started in the same directory or in another that names the same
  // bulletin directory.
  std::vector<std::unique_ptr<console::DirectoryLock>> locks;
  if (outcome) {
    std::vector<std::string> written = {"."};
    console::ResolvedPath bulletins = console::ResolveDosPath(directories.BulletinDirectory.Text());
    if (bulletins.ok && console::FileExists(bulletins.path)) written.push_back(bulletins.path);
    if (std::string refused = LockDirectories(written, locks); !refused.empty()) {
      outcome = console::Outcome::Failure(refused);
    }
  }
  // The lists are composed once, in memory, and every bulletin is made from them.
  lists::RankTables tables;
  if (outcome) outcome = lists::RankBoardUsers(config, directories, tables);
  if (outcome) {
    // The web pages are made from the same lists as the bulletins, and written even when
    // a bulletin could not be.
    const output::ListRowsTable lists = output::ComposeListRowsTable(config, tables);
    const output::ListTexts texts = output::ComposeLists(config, lists);
    outcome = output::WriteBulletins(config, directories, texts);
    console::Outcome web = web::WriteWebPages(config, options.web_directory, texts, lists);
    if (!web) {
      outcome = outcome ? web
                        : console::Outcome::Failure(outcome.message + "; " + web.message);
    }
  }

  int final_row = kCompletionRow + 1;
  if (outcome) {
    ShowCompletion(console);
  } else {
    final_row = ShowFailure(console, outcome.message);
    if (console.messages_to_errors()) {
      for (const std::string& line : SplitLines(outcome.message)) {
        errors << "Quilbex: " << line << "\n";
      }
    }
  }
  console.MoveTo(1, 1);
  // Nobody watches a scheduled event: no pause without a terminal. A break in the pause
  // still says which bulletins were replaced.
  if (console.interactive()) console.WaitMs(kFinalPauseMs);
  console::EndReportingInterruptions();
  console.MoveTo(1, final_row);
  return outcome ? 0 : 2;
}

}  // namespace quilbex::driver
