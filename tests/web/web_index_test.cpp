// The front page of the web directory: links that stay inside it, and escaping.
#include "web/web_index.h"

#include <gtest/gtest.h>

namespace quilbex::web {
namespace {

// Letters, digits and - _ . ~ stay, and every other byte in these cases becomes a percent code.
// The slash must be encoded, or "../X" would lead out of the directory; a bare ? or # would end
// the path, and a bare % would be read as the start of a code.
TEST(WebIndex, LinksAFileNameAsOnePathSegment) {
  struct Case {
    const char* name;
    const char* segment;
  };
  const Case cases[] = {
      {"BULL1", "BULL1"},
      {"TOP-10_A.~", "TOP-10_A.~"},
      {"A B", "A%20B"},
      {"A\"<>&'", "A%22%3C%3E%26%27"},
      {"?#%", "%3F%23%25"},
      {"../X", "..%2FX"},
      {"\xC3\xA9", "%C3%A9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinkSegment(c.name), c.segment);
  }
}

TEST(WebIndex, WithoutBulletinsOrBoardNameItSaysSo) {
  // A default board and no entries: the title falls back to a plain "Bulletins".
  const std::string page = ComposeWebIndex({}, {});
  EXPECT_NE(page.find("<title>Bulletins</title>"), std::string::npos);
  EXPECT_NE(page.find("No bulletin is active."), std::string::npos);
  EXPECT_EQ(page.find("href="), std::string::npos) << "no link where none is set";
}

TEST(WebIndex, EscapesEveryTextOfTheEntries) {
  WebBoard board;
  board.name = "\x01<b>";
  // The name is turned into UTF-8 before it is encoded, so the byte 0x82 becomes é and then
  // %C3%A9. The entry's title, not its name, is the text of the link.
  const std::string page = ComposeWebIndex(board, {{2, "\x82&", "Top <i>"}});
  EXPECT_NE(page.find("<h1>\u263a&lt;b&gt;</h1>"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"%C3%A9%26.html\">Top &lt;i&gt;</a>"), std::string::npos) << page;
  for (char c : page) {
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n') << "control byte " << int(c);
  }
}

}  // namespace
}  // namespace quilbex::web
