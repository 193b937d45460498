// The real terminal: raw mode, the presenter that mirrors the screen model onto it, and
// the keyboard that decodes its key sequences. The terminal is restored on every way out.
#pragma once

#include <memory>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace quilbex::console {

class TerminalSession {
 public:
  // Looks at standard input and output; changes nothing until the first key read or
  // the first present, so plain text printed before them is left alone.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Standard output is a terminal: the screen is drawn and a person can press keys.
  bool interactive() const;
  // Standard input is a terminal: the keys come from a person, not a file or a pipe.
  bool keys_from_terminal() const;
  // Standard error goes to a file or a pipe (a scheduled run's log): failures go there too.
  bool errors_kept() const;
  TerminalSize size() const;
  // nullptr when nothing is drawn.
  Presenter* presenter();
  Keyboard& keyboard();
  // Last present, the cursor where the screen model has it, colours reset, the terminal's
  // own settings back. Called once before the process ends.
  void Finish(const Screen& screen);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quilbex::console
