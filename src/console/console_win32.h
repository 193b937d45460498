// The Windows console's sides of the terminal session: the presenter that writes the
// screen model's cells and the keyboard that reads key events (terminal_win32.cpp puts
// them together and restores the console on every way out).
#pragma once

#include <windows.h>

#include <functional>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/key_queue.h"
#include "console/keyboard.h"
#include "console/screen_changes.h"

namespace quilbex::console {

// Draws the screen model into the console's visible window with WriteConsoleOutputW:
// code page 437 glyphs as their Unicode characters, DOS attributes as they are (the
// console's own attribute bits are the DOS ones), only the changed runs of each row.
class ConsolePresenter : public Presenter {
 public:
  explicit ConsolePresenter(HANDLE output) : output_(output) {}
  void Present(const Screen& screen) override;
  // The window's size changed: everything is drawn again at the next present.
  void Invalidate() { redraw_all_ = true; }
  bool HasPresented() const { return presented_; }

 private:
  HANDLE output_;
  bool presented_ = false;
  bool redraw_all_ = true;
  SMALL_RECT window_{};
  ShownCells shown_{};
  int bells_sounded_ = 0;
};

// Keys from the console's input events, or, when standard input is a file or pipe, from
// its bytes through the terminal decoder. Ctrl-C that reaches it as a key is a break.
class ConsoleKeyboard : public Keyboard {
 public:
  ConsoleKeyboard(HANDLE input, bool input_is_console, std::function<void()> take_console,
                  std::function<void()> window_resized)
      : input_(input), input_is_console_(input_is_console),
        take_console_(std::move(take_console)), window_resized_(std::move(window_resized)) {}
  std::uint8_t ReadKey() override;

 private:
  void ReadEvents();
  void ReadBytes();
  void Add(const std::string& keys);

  HANDLE input_;
  bool input_is_console_;
  std::function<void()> take_console_;
  std::function<void()> window_resized_;
  KeyQueue keys_;
  KeyDecoder decoder_;
  char16_t high_surrogate_ = 0;
  bool end_of_input_ = false;
};

}  // namespace quilbex::console
