// Writes the bulletins: each active bulletin's .ANS file and its .MSG copy.
#include "output/bulletin_writer.h"

#include "console/dos_path.h"
#include "console/files.h"
#include "output/bulletin_composer.h"
#include "output/message_converter.h"

namespace quilbex::output {

namespace {

// A bulletin file as the board names it and as it was found on this machine.
struct BulletinFile {
  std::string dos_name;
  console::ResolvedPath resolved;
};

BulletinFile BulletinFileOf(const host::HostDirectories& directories,
                            const config::ConfigRecord& config, int bulletin,
                            std::string_view extension) {
  // The directory is a plain prefix, exactly as the host record stores it.
  BulletinFile file;
  file.dos_name = directories.BulletinDirectory.Text() +
                  config.FileName[bulletin - 1].Text() + std::string(extension);
  file.resolved = console::ResolveDosPath(file.dos_name);
  return file;
}

std::string Describe(int bulletin, const BulletinFile& file) {
  return "Bulletin " + std::to_string(bulletin) + " file " + file.dos_name +
         (file.resolved.ok ? " (" + file.resolved.path + ")" : std::string{});
}

// Writes one bulletin file whole, or leaves the old one as it was. "" when written.
std::string WriteBulletinFile(int bulletin, const BulletinFile& file, std::string_view bytes) {
  if (!file.resolved.ok) return Describe(bulletin, file) + ": " + file.resolved.reason;
  console::FileResult written = console::WriteFileAtomically(file.resolved.path, bytes);
  if (!written) return Describe(bulletin, file) + " cannot be written: " + written.reason;
  return {};
}

// "" when bulletin `bulletin` and its .MSG copy are written, else what went wrong.
std::string WriteBulletin(const config::ConfigRecord& config,
                          const host::HostDirectories& directories, const ListTexts& lists,
                          int bulletin) {
  const std::string ans_bytes = ComposeBulletin(config, bulletin, lists);
  const BulletinFile ans_file = BulletinFileOf(directories, config, bulletin, ".ANS");
  if (std::string failed = WriteBulletinFile(bulletin, ans_file, ans_bytes); !failed.empty()) {
    return failed;  // the .MSG stays with the .ANS it was made from
  }
  // The .MSG is made from the bytes just written, the same as reading the .ANS back.
  const BulletinFile msg_file = BulletinFileOf(directories, config, bulletin, ".MSG");
  return WriteBulletinFile(bulletin, msg_file, ConvertToMessageText(ans_bytes));
}

}  // namespace

console::Outcome WriteBulletins(const config::ConfigRecord& config,
                                const host::HostDirectories& directories,
                                const ListTexts& lists) {
  bool any_active = false;
  for (std::uint8_t active : config.Active) any_active = any_active || active != 0;
  if (!any_active) return console::Outcome::Success();

  // An unmapped drive fails every bulletin alike: say it once.
  const std::string directory = directories.BulletinDirectory.Text();
  if (console::ResolvedPath resolved = console::ResolveDosPath(directory); !resolved.ok) {
    return console::Outcome::Failure("Bulletin directory " + directory + ": " + resolved.reason);
  }

  std::string failures;
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    // Any non-zero flag is active; an inactive bulletin's files of earlier runs stay.
    if (config.Active[bulletin - 1] == 0) continue;
    if (std::string failed = WriteBulletin(config, directories, lists, bulletin); !failed.empty()) {
      if (!failures.empty()) failures += "; ";
      failures += failed;
    }
  }
  if (failures.empty()) return console::Outcome::Success();
  return console::Outcome::Failure(failures);
}

}  // namespace quilbex::output
