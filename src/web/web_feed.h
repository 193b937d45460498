// feed.xml: an Atom feed with one entry per night whose first places changed, for a
// board's visitors to follow in a feed reader.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quilbex::web {

struct WebBoard;

inline constexpr const char* kFeedFileName = "feed.xml";

// A list whose first place went to another user that night.
struct FirstPlace {
  std::string list;  // the list's heading, UTF-8
  std::string name;  // the new first's name as the lists show it (code page 437); empty: nobody
};

// One night whose first places changed.
struct FeedEntry {
  std::chrono::sys_seconds taken{};  // when that night's lists were made
  int utc_offset_minutes = 0;
  std::string date;                  // "2027-01-02", local
  std::vector<FirstPlace> changed;
};

// The whole feed, UTF-8 XML, its entries newest first as given.
std::string ComposeFeed(const WebBoard& board, const std::vector<FeedEntry>& entries);

}  // namespace quilbex::web
