// The processors this process may run on, on a POSIX host.
#include "process/processors.h"

#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace quilbex::process {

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
