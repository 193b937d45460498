// The standard streams on Windows: the kind of each (a console, a disk file, a pipe, or a
// device such as NUL), the console's code page, and standard error's text in UTF-16 to a
// console, whatever its code page, in UTF-8 to a file or a pipe (2>>QUILBEX.LOG).
#include <windows.h>

#include "dos_names/native_name.h"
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

void WriteErrorText(const std::string& text) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == INVALID_HANDLE_VALUE || error == nullptr) return;
  DWORD mode = 0;
  if (::GetConsoleMode(error, &mode)) {
    const std::u16string wide = dos_names::NameToUtf16(text);
    DWORD written = 0;
    ::WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::size_t done = 0;
  DWORD written = 0;
  while (done < text.size() &&
         ::WriteFile(error, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                     nullptr) &&
         written > 0) {
    done += written;
  }
}

}  // namespace quilbex::process
