// The times the web files give.
#include "web/web_board.h"

#include <cstdio>

namespace quilbex::web {

namespace {

// Turns a UTC instant and an offset in minutes into text, for machines and for readers. LocalOf
// shifts the instant and splits it into date, minutes and seconds; Date and Offset write the outer
// parts, and the two public functions add the time between them.
struct LocalClock {
  std::chrono::year_month_day date;
  long long minutes_of_day;
  long long seconds;
};

LocalClock LocalOf(std::chrono::sys_seconds utc, int utc_offset_minutes) {
  const std::chrono::sys_seconds local = utc + std::chrono::minutes(utc_offset_minutes);
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(local);
  // With 22:21:45 UTC and +60 this is 84105 seconds: minute 1401 of the day, which is 23:21, and
  // 45 seconds.
  const long long in_day = (local - day).count();
  return {std::chrono::year_month_day{day}, in_day / 60, in_day % 60};
}

std::string Offset(int minutes, const char* utc_text) {
  if (minutes == 0 && utc_text != nullptr) return utc_text;
  char text[8];
  // The sign is written separately, since the remainder of a negative number is negative too: -330
  // becomes 330 and gives "-05:30".
  const int magnitude = minutes < 0 ? -minutes : minutes;
  std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', magnitude / 60 % 100,
                magnitude % 60);
  return text;
}

std::string Date(const std::chrono::year_month_day& date) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace

std::string Rfc3339Time(std::chrono::sys_seconds utc, int utc_offset_minutes) {
  const LocalClock local = LocalOf(utc, utc_offset_minutes);
  char text[64];
  std::snprintf(text, sizeof text, "T%02lld:%02lld:%02lld", local.minutes_of_day / 60,
                local.minutes_of_day % 60, local.seconds);
  // An offset of zero is written "+00:00" here, while ReadableTime says "UTC".
  return Date(local.date) + text + Offset(utc_offset_minutes, nullptr);
}

std::string ReadableTime(std::chrono::sys_seconds utc, int utc_offset_minutes) {
  const LocalClock local = LocalOf(utc, utc_offset_minutes);
  char text[64];
  std::snprintf(text, sizeof text, " %02lld:%02lld ", local.minutes_of_day / 60,
                local.minutes_of_day % 60);
  return Date(local.date) + text + (utc_offset_minutes == 0 ? "UTC" : Offset(utc_offset_minutes, nullptr));
}

}  // namespace quilbex::web
