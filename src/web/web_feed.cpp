// The Atom feed of the nights whose first places changed.
#include "web/web_feed.h"

#include "web/web_board.h"
#include "web/web_index.h"
#include "web/web_page.h"
#include "web/web_writer.h"

namespace quilbex::web {

// Writes the Atom feed in one pass: first the feed's own title, id and time, then an entry for
// each night in the order given. The entry ids extend the feed's id with the date, so a reader
// recognises a night it has seen, and two entries must not share a date. Changing the board's
// link, or its name where no link is set, changes all the ids.
std::string ComposeFeed(const WebBoard& board, const std::vector<FeedEntry>& entries) {
  const std::string board_name = board.name.empty() ? "Bulletins" : Cp437TextToUtf8(board.name);
  // The feed's identity stays the same night after night: the board's own address where
  // one is set, otherwise its name.
  const std::string id = !board.link.empty()
                             ? board.link + "#first-places"
                             : "urn:quilbex:first-places:" + LinkSegment(board_name);
  std::string feed =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
      "<title>";
  AppendEscaped(feed, board_name + ": new first places");
  feed += "</title>\n<id>";
  AppendEscaped(feed, id);
  feed += "</id>\n<updated>" + Rfc3339Time(board.made, board.utc_offset_minutes) +
          "</updated>\n<link rel=\"alternate\" href=\"" + std::string(kIndexFileName) +
          "\"/>\n<author><name>";
  AppendEscaped(feed, board_name);
  feed += "</name></author>\n";
  for (const FeedEntry& entry : entries) {
    std::string text;
    for (const FirstPlace& place : entry.changed) {
      // Two changes read "A: SYSOP. B: nobody. "; the space left at the end is taken off below.
      text += place.list + ": " + (place.name.empty() ? "nobody" : Cp437TextToUtf8(place.name)) + ". ";
    }
    if (!text.empty()) text.pop_back();
    feed += "<entry>\n<title>New first places on " + entry.date + "</title>\n<id>";
    AppendEscaped(feed, id + ":" + entry.date);
    // A night keeps its own time and offset, so its entry stays the same when the feed is written
    // again.
    feed += "</id>\n<updated>" + Rfc3339Time(entry.taken, entry.utc_offset_minutes) +
            "</updated>\n<link rel=\"alternate\" href=\"" + std::string(kIndexFileName) +
            "\"/>\n<content type=\"text\">";
    AppendEscaped(feed, text);
    feed += "</content>\n</entry>\n";
  }
  feed += "</feed>\n";
  return feed;
}

}  // namespace quilbex::web
