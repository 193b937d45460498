// Board paths walked one name at a time, each directory opened before the next name is
// looked up in it, so that nothing swapped in on the way is followed unseen. Where the run
// holds root's rights a symbolic link is followed only when root or the owner of what it
// points to made it. POSIX hosts only.
#pragma once

#include <sys/stat.h>

#include <string>

#include "files/files.h"
#include "files/native_file_posix.h"

namespace quilbex::files {

// Where a walk ended: the directory that holds the last name (open, O_PATH where the host
// has it) and that name, no link; what stands there, when something does.
struct WalkedPath {
  Descriptor directory_fd;
  std::string directory;  // the directory as reached, its links followed: for messages
  std::string name;
  bool exists = false;
  bool through_link = false;  // a link was followed on the way, the last name's included
  struct stat info {};        // of the last name, when it exists

  // directory + "/" + name.
  std::string Path() const;
};

// Walks `path`, following the links on it that may be followed, the last name's too. A
// missing last name is no failure (`exists` is false); a missing directory, a link that
// leads nowhere or loops, or one that may not be followed is (kBrokenLink), with a reason
// that names the link.
Result<WalkedPath> WalkPath(const std::string& path);

// Opens `walked`'s file with `flags` (O_RDONLY or O_RDWR) without ever keeping anything but
// a regular file: opened without following a link or waiting, then its kind checked. A
// link, FIFO, device, socket or directory fails with kNotAFile.
Result<Descriptor> OpenRegularFile(const WalkedPath& walked, int flags);
// The same for `name` in the directory open at `directory_fd`.
Result<Descriptor> OpenRegularFileAt(int directory_fd, const std::string& name, int flags);

// What stands at a name instead of a file (`mode` of its stat), in a sysop's words:
// "a FIFO", "a character device", "a directory", ...
const char* DescribeFileKind(unsigned mode);

// A directory opened by name: the descriptor, the directory as reached (its links
// followed: for messages) and, for OpenHoldingDirectory, the last name of the path.
struct OpenedDirectory {
  Descriptor fd;
  std::string reached;
  std::string name;
};

// Opens the directory `path` for listing and locking, walked as WalkPath walks.
Result<OpenedDirectory> OpenDirectory(const std::string& path);

// Opens the directory that holds the last name of `path`, walked as WalkPath walks, and
// gives that name, which is not looked at: for a name that must be no link itself (a
// directory the run makes, a file it removes). A path that ends in "." or ".." names no
// entry and fails.
Result<OpenedDirectory> OpenHoldingDirectory(const std::string& path);

}  // namespace quilbex::files

namespace quilbex::files {

// Why a file could not be made in the directory open at `directory_fd` after `error`:
// "Permission denied: cannot create files in /srv/bbs/misc (root:root 0755) as user bbs"
// where permission
// was lacking, the OS reason otherwise.
Result<void> CannotCreateIn(int directory_fd, const std::string& directory, int error);

}  // namespace quilbex::files
