// Drives the real binary in a tmux pane of 80x25, as a person at a terminal would.
#pragma once

#include <optional>
#include <string>

namespace quilbex::testing {

bool TmuxAvailable();

class TmuxSession {
 public:
  // Runs `command` (a shell command line) in `directory` in a new detached 80x25 pane.
  // When it ends, its exit code is kept and the pane stays as the program left it.
  TmuxSession(const std::string& command, const std::string& directory);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Typed text, sent literally.
  void Type(const std::string& text);
  // A tmux key name: "Enter", "F7", "PageDown", "Home", "DC" (Delete), "Escape", "C-c".
  void Press(const std::string& key_name);

  // Resizes the pane's window, as a person dragging the terminal's corner.
  void Resize(int columns, int rows);

  // Writes `bytes` onto the pane's terminal behind the program's back, as another program
  // writing to the same terminal would: the pane shows them, the program knows nothing.
  void WriteToTerminal(const std::string& bytes);

  // The pane's 25 rows, one per line, trailing blanks removed (UTF-8).
  std::string Capture();
  // One row (1-based) as captured.
  std::string Row(int row);
  // The pane with its colour escape sequences.
  std::string CaptureWithColors();
  // Waits until the pane shows `text`; false after timeout_ms.
  bool WaitForText(const std::string& text, int timeout_ms = 5000);
  // Waits for the program to end; its exit code, or nothing after timeout_ms.
  std::optional<int> WaitForExit(int timeout_ms = 10000);
  // The cursor, 1-based.
  int CursorRow();
  int CursorColumn();

 private:
  std::string Tmux(const std::string& arguments);
  std::string socket_;
  std::string exit_file_;
};

// In the main menu of configuration mode: makes bulletin `number` active with the lists
// `contents` (typed as "ab") under `file_name`, through its setup dialog, and waits until
// the menu shows the name. False when a step did not show within its time.
bool SetUpBulletin(TmuxSession& session, char number, const std::string& contents,
                   const std::string& file_name);

}  // namespace quilbex::testing
