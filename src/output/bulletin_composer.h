// The .ANS bytes of each bulletin, put together from the lists of its sub-bulletins.
#pragma once

#include <string>

#include "config/config_record.h"
#include "output/list_text.h"

namespace quilbex::output {

// The .ANS bytes of bulletin 1..5: ESC "[2J", then the lists of its sub-bulletins,
// always A to E.
std::string ComposeBulletin(const config::ConfigRecord& config, int bulletin,
                            const ListTexts& lists);

}  // namespace quilbex::output
