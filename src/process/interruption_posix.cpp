// The POSIX side of interruption.h.
//
// A signal handler may only touch plain data and make async-signal-safe calls, so what it
// undoes lives in fixed arrays of characters: no allocation, no lock. A slot's text is
// written while signals are held and only then marked in use, so the handler never reads a
// half-written path; it unlinks each slot in use with unlink(2), writes its report with
// write(2), and the caller ends with _exit.
#include "process/interruption.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "process/interruption_posix.h"

namespace quilbex::process {

namespace {

constexpr int kTemporarySlots = 32;  // a run writes at most 10 bulletin files at once
constexpr int kReplacedSlots = 16;
constexpr int kStandardError = 2;

struct PathSlot {
  char path[PATH_MAX];
  volatile std::sig_atomic_t in_use;
};

PathSlot g_temporary[kTemporarySlots];
PathSlot g_replaced[kReplacedSlots];
volatile std::sig_atomic_t g_replaced_count = 0;
// What a signal reports: nothing, the bulletins replaced so far, or that nothing was
// written yet.
enum Reporting : int { kSilent = 0, kBulletins = 1, kBeforeWork = 2, kCompleted = 3 };
volatile std::sig_atomic_t g_reporting = kSilent;

bool CopyInto(PathSlot& slot, std::string_view path) {
  if (path.size() >= sizeof slot.path) return false;
  std::memcpy(slot.path, path.data(), path.size());
  slot.path[path.size()] = '\0';
  return true;
}

sigset_t TerminatingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : kTerminatingSignals) sigaddset(&signals, signal_number);
  return signals;
}

// Async-signal-safe.
void WriteError(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t written = ::write(kStandardError, text, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    left -= static_cast<std::size_t>(written);
  }
}

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a signal";
  }
}

}  // namespace

// The mask of the calling thread (sigprocmask is unspecified where threads run): files are
// made and renamed by the run's own thread once the ranking's threads have ended, so no
// other thread is there to take the signal meanwhile.
SignalsHeld::SignalsHeld() {
  sigset_t signals = TerminatingSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

SignalsHeld::~SignalsHeld() {
  sigset_t signals = TerminatingSignals();
  ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

int RememberTemporaryFile(const std::string& path) {
  for (int slot = 0; slot < kTemporarySlots; ++slot) {
    if (g_temporary[slot].in_use != 0) continue;
    if (!CopyInto(g_temporary[slot], path)) return -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_temporary[slot].in_use = 1;
    return slot;
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kTemporarySlots) g_temporary[slot].in_use = 0;
}

void BeginReportingInterruptions() {
  g_replaced_count = 0;
  g_reporting = kBulletins;
}

void ReportInterruptionsBeforeWork() { g_reporting = kBeforeWork; }

void NoteReplacedFile(std::string_view path) {
  const int count = g_replaced_count;
  if (count >= kReplacedSlots || !CopyInto(g_replaced[count], path)) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_replaced_count = count + 1;
}

void EndReportingInterruptions() { g_reporting = kSilent; }

void NoteRunCompleted() { g_reporting = kCompleted; }

bool ReportingInterruptions() { return g_reporting != 0; }

bool CleanUpInterruptedRun(int signal_number, bool from_keyboard) {
  for (PathSlot& slot : g_temporary) {
    if (slot.in_use != 0) ::unlink(slot.path);
    slot.in_use = 0;
  }
  if (g_reporting == kSilent) return false;
  WriteError("Quilbex: interrupted by ");
  WriteError(from_keyboard ? "Ctrl-C" : SignalName(signal_number));
  if (g_reporting == kCompleted) {
    WriteError(" after the run: every bulletin was written\n");
    return true;
  }
  if (g_reporting == kBeforeWork) {
    WriteError(" before anything was written\n");
    return false;
  }
  const int replaced = g_replaced_count;
  if (replaced == 0) {
    WriteError("; the bulletins were not changed\n");
    return false;
  }
  WriteError("; already replaced: ");
  for (int i = 0; i < replaced; ++i) {
    if (i > 0) WriteError(", ");
    WriteError(g_replaced[i].path);
  }
  WriteError("; the other bulletins were not changed\n");
  return false;
}

}  // namespace quilbex::process
