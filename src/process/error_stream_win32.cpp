// The error stream on Windows: UTF-16 to a console, whatever its code page; UTF-8 to a
// file or a pipe (2>>QUILBEX.LOG).
#include <windows.h>

#include "dos_names/native_name.h"
#include "process/error_stream_native.h"

namespace quilbex::process {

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
