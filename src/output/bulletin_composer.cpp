// The .ANS bytes of the bulletins, put together from the lists.
#include "output/bulletin_composer.h"

#include "console/dos_path.h"
#include "console/files.h"
#include "console/text_file.h"
#include "lists/list_files.h"

namespace quilbex::output {

namespace {

constexpr std::string_view kClearScreen = "\x1B[2J";

}  // namespace

void AppendTextLines(std::string& out, std::string_view text) {
  console::TextReader reader(text);
  // The end test follows the copy: a list of no bytes still gives one empty line.
  do {
    out += reader.ReadLine();
    out += "\r\n";
  } while (!reader.AtEnd());
}

console::FileResult AppendTextFile(std::string& out, const std::string& path) {
  std::string text;
  if (console::FileResult read = console::ReadFileBytes(path, text); !read) return read;
  AppendTextLines(out, text);
  return console::FileResult::Success();
}

console::Outcome ComposeBulletin(const config::ConfigRecord& config, int bulletin,
                                 std::string& ans_bytes) {
  ans_bytes.assign(kClearScreen);
  // Lists go in A to E order, whatever order the sysop typed the letters in.
  for (int sub_bulletin = 1; sub_bulletin <= config::kSubBulletinCount; ++sub_bulletin) {
    if (!config.HasSubBulletin(bulletin, sub_bulletin)) continue;
    const std::string list_file = lists::kListFileNames[sub_bulletin - 1];
    // Found the way the list build found it, so a list file of another case is the same file.
    const std::string path = console::ResolveDosPath(list_file).path;
    if (console::FileResult copied = AppendTextFile(ans_bytes, path); !copied) {
      return console::Outcome::Failure("cannot read list file " + list_file + ": " +
                                       copied.reason);
    }
  }
  return console::Outcome::Success();
}

}  // namespace quilbex::output
