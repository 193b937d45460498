// What Windows lends a run: the processors of its affinity, and large buffers of ordinary
// memory (large pages there need a privilege a board's account does not hold).
#include "process/resources.h"

#include <windows.h>

#include <bit>
#include <cstdint>

namespace quilbex::process {

LargeBuffer AllocateLargeBuffer(std::size_t size_bytes) {
  return LargeBuffer(static_cast<std::uint8_t*>(std::malloc(size_bytes)));
}

// The Windows heap keeps what is freed on its own.
void KeepFreedMemory() {}

unsigned UsableProcessorCount() {
  // The process affinity mask covers the processor group the process runs in.
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) != 0) {
    const int count = std::popcount(static_cast<std::uint64_t>(process_mask));
    if (count > 0) return static_cast<unsigned>(count);
  }
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1u;
}

}  // namespace quilbex::process
