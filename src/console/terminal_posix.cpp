// The real terminal: raw mode, the presenter on standard output, the keyboard on
// standard input, and the restoring of the terminal on every way out.
#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>

#include "base/exit_code.h"
#include "console/key_decoder.h"
#include "console/key_queue.h"
#include "console/terminal_presenter.h"
#include "process/interruption.h"
#include "process/interruption_posix.h"
#include "process/streams.h"

namespace quilbex::console {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
using control::kCtrlC;

// Shared with the signal handler, which may only read plain data and make
// async-signal-safe calls: what to undo on the terminal.
termios g_saved_termios{};
volatile std::sig_atomic_t g_termios_changed = 0;
volatile std::sig_atomic_t g_screen_drawn = 0;

// Async-signal-safe: plain write() calls.
void WriteToTerminal(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(kStandardOutput, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a terminal gone away takes nothing more
    done += static_cast<std::size_t>(written);
  }
}

// Colours and cursor back, then the terminal's own settings. Async-signal-safe.
void RestoreTerminal() {
  if (g_screen_drawn != 0) {
    WriteToTerminal(kTerminalResetSequence);
    g_screen_drawn = 0;
  }
  if (g_termios_changed != 0) {
    ::tcsetattr(kStandardInput, TCSANOW, &g_saved_termios);
    g_termios_changed = 0;
  }
}

// Linux marks a signal the terminal raised SI_KERNEL; POSIX only says that a signal sent
// by a process has a code of at most zero.
bool FromTheKernel(const siginfo_t& info) {
#if defined(SI_KERNEL)
  return info.si_code == SI_KERNEL;
#else
  return info.si_code > 0;
#endif
}

extern "C" void EndOnSignal(int signal_number, siginfo_t* info, void*) {
  // The splash of a generation run goes first, so the run's last words stand alone and
  // the shell's prompt comes after them, not in the middle of the splash.
  const bool splash_shown = g_screen_drawn != 0 && process::ReportingInterruptions();
  RestoreTerminal();
  if (splash_shown) WriteToTerminal("\x1b[H\x1b[2J");
  // The terminal sends SIGINT from the kernel when Ctrl-C is pressed: a user break, as
  // Ctrl-C at a key read. A SIGINT sent by kill() (a scheduler, a sysop) is a signal.
  const bool from_keyboard = signal_number == SIGINT && info != nullptr && FromTheKernel(*info);
  if (process::CleanUpInterruptedRun(signal_number, from_keyboard)) {
    ::_exit(ProcessExitCode(ExitCode::kDone));
  }
  ::_exit(from_keyboard ? ProcessExitCode(ExitCode::kBreak) : ExitCodeOfSignal(signal_number));
}

extern "C" void RestoreTerminalAtExit() { RestoreTerminal(); }

// A resize only sets a flag and wakes the key read through the pipe; the screen is drawn
// again there, outside the handler.
volatile std::sig_atomic_t g_resized = 0;
int g_resize_pipe[2] = {-1, -1};

extern "C" void NoteResize(int) {
  const int saved_errno = errno;
  g_resized = 1;
  if (g_resize_pipe[1] >= 0) {
    [[maybe_unused]] ssize_t ignored = ::write(g_resize_pipe[1], "", 1);
  }
  errno = saved_errno;
}

// Non-blocking both ends, closed on exec: a full pipe only means a wake-up is on its way.
bool OpenResizePipe() {
  if (g_resize_pipe[0] >= 0) return true;
  int ends[2];
  if (::pipe(ends) != 0) return false;
  for (int end : ends) {
    ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  g_resize_pipe[0] = ends[0];
  g_resize_pipe[1] = ends[1];
  return true;
}

void DrainResizePipe() {
  char buffer[64];
  while (::read(g_resize_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

TerminalSize QueryTerminalSize() {
  winsize size{};
  if (::ioctl(kStandardOutput, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return {size.ws_col, size.ws_row};
  }
  return {};
}

// Keys one at a time, without echo: sequences decoded, Ctrl-C and the end of input a break.
class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(std::function<void()> take_terminal, std::function<void()> redraw)
      : take_terminal_(std::move(take_terminal)), redraw_(std::move(redraw)) {}

  std::uint8_t ReadKey() override {
    take_terminal_();
    while (keys_.Empty()) {
      if (end_of_input_) throw UserBreak();
      ReadMore();
    }
    return keys_.Take();
  }

 private:
  void Add(const std::string& keys) { keys_.Add(keys); }

  void ReadMore() {
    pollfd waits[2] = {{kStandardInput, POLLIN, 0}, {g_resize_pipe[0], POLLIN, 0}};
    const nfds_t wait_count = g_resize_pipe[0] >= 0 ? 2 : 1;
    int ready = ::poll(waits, wait_count, decoder_.Pending() ? kLoneEscapeWaitMs : -1);
    if (ready < 0 && errno != EINTR) {
      end_of_input_ = true;
      return;
    }
    if (wait_count == 2 && (waits[1].revents & POLLIN) != 0) DrainResizePipe();
    if (g_resized != 0) {
      g_resized = 0;
      redraw_();
    }
    if (ready < 0 || (ready > 0 && (waits[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0)) {
      return;  // woken by a resize alone
    }
    if (ready == 0) {
      Add(decoder_.Timeout());
      return;
    }
    char buffer[256];
    ssize_t got = ::read(kStandardInput, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      // The keys typed before the end still count, a last lone Escape among them.
      Add(decoder_.Timeout());
      end_of_input_ = true;
      return;
    }
    Add(decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got))));
  }

  std::function<void()> take_terminal_;
  std::function<void()> redraw_;
  KeyDecoder decoder_;
  KeyQueue keys_;
  bool end_of_input_ = false;
};

}  // namespace

struct TerminalSession::State {
  State()
      : interactive(::isatty(kStandardOutput) == 1),
        keyboard([this] { TakeKeyboard(KeyboardUse::kKeys); }, [this] { RedrawAfterResize(); }),
        presenter([](std::string_view bytes) { WriteToTerminal(bytes); }, QueryTerminalSize()),
        session_presenter(*this) {}

  // Presents through the terminal presenter, taking the terminal first.
  class SessionPresenter : public Presenter {
   public:
    explicit SessionPresenter(State& state) : state_(state) {}
    void Present(const Screen& screen) override { state_.Present(screen); }

   private:
    State& state_;
  };

  // Raw mode on a keyboard that is a terminal: keys one by one, no echo. Until the first
  // key is read (a generation run reads none) Ctrl-C stays the terminal's interrupt, so it
  // ends a run at once; from the first key read on it is a key like any other.
  enum class KeyboardUse { kBreakOnly, kKeys };
  void TakeKeyboard(KeyboardUse use) {
    if (keyboard_taken && use == keyboard_use) return;
    const bool first = !keyboard_taken;
    keyboard_taken = true;
    keyboard_use = use;
    if (::isatty(kStandardInput) != 1) return;
    if (first) {
      termios saved{};
      if (::tcgetattr(kStandardInput, &saved) != 0) return;
      g_saved_termios = saved;
      g_termios_changed = 1;
    } else if (g_termios_changed == 0) {
      return;
    }
    termios raw = g_saved_termios;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    if (use == KeyboardUse::kBreakOnly) {
      // Only Ctrl-C signals; Ctrl-\ and Ctrl-Z would leave the terminal raw under a shell.
      raw.c_lflag |= ISIG;
      raw.c_cc[VINTR] = kCtrlC;
      raw.c_cc[VQUIT] = _POSIX_VDISABLE;
      raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    }
    // Output processing stays on, so lines that the driver prints end as usual.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(kStandardInput, TCSANOW, &raw);
  }

  void Present(const Screen& screen) {
    // Text printed before the screen is drawn reaches the terminal first.
    if (!presenter.HasPresented()) {
      std::cout.flush();
      std::cerr.flush();
      std::fflush(nullptr);
    }
    // Typed keys must not echo over the screen.
    TakeKeyboard(keyboard_taken ? keyboard_use : KeyboardUse::kBreakOnly);
    g_screen_drawn = 1;
    presenter.Resize(QueryTerminalSize());
    presenter.Present(screen);
    last_screen = &screen;
  }

  // The terminal was resized while a key was awaited: it shows what fits of the last screen,
  // all of it once it is 80x25 again.
  void RedrawAfterResize() {
    if (last_screen == nullptr) return;
    presenter.Invalidate();
    Present(*last_screen);
  }

  // SIGWINCH, for as long as the session lives.
  void WatchResizes() {
    if (!interactive || !OpenResizePipe()) return;
    struct sigaction action {};
    action.sa_handler = NoteResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    resize_watched = ::sigaction(SIGWINCH, &action, &previous_resize_action) == 0;
  }

  void StopWatchingResizes() {
    if (resize_watched) ::sigaction(SIGWINCH, &previous_resize_action, nullptr);
    resize_watched = false;
  }

  bool interactive;
  const Screen* last_screen = nullptr;
  bool resize_watched = false;
  struct sigaction previous_resize_action {};
  bool keyboard_taken = false;
  KeyboardUse keyboard_use = KeyboardUse::kBreakOnly;
  bool finished = false;
  TerminalKeyboard keyboard;
  TerminalPresenter presenter;
  SessionPresenter session_presenter;
  struct sigaction previous_actions[std::size(process::kTerminatingSignals)]{};
  bool replaced[std::size(process::kTerminatingSignals)] = {};
};

TerminalSession::TerminalSession() : state_(std::make_unique<State>()) {
  static bool registered_at_exit = false;
  if (!registered_at_exit) {
    std::atexit(RestoreTerminalAtExit);  // a path that ends with exit() restores too
    registered_at_exit = true;
  }
  struct sigaction action {};
  action.sa_sigaction = EndOnSignal;
  action.sa_flags = SA_SIGINFO;
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(process::kTerminatingSignals); ++i) {
    struct sigaction& previous = state_->previous_actions[i];
    if (::sigaction(process::kTerminatingSignals[i], nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // started with it ignored (nohup): keep so
    state_->replaced[i] = ::sigaction(process::kTerminatingSignals[i], &action, nullptr) == 0;
  }
  state_->WatchResizes();
}

TerminalSession::~TerminalSession() {
  state_->StopWatchingResizes();
  RestoreTerminal();
  for (std::size_t i = 0; i < std::size(process::kTerminatingSignals); ++i) {
    if (state_->replaced[i])
      ::sigaction(process::kTerminatingSignals[i], &state_->previous_actions[i], nullptr);
  }
}

bool TerminalSession::interactive() const { return state_->interactive; }

bool TerminalSession::keys_from_terminal() const { return ::isatty(kStandardInput) == 1; }

bool TerminalSession::errors_kept() const {
  return process::DecideStreamUse(process::StandardStreamKind(1), process::StandardStreamKind(2))
      .messages_to_errors;
}

TerminalSize TerminalSession::size() const { return QueryTerminalSize(); }

Presenter* TerminalSession::presenter() {
  return state_->interactive ? &state_->session_presenter : nullptr;
}

Keyboard& TerminalSession::keyboard() { return state_->keyboard; }

void TerminalSession::Finish(const Screen& screen) {
  if (state_->finished) return;
  state_->finished = true;
  // Only a terminal that shows the screen gets its last state; one never drawn on keeps
  // what was printed on it.
  if (state_->interactive && state_->presenter.HasPresented()) state_->Present(screen);
  RestoreTerminal();
}

}  // namespace quilbex::console
