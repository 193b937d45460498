// Writes the bulletins: each active bulletin's .ANS file and its .MSG copy, into the
// board's bulletin directory.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "config/config_record.h"
#include "files/files.h"
#include "host/host_config.h"
#include "output/bulletin_model.h"

namespace quilbex::output {

// The .ANS or .MSG (`extension`) of bulletin 1 to 5: the misc path followed directly by
// the file name, as the board names it.
std::string BulletinFileName(const host::HostDirectories& directories,
                             const config::ConfigRecord& config, int bulletin,
                             std::string_view extension);

// Succeeds when `name` can name bulletin 1..5's files, else says why not ("Bulletin 2 not
// written: ..."). An empty name would write the hidden files ".ANS" and ".MSG"; a control character
// (a NUL that cut the name, or DEL) names no file a sysop can see or mean.
Result<void> CheckBulletinFileName(int bulletin, const std::string& name);

// Why the bulletin directory cannot take any bulletin (an unmapped drive, a directory
// that does not exist), naming the misc path it came from; a success when it may.
Result<void> CheckBulletinDirectory(const host::HostDirectories& directories);

// Why no bulletin can be made in the bulletin directory this user works as (it is not a
// directory, or the rights are missing), naming it and the misc path; one answer for
// every bulletin file there. A success when files can be made there.
Result<void> CheckBulletinDirectoryTakesFiles(const host::HostDirectories& directories);

// Writes the bulletins of `model` (the active ones), each its .ANS and .MSG bytes, into
// the bulletin directory. A bulletin that cannot be written is reported and the others
// are still written. They are committed together with what `replacement` already holds
// in groups above 5 (a night's snapshot): all their files reach the disk with one wait.
// The failures of those groups are left in `other_failures`.
Result<void> WriteBulletins(const BulletinModel& model, const host::HostDirectories& directories,
                            files::FileReplacement& replacement,
                            std::vector<files::FileReplacement::Failure>& other_failures);

// How each bulletin 1..5's preparation went, at [0]..[4].
using BulletinOutcomes = std::array<Result<void>, config::kBulletinCount>;

// Commits `replacement`, whose groups 1..5 are bulletins, and gives what failed: `failed`
// holds each bulletin's outcome so far, a failed commit is added where none failed before
// (in the words of `describe`), one line each. Failures of other groups go to
// `other_failures` when given.
Result<void> CommitBulletinFiles(
    files::FileReplacement& replacement, BulletinOutcomes& failed,
    const std::function<std::string(const files::FileReplacement::Failure&)>& describe,
    std::vector<files::FileReplacement::Failure>* other_failures = nullptr);

}  // namespace quilbex::output
