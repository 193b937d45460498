// The steps of a generation run that can refuse.
#include "driver/run_steps.h"

#include <algorithm>
#include <utility>

#include "dos_names/dos_path.h"
#include "driver/generation_run.h"

namespace quilbex::driver {

std::string WebDirectoryOf(const settings::Settings& settings, const std::string& given) {
  return !given.empty() || !settings.web_directory ? given : *settings.web_directory;
}

std::vector<std::string> DirectoriesToLock(const host::HostDirectories& directories,
                                           const std::string& web_directory) {
  std::vector<std::string> written = {"."};
  Result<std::string> bulletins = dos_names::ResolveDosPath(directories.BulletinDirectory.Text());
  if (bulletins.has_value() && files::FileExists(bulletins.value())) {
    written.push_back(bulletins.value());
  }
  // Two boards that share a web directory would otherwise mix a page with the other's JSON.
  if (!web_directory.empty() && files::CheckDirectory(web_directory)) {
    written.push_back(web_directory);
  }
  return written;
}

Result<void> LockDirectories(const std::vector<std::string>& directories,
                             const std::string& web_directory,
                             std::vector<std::unique_ptr<files::DirectoryLock>>* locks) {
  std::vector<std::pair<std::string, std::string>> ordered;  // where it leads, as given
  for (const std::string& directory : directories) {
    ordered.emplace_back(files::AbsolutePath(directory), directory);
  }
  std::sort(ordered.begin(), ordered.end());
  ordered.erase(std::unique(ordered.begin(), ordered.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                ordered.end());
  for (const auto& [leads_to, directory] : ordered) {
    const std::string absolute = dos_names::PathInMessage(leads_to);
    // Each is locked by the path as given, so that its links are followed only as far as
    // the run may follow them.
    auto lock = std::make_unique<files::DirectoryLock>();
    Result<void> locked = locks != nullptr ? lock->Acquire(directory, kDirectoryLockWait)
                                           : files::CheckDirectoryLock(directory);
    // A generation run writes nothing into its own directory: one that takes no files
    // (and so holds no lock file yet) is no fault, and the bulletin directory's lock
    // still keeps two runs apart.
    if (FailedWith(locked, Fault::kCannotCreate) && directory == ".") continue;
    // A web directory the run may not write says so with its pages; the bulletins are
    // still written.
    if (FailedWith(locked, Fault::kCannotCreate) && directory == web_directory) continue;
    if (FailedWith(locked, Fault::kLockTimedOut)) {
      return quilbex::Failure(
          "another Quilbex run has held the lock on " + absolute + " for " +
          std::to_string(kDirectoryLockWait.count()) +
          " s; nothing was written. If no run is working there, look for one that is "
          "stuck (a process named quilbex) and end it");
    }
    if (!locked) {
      return quilbex::Failure("cannot lock " + absolute + ": " + locked.error().reason +
                              "; nothing was written");
    }
    if (locks != nullptr) locks->push_back(std::move(lock));
  }
  return {};
}

}  // namespace quilbex::driver
