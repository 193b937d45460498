// Quilbex: hands the command line and the real terminal to the driver.
#include <iostream>
#include <string>
#include <vector>

#include "config/command_name.h"
#include "console/console.h"
#include "console/terminal.h"
#include "driver/program.h"
#include "process/local_date.h"
#include "process/resources.h"
#include "process/streams.h"

int main(int argc, char** argv) {
  using namespace quilbex;
  process::KeepFreedMemory();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (argc > 0) config::SetCommandName(argv[0]);
  console::TerminalSession terminal;
  console::Screen screen;
  process::SystemClock clock;
  console::Console console(screen, terminal.keyboard(), clock, terminal.presenter(),
                           terminal.interactive(), terminal.size(), terminal.keys_from_terminal(),
                           terminal.errors_kept());
  // Messages are code page 437 text, as the screen is; the error stream hands them on in
  // the host's own encoding.
  process::ErrorStream errors;
  int exit_code = driver::RunProgram(arguments, console, std::cout, errors.stream());
  std::cout.flush();
  errors.stream().flush();
  terminal.Finish(screen);
  return exit_code;
}
