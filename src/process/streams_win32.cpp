// The kind of a standard stream on Windows: a console, a disk file, a pipe, or a device
// such as NUL.
#include <windows.h>

#include "process/streams.h"

namespace quilbex::process {

StreamKind StandardStreamKind(int stream) {
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  if (stream < 0 || stream > 2) return StreamKind::kOther;
  HANDLE handle = ::GetStdHandle(which[stream]);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return StreamKind::kOther;
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) return StreamKind::kTerminal;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: return StreamKind::kFile;
    case FILE_TYPE_PIPE: return StreamKind::kPipe;
    default: return StreamKind::kOther;
  }
}

TextEncoding TerminalEncoding() {
  switch (::GetConsoleOutputCP()) {
    case CP_UTF8: return TextEncoding::kUtf8;
    case 437: return TextEncoding::kCp437;
    default: return TextEncoding::kAscii;
  }
}

}  // namespace quilbex::process
