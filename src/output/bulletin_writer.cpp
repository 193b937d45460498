// Writes the bulletins: each active bulletin's .ANS file and its .MSG copy.
#include "output/bulletin_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/message_text.h"
#include "config/command_name.h"
#include "dos_names/dos_path.h"
#include "files/files.h"

namespace quilbex::output {

namespace {

// A bulletin file as the board names it and as it was found on this machine.
struct BulletinFile {
  std::string dos_name;
  Result<std::string> resolved;
};

BulletinFile BulletinFileOf(const host::HostDirectories& directories,
                            const config::ConfigRecord& config, int bulletin,
                            std::string_view extension) {
  // The directory is a plain prefix, exactly as the host record stores it.
  BulletinFile file;
  file.dos_name = BulletinFileName(directories, config, bulletin, extension);
  file.resolved = dos_names::ResolveDosPath(file.dos_name);
  return file;
}

std::string Describe(int bulletin, const BulletinFile& file) {
  return "Bulletin " + std::to_string(bulletin) + " file " + base::TextInMessage(file.dos_name) +
         (file.resolved.has_value() ? " (" + dos_names::PathInMessage(file.resolved.value()) + ")"
                                    : std::string{});
}

// "... is a FIFO, not a file; it was left as it is", or "... cannot be written: <reason>".
std::string DescribeFailure(int bulletin, const BulletinFile& file,
                            const Result<void>& failed) {
  const bool refused = failed.error().fault == Fault::kNotAFile ||
                       failed.error().fault == Fault::kBrokenLink;
  return Describe(bulletin, file) + (refused ? " " : " cannot be written: ") + failed.error().reason;
}

std::string BulletinName(int bulletin) { return "Bulletin " + std::to_string(bulletin); }

bool EndsWithIgnoringCase(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = text[text.size() - end.size() + i];
    if (base::UpperAscii(c) != end[i]) return false;
  }
  return true;
}

// A file that could not be put in place, named as stored and as resolved like every other
// failure, and where a link led the replace when that is elsewhere.
std::string DescribeCommitFailure(const config::ConfigRecord& config,
                                  const host::HostDirectories& directories,
                                  const files::FileReplacement::Failure& failure) {
  BulletinFile file = BulletinFileOf(directories, config, failure.group, ".ANS");
  BulletinFile message = BulletinFileOf(directories, config, failure.group, ".MSG");
  // Only files whose names resolved were prepared, so both of a failed group did.
  if (*message.resolved == failure.path ||
      (*file.resolved != failure.path && EndsWithIgnoringCase(failure.path, ".MSG"))) {
    file = message;
  }
  const std::string led_to = *file.resolved == failure.path
                                 ? std::string{}
                                 : ", which leads to " + dos_names::PathInMessage(failure.path);
  return Describe(failure.group, file) + led_to + " cannot be written: " + failure.reason;
}

}  // namespace

Result<void> CheckBulletinFileName(int bulletin, const std::string& name) {
  const std::string what = BulletinName(bulletin) + " not written: ";
  if (name.empty()) {
    return quilbex::Failure(what + "it has no file name in QUILBEX.CFG; set one with " +
                            config::ConfigurationCommand());
  }
  for (unsigned char c : name) {
    if (c < 32 || c == 127) {
      return quilbex::Failure(what + "its file name " + base::TextInMessage(name) +
                              " in QUILBEX.CFG holds the control character " + std::to_string(c) +
                              "; set it again with " + config::ConfigurationCommand());
    }
  }
  return {};
}

std::string BulletinFileName(const host::HostDirectories& directories,
                             const config::ConfigRecord& config, int bulletin,
                             std::string_view extension) {
  return directories.BulletinDirectory.Text() + config.FileName[bulletin - 1].Text() +
         std::string(extension);
}

namespace {

// The directory part only of a resolved misc path: it may end in the first letters of a
// file name.
std::string BulletinFolder(std::string resolved) {
  std::size_t separator = resolved.find_last_of("/\\");
  if (separator != std::string::npos && separator > 0) resolved.resize(separator);
  return resolved;
}

}  // namespace

Result<void> CheckBulletinDirectoryTakesFiles(const host::HostDirectories& directories) {
  const std::string directory = directories.BulletinDirectory.Text();
  Result<std::string> resolved = dos_names::ResolveDosPath(directory);
  if (!resolved.has_value()) return resolved.error();
  const std::string folder = BulletinFolder(resolved.value());
  if (Result<void> creatable = files::CheckCreateIn(folder); !creatable) {
    const std::string origin = host::DescribeMiscPathOrigin(directories);
    return quilbex::Failure("Bulletin directory " + directory + " (" + folder + ")" +
                            (origin.empty() ? std::string{} : ", " + origin + ",") +
                            " cannot take the bulletins: " + creatable.error().reason);
  }
  return {};
}

