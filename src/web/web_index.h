// The front page of a board's web directory, index.html: the board's name, each active
// bulletin with its lists' titles and links to its page and JSON, when the lists were
// made, and where to call the board.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web/web_board.h"

namespace quilbex::web {

struct IndexEntry {
  int bulletin = 0;        // 1..5
  std::string file_name;   // code page 437, as QUILBEX.CFG holds it
  std::string title;       // UTF-8: the lists' titles, as the bulletin's page is called
};

// `name` (UTF-8) as one path segment of a link: every byte but letters, digits and
// "-._~" written as %XX.
std::string LinkSegment(std::string_view name);

// The whole page, UTF-8: no script, no outside resource; the bulletins in `entries` order.
std::string ComposeWebIndex(const WebBoard& board, const std::vector<IndexEntry>& entries);

}  // namespace quilbex::web
