// Large buffers on Windows: ordinary memory (large pages there need a privilege a board's
// account does not hold).
#include "process/large_buffer.h"

namespace quilbex::process {

LargeBuffer AllocateLargeBuffer(std::size_t size_bytes) {
  return LargeBuffer(static_cast<std::uint8_t*>(std::malloc(size_bytes)));
}

// The Windows heap keeps what is freed on its own.
void KeepFreedMemory() {}

}  // namespace quilbex::process
