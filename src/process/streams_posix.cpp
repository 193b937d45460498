// The kind of a standard stream on POSIX.
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace quilbex::process
