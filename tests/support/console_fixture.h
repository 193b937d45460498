// The console of the tests: the in-memory screen, scripted keys and a recording clock, and
// a whole program run on them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/program.h"
#include "support/recording_clock.h"
#include "support/scripted_keyboard.h"

namespace quilbex::testing {

struct ConsoleFixture {
  explicit ConsoleFixture(std::string keys = {}, bool interactive = true,
                          console::TerminalSize size = {}, bool keys_from_terminal = true,
                          bool errors_kept = false)
      : keyboard(keys),
        console(screen, keyboard, clock, nullptr, interactive, size, keys_from_terminal,
                errors_kept) {}

  int Run(const std::vector<std::string>& arguments) {
    return driver::RunProgram(arguments, console, out, errors);
  }

  console::Screen screen;
  ScriptedKeyboard keyboard;
  RecordingClock clock;
  console::Console console;
  std::ostringstream out;
  std::ostringstream errors;
};

// The characters of columns first..last of a row of the screen.
inline std::string ScreenText(const console::Screen& screen, int row, int first_column,
                              int last_column) {
  std::string text;
  for (int column = first_column; column <= last_column; ++column) {
    text.push_back(static_cast<char>(screen.At(column, row).character));
  }
  return text;
}

}  // namespace quilbex::testing
