// The error stream on POSIX: UTF-8 to whatever standard error is.
#include <unistd.h>

#include <cerrno>

#include "process/error_stream_native.h"

namespace quilbex::process {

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
