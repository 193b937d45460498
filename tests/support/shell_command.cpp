// Runs a shell command for a test.
#include "support/shell_command.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace quilbex::testing {

// Commands run through popen, and CommandAvailable combines the quoting and the run to test an
// exit code.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the word is closed, a quote added and the
      // word reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

ShellRun RunShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  // Reading to the end before pclose keeps a talkative command from blocking on a full pipe.
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    run.output.append(buffer.data(), got);
  }
  int status = ::pclose(pipe);
  if (status != -1 && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

bool CommandAvailable(const std::string& program) {
  return RunShell("command -v " + ShellQuote(program) + " >/dev/null 2>&1").exit_code == 0;
}

}  // namespace quilbex::testing
