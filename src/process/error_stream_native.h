// Where the error stream's text goes on each host (error_stream_posix.cpp,
// error_stream_win32.cpp).
#pragma once

#include <string>

namespace quilbex::process {

// Writes UTF-8 `text` to standard error as the host shows it.
void WriteErrorText(const std::string& text);

}  // namespace quilbex::process
