// The DOS text console the program talks to: the screen model, the keyboard, the clock,
// and, on a real terminal, the presenter that mirrors the screen before every wait.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/keyboard.h"
#include "console/screen.h"
#include "process/local_date.h"

namespace quilbex::console {

// Shows the screen model somewhere (a real terminal); tests have none.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Sends what changed since the last call, cursor and bells included.
  virtual void Present(const Screen& screen) = 0;
};

struct TerminalSize {
  int columns = kColumns;
  int rows = kRows;
};

class Console {
 public:
  // interactive: a person sees the screen (a terminal on standard output).
  // keys_from_terminal: the keys come from a person at a terminal (standard input is one).
  // errors_kept: standard error goes to a file or a pipe, so a failure shown on the
  // screen is written there too.
  Console(Screen& screen, Keyboard& keyboard, process::Clock& clock, Presenter* presenter = nullptr,
          bool interactive = true, TerminalSize size = {}, bool keys_from_terminal = true,
          bool errors_kept = false)
      : screen_(screen),
        keyboard_(keyboard),
        clock_(clock),
        presenter_(presenter),
        interactive_(interactive),
        keys_from_terminal_(keys_from_terminal),
        errors_kept_(errors_kept),
        size_(size) {}

  Screen& screen() { return screen_; }
  bool interactive() const { return interactive_; }
  bool keys_from_terminal() const { return keys_from_terminal_; }
  // A failure is written to standard error: nobody sees the screen, or the sysop sent
  // standard error to a log.
  bool messages_to_errors() const { return !interactive_ || errors_kept_; }
  TerminalSize size() const { return size_; }

  void Clear() { screen_.Clear(); }
  void MoveTo(int column, int row) { screen_.MoveTo(column, row); }
  void SetAttribute(std::uint8_t attribute) { screen_.SetAttribute(attribute); }
  std::uint8_t Attribute() const { return screen_.Attribute(); }
  void Write(std::string_view text) { screen_.Write(text); }
  void WriteGlyphs(std::string_view text) { screen_.WriteGlyphs(text); }
  void PutImage(const ScreenImage& image) { screen_.PutImage(image); }

  // Shows the screen first, so the person sees what the key is asked for.
  std::uint8_t ReadKey() {
    Present();
    return keyboard_.ReadKey();
  }
  void WaitMs(int delay_ms) {
    Present();
    clock_.WaitMs(delay_ms);
  }
  void Present() {
    if (presenter_ != nullptr) presenter_->Present(screen_);
  }

 private:
  Screen& screen_;
  Keyboard& keyboard_;
  process::Clock& clock_;
  Presenter* presenter_;
  bool interactive_;
  bool keys_from_terminal_;
  bool errors_kept_;
  TerminalSize size_;
};

}  // namespace quilbex::console
