// Board paths walked one name at a time: see path_walk.h.
#include "files/path_walk_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>
#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "process/host_users_posix.h"
#include "process/rights.h"

namespace quilbex::files {

namespace {

#if defined(O_PATH)
// Names a directory or file without opening it: no driver is woken by it.
constexpr int kNameOnly = O_PATH;
#else
constexpr int kNameOnly = O_RDONLY;
#endif

// As many links as the kernel itself follows on one path.
constexpr int kMostLinks = 40;

std::deque<std::string> SplitNames(const std::string& path) {
  std::deque<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) names.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return names;
}

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The directory above `directory`, as text (it holds no links, so the text is right).
std::string Parent(const std::string& directory) {
  if (directory == "/") return directory;
  std::size_t slash = directory.rfind('/');
  const std::string last = slash == std::string::npos ? directory : directory.substr(slash + 1);
  if (directory.empty() || last == "..") return Join(directory, "..");
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : directory.substr(0, slash);
}

std::string ReadLinkAt(int directory_fd, const std::string& name) {
  char target[PATH_MAX];
  ssize_t length = ::readlinkat(directory_fd, name.c_str(), target, sizeof target);
  if (length <= 0) return "?";
  return std::string(target, static_cast<std::size_t>(length));
}

// What stood at the name when it was opened, when that was no file.
Error NotAFile(const char* kind) {
  return quilbex::Failure(std::string("is ") + kind + ", not a file", Fault::kNotAFile);
}

Error Refuse(const std::string& why) { return quilbex::Failure(why, Fault::kBrokenLink); }

// In a directory that others may write, whoever may write there could have put the link:
// it is followed only when the run's user or the directory's owner made it, the rule of
// the kernel's protected_symlinks, kept whatever the host's setting and whatever the
// run's rights.
Result<void> RefuseLinkOfAnother(const WalkedPath& walked, const struct stat& link,
                                 const std::string& what) {
  struct stat holder {};
  if (::fstat(walked.directory_fd.get(), &holder) != 0) return LastSystemError();
  if ((holder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || link.st_uid == ::geteuid() ||
      link.st_uid == holder.st_uid) {
    return Result<void>{};
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(holder.st_mode & 07777));
  const std::string directory = walked.directory.empty() ? "." : walked.directory;
  const std::string ownership = process::DescribeOwnership(holder.st_uid, holder.st_gid);
  return Refuse(what + ": the link is " + process::DescribeUser(link.st_uid) + "'s, in " +
                directory + " (" + ownership + " " + mode +
                "), which others may write, and a link there is followed only when the run's "
                "user or the directory's owner made it");
}

// The directory `names` lead to from `from_fd`, in one call, when none of them is a link
// or "..": then the walk name by name would take the very same steps and decide nothing,
// as only a link asks for a decision. Anything else (a link on the way, a missing name, a
// host without openat2) leaves it to that walk, which says why. -1 when not taken.
int OpenDirectoryWithoutLinks(int from_fd, const std::deque<std::string>& names) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  std::string path;
  for (const std::string& name : names) {
    if (name == "..") return -1;
    if (name == ".") continue;
    if (!path.empty()) path += '/';
    path += name;
  }
  if (path.empty()) return -1;
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
  const long fd = ::syscall(SYS_openat2, from_fd, path.c_str(), &how, sizeof how);
  return fd < 0 ? -1 : static_cast<int>(fd);
#else
  (void)from_fd;
  (void)names;
  return -1;
#endif
}

// The directories a run has reached, by the text that named them: the next path in one
// of them is walked from the directory already reached, so a board's bulletins, lock and
// inputs cost one walk per directory, and every file of the run is found in the very
// directory the first walk checked. Kept only while a WalkedDirectories lives, and only
// for the rights they were reached with.
struct ReachedDirectory {
  int fd = -1;             // O_PATH where the host has it
  std::string directory;   // as reached, its links followed: for messages
  bool through_link = false;  // a link was taken on the way
};

struct DirectoryCache {
  std::mutex mutex;
  int scopes = 0;
  uid_t reached_as = 0;
  std::map<std::string, ReachedDirectory> reached;

