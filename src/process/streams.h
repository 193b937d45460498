// The program's standard streams: what each is connected to and what that means for a
// run (whether a person sees the screen, whether messages go to standard error as well),
// and standard error for the program's messages, which are code page 437 text like its
// screens: a log, a pipe or the journal gets them in UTF-8, a Windows console in UTF-16,
// so that one stream never mixes two encodings.
#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace quilbex::process {

enum class StreamKind {
  kTerminal,  // a terminal or console window
  kFile,      // a file on a disk (2>>QUILBEX.LOG)
  kPipe,      // a pipe or socket (a scheduler, a mail filter)
  kOther,     // closed, or a device that is no terminal (NUL, /dev/null)
};

struct StreamUse {
  bool draw_screen = true;          // standard output is a terminal
  bool messages_to_errors = false;  // failures are written to standard error too
};

// A run with a console can still be a scheduled one: the sysop who sends standard error
// to a file or a pipe wants the messages there, as well as on the screen.
StreamUse DecideStreamUse(StreamKind output, StreamKind errors);

// The kind of one of the process's standard streams (0, 1, 2), as the host has it.
StreamKind StandardStreamKind(int stream);

// How a terminal shows a character beyond ASCII.
enum class TextEncoding {
  kUtf8,   // every glyph of code page 437 has its Unicode character
  kCp437,  // the bytes of code page 437 as they are (a DOS console, a Windows one at 437)
  kAscii,  // nothing beyond ASCII is sure to show (LANG=C, another code page)
};

// What standard output's terminal shows: on POSIX the character set the locale names
// (the first of LC_ALL, LC_CTYPE and LANG that is set; none is the C locale), on Windows
// the console's output code page.
TextEncoding TerminalEncoding();

// The encoding a POSIX locale name gives ("en_US.UTF-8", "C.utf8", "de_DE@euro").
TextEncoding EncodingOfLocale(const char* locale_name);

class ErrorStream {
 public:
  ErrorStream();
  ~ErrorStream();
  ErrorStream(const ErrorStream&) = delete;
  ErrorStream& operator=(const ErrorStream&) = delete;

  std::ostream& stream();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes UTF-8 `text` to standard error as the host shows it (each host's half).
void WriteErrorText(const std::string& text);

}  // namespace quilbex::process
