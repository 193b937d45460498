// Today's local date on Windows.
#include "process/local_date.h"

namespace quilbex::process {

std::chrono::year_month_day LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_s(&local, &now);
  return DateOf(local);
}

}  // namespace quilbex::process