  void ForgetLocked() {
    for (auto& [text, directory] : reached) ::close(directory.fd);
    reached.clear();
  }
};

DirectoryCache& Cache() {
  static DirectoryCache cache;
  return cache;
}

// Sets `key` to the text that names the directory holding the last name of `path`; false
// when the last name is "." or "..", which name a directory of their own.
bool SplitLastName(const std::string& path, std::string& key) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const std::size_t slash = path.rfind('/', end - 1);
  const std::string last = slash == std::string::npos ? path.substr(0, end)
                                                      : path.substr(slash + 1, end - slash - 1);
  if (last.empty() || last == "." || last == "..") return false;
  key = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return true;
}

// The directory `key` led to (a descriptor of its own, the text, whether through a link),
// when the run reached it already with the rights it has now.
std::optional<WalkedPath> FindReached(const std::string& key) {
  DirectoryCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  if (cache.scopes == 0) return std::nullopt;
  if (cache.reached_as != ::geteuid()) {
    cache.ForgetLocked();
    return std::nullopt;
  }
  auto found = cache.reached.find(key);
  if (found == cache.reached.end()) return std::nullopt;
  WalkedPath reached;
  reached.directory_fd.reset(::fcntl(found->second.fd, F_DUPFD_CLOEXEC, 0));
  if (!reached.directory_fd) return std::nullopt;
  reached.directory = found->second.directory;
  reached.through_link = found->second.through_link;
  return reached;
}

void RememberReached(const std::string& key, int fd, const std::string& directory,
                     bool through_link) {
  DirectoryCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  if (cache.scopes == 0) return;
  const uid_t now = ::geteuid();
  if (cache.reached_as != now) {
    cache.ForgetLocked();
    cache.reached_as = now;
  }
  if (cache.reached.count(key) != 0) return;
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept >= 0) cache.reached.emplace(key, ReachedDirectory{kept, directory, through_link});
}

}  // namespace

WalkedDirectories::WalkedDirectories() {
  DirectoryCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  if (cache.scopes++ == 0) cache.reached_as = ::geteuid();
}

WalkedDirectories::~WalkedDirectories() {
  DirectoryCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  if (--cache.scopes == 0) cache.ForgetLocked();
}

std::string WalkedPath::Path() const { return Join(directory, name); }

namespace {

// Root follows only links that could not have been planted to reach another's file: made
// by root, or by the owner of what they point to.
Result<void> RefuseLinkForRoot(const struct stat& link, const struct stat& target,
                               const std::string& what) {
  if (!process::HoldsRootRights() || link.st_uid == 0 || link.st_uid == target.st_uid) {
    return Result<void>{};
  }
  return Refuse(what + ": the link is " + process::DescribeUser(link.st_uid) + "'s, its target " +
                process::DescribeUser(target.st_uid) +
                "'s, and a run with root's rights follows a link only when root or the owner "
                "of its target made it");
}

// One walk of a path, name by name: the directory open so far, the names still ahead (a
// link followed puts its target's in front) and whether a link was taken yet.
class PathWalk {
 public:
  explicit PathWalk(const std::string& path) : path_(path) {}
  Result<WalkedPath> Walk();

 private:
  // Opens where the walk starts: the directory that holds the last name when this run
  // reached it already, else "/" or "." and, when no link is on the way, the directory
  // that holds the last name in one call.
  Result<void> Start();
  // Follows the link `name` (`info`, the link's own) when it may be followed.
  Result<void> FollowLink(const std::string& name, const struct stat& info, bool last);
  // Enters the directory `name`, no link when it was looked at.
  Result<void> Enter(const std::string& name);

