// Starts the real binary as a child process for end-to-end tests.
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

// POSIX leaves this declaration to the program; MergedEnvironment reads our own variables through
// it.
extern char** environ;

namespace quilbex::testing {

namespace {

constexpr uid_t kNobody = 65534;

// Without a '=' find returns npos and the whole text is the name, so "HOME" and "HOME=/x" both
// give "HOME".
std::string NameOf(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

// Drops each of our variables that `extra` names, then adds the new values. Ours A=1 and B=2 with
// extra "A=3" and "B" leave just A=3.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string assignment = *entry;
    bool replaced = false;
    for (const std::string& added : extra) replaced = replaced || NameOf(added) == NameOf(assignment);
    if (!replaced) merged.push_back(assignment);
  }
  for (const std::string& added : extra) {
    if (added.find('=') != std::string::npos) merged.push_back(added);  // NAME alone removes it
  }
  return merged;
}

// The pointers lead into `strings`, which must outlive them and stay unchanged. The closing null
// marks the end of the array for execve.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Exit code 3 gives exited and 3; death by SIGKILL gives signal 9 and leaves exit_code at -1.
ChildExit Decode(int status) {
  ChildExit result;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

// A pseudo-terminal of 80x25: our side in `ours`, the child's side (opened) as the result.
int OpenTerminal(int& ours) {
  // O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_CLOEXEC closes our
  // side in the child at exec. After a later failure `ours` still holds the descriptor, for the
  // destructor to close.
  ours = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ours < 0 || ::grantpt(ours) != 0 || ::unlockpt(ours) != 0) return -1;
  const char* name = ::ptsname(ours);
  if (name == nullptr) return -1;
  int theirs = ::open(name, O_RDWR | O_NOCTTY);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (theirs >= 0) ::ioctl(theirs, TIOCSWINSZ, &size);
  return theirs;
}

}  // namespace

// Each early return before the fork leaves pid_ at -1, as a failed fork does, so callers must ask
// started(). The child does not return from here: it ends in execve or _exit.
ChildProcess::ChildProcess(const ChildOptions& options, const std::string& program) {
  // Standard error goes to an unnamed file, so a chatty child never blocks on a pipe.
  FILE* errors = std::tmpfile();
  if (errors == nullptr) return;
  // Closing the stream closes its descriptor too; the duplicate keeps the nameless file alive.
  errors_fd_ = ::dup(::fileno(errors));
  std::fclose(errors);

  // Everything the child needs is built before the fork: after it only system calls.
  std::vector<std::string> argument_strings = {program};
  argument_strings.insert(argument_strings.end(), options.arguments.begin(),
                          options.arguments.end());
  std::vector<std::string> environment_strings = MergedEnvironment(options.environment);
  // Pointers are taken only once both lists are complete, because a list that grows may move its
  // strings.
  std::vector<char*> argv = PointersTo(argument_strings);
  std::vector<char*> envp = PointersTo(environment_strings);
  const std::string directory = options.directory.empty() ? "." : options.directory;
  const int terminal = options.output_on_terminal ? OpenTerminal(terminal_fd_) : -1;
  if (options.output_on_terminal && terminal < 0) return;

  pid_ = ::fork();
  // Taken by the parent and also after a failed fork; the child's side of the terminal is of no
  // use here in either case.
  if (pid_ != 0) {
    if (terminal >= 0) ::close(terminal);
    return;
  }

  int null_in = ::open("/dev/null", O_RDONLY);
  // A terminal wins over output_with_errors, and /dev/null is the default.
  int null_out = terminal >= 0              ? terminal
                 : options.output_with_errors ? errors_fd_
                                              : ::open("/dev/null", O_WRONLY);
  if (null_in < 0 || null_out < 0 || ::dup2(null_in, 0) < 0 || ::dup2(null_out, 1) < 0 ||
      ::dup2(errors_fd_, 2) < 0) {
    ::_exit(kChildSetupFailed);
  }
  // Entered before the user switch, so the directory need not be open to the other user.
  if (::chdir(directory.c_str()) != 0) ::_exit(kChildSetupFailed);
  if (options.file_size_limit_bytes) {
    struct rlimit limit {};
    limit.rlim_cur = static_cast<rlim_t>(*options.file_size_limit_bytes);
    limit.rlim_max = static_cast<rlim_t>(*options.file_size_limit_bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kChildSetupFailed);
    // Ignored signals stay ignored across exec: the write then fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
  }
  // The user must change last: once root is given up, the process may no longer set its groups.
  if (options.user) {
    gid_t group = static_cast<gid_t>(*options.user);
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(*options.user) != 0) {
      ::_exit(kChildSetupFailed);
    }
  }
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(kChildExecFailed);
}