Result<void> CheckBulletinDirectory(const host::HostDirectories& directories) {
  const std::string directory = directories.BulletinDirectory.Text();
  const std::string origin = host::DescribeMiscPathOrigin(directories);
  const std::string from = origin.empty() ? std::string{} : ", " + origin + ",";
  Result<std::string> resolved = dos_names::ResolveDosPath(directory);
  if (!resolved.has_value()) {
    return quilbex::Failure("Bulletin directory " + base::TextInMessage(directory) +
                            (origin.empty() ? std::string{} : " (" + origin + ")") + ": " +
                            resolved.error().reason);
  }
  const std::string folder = BulletinFolder(resolved.value());
  if (files::FileExists(folder)) return {};
  return quilbex::Failure(
      "Bulletin directory " + base::TextInMessage(directory) + " (" +
      dos_names::PathInMessage(folder) + ")" + from +
      " does not exist, so no bulletin was written: create it, or correct the misc path "
      "in the board's configuration");
}

namespace {

// Prepares bulletin `bulletin`'s .ANS and .MSG as one group of `replacement`: both or
// neither. A success when prepared (or already as they should be).
Result<void> PrepareBulletin(const config::ConfigRecord& config,
                             const host::HostDirectories& directories,
                             const ComposedBulletin& composed,
                             files::FileReplacement& replacement) {
  const int bulletin = composed.bulletin;
  if (Result<void> refused = CheckBulletinFileName(bulletin, config.FileName[bulletin - 1].Text());
      !refused) {
    return refused;
  }
  const std::array<std::pair<BulletinFile, const BulletinPieces*>, 2> files = {{
      {BulletinFileOf(directories, config, bulletin, ".ANS"), &composed.ans_pieces},
      {BulletinFileOf(directories, config, bulletin, ".MSG"), &composed.msg_pieces},
  }};
  for (const auto& [file, bytes] : files) {
    Result<void> failed;
    if (!file.resolved.has_value()) {
      failed = quilbex::Failure(Describe(bulletin, file) + ": " + file.resolved.error().reason);
    } else {
      Result<void> prepared = replacement.Prepare(bulletin, file.resolved.value(),
                                                  std::span<const std::string_view>(*bytes));
      if (!prepared) failed = quilbex::Failure(DescribeFailure(bulletin, file, prepared));
    }
    if (!failed) {
      // The .MSG stays with the .ANS it was made from.
      replacement.Abandon(bulletin);
      return failed;
    }
  }
  return {};
}

}  // namespace

Result<void> WriteBulletins(const BulletinModel& model, const host::HostDirectories& directories,
                            files::FileReplacement& replacement,
                            std::vector<files::FileReplacement::Failure>& other_failures) {
  const config::ConfigRecord& config = model.config;
  // What else the replacement holds (groups above 5) is committed whatever becomes of the
  // bulletins, and its failures go back to the caller.
  auto describe = [&](const files::FileReplacement::Failure& failure) {
    return DescribeCommitFailure(config, directories, failure);
  };
  auto commit_others_only = [&] {
    for (files::FileReplacement::Failure& failure : replacement.Commit()) {
      other_failures.push_back(std::move(failure));
    }
  };
  const bool any_active = std::any_of(model.bulletins.begin(), model.bulletins.end(),
                                      [](const auto& bulletin) { return bulletin.has_value(); });
  if (!any_active) {
    commit_others_only();
    return Result<void>{};
  }

  // An unmapped drive or a missing directory fails every bulletin alike: say it once.
  if (Result<void> refused = CheckBulletinDirectory(directories); !refused) {
    commit_others_only();
    return refused;
  }

  // Every bulletin is prepared before any is put in place, so that all their files reach
  // the disk with one wait.
  BulletinOutcomes failed;
  replacement.MakeNewFilesReadable();  // the board shows them to every caller
  // An inactive bulletin's files of earlier runs stay.
  for (const std::optional<ComposedBulletin>& composed : model.bulletins) {
    if (!composed) continue;
    if (Result<void> prepared = PrepareBulletin(config, directories, *composed, replacement);
        !prepared) {
      failed[static_cast<std::size_t>(composed->bulletin - 1)] = prepared;
    }
  }
  return CommitBulletinFiles(replacement, failed, describe, &other_failures);
}

Result<void> CommitBulletinFiles(
    files::FileReplacement& replacement, BulletinOutcomes& failed,
    const std::function<std::string(const files::FileReplacement::Failure&)>& describe,
    std::vector<files::FileReplacement::Failure>* other_failures) {
  for (const files::FileReplacement::Failure& failure : replacement.Commit()) {
    if (failure.group < 1 || failure.group > config::kBulletinCount) {
      if (other_failures != nullptr) other_failures->push_back(failure);
      continue;
    }
    Result<void>& outcome = failed[failure.group - 1];
    if (outcome) outcome = quilbex::Failure(describe(failure));
  }

  std::string failures;
  for (const Result<void>& outcome : failed) {
    if (outcome) continue;
    if (!failures.empty()) failures += "\n";  // one line per bulletin
    failures += outcome.error().reason;
  }
  if (failures.empty()) return Result<void>{};
  return quilbex::Failure(failures);
}

}  // namespace quilbex::output
