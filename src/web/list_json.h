// The lists of a bulletin as JSON, for a board's web site to show in its own way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/list_text.h"
#include "web/web_board.h"

namespace quilbex::web {

// {"bulletin": 1, "name": "BULL1", "board": "The Board" or null, "generated_at":
// "2027-01-02T23:21:45+01:00", "lists": [{"letter": "A", "title": ..., "statistic":
// "uploaded_kilobytes", "period": ..., "since": ..., "until": ... (only for a period list;
// "since" null where its start is not known, "until" the lists' making where it counts
// to it), "rows": [{"rank": 1, "name":
// "SYSOP" or null for an empty rank, "value": 1234, "text": "1234K", "line": " 1. SYSOP...
// 1234K", "movement": 2 (up two places since the night before; 0 unchanged, -1 down one,
// "new": not on that night's list; only where the history holds that night)}, ...]},
// ...]}. Every text is UTF-8 from code page 437, glyph for glyph.
std::string ComposeListJson(int bulletin, std::string_view file_name,
                            const std::vector<const output::ListRows*>& lists,
                            const WebBoard& board = {});

}  // namespace quilbex::web
