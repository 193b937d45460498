// The check of a nightly run (quilbex --check): everything a generation run would do
// short of writing, as the user who runs it. It creates and changes nothing.
#pragma once

#include "base/exit_code.h"

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "host/host_config.h"
#include "settings/settings.h"

namespace quilbex::driver {

// What the check found: facts, one line each, the problems that would make a nightly
// run fail, and warnings of what it would pass over, one line each too.
class CheckReport {
 public:
  void Fact(const std::string& text) { lines_.push_back(text); }
  void Problem(const std::string& text) {
    lines_.push_back("PROBLEM: " + text);
    ++problems_;
  }
  // Something a nightly run gets past, but the sysop should know of.
  void Warning(const std::string& text) { lines_.push_back("WARNING: " + text); }
  const std::vector<std::string>& lines() const { return lines_; }
  int problems() const { return problems_; }

 private:
  std::vector<std::string> lines_;
  int problems_ = 0;
};

// What the sections pass on to those after them.
struct CheckState {
  const config::ConfigRecord& config;
  std::string config_path;            // QUILBEX.CFG, resolved
  bool host_read = false;             // the directories below come from the host file
  host::HostDirectories directories;
  std::set<char> drives;              // the DOS drive letters of every name resolved
  std::optional<settings::Settings> settings;  // quilbex.toml, when it has no mistake
  bool locked_out = false;                     // a lock the run would not take: it writes nothing
  bool history_refused = false;                // the history was found unusable already
};

// One part of the report; the check runs them in order. More parts (settings of other
// files) are added to kCheckSections in check_run.cpp.
using CheckSection = void (*)(CheckState& state, CheckReport& report);

// Writes the report to `out`; 0 when a nightly run here would work, 2 when it would fail.
ExitCode RunCheck(const config::ConfigRecord& config, const std::string& config_path,
                  std::ostream& out);

}  // namespace quilbex::driver
