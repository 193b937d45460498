// Today's local date and the present instant on Windows.
#include "process/local_date.h"

namespace quilbex::process {

LocalInstant LocalInstantOf(std::chrono::sys_seconds utc) {
  const std::time_t now = std::chrono::system_clock::to_time_t(utc);
  std::tm local{};
  ::localtime_s(&local, &now);
  return InstantOf(local, now);
}

LocalInstant LocalNow() {
  // time() is what the host's tools (and a faked clock) agree on.
  return LocalInstantOf(std::chrono::time_point_cast<std::chrono::seconds>(
      std::chrono::system_clock::from_time_t(std::time(nullptr))));
}

std::chrono::year_month_day LocalToday() { return LocalNow().Date(); }

}  // namespace quilbex::process
