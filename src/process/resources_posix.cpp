// What a POSIX host lends a run: the processors it may run on, and large buffers on huge
// pages where Linux gives them on request.
#include "process/resources.h"

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef __linux__
#include <sched.h>
#endif

namespace quilbex::process {

LargeBuffer AllocateLargeBuffer(std::size_t size_bytes) {
  // Aligned to a huge page and asked for them; without them (another host, none free)
  // the same memory takes ordinary pages.
  constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
  if (size_bytes < kHugePageBytes) {
    return LargeBuffer(static_cast<std::uint8_t*>(std::malloc(size_bytes)));
  }
  const std::size_t whole_pages = (size_bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  void* bytes = nullptr;
  if (::posix_memalign(&bytes, kHugePageBytes, whole_pages) != 0) return LargeBuffer();
#if defined(MADV_HUGEPAGE)
  ::madvise(bytes, whole_pages, MADV_HUGEPAGE);
#endif
  return LargeBuffer(static_cast<std::uint8_t*>(bytes));
}

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // glibc gives the top of the heap back beyond 128 KiB free and maps every block of
  // 128 KiB and more on its own: both are undone and redone for each bulletin and block.
  ::mallopt(M_TRIM_THRESHOLD, 8 << 20);
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // The ranking pass's threads take their tables and a block of records at their start
  // and little after: one heap for all of them costs no wait, where a heap of its own for
  // each is mapped and faulted in anew, and keeps what the next phase could have reused.
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

unsigned UsableProcessorCount() {
#ifdef __linux__
  // Linux: the affinity mask; a machine of more processors than a cpu_set_t holds falls
  // back to the count of those online.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

}  // namespace quilbex::process
