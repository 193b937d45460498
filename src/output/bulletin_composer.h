// The .ANS bytes of each bulletin, put together from the list files of its sub-bulletins.
#pragma once

#include <string>
#include <string_view>

#include "config/config_record.h"
#include "console/files.h"
#include "console/outcome.h"
#include "host/host_config.h"

namespace quilbex::output {

// The .ANS bytes of bulletin 1..5: ESC "[2J", then the list files of its sub-bulletins,
// always A to E, read from the current directory. Fails naming a list file that cannot
// be read.
console::Outcome ComposeBulletin(const config::ConfigRecord& config, int bulletin,
                                 std::string& ans_bytes);

// Copies every line of `text` to the end of `out`, each ended by CR LF. At least one line
// is copied, so empty text adds CR LF; a lone LF is data.
void AppendTextLines(std::string& out, std::string_view text);

// AppendTextLines with the bytes of the file at `path`.
console::FileResult AppendTextFile(std::string& out, const std::string& path);

}  // namespace quilbex::output
