// The Windows side of interruption.h.
//
// Windows has no signals: Ctrl-C, Ctrl-Break and the closing of the console window reach
// the control handler of terminal_win32.cpp on a thread of its own, while the run goes on.
// So "held" is a lock that the handler takes before it cleans up and never gives back: it
// waits for the steps in hand, and the run stops at the next one until the process ends.
// Being an ordinary thread, the handler may allocate and use the wide file API.
#include "process/interruption.h"

#include <windows.h>

#include <csignal>
#include <string>
#include <vector>

#include "dos_names/native_name.h"
#include "process/streams.h"

namespace quilbex::process {

namespace {

constexpr std::size_t kTemporarySlots = 32;  // as on POSIX: a full table leaves leftovers
constexpr std::size_t kReplacedSlots = 16;

// Entered by SignalsHeld and by every change of the tables below; recursive, so a held
// step may remember and forget files.
struct HeldLock {
  HeldLock() { ::InitializeCriticalSection(&section); }
  CRITICAL_SECTION section;
};
HeldLock g_held;

class Entered {
 public:
  Entered() { ::EnterCriticalSection(&g_held.section); }
  ~Entered() { ::LeaveCriticalSection(&g_held.section); }
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;
};

std::vector<std::string> g_temporary(kTemporarySlots);  // "" for a free slot
std::vector<std::string> g_replaced;
bool g_reporting = false;
bool g_completed = false;  // every bulletin in place: a break no longer undoes the run

// The report goes out as every other message does: UTF-16 to a console, UTF-8 to a log.
void WriteError(const std::string& text) { WriteErrorText(text); }

// What ended the run, in the sysop's words.
const char* InterruptionName(int signal_number, bool from_keyboard) {
  switch (signal_number) {
    case SIGINT: return from_keyboard ? "Ctrl-C" : "SIGINT";
    case SIGBREAK: return "Ctrl-Break";
    case SIGTERM: return "the closing of its console window or the shutdown of Windows";
    default: return "an interruption";
  }
}

}  // namespace

SignalsHeld::SignalsHeld() { ::EnterCriticalSection(&g_held.section); }

SignalsHeld::~SignalsHeld() { ::LeaveCriticalSection(&g_held.section); }

int RememberTemporaryFile(const std::string& path) {
  Entered entered;
  for (std::size_t slot = 0; slot < kTemporarySlots; ++slot) {
    if (!g_temporary[slot].empty()) continue;
    g_temporary[slot] = path;
    return static_cast<int>(slot);
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  Entered entered;
  if (slot >= 0 && static_cast<std::size_t>(slot) < kTemporarySlots) g_temporary[slot].clear();
}

void BeginReportingInterruptions() {
  Entered entered;
  g_replaced.clear();
  g_reporting = true;
}

void NoteReplacedFile(std::string_view path) {
  Entered entered;
  if (g_replaced.size() < kReplacedSlots) g_replaced.emplace_back(path);
}

void EndReportingInterruptions() {
  Entered entered;
  g_reporting = false;
  g_completed = false;
}

void NoteRunCompleted() {
  Entered entered;
  g_completed = true;
}

bool ReportingInterruptions() { return g_reporting; }

bool CleanUpInterruptedRun(int signal_number, bool from_keyboard) {
  ::EnterCriticalSection(&g_held.section);  // kept until the process ends
  for (std::string& slot : g_temporary) {
    if (slot.empty()) continue;
    // Removed even while the run still has it open: its handle shares deletion.
    std::u16string wide = dos_names::NameToUtf16(slot);
    ::DeleteFileW(std::wstring(wide.begin(), wide.end()).c_str());
    slot.clear();
  }
  if (!g_reporting) return false;
  std::string report = "Quilbex: interrupted by ";
  report += InterruptionName(signal_number, from_keyboard);
  if (g_completed) {
    WriteError(report + " after the run: every bulletin was written\n");
    return true;
  }
  if (g_replaced.empty()) {
    WriteError(report + "; the bulletins were not changed\n");
    return false;
  }
  report += "; already replaced: ";
  for (std::size_t i = 0; i < g_replaced.size(); ++i) {
    if (i > 0) report += ", ";
    report += g_replaced[i];
  }
  WriteError(report + "; the other bulletins were not changed\n");
  return false;
}

// Ctrl-C and a closed console end a run there before its work the way they always did.
void ReportInterruptionsBeforeWork() {}

}  // namespace quilbex::process
