// The Atom feed: its identity, its entries in order, and every text escaped.
#include "web/web_feed.h"

#include <gtest/gtest.h>

#include "web/web_board.h"

namespace quilbex::web {
namespace {

// The board gives the feed its title, id and time, and each entry brings its own instant, clock
// offset, night and first places. Without a link the ids are built from the board's name, turned
// into UTF-8 and percent-encoded, so the byte 0x01 becomes ☺ and then %E2%98%BA. Feed readers tell
// entries apart by id, so a change to the id format would make old nights look new.
TEST(WebFeed, HoldsEachNightAsAnEntryWithEveryTextEscaped) {
  WebBoard board;
  board.name = "Joe's <BBS> & \x01";
  board.made = std::chrono::sys_seconds{std::chrono::seconds{1798929005}};  // 2027-01-02 22:30:05 UTC
  const std::vector<FeedEntry> entries = {
      {board.made, 0, "2027-01-02", {{"Top <Callers>", "EVE & \"CO\""}, {"Top Posters", ""}}},
      {board.made - std::chrono::hours{24}, -300, "2027-01-01", {{"Top Uploaders", "ANN"}}},
  };
  const std::string feed = ComposeFeed(board, entries);
  // An XML declaration is valid only at the very start of a document, hence the match at position
  // 0.
  EXPECT_EQ(feed.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                       "<title>Joe&#39;s &lt;BBS&gt; &amp; \u263a: new first places</title>\n"
                       "<id>urn:quilbex:first-places:Joe%27s%20%3CBBS%3E%20%26%20%E2%98%BA</id>\n"
                       "<updated>2027-01-02T22:30:05+00:00</updated>\n",
                       0),
            0u)
      << feed;
  // The entry's id is the feed's id with the night added. An empty name, as for Top Posters, is
  // written as "nobody".
  EXPECT_NE(feed.find("<entry>\n<title>New first places on 2027-01-02</title>\n"
                      "<id>urn:quilbex:first-places:Joe%27s%20%3CBBS%3E%20%26%20%E2%98%BA:2027-01-02</id>\n"
                      "<updated>2027-01-02T22:30:05+00:00</updated>\n"
                      "<link rel=\"alternate\" href=\"index.html\"/>\n"
                      "<content type=\"text\">Top &lt;Callers&gt;: EVE &amp; &quot;CO&quot;. "
                      "Top Posters: nobody.</content>\n</entry>\n"),
            std::string::npos)
      << feed;
  EXPECT_LT(feed.find("2027-01-02</title>"), feed.find("2027-01-01</title>")) << "newest first";
  EXPECT_NE(feed.find("<updated>2027-01-01T17:30:05-05:00</updated>"), std::string::npos);
  EXPECT_EQ(feed.substr(feed.size() - 8), "</feed>\n");
  for (char c : feed) {
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n') << "control byte " << int(c);
  }
  // Once a link is set, the feed's id is that link with a fragment and no longer depends on the
  // name. The call also shows that a feed without entries is still composed.
  board.link = "telnet://bbs.example.org";
  EXPECT_NE(ComposeFeed(board, {}).find("<id>telnet://bbs.example.org#first-places</id>"),
            std::string::npos);
}

}  // namespace
}  // namespace quilbex::web
