// An instant as the local time of a POSIX host.
#include "process/local_date.h"

namespace quilbex::process {

LocalInstant LocalInstantOf(std::chrono::sys_seconds utc) {
  const std::time_t now = std::chrono::system_clock::to_time_t(utc);
  std::tm local{};
  ::localtime_r(&now, &local);
  return InstantOf(local, now);
}

}  // namespace quilbex::process