ChildProcess::~ChildProcess() {
  if (started() && !exit_) Kill();
  if (errors_fd_ >= 0) ::close(errors_fd_);
  if (terminal_fd_ >= 0) ::close(terminal_fd_);
}

// Polls each millisecond and looks at the child before the clock, so a timeout of 0 still checks
// once. The exit is kept in exit_ because a child can be reaped only once; later calls return it
// from there.
std::optional<ChildExit> ChildProcess::Wait(int timeout_ms) {
  if (exit_ || !started()) return exit_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exit_ = Decode(status);
      return exit_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ChildProcess::Signal(int signal) {
  // Both tests matter: kill with pid -1 would signal every process we may signal, and the number
  // of a reaped child may belong to another process by now.
  if (started() && !exit_) ::kill(pid_, signal);
}

// A child that ended by itself just before the signal is reported with its own exit, not with
// SIGKILL. One that was not started gives a default ChildExit.
ChildExit ChildProcess::Kill() {
  if (!started()) return {};
  if (exit_) return *exit_;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  exit_ = Decode(status);
  return *exit_;
}

bool ChildProcess::Stop() {
  if (!started() || exit_) return false;
  ::kill(pid_, SIGSTOP);
  int status = 0;
  pid_t done = 0;
  // WUNTRACED makes waitpid report a stop as well as an end. A stop does not reap the child, so
  // exit_ stays empty and Wait or Kill still work.
  while ((done = ::waitpid(pid_, &status, WUNTRACED)) < 0 && errno == EINTR) {
  }
  if (done != pid_) return false;
  if (WIFSTOPPED(status)) return true;
  // The child ended first and this call reaped it, so its status must be kept now.
  exit_ = Decode(status);
  return false;
}

void ChildProcess::Continue() { Signal(SIGCONT); }

std::string ChildProcess::Errors() const {
  std::string text;
  if (errors_fd_ < 0) return text;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    // Reads at an offset of its own: the child shares the file position, and moving it would
    // misplace what the child writes next.
    ssize_t got = ::pread(errors_fd_, buffer, sizeof buffer, offset);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
  return text;
}

ChildRun RunChild(const ChildOptions& options, int timeout_ms) {
  ChildProcess child(options);
  ChildRun run;
  std::optional<ChildExit> exit = child.Wait(timeout_ms);
  run.exit = exit ? *exit : child.Kill();
  // Read after the child's end, so its last words are included.
  run.errors = child.Errors();
  if (!exit) run.errors += "[killed after " + std::to_string(timeout_ms) + " ms]";
  return run;
}

std::optional<uid_t> UnprivilegedUser() {
  // The effective user is asked because permission checks go by it.
  if (::geteuid() == 0) return kNobody;
  return std::nullopt;
}

void HandOver(const std::string& path, std::optional<uid_t> user) {
  if (!user) return;
  gid_t group = static_cast<gid_t>(*user);
  std::error_code ignored;
  // What cannot be given away shows in the test that needed it.
  if (::lchown(path.c_str(), *user, group) != 0) return;
  if (!std::filesystem::is_directory(path, ignored)) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
    // lchown changes a link itself and leaves its target, perhaps outside the board, with its
    // owner.
    if (::lchown(entry.path().c_str(), *user, group) != 0) return;
  }
}

}  // namespace quilbex::testing
