// The steps of a generation run that can refuse, each in one form that the run and the
// check (quilbex --check) both call: the check then cannot pass a night that refuses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "files/files.h"
#include "host/host_config.h"
#include "settings/settings.h"

namespace quilbex::driver {

// The web directory a run writes: the one it is given, else [web] directory of
// quilbex.toml; "" for none.
std::string WebDirectoryOf(const settings::Settings& settings, const std::string& given);

// The directories a run locks: its own, the bulletin directory when it is there, and the
// web directory when it is one (one that is not is reported with the pages).
std::vector<std::string> DirectoriesToLock(const host::HostDirectories& directories,
                                           const std::string& web_directory);

// Takes the lock of each of `directories` into `locks`, in the order of where their paths
// lead, so two runs never wait for each other in a ring. Without `locks` nothing is taken
// or made, and the answer says whether a run would take them all (a lock another run
// holds is waited for, so is no refusal then).
Result<void> LockDirectories(const std::vector<std::string>& directories,
                             const std::string& web_directory,
                             std::vector<std::unique_ptr<files::DirectoryLock>>* locks);

}  // namespace quilbex::driver
