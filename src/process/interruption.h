// What a run leaves to undo when a signal ends it early: the temporary files it is
// writing, and which bulletins it has already replaced, for the last words on standard
// error. The signal handler reads this from a fixed table (see interruption_posix.cpp).
#pragma once

#include <string>
#include <string_view>

namespace quilbex::process {

// While held, a terminating signal waits; it is taken at the release. Held around the
// few steps that must not be cut apart: a temporary file made and remembered, a file
// renamed into place and noted.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// A temporary file to remove if the run is ended by a signal. Returns its slot, or -1 when
// the table is full (the file is then a leftover that the next run removes).
int RememberTemporaryFile(const std::string& path);
void ForgetTemporaryFile(int slot);

// From Begin to End a signal ends the run with a report on the bulletins: which were
// already replaced (noted one by one), or that none was.
void BeginReportingInterruptions();
void NoteReplacedFile(std::string_view path);
void EndReportingInterruptions();
// Every bulletin is in place: the run has succeeded. A signal from here to End says so
// and the process ends with 0.
void NoteRunCompleted();
// Whether a run is between Begin and End. Async-signal-safe.
bool ReportingInterruptions();

// From the start of a generation run until Begin, a signal says that it came before
// anything was written.
void ReportInterruptionsBeforeWork();

// Called by the signal handler: removes the remembered temporary files and, in a run,
// writes "Quilbex: interrupted by SIGTERM; ..." to standard error. Async-signal-safe.
// `from_keyboard`: the interrupt came from Ctrl-C on the terminal. True when the run had
// completed (NoteRunCompleted): the process then ends with 0, not as interrupted.
bool CleanUpInterruptedRun(int signal_number, bool from_keyboard);

}  // namespace quilbex::process
