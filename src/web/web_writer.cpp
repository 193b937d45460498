// Writes the web page and JSON of every active bulletin.
#include "web/web_writer.h"

#include <array>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/message_text.h"
#include "config/command_name.h"
#include "dos_names/dos_path.h"
#include "files/files.h"
#include "output/bulletin_writer.h"
#include "web/list_json.h"
#include "web/web_feed.h"
#include "web/web_index.h"
#include "web/web_page.h"

namespace quilbex::web {

namespace {

// The web files of one bulletin.
struct WebFiles {
  std::string html;
  std::string json;
};

// A bulletin's page and JSON, made from the same composition as its .ANS.
WebFiles ComposeWebFiles(const std::string& name, const output::ComposedBulletin& bulletin,
                         const WebBoard& board) {
  WebFiles files;
  files.html = ComposeWebPage(name, output::CallerScreen(bulletin), bulletin.shown, board);
  files.json = ComposeListJson(bulletin.bulletin, name, bulletin.shown, board);
  return files;
}

// A bulletin's name is a plain DOS file name; one that holds a separator or a drive would
// put its web files outside the web directory.
bool NamesFileInDirectory(const std::string& name) {
  return name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

// The index's group in the replacement it shares with the bulletins' pages (1..5).
constexpr int kIndexGroup = 7;

// Why `web_directory` takes no page at all, in the sysop's words; a success when it may.
Result<void> CheckWebDirectory(const std::string& web_directory) {
  if (Result<void> checked = files::CheckDirectory(web_directory); !checked) {
    if (checked.error().fault == Fault::kBrokenLink) {
      return quilbex::Failure("Web directory " + dos_names::PathInMessage(web_directory) + " " +
                              checked.error().reason +
                              "; it was left as it is, and no web page was written");
    }
    return quilbex::Failure(
        "Web directory " + dos_names::PathInMessage(web_directory) + " (" +
        dos_names::PathInMessage(files::AbsolutePath(web_directory)) + ") " +
        checked.error().reason +
        "; create it, or set [web] directory in quilbex.toml to an existing directory. No "
        "web page was written");
  }
  return Result<void>{};
}

// The page and JSON of bulletin 1..5 in `web_directory`, or why it has none there.
Result<std::array<std::string, 2>> WebFilePaths(const std::string& web_directory, int bulletin,
                                                const std::string& name) {
  if (!NamesFileInDirectory(name)) {
    return quilbex::Failure("Web page of bulletin " + std::to_string(bulletin) +
                            " not written: its file name " + base::TextInMessage(name) +
                            " holds a directory separator or a drive; set a plain name with " +
                            config::ConfigurationCommand());
  }
  // The front page takes index.html; a bulletin of that name, in any case (Windows and
  // many shares match names so), would lose its page to it.
  if (base::UpperAscii(name) == base::UpperAscii(kIndexStem)) {
    return quilbex::Failure("Web page of bulletin " + std::to_string(bulletin) +
                            " not written: its file name " + base::TextInMessage(name) +
                            " would make it " + std::string(kIndexFileName) +
                            ", the front page of the web directory; give the bulletin another "
                            "name with " +
                            config::ConfigurationCommand());
  }
  return std::array<std::string, 2>{WebFilePath(web_directory, name, ".html"),
                                    WebFilePath(web_directory, name, ".json")};
}

std::string DescribeWebFileFailure(int bulletin, const std::string& path, const Error& error) {
  const bool refused = error.fault == Fault::kNotAFile || error.fault == Fault::kBrokenLink;
  return "Web page of bulletin " + std::to_string(bulletin) + " file " +
         dos_names::PathInMessage(path) + (refused ? " " : " cannot be written: ") + error.reason;
}

// The index, or the feed that goes with it, that cannot be written at `path`.
std::string DescribeIndexFailure(const std::string& path, const std::string& reason) {
  const std::string_view feed = kFeedFileName;
  const bool is_feed =
      path.size() >= feed.size() && path.compare(path.size() - feed.size(), feed.size(), feed) == 0;
  return (is_feed ? "Web feed " : "Web index ") + dos_names::PathInMessage(path) +
         " cannot be written: " + reason;
}

}  // namespace

std::string WebFilePath(const std::string& web_directory, std::string_view file_name,
                        std::string_view extension) {
  return web_directory + "/" + Cp437TextToUtf8(file_name) + std::string(extension);
}

Result<void> WriteWebPages(const output::BulletinModel& model, const std::string& web_directory,
                           const WebBoard& board) {
  if (web_directory.empty()) return Result<void>{};
  // Every page is reached from the directory as given, one name at a time, so a link on
  // the way is followed only where the run may follow it; the absolute form is for the
  // message alone.
  const std::string& directory = web_directory;
  if (Result<void> checked = CheckWebDirectory(web_directory); !checked) return checked;

  output::BulletinOutcomes failed;
  std::array<std::optional<IndexEntry>, config::kBulletinCount> indexed;
  files::FileReplacement replacement;
  for (const std::optional<output::ComposedBulletin>& composed : model.bulletins) {
    if (!composed) continue;
    const int bulletin = composed->bulletin;
    const std::string name = model.config.FileName[static_cast<std::size_t>(bulletin - 1)].Text();
    // A name the bulletins refuse is reported with them, once.
    if (!output::CheckBulletinFileName(bulletin, name)) continue;
    Result<void>& outcome = failed[static_cast<std::size_t>(bulletin - 1)];
    Result<std::array<std::string, 2>> paths = WebFilePaths(directory, bulletin, name);
    if (!paths) {
      outcome = paths.error();
      continue;
    }
    const WebFiles files = ComposeWebFiles(name, *composed, board);
    const std::array<std::pair<std::string, const std::string*>, 2> outputs = {{
        {(*paths)[0], &files.html},
        {(*paths)[1], &files.json},
    }};
    for (const auto& [path, bytes] : outputs) {
      if (Result<void> prepared = replacement.Prepare(bulletin, path, *bytes); !prepared) {
        // The JSON stays with the page it was made with.
        replacement.Abandon(bulletin);
        outcome = quilbex::Failure(DescribeWebFileFailure(bulletin, path, prepared.error()));
        break;
      }
    }
    if (outcome) {
      indexed[static_cast<std::size_t>(bulletin - 1)] =
          IndexEntry{bulletin, name, PageTitle(name, composed->shown, {})};
    }
  }
  // The index names the pages prepared with it, bulletin by bulletin, and is committed
  // with them: a page this run refused to write is not linked.
  std::vector<IndexEntry> entries;
  for (const std::optional<IndexEntry>& entry : indexed) {
    if (entry) entries.push_back(*entry);
  }
  const std::string index_path = directory + "/" + kIndexFileName;
  static_assert(std::string_view(kIndexFileName) == "index.html");
  Result<void> indexed_outcome;
  // The feed goes with the index that links it.
  std::vector<std::pair<std::string, std::string>> front = {
      {index_path, ComposeWebIndex(board, entries)}};
  if (board.feed) front.push_back({directory + "/" + kFeedFileName, ComposeFeed(board, *board.feed)});
  for (const auto& [path, bytes] : front) {
    if (Result<void> prepared = replacement.Prepare(kIndexGroup, path, bytes); !prepared) {
      replacement.Abandon(kIndexGroup);
      indexed_outcome = quilbex::Failure(DescribeIndexFailure(path, prepared.error().reason));
      break;
    }
  }
  std::vector<files::FileReplacement::Failure> other_failures;
  Result<void> committed = output::CommitBulletinFiles(
      replacement, failed,
      [](const files::FileReplacement::Failure& failure) {
        return "Web page of bulletin " + std::to_string(failure.group) + " file " +
               dos_names::PathInMessage(failure.path) + " cannot be written: " + failure.reason;
      },
      &other_failures);
  for (const files::FileReplacement::Failure& failure : other_failures) {
    indexed_outcome = quilbex::Failure(DescribeIndexFailure(failure.path, failure.reason));
  }
  return BothOutcomes(committed, indexed_outcome);
}

std::vector<std::string> CheckWebPages(const std::string& web_directory,
                                       const config::ConfigRecord& config, bool with_feed) {
  if (web_directory.empty()) return {};
  if (Result<void> checked = CheckWebDirectory(web_directory); !checked) {
    return {checked.error().reason};
  }
  // One cause, one line: a directory this user may not write takes none of the pages.
  if (Result<void> creatable = files::CheckCreateIn(web_directory); !creatable) {
    return {"Web directory " + dos_names::PathInMessage(web_directory) + " (" +
            dos_names::PathInMessage(files::AbsolutePath(web_directory)) +
            ") cannot take the web pages: " + creatable.error().reason};
  }
  std::vector<std::string> problems;
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    const std::string name = config.FileName[static_cast<std::size_t>(bulletin - 1)].Text();
    if (config.Active[static_cast<std::size_t>(bulletin - 1)] == 0 ||
        !output::CheckBulletinFileName(bulletin, name)) {
      continue;
    }
    Result<std::array<std::string, 2>> paths = WebFilePaths(web_directory, bulletin, name);
    if (!paths) {
      problems.push_back(paths.error().reason);
      continue;
    }
    for (const std::string& path : *paths) {
      if (Result<files::ReplacementCheck> may = files::CheckReplacement(path); !may) {
        problems.push_back(DescribeWebFileFailure(bulletin, path, may.error()));
        break;
      }
    }
  }
  std::vector<std::string> front = {web_directory + "/" + kIndexFileName};
  if (with_feed) front.push_back(web_directory + "/" + kFeedFileName);
  for (const std::string& path : front) {
    if (Result<files::ReplacementCheck> may = files::CheckReplacement(path); !may) {
      problems.push_back(DescribeIndexFailure(path, may.error().reason));
    }
  }
  return problems;
}

}  // namespace quilbex::web
