// Writes the web page and JSON of every active bulletin.
#include "web/web_writer.h"

#include <array>
#include <vector>

#include "dos_names/dos_path.h"
#include "files/files.h"
#include "output/bulletin_composer.h"
#include "output/bulletin_writer.h"
#include "output/caller_screen.h"
#include "web/list_json.h"
#include "web/web_page.h"

namespace quilbex::web {

namespace {

std::vector<const output::ListRows*> ListsOf(const config::ConfigRecord& config, int bulletin,
                                             const output::ListRowsTable& lists) {
  std::vector<const output::ListRows*> shown;
  // A to E, as the bulletin shows them.
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    if (config.HasSubBulletin(bulletin, k)) shown.push_back(&lists[static_cast<std::size_t>(k - 1)]);
  }
  return shown;
}

// A bulletin's name is a plain DOS file name; one that holds a separator or a drive would
// put its web files outside the web directory.
bool NamesFileInDirectory(const std::string& name) {
  return name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

}  // namespace

WebFiles ComposeWebFiles(const config::ConfigRecord& config, int bulletin,
                         const output::ListTexts& texts, const output::ListRowsTable& lists) {
  const std::string name = config.FileName[static_cast<std::size_t>(bulletin - 1)].Text();
  const std::vector<const output::ListRows*> shown = ListsOf(config, bulletin, lists);
  WebFiles files;
  files.html = ComposeWebPage(
      name, output::PaintCallerScreen(output::ComposeBulletin(config, bulletin, texts)), shown);
  files.json = ComposeListJson(bulletin, name, shown);
  return files;
}

Result<void> WriteWebPages(const config::ConfigRecord& config,
                               const std::string& web_directory,
                               const output::ListTexts& texts,
                               const output::ListRowsTable& lists) {
  if (web_directory.empty()) return Result<void>{};
  // Every page is reached from the directory as given, one name at a time, so a link on
  // the way is followed only where the run may follow it; the absolute form is for the
  // message alone.
  const std::string& directory = web_directory;
  if (Result<void> checked = files::CheckDirectory(web_directory); !checked) {
    return quilbex::Failure(
        "Web directory " + dos_names::PathInMessage(web_directory) + " (" +
        dos_names::PathInMessage(files::AbsolutePath(web_directory)) + ") " +
        checked.error().reason +
        "; create it, or set [web] directory in quilbex.toml to an existing directory. No "
        "web page was written");
  }

  std::array<std::string, config::kBulletinCount> failed;
  files::FileReplacement replacement;
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    if (config.Active[static_cast<std::size_t>(bulletin - 1)] == 0) continue;
    const std::string name = config.FileName[static_cast<std::size_t>(bulletin - 1)].Text();
    // A name the bulletins refuse is reported with them, once.
    if (!output::CheckBulletinFileName(bulletin, name)) continue;
    std::string& text = failed[static_cast<std::size_t>(bulletin - 1)];
    if (!NamesFileInDirectory(name)) {
      text = "Web page of bulletin " + std::to_string(bulletin) + " not written: its file name " +
             name + " holds a directory separator or a drive; set a plain name with QUILBEX /C";
      continue;
    }
    const WebFiles files = ComposeWebFiles(config, bulletin, texts, lists);
    const std::string base = directory + "/" + Cp437TextToUtf8(name);
    const std::array<std::pair<std::string, const std::string*>, 2> outputs = {{
        {base + ".html", &files.html},
        {base + ".json", &files.json},
    }};
    for (const auto& [path, bytes] : outputs) {
      if (Result<void> prepared = replacement.Prepare(bulletin, path, *bytes); !prepared) {
        // The JSON stays with the page it was made with.
        replacement.Abandon(bulletin);
        const bool refused = prepared.error().fault == Fault::kNotAFile ||
                             prepared.error().fault == Fault::kBrokenLink;
        text = "Web page of bulletin " + std::to_string(bulletin) + " file " +
               dos_names::PathInMessage(path) + (refused ? " " : " cannot be written: ") +
               prepared.error().reason;
        break;
      }
    }
  }
  return output::CommitBulletinFiles(
      replacement, failed, [](const files::FileReplacement::Failure& failure) {
        return "Web page of bulletin " + std::to_string(failure.group) + " file " +
               dos_names::PathInMessage(failure.path) + " cannot be written: " + failure.reason;
      });
}

}  // namespace quilbex::web
