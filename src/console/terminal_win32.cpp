// The real console on Windows: the presenter and keyboard of console_win32.h on the
// process's console, and the restoring of the console's modes, code pages and cursor on
// every way out, Ctrl-C and Ctrl-Break (SetConsoleCtrlHandler) included.
#include "console/terminal.h"

#include "base/exit_code.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "console/console_win32.h"
#include "process/interruption.h"
#include "process/streams.h"

namespace quilbex::console {

namespace {

// What the console had before the program changed it, shared with the control handler,
// which runs on a thread of its own.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  UINT input_code_page = 0;
  UINT output_code_page = 0;
  WORD text_attribute = 0x07;
  CONSOLE_CURSOR_INFO cursor{};
};
SavedConsole g_saved;
std::atomic<bool> g_input_mode_changed{false};
std::atomic<bool> g_code_pages_changed{false};
std::atomic<bool> g_screen_drawn{false};

// The program's text (messages, the usage text) is code page 437, as its screens are.
constexpr UINT kProgramCodePage = 437;

void RestoreConsole() {
  if (g_screen_drawn.exchange(false)) {
    ::SetConsoleTextAttribute(g_saved.output, g_saved.text_attribute);
    ::SetConsoleCursorInfo(g_saved.output, &g_saved.cursor);
  }
  if (g_input_mode_changed.exchange(false)) ::SetConsoleMode(g_saved.input, g_saved.input_mode);
  if (g_code_pages_changed.exchange(false)) {
    ::SetConsoleCP(g_saved.input_code_page);
    ::SetConsoleOutputCP(g_saved.output_code_page);
  }
}

// The one way out after an interruption: the console put back, the run's temporary files
// and lock file removed and its report written, then the process ended. TerminateProcess,
// not ExitProcess: that would run the library's exit code on this thread, which can wait
// for ever on a lock that a thread of the run held when it was stopped.
[[noreturn]] void LeaveAfterInterruption(int signal_number, bool from_keyboard, UINT exit_code) {
  RestoreConsole();
  if (process::CleanUpInterruptedRun(signal_number, from_keyboard)) {
    exit_code = ProcessExitCode(ExitCode::kDone);
  }
  ::TerminateProcess(::GetCurrentProcess(), exit_code);
  for (;;) ::Sleep(INFINITE);  // not reached: the process is ending
}

// Ctrl-C and Ctrl-Break end the run at once as a user break; a closed console window or
// the shutdown of Windows as a hang-up does on POSIX. Either way the run's temporary files
// go and its report on the bulletins is written (interruption.h), after the file steps in
// hand. A logoff is not the end of this run: a scheduled run outside the session of the
// user who logs off gets that event too.
BOOL WINAPI EndOnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: LeaveAfterInterruption(SIGINT, true, ProcessExitCode(ExitCode::kBreak));
    case CTRL_BREAK_EVENT:
      LeaveAfterInterruption(SIGBREAK, true, ProcessExitCode(ExitCode::kBreak));
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT: LeaveAfterInterruption(SIGTERM, false, ExitCodeOfSignal(1));
    case CTRL_LOGOFF_EVENT:
      return TRUE;
    default:
      return FALSE;
  }
}

extern "C" void RestoreConsoleAtExit() { RestoreConsole(); }

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

TerminalSize QueryWindowSize(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output, &info)) return {};
  return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

}  // namespace

struct TerminalSession::State {
  State()
      : input(::GetStdHandle(STD_INPUT_HANDLE)),
        output(::GetStdHandle(STD_OUTPUT_HANDLE)),
        interactive(IsConsole(output)),
        keys_from_console(IsConsole(input)),
        keyboard(input, keys_from_console, [this] { TakeKeyboard(); },
                 [this] { presenter.Invalidate(); }),
        presenter(output),
        session_presenter(*this) {}

  class SessionPresenter : public Presenter {
   public:
    explicit SessionPresenter(State& state) : state_(state) {}
    void Present(const Screen& screen) override { state_.Present(screen); }

   private:
    State& state_;
  };

  // The console's own mode, kept once for every way out.
  bool SaveInputMode() {
    if (g_input_mode_changed) return true;
    DWORD mode = 0;
    if (!::GetConsoleMode(input, &mode)) return false;
    g_saved.input = input;
    g_saved.input_mode = mode;
    g_input_mode_changed = true;
    return true;
  }

  // QuickEdit off while the program owns the console: a click that selects text would
  // freeze every write to the console, and so a scheduled run with the directory lock held.
  void TurnQuickEditOff() {
    if (!keys_from_console || !SaveInputMode()) return;
    ::SetConsoleMode(input, (g_saved.input_mode | ENABLE_EXTENDED_FLAGS) & ~ENABLE_QUICK_EDIT_MODE);
  }

  // Keys one by one without echo; Ctrl-C stays the system's, so it reaches the control
  // handler also while no key is being read.
  void TakeKeyboard() {
    if (keyboard_taken) return;
    keyboard_taken = true;
    if (!SaveInputMode()) return;
    ::SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  }

  void Present(const Screen& screen) {
    if (!presenter.HasPresented()) {
      std::cout.flush();
      std::cerr.flush();
      std::fflush(nullptr);
      ::GetConsoleCursorInfo(output, &g_saved.cursor);
    }
    TakeKeyboard();
    g_screen_drawn = true;
    presenter.Present(screen);
  }

  HANDLE input;
  HANDLE output;
  bool interactive;
  bool keys_from_console;
  bool keyboard_taken = false;
  bool finished = false;
  ConsoleKeyboard keyboard;
  ConsolePresenter presenter;
  SessionPresenter session_presenter;
};

TerminalSession::TerminalSession() : state_(std::make_unique<State>()) {
  static bool registered_at_exit = false;
  if (!registered_at_exit) {
    std::atexit(RestoreConsoleAtExit);
    registered_at_exit = true;
  }
  g_saved.output = state_->output;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(state_->output, &info)) g_saved.text_attribute = info.wAttributes;
  if (state_->interactive) {
    g_saved.input_code_page = ::GetConsoleCP();
    g_saved.output_code_page = ::GetConsoleOutputCP();
    g_code_pages_changed = true;
    ::SetConsoleOutputCP(kProgramCodePage);
    ::SetConsoleCP(kProgramCodePage);
  }
  state_->TurnQuickEditOff();
  ::SetConsoleCtrlHandler(EndOnControlEvent, TRUE);
}

TerminalSession::~TerminalSession() {
  RestoreConsole();
  ::SetConsoleCtrlHandler(EndOnControlEvent, FALSE);
}

bool TerminalSession::interactive() const { return state_->interactive; }

bool TerminalSession::keys_from_terminal() const { return state_->keys_from_console; }

bool TerminalSession::errors_kept() const {
  return process::DecideStreamUse(process::StandardStreamKind(1), process::StandardStreamKind(2))
      .messages_to_errors;
}

TerminalSize TerminalSession::size() const { return QueryWindowSize(state_->output); }

Presenter* TerminalSession::presenter() {
  return state_->interactive ? &state_->session_presenter : nullptr;
}

Keyboard& TerminalSession::keyboard() { return state_->keyboard; }

void TerminalSession::Finish(const Screen& screen) {
  if (state_->finished) return;
  state_->finished = true;
  if (state_->interactive && state_->presenter.HasPresented()) state_->Present(screen);
  RestoreConsole();
}

}  // namespace quilbex::console
