// The real clock's waits, and local dates and instants from the host's broken-down local
// time.
#include "process/local_date.h"

#include <thread>

namespace quilbex::process {

void SystemClock::WaitMs(int delay_ms) {
  if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
}

std::chrono::year_month_day DateOf(const std::tm& local) {
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

LocalInstant InstantOf(const std::tm& local, std::time_t utc) {
  using namespace std::chrono;
  const local_seconds wall = local_days{DateOf(local)} + hours{local.tm_hour} +
                             minutes{local.tm_min} + seconds{local.tm_sec};
  const sys_seconds at = time_point_cast<seconds>(system_clock::from_time_t(utc));
  return {wall, duration_cast<minutes>(wall.time_since_epoch() - at.time_since_epoch())};
}

LocalInstant LocalInstantAt(std::chrono::year_month_day date, std::chrono::seconds time_of_day) {
  using namespace std::chrono;
  std::tm wanted{};
  wanted.tm_year = static_cast<int>(date.year()) - 1900;
  wanted.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  wanted.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  wanted.tm_hour = static_cast<int>(time_of_day.count() / 3600);
  wanted.tm_min = static_cast<int>(time_of_day.count() / 60 % 60);
  wanted.tm_sec = static_cast<int>(time_of_day.count() % 60);
  wanted.tm_isdst = -1;  // the host's rules say whether daylight saving time holds then
  const std::time_t utc = std::mktime(&wanted);  // normalises `wanted` to the time shown
  return InstantOf(wanted, utc);
}

LocalInstant LocalNow() {
  // time() is what the host's tools (and a faked clock) agree on.
  return LocalInstantOf(std::chrono::time_point_cast<std::chrono::seconds>(
      std::chrono::system_clock::from_time_t(std::time(nullptr))));
}

std::chrono::year_month_day LocalToday() { return LocalNow().Date(); }

}  // namespace quilbex::process
