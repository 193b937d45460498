// Writes the bulletins: each active bulletin's .ANS file and its .MSG copy, into the
// board's bulletin directory.
#pragma once

#include <string>
#include <string_view>

#include "base/outcome.h"
#include "config/config_record.h"
#include "host/host_config.h"
#include "output/list_text.h"

namespace quilbex::output {

// The .ANS or .MSG (`extension`) of bulletin 1 to 5: the misc path followed directly by
// the file name, as the board names it.
std::string BulletinFileName(const host::HostDirectories& directories,
                             const config::ConfigRecord& config, int bulletin,
                             std::string_view extension);

// Why bulletin `bulletin` cannot be written under its file name in QUILBEX.CFG, or "".
std::string CheckBulletinFileName(int bulletin, const std::string& name);

// Why the bulletin directory cannot take any bulletin (an unmapped drive, a directory
// that does not exist), naming the misc path it came from; "" when it may.
std::string CheckBulletinDirectory(const host::HostDirectories& directories);

// Writes bulletins 1 to 5 that are active, from the composed lists. A bulletin that
// cannot be written is reported and the others are still written.
console::Outcome WriteBulletins(const config::ConfigRecord& config,
                                const host::HostDirectories& directories,
                                const ListTexts& lists);

}  // namespace quilbex::output
