// Writes the bulletins: each active bulletin's .ANS file and its .MSG copy, into the
// board's bulletin directory.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "base/outcome.h"
#include "config/config_record.h"
#include "files/files.h"
#include "host/host_config.h"
#include "output/list_text.h"

namespace quilbex::output {

// The .ANS or .MSG (`extension`) of bulletin 1 to 5: the misc path followed directly by
// the file name, as the board names it.
std::string BulletinFileName(const host::HostDirectories& directories,
                             const config::ConfigRecord& config, int bulletin,
                             std::string_view extension);

// "" when `name` can name bulletin 1..5's files, else why not ("Bulletin 2 not written:
// ..."). An empty name would write the hidden files ".ANS" and ".MSG"; a control character
// (a NUL that cut the name, or DEL) names no file a sysop can see or mean.
std::string CheckBulletinFileName(int bulletin, const std::string& name);

// Why the bulletin directory cannot take any bulletin (an unmapped drive, a directory
// that does not exist), naming the misc path it came from; "" when it may.
std::string CheckBulletinDirectory(const host::HostDirectories& directories);

// Writes bulletins 1 to 5 that are active, from the composed lists. A bulletin that
// cannot be written is reported and the others are still written.
console::Outcome WriteBulletins(const config::ConfigRecord& config,
                                const host::HostDirectories& directories,
                                const ListTexts& lists);

// Commits `replacement`, whose groups are bulletins 1..5, and gives what failed: `failed`
// holds each bulletin's failure so far ("" for none), a failed commit is added where none
// stands (in the words of `describe`), and all are joined by "; ".
console::Outcome CommitBulletinFiles(
    console::FileReplacement& replacement, std::array<std::string, config::kBulletinCount>& failed,
    const std::function<std::string(const console::FileReplacement::Failure&)>& describe);

}  // namespace quilbex::output
