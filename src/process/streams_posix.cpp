// The standard streams on POSIX: the kind of each, the locale's encoding, and standard
// error's text in UTF-8 to whatever standard error is.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "process/streams.h"

namespace quilbex::process {

StreamKind StandardStreamKind(int stream) {
  if (::isatty(stream) == 1) return StreamKind::kTerminal;
  struct stat info {};
  if (::fstat(stream, &info) != 0) return StreamKind::kOther;
  if (S_ISREG(info.st_mode)) return StreamKind::kFile;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return StreamKind::kPipe;
  return StreamKind::kOther;
}

TextEncoding TerminalEncoding() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return EncodingOfLocale(value);
  }
  return TextEncoding::kAscii;  // the C locale
}

void WriteErrorText(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace quilbex::process
