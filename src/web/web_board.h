// What every web file of a board says besides its lists: the board's name, where a
// visitor reaches it, and when the lists were made.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "web/web_feed.h"

namespace quilbex::web {

struct WebBoard {
  std::string name;  // code page 437; empty when none is set
  std::string link;  // "telnet://..." or "https://..."; empty when none is set
  std::chrono::sys_seconds made{};
  int utc_offset_minutes = 0;  // of the host's clock when the lists were made
  // The nights whose first places changed, newest first, where the history is kept: the
  // web directory then also holds feed.xml.
  std::optional<std::vector<FeedEntry>> feed;
};

// "2027-01-02T23:21:45+01:00": an instant as RFC 3339 gives it, with its UTC offset.
std::string Rfc3339Time(std::chrono::sys_seconds utc, int utc_offset_minutes);

// "2027-01-02 23:21 +01:00", the same instant for a reader.
std::string ReadableTime(std::chrono::sys_seconds utc, int utc_offset_minutes);

}  // namespace quilbex::web
