// Writes the bulletins: each active bulletin's .ANS file and its .MSG copy, into the
// board's bulletin directory.
#pragma once

#include <array>
#include <vector>

#include "base/outcome.h"
#include "files/files.h"
#include "config/config_record.h"
#include "host/host_config.h"
#include "output/list_text.h"

namespace quilbex::output {

// Writes bulletins 1 to 5 that are active, from the composed lists. A bulletin that
// cannot be written is reported and the others are still written.
console::Outcome WriteBulletins(const config::ConfigRecord& config,
                                const host::HostDirectories& directories,
                                const ListTexts& lists);

// The lists each bulletin 1..5 is made of, at [0]..[4]: bulletins whose lists count
// another period, or carry titles of their own, hold other lists.
using BulletinLists = std::array<const ListTexts*, config::kBulletinCount>;

console::Outcome WriteBulletins(const config::ConfigRecord& config,
                                const host::HostDirectories& directories,
                                const BulletinLists& lists);

// The same, the bulletins committed together with what `replacement` already holds in
// groups above 5 (a night's snapshot): all their files reach the disk with one wait. The
// failures of those groups are left in `other_failures`.
console::Outcome WriteBulletins(const config::ConfigRecord& config,
                                const host::HostDirectories& directories,
                                const BulletinLists& lists,
                                console::FileReplacement& replacement,
                                std::vector<console::FileReplacement::Failure>& other_failures);

}  // namespace quilbex::output
