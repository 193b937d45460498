// Writes every active bulletin also as NAME.html and NAME.json into the board's web
// directory, when it has one.
#pragma once

#include <string>

#include "base/result.h"
#include "config/config_record.h"
#include "output/list_text.h"
#include "web/web_board.h"

namespace quilbex::web {

// The web files of one bulletin.
struct WebFiles {
  std::string html;
  std::string json;
};

// Bulletin 1..5's page and JSON, made from the same lists as its .ANS.
WebFiles ComposeWebFiles(const config::ConfigRecord& config, int bulletin,
                         const output::ListTexts& texts, const output::ListRowsTable& lists,
                         const WebBoard& board = {});

// The lists some bulletins show: `config` holds those bulletins active and the lists'
// titles.
struct WebLists {
  const config::ConfigRecord* config;
  const output::ListTexts* texts;
  const output::ListRowsTable* lists;
};

// The path of the web file of `file_name` (code page 437) with `extension` (".html").
std::string WebFilePath(const std::string& web_directory, std::string_view file_name,
                        std::string_view extension);

// The name of the board's front page in the web directory.
inline constexpr const char* kIndexFileName = "index.html";

// Writes the web files of each bulletin active in `groups` into `web_directory` (a path
// of this machine, which must be a directory), and index.html naming them, each file
// replaced whole, keeping its owner and mode, and left with its date when unchanged. An
// empty `web_directory` writes nothing. A bulletin whose files cannot be written is
// reported, left off the index, and the others are still written.
Result<void> WriteWebPages(const std::string& web_directory, const WebBoard& board,
                           const std::vector<WebLists>& groups);

}  // namespace quilbex::web
