// Writes every active bulletin also as NAME.html and NAME.json into the board's web
// directory, when it has one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "output/bulletin_model.h"
#include "web/web_board.h"

namespace quilbex::web {

// The path of the web file of `file_name` (code page 437) with `extension` (".html").
std::string WebFilePath(const std::string& web_directory, std::string_view file_name,
                        std::string_view extension);

// The name of the board's front page in the web directory.
inline constexpr const char* kIndexFileName = "index.html";
inline constexpr std::string_view kIndexStem = "index";  // its name without ".html"

// Writes the web files of each bulletin of `model` (the active ones) into `web_directory`
// (a path of this machine, which must be a directory), and index.html naming them, each file
// replaced whole, keeping its owner and mode, and left with its date when unchanged. An
// empty `web_directory` writes nothing. A bulletin whose files cannot be written is
// reported, left off the index, and the others are still written.
Result<void> WriteWebPages(const output::BulletinModel& model, const std::string& web_directory,
                           const WebBoard& board);

// What WriteWebPages would refuse of `config`'s active bulletins in `web_directory`,
// found without writing: one line per cause, in the words of the run ("" none). With
// `with_feed` (a run that keeps a history writes feed.xml too) the feed is asked after.
std::vector<std::string> CheckWebPages(const std::string& web_directory,
                                       const config::ConfigRecord& config, bool with_feed);

}  // namespace quilbex::web
