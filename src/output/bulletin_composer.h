// The .ANS and .MSG bytes of each bulletin, put together from the lists of its
// sub-bulletins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"
#include "output/list_text.h"

namespace quilbex::output {

// A bulletin's bytes as the pieces they are made of, one after the other: they point into
// the lists they were made from, so bulletins that show the same lists hold them once.
using BulletinPieces = std::vector<std::string_view>;

// The .ANS bytes of bulletin 1..5: ESC "[2J", then the lists of its sub-bulletins,
// always A to E.
BulletinPieces BulletinPiecesOf(const config::ConfigRecord& config, int bulletin,
                                const ListTexts& lists);

// The .MSG bytes of bulletin 1..5 from the .MSG text of each list: "@7", then those
// lists, always A to E; "@7" CR LF when it holds none. They are the .ANS bytes of
// BulletinPiecesOf converted: a bulletin's first line is the top of a header box (colour
// sequences and glyphs), so its clear screen turns into "@7" and nothing else changes.
BulletinPieces MessagePiecesOf(const config::ConfigRecord& config, int bulletin,
                               const ListTexts& message_lists);

// The same bytes joined.
std::string ComposeBulletin(const config::ConfigRecord& config, int bulletin,
                            const ListTexts& lists);
std::string ComposeMessageBulletin(const config::ConfigRecord& config, int bulletin,
                                   const ListTexts& message_lists);

}  // namespace quilbex::output
