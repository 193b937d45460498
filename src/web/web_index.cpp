// The front page of a board's web directory.
#include "web/web_index.h"

#include "web/web_feed.h"
#include "web/web_page.h"

namespace quilbex::web {

namespace {

// Builds the HTML front page that links each bulletin's page and JSON file, with the feed and the
// board's address where they are set. LinkSegment makes a name fit for a URL by percent-encoding
// each byte IsUnreserved turns down. ComposeWebIndex joins the head, style sheet and links,
// escaping the texts it puts in the body.
bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::string StyleSheet() {
  return "html{background:#000}"
         "body{margin:0;padding:1em;background:#000;color:#aaa;font:16px \"DejaVu Sans Mono\","
         "\"Liberation Mono\",Consolas,monospace}"
         "main{max-width:80ch;margin:0 auto}"
         "h1{color:" + std::string(kDosColorHex[15]) + ";font-size:1.6em;overflow-wrap:anywhere}"
         "a{color:" + std::string(kDosColorHex[11]) + "}"
         "ul{list-style:none;padding:0}"
         "li{margin:.6em 0;overflow-wrap:anywhere}"
         ".json{font-size:.85em;margin-left:.5em}";
}

}  // namespace

std::string LinkSegment(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string segment;
  for (char c : name) {
    if (IsUnreserved(c)) {
      segment += c;
    } else {
      // A plain char may be negative, and shifting it would then give a negative index into kHex.
      const auto byte = static_cast<unsigned char>(c);
      segment += '%';
      segment += kHex[byte >> 4];
      segment += kHex[byte & 0x0F];
    }
  }
  return segment;
}

std::string ComposeWebIndex(const WebBoard& board, const std::vector<IndexEntry>& entries) {
  const std::string board_name = board.name.empty() ? "Bulletins" : Cp437TextToUtf8(board.name);
  std::string page = PageHead(board_name, StyleSheet()) + "<main>\n<h1>";
  AppendEscaped(page, board_name);
  page += "</h1>\n<p>Lists made " + MadeTime(board) + "</p>\n";
  // An empty list would leave a bare <ul>, so a sentence takes its place.
  if (entries.empty()) {
    page += "<p>No bulletin is active.</p>\n";
  } else {
    page += "<ul>\n";
    for (const IndexEntry& entry : entries) {
      // Converted before encoding, so the link carries UTF-8 bytes: é, a single byte in code page
      // 437, becomes %C3%A9. The extension is added after it.
      const std::string file = LinkSegment(Cp437TextToUtf8(entry.file_name));
      page += "<li><a href=\"" + file + ".html\">";
      AppendEscaped(page, entry.title);
      page += "</a><a class=\"json\" href=\"" + file + ".json\">JSON</a></li>\n";
    }
    page += "</ul>\n";
  }
  // Tests whether a feed is kept, not whether it has entries: an empty one is still linked.
  if (board.feed) {
    page += "<p><a href=\"" + std::string(kFeedFileName) + "\">New first places, as a feed</a></p>\n";
  }
  if (!board.link.empty()) {
    // The link was checked when quilbex.toml was read: telnet or https, nothing to escape;
    // escaped all the same, as every text of a page is.
    page += "<p><a href=\"";
    AppendEscaped(page, board.link);
    page += "\">Call the board: ";
    AppendEscaped(page, board.link);
    page += "</a></p>\n";
  }
  page += "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace quilbex::web
