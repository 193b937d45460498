// Writes the bulletins: each active bulletin's .ANS file and its .MSG copy, into the
// board's bulletin directory.
#pragma once

#include "base/outcome.h"
#include "config/config_record.h"
#include "host/host_config.h"
#include "output/list_text.h"

namespace quilbex::output {

// Writes bulletins 1 to 5 that are active, from the composed lists. A bulletin that
// cannot be written is reported and the others are still written.
console::Outcome WriteBulletins(const config::ConfigRecord& config,
                                const host::HostDirectories& directories,
                                const ListTexts& lists);

}  // namespace quilbex::output
