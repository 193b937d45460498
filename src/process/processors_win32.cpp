// The processors this process may run on, on Windows.
#include "process/processors.h"

#include <windows.h>

#include <bit>
#include <cstdint>

namespace quilbex::process {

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