  const std::string& path_;
  WalkedPath walked_;
  std::deque<std::string> names_;
  std::string key_;  // the text naming the directory that holds the last name
  bool keyed_ = false;
  bool prefix_reached_ = false;  // the directory that holds the given last name is open
  bool given_name_ = true;       // still on the names the caller gave, no link taken yet
  int links_ = 0;
};

Result<void> PathWalk::Start() {
  names_ = SplitNames(path_);
  if (names_.empty()) names_.push_back(".");
  keyed_ = SplitLastName(path_, key_);
  if (keyed_) {
    if (std::optional<WalkedPath> reached = FindReached(key_)) {
      walked_ = std::move(*reached);
      names_.erase(names_.begin(), names_.end() - 1);
      prefix_reached_ = true;
      given_name_ = !walked_.through_link;
      return Result<void>{};
    }
  }
  const bool absolute = !path_.empty() && path_.front() == '/';
  walked_.directory = absolute ? "/" : "";
  walked_.directory_fd.reset(::open(absolute ? "/" : ".", kNameOnly | O_DIRECTORY | O_CLOEXEC));
  if (!walked_.directory_fd) return LastSystemError();
  const std::deque<std::string> prefix(names_.begin(), names_.end() - 1);
  if (const int reached = OpenDirectoryWithoutLinks(walked_.directory_fd.get(), prefix);
      reached >= 0) {
    walked_.directory_fd.reset(reached);
    for (const std::string& name : prefix) {
      if (name != ".") walked_.directory = Join(walked_.directory, name);
    }
    names_.erase(names_.begin(), names_.end() - 1);
  }
  return Result<void>{};
}

Result<void> PathWalk::FollowLink(const std::string& name, const struct stat& info, bool last) {
  const int directory_fd = walked_.directory_fd.get();
  const std::string link = Join(walked_.directory, name);
  const std::string target = ReadLinkAt(directory_fd, name);
  const std::string what = last && given_name_
                               ? "is a link to " + target
                               : "passes through the link " + link + " to " + target;
  struct stat target_info {};
  if (::fstatat(directory_fd, name.c_str(), &target_info, 0) != 0) {
    if (errno == ELOOP) return Refuse(what + " that loops back on itself");
    if (errno == ENOENT) return Refuse(what + ", which does not exist");
    return LastSystemError();
  }
  if (Result<void> planted = RefuseLinkForRoot(info, target_info, what); !planted) return planted;
  if (Result<void> planted = RefuseLinkOfAnother(walked_, info, what); !planted) return planted;
  if (++links_ > kMostLinks) return Refuse(what + " that loops back on itself");
  std::deque<std::string> target_names = SplitNames(target);
  names_.insert(names_.begin(), target_names.begin(), target_names.end());
  if (names_.empty()) names_.push_back(".");
  if (!target.empty() && target.front() == '/') {
    Descriptor root(::open("/", kNameOnly | O_DIRECTORY | O_CLOEXEC));
    if (!root) return LastSystemError();
    walked_.directory_fd = std::move(root);
    walked_.directory = "/";
  }
  given_name_ = false;
  walked_.through_link = true;
  return Result<void>{};
}

Result<void> PathWalk::Enter(const std::string& name) {
  // O_NOFOLLOW: a directory swapped for a link since the look at it is not entered.
  Descriptor next(::openat(walked_.directory_fd.get(), name.c_str(),
                           kNameOnly | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!next) return LastSystemError();
  walked_.directory_fd = std::move(next);
  walked_.directory = name == ".." ? Parent(walked_.directory) : Join(walked_.directory, name);
  return Result<void>{};
}

Result<WalkedPath> PathWalk::Walk() {
  if (Result<void> started = Start(); !started) return started.error();
  while (!names_.empty()) {
    // Links on the way insert their names in front, so the first time one name is left
    // it is the given last one, and the directory open is the one that holds it.
    if (keyed_ && !prefix_reached_ && names_.size() == 1) {
      RememberReached(key_, walked_.directory_fd.get(), walked_.directory, !given_name_);
      prefix_reached_ = true;
    }
    const std::string name = names_.front();
    names_.pop_front();
    const bool last = names_.empty();
    if (name == "." && !last) continue;
    struct stat info {};
    if (::fstatat(walked_.directory_fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && last) {
        walked_.name = name;
        return std::move(walked_);
      }
      Error failed = LastSystemError();
      if (errno == ENOENT) failed.fault = Fault::kMissing;
      return failed;
    }
    if (S_ISLNK(info.st_mode)) {
      if (Result<void> followed = FollowLink(name, info, last); !followed) return followed.error();
      continue;
    }
    if (last) {
      walked_.name = name;
      walked_.exists = true;
      walked_.info = info;
      return std::move(walked_);
    }
    if (Result<void> entered = Enter(name); !entered) return entered.error();
  }
  return std::move(walked_);
}

}  // namespace

Result<WalkedPath> WalkPath(const std::string& path) { return PathWalk(path).Walk(); }

Result<Descriptor> OpenRegularFile(const WalkedPath& walked, int flags) {
  return OpenRegularFileAt(walked.directory_fd.get(), walked.name, flags);
}

const char* DescribeFileKind(unsigned mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a directory";
  return "a special file";
}

Result<Descriptor> OpenRegularFileAt(int directory_fd, const std::string& name, int flags) {
  // Opened at the name and then looked at, never through a link and never waiting: the
  // kind checked is that of the very file opened, so nothing swapped in at the name is
  // taken for it. What the open itself could wake is bounded by who can put it there: a
  // FIFO opened O_NONBLOCK does not wait for a writer, a socket does not open, a directory
  // is no file, and a device node only root can make; a board user can hard-link one into
  // a board directory only on the same disk and only when allowed to open it already
  // (protected_hardlinks), so the open never does to a device what its user could not.
  Descriptor fd(
      ::openat(directory_fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    // A link (one that appeared after the walk looked), a directory or a socket.
    if (errno == ELOOP) return NotAFile("a link");
    if (errno == EISDIR) return NotAFile("a directory");
    if (errno == ENXIO) return NotAFile("a socket");
    return LastSystemError();
  }
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return LastSystemError();
  if (!S_ISREG(opened.st_mode)) return NotAFile(DescribeFileKind(opened.st_mode));
#if !defined(__linux__)
  // A regular file never blocks; the flag only served the open (Linux ignores it on one).
  int status = ::fcntl(fd.get(), F_GETFL);
  if (status >= 0) ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
#endif
  return fd;
}

Result<OpenedDirectory> OpenDirectory(const std::string& path) {
  Result<WalkedPath> walked = WalkPath(path);
  if (!walked) return walked.error();
  OpenedDirectory opened;
  opened.reached = walked->Path();
  if (!walked->exists) return quilbex::Failure(std::strerror(ENOENT), Fault::kMissing);
  if (!S_ISDIR(walked->info.st_mode)) return quilbex::Failure(std::strerror(ENOTDIR));
  opened.fd.reset(::openat(walked->directory_fd.get(), walked->name.c_str(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.fd) return LastSystemError();
  // The files of a named directory (a board's bulletins, after its lock) are walked from
  // the directory opened here.
  std::string key;
  if (SplitLastName(path, key)) {
    key = path;
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    RememberReached(key, opened.fd.get(), opened.reached, walked->through_link);
  }
  return opened;
}

Result<OpenedDirectory> OpenHoldingDirectory(const std::string& path) {
  std::string holder;
  if (path.empty() || !SplitLastName(path, holder)) return quilbex::Failure(std::strerror(EINVAL));
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const std::size_t slash = path.rfind('/', end - 1);
  Result<OpenedDirectory> opened = OpenDirectory(holder);
  if (opened) {
    opened->name =
        slash == std::string::npos ? path.substr(0, end) : path.substr(slash + 1, end - slash - 1);
  }
  return opened;
}

}  // namespace quilbex::files

namespace quilbex::files {

Result<void> CannotCreateIn(int directory_fd, const std::string& directory, int error) {
  struct stat info {};
  if (error == EROFS) return quilbex::Failure(std::strerror(error), Fault::kCannotCreate);
  if ((error != EACCES && error != EPERM) || ::fstat(directory_fd, &info) != 0) {
    return quilbex::Failure(std::strerror(error));
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  // What the sysop types to let this user write there.
  const std::string fix = info.st_uid == ::geteuid()
                              ? "chmod u+w " + directory
                              : "chown " + process::UserName(::geteuid()) + " " + directory +
                                    ", or run as " + process::UserName(info.st_uid);
  return quilbex::Failure(std::string(std::strerror(error)) + ": cannot create files in " +
                              directory + " (" +
                              process::DescribeOwnership(info.st_uid, info.st_gid) + " " + mode +
                              ") as " + process::WorkingUser() + " (" + fix + ")",
                          Fault::kCannotCreate);
}

}  // namespace quilbex::files
