// What files_posix.cpp and files_win32.cpp share beyond files.h: the temporary files'
// names, and the groups of a FileReplacement. What each side's Prepared holds differs,
// what a group means does not: a Prepared has `group` and `path`; `discard` closes and
// removes one, `put_group` puts the files of one group into place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_pieces.h"
#include "files/files.h"
#include "process/interruption.h"

namespace quilbex::files {

// Temporary files are ".quilbex-" + 8 of [0-9a-z] + ".tmp": a name that no DOS program
// writes, so it never meets a real file of the board, and one a later run knows as its own.
// `prefix` is the directory with its separator; `process` tells runs started at once apart.
std::string TemporaryNameIn(const std::string& prefix, std::uint64_t process);
bool IsTemporaryName(std::string_view name);
// Names tried before giving up (each one taken already).
constexpr int kTemporaryAttempts = 16;

using base::JoinPieces;
using base::SizeOfPieces;

// "A, B and C": the files a failure's message names.
inline std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// "A and B were left as they were", "A was left as it was": the files of a failed group
// that kept their old bytes.
inline std::string LeftAsTheyWere(const std::vector<std::string>& names) {
  return JoinNames(names) + (names.size() > 1 ? " were left as they were" : " was left as it was");
}

// What is left of a file of `size_bytes` from `offset_bytes` on.
inline std::uint64_t BytesLeftFrom(std::uint64_t size_bytes, std::uint64_t offset_bytes) {
  return size_bytes > offset_bytes ? size_bytes - offset_bytes : 0;
}

// Remembers an old file left behind, for TakeLeftBehind.
void NoteLeftBehind(LeftBehind left);

// Two bulletins of one file name: the later one's bytes are what the file ends with, so an
// earlier preparation of `path` (`same` compares paths as the host does) is dropped.
template <typename Prepared, typename Discard, typename Same>
void DropEarlierPreparation(std::vector<Prepared>& prepared, const std::string& path,
                            Discard discard, Same same) {
  for (Prepared& earlier : prepared) {
    if (same(earlier.path, path)) discard(earlier);
  }
  std::erase_if(prepared, [&](const Prepared& earlier) { return same(earlier.path, path); });
}

// True the first time `directory` comes up, when its leftovers are to be swept.
template <typename Same>
bool FirstVisit(std::vector<std::string>& visited, const std::string& directory, Same same) {
  if (std::any_of(visited.begin(), visited.end(),
                  [&](const std::string& seen) { return same(seen, directory); })) {
    return false;
  }
  visited.push_back(directory);
  return true;
}

// Drops every file prepared for `group`: its old files stay as they are.
template <typename Prepared, typename Discard>
void DropGroup(std::vector<Prepared>& prepared, int group, Discard discard) {
  for (Prepared& file : prepared) {
    if (file.group == group) discard(file);
  }
  std::erase_if(prepared, [group](const Prepared& file) { return file.group == group; });
}

// Puts each group in place whose files all reached the disk (`durable[i]` for
// prepared[i]); a group with one failed file keeps all its old ones. `put_group` gets the
// files of one group in their order and returns its failures. The moves are held against
// interruptions, so a bulletin's files and their notes in the report change together.
// Every file is gone from `prepared` afterwards.
template <typename Prepared, typename Discard, typename PutGroup>
std::vector<FileReplacement::Failure> PutEachGroupInPlace(std::vector<Prepared>& prepared,
                                                          const std::vector<Result<void>>& durable,
                                                          Discard discard, PutGroup put_group) {
  std::vector<FileReplacement::Failure> failures;
  std::vector<int> failed_groups;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (durable[i]) continue;
    failures.push_back({prepared[i].group, prepared[i].path, durable[i].error().reason});
    failed_groups.push_back(prepared[i].group);
  }
  std::vector<int> groups;
  for (const Prepared& file : prepared) {
    if (std::find(groups.begin(), groups.end(), file.group) == groups.end())
      groups.push_back(file.group);
  }
  {
    process::SignalsHeld held;  // a few moves: an interruption waits for them, then reports them
    for (int group : groups) {
      std::vector<Prepared*> members;
      for (Prepared& file : prepared) {
        if (file.group == group) members.push_back(&file);
      }
      if (std::find(failed_groups.begin(), failed_groups.end(), group) != failed_groups.end()) {
        for (Prepared* file : members) discard(*file);
        continue;
      }
      for (const FileReplacement::Failure& failure : put_group(members))
        failures.push_back(failure);
    }
  }
  prepared.clear();
  return failures;
}

}  // namespace quilbex::files
