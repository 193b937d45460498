// The program: load or create the configuration, decide the mode, run it.
#include "driver/program.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/exit_code.h"
#include "base/result.h"
#include "config/command_name.h"
#include "config/config_file.h"
#include "dos_names/dos_path.h"
#include "dos_names/host_advice.h"
#include "driver/check_run.h"
#include "driver/command_line.h"
#include "driver/generation_run.h"
#include "driver/show_bulletin.h"
#include "driver/version.h"
#include "files/files.h"
#include "files/session_lock.h"
#include "host/board_layout.h"
#include "menus/main_menu.h"
#include "process/interruption.h"
#include "process/rights.h"

namespace quilbex::driver {

namespace {

// Light grey on black, as the shell's own text.
constexpr std::uint8_t kBreakAttribute = 0x07;

// One configuration session per directory, so a second one cannot undo the first's save.
// Fails, with the message for the sysop, when another session is open here, or when none
// can be opened and `required`.
Result<void> OpenSession(files::SessionLock& session, bool required = true) {
  if (session.held()) return {};
  Result<void> taken = session.Acquire(".");
  if (taken) return {};
  if (!required && taken.error().fault != Fault::kLockHeld) return {};
  const std::string directory = dos_names::PathInMessage(files::AbsolutePath("."));
  if (taken.error().fault == Fault::kLockHeld) {
    return quilbex::Failure("a configuration session is already open in " + directory +
                            " (another " + config::ConfigurationCommand() + " there, " +
                            taken.error().reason + "); leave it with Q first, then run " +
                            config::ConfigurationCommand() + " again. Nothing was changed.");
  }
  return quilbex::Failure("cannot open a configuration session in " + directory + ": " +
                          taken.error().reason + ".");
}

ExitCode EnterConfigurationMode(config::ConfigRecord& config, console::Console& console,
                                files::SessionLock& session, std::ostream& errors) {
  if (!console.interactive()) {
    errors << "Quilbex: configuration mode needs a terminal; run " << config::ConfigurationCommand()
           << " in one.\n";
    return ExitCode::kFailed;
  }
  if (!console.keys_from_terminal()) {
    errors << "Quilbex: configuration mode reads its keys from a terminal, and standard "
              "input is not one; run "
           << config::ConfigurationCommand()
           << " in a terminal without redirecting its input.\n";
    return ExitCode::kFailed;
  }
  console::TerminalSize size = console.size();
  if (size.columns < console::kColumns || size.rows < console::kRows) {
    errors << "Quilbex: configuration mode needs a terminal of at least 80 columns and "
              "25 rows; this one has "
           << size.columns << " columns and " << size.rows
           << " rows. Make the window at least 80x25 and run " << config::ConfigurationCommand()
           << " again.\n";
    return ExitCode::kFailed;
  }
  if (Result<void> opened = OpenSession(session); !opened) {
    errors << "Quilbex: " << opened.error().reason << "\n";
    return ExitCode::kFailed;
  }
  try {
    return menus::RunMainMenu(config, console);
  } catch (const console::UserBreak&) {
    // Below whatever the menu left, on a line of its own, so the shell's prompt that
    // follows is not glued to the input line and the sysop knows the changes are gone.
    console.SetAttribute(kBreakAttribute);
    console.Write("\r\nQuilbex: interrupted; " + std::string(config::kConfigFileName) +
                  " not changed.\r\n");
    throw;
  }
}

// One line per generation, from the layout table, so the text names what is read.
std::string GenerationLines() {
  std::string lines;
  for (const host::BoardLayout& layout : host::kBoardLayouts) {
    std::string sizes;
    for (std::uint64_t size : layout.HostFileSizes) {
      if (size == 0) continue;
      sizes += (sizes.empty() ? "" : ", ") + std::to_string(size);
    }
    if (sizes.empty()) sizes = "any other size";
    sizes.resize(std::max<std::size_t>(sizes.size(), 38), ' ');
    lines += "  " + sizes + layout.Generation + "\n";
  }
  return lines;
}

// The directory part of an absolute file path.
std::string DirectoryOf(const std::string& path) {
  // The host's own separator too: the path was made by joining with it.
  const char separators[] = {'/', static_cast<char>(std::filesystem::path::preferred_separator), '\0'};
  std::size_t slash = path.find_last_of(separators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A first start nobody watches (a nightly job started in the wrong directory, most
// often): configuration mode cannot open, so defaults written here would serve nobody
// and mislead the next night. Nothing is written; say where to start instead.
void ReportFirstStartWithoutTerminal(const std::string& resolved_path, std::ostream& errors) {
  const std::string config_path = dos_names::PathInMessage(resolved_path);
  const std::string directory = DirectoryOf(config_path);
  errors << "Quilbex: there is no " << config::kConfigFileName << " in " << directory
         << ", so there is nothing to do here; nothing was written.\n"
         << "A nightly job must start in the board's directory, the one that holds its "
         << config::kConfigFileName
         << " (" << dos_names::StartInDirectoryAdvice(config::CommandName()) << ").\n"
         << "To set up a board in " << directory << ", run " << config::ConfigurationCommand()
         << " there on a terminal.\n";
}

}  // namespace

namespace {

// The commands of the usage text, under the name the program was started by.
std::string CommandLines() {
  const struct {
    const char* option;
    const char* meaning;
  } lines[] = {
      {"", "generation run: write every active bulletin"},
      {" /C", "configuration mode (needs an 80x25 terminal)"},
      {" /?", "this text (also /H or --help)"},
      {" --version", "the version"},
      {" --check", "what tonight's run would meet; nothing is written"},
      {" --show [NAME]",
       "bulletin NAME's .ANS in colour on this terminal\n(UTF-8, for less -R); without NAME "
       "the active bulletins"},
  };
  std::string text;
  for (const auto& line : lines) {
    std::string command = config::CommandName() + line.option;
    command.resize(std::max<std::size_t>(command.size() + 2, 19), ' ');
    // A meaning of two lines goes on under its first.
    std::string meaning = line.meaning;
    for (std::size_t at = meaning.find('\n'); at != std::string::npos;
         at = meaning.find('\n', at + 1)) {
      meaning.insert(at + 1, std::string(21, ' '));
    }
    text += "  " + command + meaning + "\n";
  }
  return text;
}

}  // namespace

std::string VersionText() { return std::string("Quilbex ") + kVersion + "\n"; }

std::string UsageText() {
  return "Quilbex " + std::string(kVersion) +
         " - A Multiple Bulletin Generator for Renegade BBS Systems\n"
         "\n"
         "Writes up to five bulletins of top-user lists (uploaders, downloaders,\n"
         "posters, callers, post/call ratios) from the board's USERS.DAT into its\n"
         "bulletin directory, as .ANS and .MSG files. Settings live in QUILBEX.CFG in\n"
         "the current directory.\n"
         "\n" +
         CommandLines() +
         "\n"
         "Exit codes: 0 done, 1 option not recognized, 2 a file could not be read or\n"
         "written (the message names it) or no usable terminal, 255 break (Ctrl-C).\n"
         "\n" +
         dos_names::DriveLettersHelp() +
         "\n"
         "Boards of every Renegade generation are read; the size of RENEGADE.DAT in\n"
         "bytes tells which one wrote it:\n" +
         GenerationLines() + "\nMore in the manual page: man quilbex\n";
}

namespace {

// Help, the version and --show, answered before QUILBEX.CFG is looked at or made: none
// changes a file. Nothing for the other modes.
std::optional<ExitCode> AnswerWithoutTheBoard(Mode mode, const std::vector<std::string>& arguments,
                                              console::Console& console, std::ostream& out,
                                              std::ostream& errors) {
  if (mode == Mode::kHelp) {
    out << UsageText();
    return ExitCode::kDone;
  }
  if (mode == Mode::kVersion) {
    out << VersionText();
    return ExitCode::kDone;
  }
  // Reads QUILBEX.CFG but never makes one: a look at the bulletins changes no file.
  if (mode == Mode::kShow) {
    // A terminal gets what it can show; a file or a pipe gets UTF-8.
    ShowTerminal terminal;
    terminal.is_terminal = console.interactive();
    if (terminal.is_terminal) {
      terminal.encoding = process::TerminalEncoding();
      terminal.columns = console.size().columns;
    }
    return ShowBulletins(SecondArgument(arguments), out, errors, terminal);
  }
  return std::nullopt;
}

// No QUILBEX.CFG here: the check says what a nightly run would meet, a run without a
// terminal says how to make one, and a first start on a terminal saves the defaults and
// goes to configuration mode whatever the command line says.
ExitCode StartWithoutConfiguration(Mode mode, console::Console& console,
                                   files::SessionLock& session, std::ostream& out,
                                   std::ostream& errors) {
  const std::string config_path = config::ConfigFilePath();
  if (mode == Mode::kCheck) {
    out << "PROBLEM: there is no " << config::kConfigFileName << " in "
        << DirectoryOf(dos_names::PathInMessage(config_path))
        << ": a nightly run started here would do nothing. Start the check (and the "
           "job) in the board's directory, or run "
        << config::ConfigurationCommand() << " here on a terminal.\n";
    return ExitCode::kFailed;
  }
  if (!console.interactive()) {
    ReportFirstStartWithoutTerminal(config_path, errors);
    return ExitCode::kFailed;
  }
  // Where no session can be opened, the save of the defaults says why the directory takes
  // no files; configuration mode then asks for the session again.
  if (Result<void> opened = OpenSession(session, false); !opened) {
    errors << "Quilbex: " << opened.error().reason << "\n";
    return ExitCode::kFailed;
  }
  config::ConfigRecord config = config::CreateDefaultConfig();
  if (Result<void> saved = config::SaveConfig(config); !saved) {
    errors << "Quilbex: cannot write " << config::kConfigFileName << " ("
           << dos_names::PathInMessage(config_path) << "): " << saved.error().reason << ".\n";
    return ExitCode::kFailed;
  }
  return EnterConfigurationMode(config, console, session, errors);
}

// The mode the command line asked for, on the board's configuration.
ExitCode RunWithConfiguration(Mode mode, config::ConfigRecord& config, console::Console& console,
                              files::SessionLock& session, std::ostream& out,
                              std::ostream& errors) {
  switch (mode) {
    case Mode::kConfiguration:
      return EnterConfigurationMode(config, console, session, errors);
    case Mode::kHelp:
    case Mode::kVersion:
    case Mode::kShow: return ExitCode::kDone;  // answered before
    case Mode::kRejectOption:
      out << kOptionNotRecognized;
      // Exit code 1 says why also where nobody sees the console (a job's log keeps only
      // standard error).
      if (console.messages_to_errors()) {
        errors << "Quilbex: " << std::string_view(kOptionNotRecognized).substr(0, kOptionLineLength)
               << "\n";
      }
      return ExitCode::kOptionNotRecognized;
    case Mode::kGeneration:
      // The run reads quilbex.toml itself, [web] directory included.
      return RunGeneration(config, console, errors, RunOptions{});
    case Mode::kCheck:
      return RunCheck(config, config::ConfigFilePath(), out);
  }
  return ExitCode::kDone;
}

ExitCode RunMode(const std::vector<std::string>& arguments, console::Console& console,
                 std::ostream& out, std::ostream& errors) {
  const Mode mode = DispatchCommandLine(FirstArgument(arguments));
  if (std::optional<ExitCode> answered =
          AnswerWithoutTheBoard(mode, arguments, console, out, errors)) {
    return *answered;
  }

  if (mode == Mode::kGeneration) process::ReportInterruptionsBeforeWork();
  // Started as root, the board's work is done with its owner's rights, before any of its
  // files is opened. The check writes nothing and answers for the user who runs it.
  if (Result<void> taken =
          mode == Mode::kCheck ? Result<void>{} : process::TakeRightsOfBoardOwner(".");
      !taken) {
    errors << "Quilbex: cannot work on the board in " << files::AbsolutePath(".") << ": "
           << taken.error().reason << "; nothing was done.\n";
    return ExitCode::kFailed;
  }

  // A run's paths share their walks, one per directory; configuration mode, which waits
  // on the sysop, walks each path anew.
  std::optional<files::WalkedDirectories> walks;
  if (mode == Mode::kGeneration || mode == Mode::kCheck) walks.emplace();
  files::SessionLock session;
  Result<config::ConfigRecord> loaded = config::LoadConfig();
  if (FailedWith(loaded, Fault::kMissing)) {
    if (mode != Mode::kCheck && console.interactive()) walks.reset();
    return StartWithoutConfiguration(mode, console, session, out, errors);
  }
  if (!loaded) {
    // The check says it as it says every refusal of the night.
    if (mode == Mode::kCheck) {
      out << "PROBLEM: " << loaded.error().reason
          << "\n1 problem: a nightly run here would fail (exit code 2).\n";
    } else {
      errors << "Quilbex: " << loaded.error().reason << "\n";
    }
    return ExitCode::kFailed;
  }
  return RunWithConfiguration(mode, *loaded, console, session, out, errors);
}

// A bulletin or QUILBEX.CFG is only ever replaced whole, so what was not yet replaced
// keeps its old bytes.
void ReportInternalFault(const char* what, std::ostream& errors) {
  errors << "Quilbex: stopped by an internal fault (" << what
         << "); the work was not finished, and the files it had not yet replaced keep "
            "their old contents.\n";
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, console::Console& console,
               std::ostream& out, std::ostream& errors) {
  // Every way out comes back here, so main() restores the terminal and nothing ends in
  // std::terminate with the keyboard still raw.
  try {
    return ProcessExitCode(RunMode(arguments, console, out, errors));
  } catch (const console::UserBreak&) {
    return ProcessExitCode(ExitCode::kBreak);
  } catch (const std::exception& fault) {
    ReportInternalFault(fault.what(), errors);
  } catch (...) {
    ReportInternalFault("unknown", errors);
  }
  return ProcessExitCode(ExitCode::kFailed);
}

}  // namespace quilbex::driver
