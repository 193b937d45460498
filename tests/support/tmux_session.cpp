// Drives the real binary in a tmux pane of 80x25.
#include "support/tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/shell_command.h"

namespace quilbex::testing {

namespace {

// Each session has its own tmux server, and its methods mostly run one tmux client command each
// through RunShell: keys go in with send-keys and the screen comes back with capture-pane. The
// program runs at its own pace, so the WaitFor methods poll until the screen or the exit file
// shows the result. The exit code travels through that file because the pane's shell outlives the
// program.
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

bool TmuxAvailable() { return CommandAvailable("tmux"); }

TmuxSession::TmuxSession(const std::string& command, const std::string& directory) {
  // The process id separates test processes running at once, the counter the sessions within one.
  static int counter = 0;
  socket_ = "quilbex-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  exit_file_ = (std::filesystem::temp_directory_path() / (socket_ + ".exit")).string();
  // A file left by an earlier process with the same id would pass for this program's exit code.
  std::filesystem::remove(exit_file_);
  // After the program the shell only waits, so the pane and its cursor stay as the program
  // left them; the exit code goes to a file.
  std::string script = "cd " + ShellQuote(directory) + " && " + command + "; echo $? > " +
                       ShellQuote(exit_file_) + "; exec sleep 600";
  // Two layers of quoting for two shells: RunShell's removes the outer one, the shell tmux starts
  // removes the inner, and sh -c gets the script as one word.
  Tmux("new-session -d -x 80 -y 25 -s main " + ShellQuote("sh -c " + ShellQuote(script)));
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  std::error_code ignored;
  std::filesystem::remove(exit_file_, ignored);
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  // The empty configuration keeps the user's own tmux settings out. Errors are dropped, so a
  // failed command looks like one that printed nothing.
  return RunShell("TERM=xterm-256color tmux -L " + socket_ + " -f /dev/null " + arguments +
                  " 2>/dev/null")
      .output;
}

void TmuxSession::Type(const std::string& text) { Tmux("send-keys -t main -l " + ShellQuote(text)); }

void TmuxSession::Resize(int columns, int rows) {
  Tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxSession::WriteToTerminal(const std::string& bytes) {
  std::string tty = Tmux("display-message -p -t main '#{pane_tty}'");
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
  std::ofstream terminal(tty, std::ios::binary);
  terminal << bytes;
}

void TmuxSession::Press(const std::string& key_name) { Tmux("send-keys -t main " + key_name); }

std::string TmuxSession::Capture() { return Tmux("capture-pane -p -t main"); }

std::string TmuxSession::CaptureWithColors() { return Tmux("capture-pane -p -e -t main"); }

std::string TmuxSession::Row(int row) {
  std::istringstream lines(Capture());
  std::string line;
  for (int i = 1; std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  return {};
}

bool TmuxSession::WaitForText(const std::string& text, int timeout_ms) {
  // Only the sleeps are counted, not the time each capture takes, so the real wait can exceed
  // timeout_ms. A timeout of 5000 allows 101 looks.
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    if (Capture().find(text) != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

std::optional<int> TmuxSession::WaitForExit(int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    std::ifstream in(exit_file_);
    int code = -1;
    // The shell creates the file before echo writes to it; an empty file fails to parse and is
    // tried again.
    if (in >> code) return code;
    Sleep(50);
  }
  return std::nullopt;
}

int TmuxSession::CursorRow() {
  // tmux counts from 0. No output also gives 1, since atoi of an empty string is 0.
  return std::atoi(Tmux("display-message -p -t main '#{cursor_y}'").c_str()) + 1;
}

int TmuxSession::CursorColumn() {
  return std::atoi(Tmux("display-message -p -t main '#{cursor_x}'").c_str()) + 1;
}

bool SetUpBulletin(TmuxSession& session, char number, const std::string& contents,
                   const std::string& file_name) {
  std::string shown;
  // The final wait looks for the name in capitals, so "top.a" is awaited as "TOP.A".
  for (char c : file_name) shown.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
  session.Type(std::string(1, number));
  if (!session.WaitForText("Activate this Bulletin ?")) return false;
  session.Type("y");
  if (!session.WaitForText("(ex:'ABCDE')")) return false;
  session.Type(contents);
  session.Press("Enter");
  if (!session.WaitForText("Without extension !!")) return false;
  session.Type(file_name);
  session.Press("Enter");
  return session.WaitForText(shown);
}

}  // namespace quilbex::testing
