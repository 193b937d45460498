// The host's clock: waiting a number of milliseconds (tests record the waits instead of
// sleeping), and its local time, the day a nightly snapshot is named by, the instant it
// was taken and the instants at which the periods of the lists begin.
#pragma once

#include <chrono>
#include <ctime>

namespace quilbex::process {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void WaitMs(int delay_ms) = 0;
};

class SystemClock : public Clock {
 public:
  void WaitMs(int delay_ms) override;
};

// An instant as the host's clock shows it: the local date and time, and how far local
// time then stood ahead of UTC (daylight saving time included).
struct LocalInstant {
  std::chrono::local_seconds local{};
  std::chrono::minutes utc_offset{0};

  std::chrono::sys_seconds Utc() const {
    return std::chrono::sys_seconds{local.time_since_epoch() - utc_offset};
  }
  std::chrono::year_month_day Date() const {
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(local)};
  }
  bool operator==(const LocalInstant&) const = default;
};

std::chrono::year_month_day LocalToday();
LocalInstant LocalNow();
// The instant `utc` as the host's clock shows it.
LocalInstant LocalInstantOf(std::chrono::sys_seconds utc);

// The instant at `time_of_day` local time on `date`, by the host's time zone and its
// daylight saving rules. A time the clocks skip (02:30 on the night they go forward) is
// taken as the time the clock then shows.
LocalInstant LocalInstantAt(std::chrono::year_month_day date, std::chrono::seconds time_of_day);

// The date of a broken-down local time.
std::chrono::year_month_day DateOf(const std::tm& local);
// The instant of a broken-down local time `local` that the host gave for `utc`.
LocalInstant InstantOf(const std::tm& local, std::time_t utc);

}  // namespace quilbex::process
