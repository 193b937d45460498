// What files_posix.cpp and files_win32.cpp share beyond files.h: the temporary files'
// names, and the groups of a FileReplacement. What each side's Prepared holds differs,
// what a group means does not: a Prepared has `group` and `path`; `discard` closes and
// removes one, `put_in_place` moves or rewrites one into place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"
#include "process/interruption.h"

namespace quilbex::console {

// Temporary files are ".quilbex-" + 8 of [0-9a-z] + ".tmp": a name that no DOS program
// writes, so it never meets a real file of the board, and one a later run knows as its own.
// `prefix` is the directory with its separator; `process` tells runs started at once apart.
std::string TemporaryNameIn(const std::string& prefix, std::uint64_t process);
bool IsTemporaryName(std::string_view name);
// Names tried before giving up (each one taken already).
constexpr int kTemporaryAttempts = 16;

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
// prepared[i]); a group with one failed file keeps all its old ones. The moves are held
// against interruptions, so a bulletin's files and their notes in the report change
// together. Every file is gone from `prepared` afterwards.
template <typename Prepared, typename Discard, typename PutInPlace>
std::vector<FileReplacement::Failure> PutGroupsInPlace(std::vector<Prepared>& prepared,
                                                       const std::vector<FileResult>& durable,
                                                       Discard discard, PutInPlace put_in_place) {
  std::vector<FileReplacement::Failure> failures;
  std::vector<int> failed_groups;
  auto fail = [&](const Prepared& file, const FileResult& why) {
    failures.push_back({file.group, file.path, why.reason});
    failed_groups.push_back(file.group);
  };
  auto has_failed = [&](int group) {
    return std::find(failed_groups.begin(), failed_groups.end(), group) != failed_groups.end();
  };
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (!durable[i]) fail(prepared[i], durable[i]);
  }
  {
    SignalsHeld held;  // a few moves: an interruption waits for them, then reports them
    for (Prepared& file : prepared) {
      if (has_failed(file.group)) {
        discard(file);
        continue;
      }
      if (FileResult put = put_in_place(file); !put) fail(file, put);
    }
  }
  prepared.clear();
  return failures;
}

}  // namespace quilbex::console
