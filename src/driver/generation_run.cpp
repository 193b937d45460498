// The generation run.
#include "driver/generation_run.h"

#include "base/outcome.h"
#include "dos_names/dos_path.h"
#include "files/files.h"
#include "host/host_config.h"
#include "lists/ranking.h"
#include "output/bulletin_writer.h"
#include "output/list_text.h"
#include "process/interruption.h"
#include "screens/screen_images.h"

namespace quilbex::driver {

namespace {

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
  std::string text = message;
  std::size_t padded = (text.size() + console::kColumns - 1) / console::kColumns * console::kColumns;
  text.resize(std::max<std::size_t>(padded, console::kColumns), ' ');
  // The last row is left for the shell: never scroll the splash away.
  std::size_t room = static_cast<std::size_t>(console::kRows - kCompletionRow) * console::kColumns;
  if (text.size() > room) text.resize(room);
  console.Write(text);
  console.Write("\a");
  return kCompletionRow + static_cast<int>(text.size() / console::kColumns);
}

}  // namespace

int RunGeneration(const config::ConfigRecord& config, console::Console& console,
                  std::ostream& errors) {
  // Two runs in one directory would write the same bulletins: the second waits here.
  console::DirectoryLock lock;
  if (console::FileResult locked = lock.Acquire(".", kDirectoryLockWait); !locked) {
    const std::string directory = console::PathInMessage(console::AbsolutePath("."));
    if (locked.fault == console::FileFault::kLockTimedOut) {
      errors << "Quilbex: another Quilbex run has held the lock on " << directory << " for "
             << kDirectoryLockWait.count()
             << " s; nothing was written. If no run is working there, look for one that "
                "is stuck (a process named quilbex) and end it.\n";
    } else {
      errors << "Quilbex: cannot lock the current directory " << directory << ": "
             << locked.reason << "\n";
    }
    return 2;
  }

  // A signal from here on, the splash included, removes this run's temporary files and
  // says which bulletins were already replaced.
  console::BeginReportingInterruptions();
  screens::ShowScreenImage(console, screens::SplashScreen());
  console.MoveTo(1, 1);
  console.Present();

  host::HostDirectories directories;
  console::Outcome outcome = host::ReadHostConfig(config, directories);
  // The lists are composed once, in memory, and every bulletin is made from them.
  lists::RankTables tables;
  if (outcome) outcome = lists::RankBoardUsers(config, directories, tables);
  if (outcome) outcome = output::WriteBulletins(config, directories, output::ComposeLists(config, tables));

  int final_row = kCompletionRow + 1;
  if (outcome) {
    ShowCompletion(console);
  } else {
    final_row = ShowFailure(console, outcome.message);
    if (console.messages_to_errors()) errors << "Quilbex: " << outcome.message << "\n";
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
