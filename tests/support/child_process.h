// Starts the real binary as a child process the way a nightly event would: its own
// working directory and environment, no terminal (standard input and output on
// /dev/null), standard error captured, optionally a file size limit or another user.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/build_tree.h"

namespace quilbex::testing {

struct ChildOptions {
  std::string directory;                 // the working directory of the child
  std::vector<std::string> arguments;    // after the program name
  // NAME=VALUE, added to (or replacing) ours; NAME alone leaves that variable out.
  std::vector<std::string> environment;
  // RLIMIT_FSIZE for the child, with SIGXFSZ ignored, so a write past it fails with
  // EFBIG the way a write to a full disk fails: it stands in for one.
  std::optional<std::uint64_t> file_size_limit_bytes;
  // Run as this user (and the group of the same number, no supplementary groups).
  std::optional<uid_t> user;
  // Standard output on a pseudo-terminal of 80x25 instead of /dev/null, as when a person
  // starts the program with its input redirected; standard input stays on /dev/null.
  bool output_on_terminal = false;
  // Standard output into the captured standard error, for a report the program prints.
  bool output_with_errors = false;
};

// How a child ended.
struct ChildExit {
  bool exited = false;  // by exit(), with exit_code; otherwise by signal `signal`
  int exit_code = -1;
  int signal = 0;
};

// Exit codes of the child before the program runs.
constexpr int kChildSetupFailed = 126;  // chdir, rlimit or user switch failed
constexpr int kChildExecFailed = 127;

class ChildProcess {
 public:
  explicit ChildProcess(const ChildOptions& options, const std::string& program = QUILBEX_BINARY);
  // A child still running is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Waits for the end; nothing after timeout_ms (the child then runs on).
  std::optional<ChildExit> Wait(int timeout_ms = 20000);
  // Sends `signal` while the child has not been reaped.
  void Signal(int signal);
  // SIGKILL, then reaps it.
  ChildExit Kill();
  // SIGSTOP, and waits until the child is stopped; false when it ended first.
  bool Stop();
  // SIGCONT after Stop().
  void Continue();

  // Everything the child wrote to standard error so far.
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  int errors_fd_ = -1;
  int terminal_fd_ = -1;  // our side of the child's terminal, kept open while it runs
  std::optional<ChildExit> exit_;
};

// Runs the binary to its end: the exit and standard error.
struct ChildRun {
  ChildExit exit;
  std::string errors;
};
ChildRun RunChild(const ChildOptions& options, int timeout_ms = 20000);

// The user to run a child as so that permission bits hold: nobody when we are root
// (root passes every permission check), otherwise nothing (we are bound by them).
std::optional<uid_t> UnprivilegedUser();

// Gives `path` and everything under it to `user` (chown), so an unprivileged child can
// read and write what a row needs; does nothing without a user.
void HandOver(const std::string& path, std::optional<uid_t> user);

}  // namespace quilbex::testing
