// The .ANS and .MSG bytes of each bulletin, put together from the lists of its
// sub-bulletins.
#pragma once

#include <string>

#include "config/config_record.h"
#include "output/list_text.h"

namespace quilbex::output {

// The .ANS bytes of bulletin 1..5: ESC "[2J", then the lists of its sub-bulletins,
// always A to E.
std::string ComposeBulletin(const config::ConfigRecord& config, int bulletin,
                            const ListTexts& lists);

// The .MSG bytes of bulletin 1..5 from the .MSG text of each list: "@7", then those
// lists, always A to E; "@7" CR LF when it holds none. They are the .ANS bytes of
// ComposeBulletin converted: a bulletin's first line is the top of a header box (colour
// sequences and glyphs), so its clear screen turns into "@7" and nothing else changes.
std::string ComposeMessageBulletin(const config::ConfigRecord& config, int bulletin,
                                   const ListTexts& message_lists);

}  // namespace quilbex::output
