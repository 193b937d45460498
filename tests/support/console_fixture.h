// An in-memory console for whole-program tests: screen, scripted keys, recording clock.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/program.h"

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
  console::ScriptedKeyboard keyboard;
  console::RecordingClock clock;
  console::Console console;
  std::ostringstream out;
  std::ostringstream errors;
};

}  // namespace quilbex::testing
