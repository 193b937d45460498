// Board paths walked one name at a time: see path_walk.h.
#include "files/path_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include "process/host_users.h"
#include "process/rights.h"

namespace quilbex::console {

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

// Something that is not the file looked at stood at the name when it was opened.
Result<void> NoLongerAFile() {
  return quilbex::Failure("was replaced by something that is not a file while it was opened",
                             Fault::kNotAFile);
}

Result<void> Refuse(const std::string& why) {
  return quilbex::Failure(why, Fault::kBrokenLink);
}

}  // namespace

WalkedPath::WalkedPath(WalkedPath&& other) noexcept
    : directory_fd(other.directory_fd),
      directory(std::move(other.directory)),
      name(std::move(other.name)),
      exists(other.exists),
      info(other.info) {
  other.directory_fd = -1;
}

WalkedPath& WalkedPath::operator=(WalkedPath&& other) noexcept {
  if (this != &other) {
    if (directory_fd >= 0) ::close(directory_fd);
    directory_fd = other.directory_fd;
    directory = std::move(other.directory);
    name = std::move(other.name);
    exists = other.exists;
    info = other.info;
    other.directory_fd = -1;
  }
  return *this;
}

WalkedPath::~WalkedPath() {
  if (directory_fd >= 0) ::close(directory_fd);
}

std::string WalkedPath::Path() const { return Join(directory, name); }

Result<void> WalkPath(const std::string& path, WalkedPath& walked) {
  walked = WalkedPath{};
  std::deque<std::string> names = SplitNames(path);
  if (names.empty()) names.push_back(".");
  const bool absolute = !path.empty() && path.front() == '/';
  walked.directory = absolute ? "/" : "";
  walked.directory_fd = ::open(absolute ? "/" : ".", kNameOnly | O_DIRECTORY | O_CLOEXEC);
  if (walked.directory_fd < 0) return LastSystemError();
  int links = 0;
  bool given_name = true;  // still on the names the caller gave, no link taken yet
  while (!names.empty()) {
    const std::string name = names.front();
    names.pop_front();
    const bool last = names.empty();
    if (name == "." && !last) continue;
    struct stat info {};
    if (::fstatat(walked.directory_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && last) {
        walked.name = name;
        return Result<void>{};
      }
      Result<void> failed = LastSystemError();
      if (errno == ENOENT) failed.error().fault = Fault::kMissing;
      return failed;
    }
    if (S_ISLNK(info.st_mode)) {
      const std::string link = Join(walked.directory, name);
      const std::string target = ReadLinkAt(walked.directory_fd, name);
      const std::string what = last && given_name
                                   ? "is a link to " + target
                                   : "passes through the link " + link + " to " + target;
      struct stat target_info {};
      if (::fstatat(walked.directory_fd, name.c_str(), &target_info, 0) != 0) {
        if (errno == ELOOP) return Refuse(what + " that loops back on itself");
        if (errno == ENOENT) return Refuse(what + ", which does not exist");
        return LastSystemError();
      }
      // Root follows only links that could not have been planted to reach another's file.
      if (HoldsRootRights() && info.st_uid != 0 && info.st_uid != target_info.st_uid) {
        return Refuse(what + ": the link is " + DescribeUser(info.st_uid) + "'s, its target " +
                      DescribeUser(target_info.st_uid) +
                      "'s, and a run with root's rights follows a link only when root or "
                      "the owner of its target made it");
      }
      if (++links > kMostLinks) return Refuse(what + " that loops back on itself");
      std::deque<std::string> target_names = SplitNames(target);
      names.insert(names.begin(), target_names.begin(), target_names.end());
      if (names.empty()) names.push_back(".");
      if (!target.empty() && target.front() == '/') {
        int root = ::open("/", kNameOnly | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return LastSystemError();
        ::close(walked.directory_fd);
        walked.directory_fd = root;
        walked.directory = "/";
      }
      given_name = false;
      continue;
    }
    if (last) {
      walked.name = name;
      walked.exists = true;
      walked.info = info;
      return Result<void>{};
    }
    // O_NOFOLLOW: a directory swapped for a link since the look above is not entered.
    int next = ::openat(walked.directory_fd, name.c_str(),
                        kNameOnly | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return LastSystemError();
    ::close(walked.directory_fd);
    walked.directory_fd = next;
    walked.directory = name == ".." ? Parent(walked.directory) : Join(walked.directory, name);
  }
  return Result<void>{};
}

Result<void> OpenRegularFile(const WalkedPath& walked, int flags, int& fd) {
  return OpenRegularFileAt(walked.directory_fd, walked.name, flags, fd);
}

Result<void> OpenRegularFileAt(int directory_fd, const std::string& name, int flags, int& fd) {
  fd = -1;
  constexpr int kNeverBlock = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  struct stat named {};
#if defined(O_PATH)
  // The name is held first and its kind looked at; only a regular file is then opened,
  // through the very file held, so nothing swapped in at the name is opened instead.
  int held = ::openat(directory_fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (held < 0) return LastSystemError();
  if (::fstat(held, &named) != 0 || !S_ISREG(named.st_mode)) {
    ::close(held);
    return NoLongerAFile();
  }
  char reopen[64];
  std::snprintf(reopen, sizeof reopen, "/proc/self/fd/%d", held);
  fd = ::open(reopen, flags | (kNeverBlock & ~O_NOFOLLOW));
  const int error = errno;
  ::close(held);
  if (fd < 0 && error != ENOENT) {
    errno = error;
    return LastSystemError();
  }
#endif
  // Without /proc: opened by name, then checked to be the file looked at.
  if (fd < 0) fd = ::openat(directory_fd, name.c_str(), flags | kNeverBlock);
  if (fd < 0) return LastSystemError();
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
      (named.st_ino != 0 && (opened.st_ino != named.st_ino || opened.st_dev != named.st_dev))) {
    ::close(fd);
    fd = -1;
    return NoLongerAFile();
  }
  // A regular file never blocks; the flag only served the open.
  int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return Result<void>{};
}

Result<void> OpenDirectory(const std::string& path, int& fd, std::string& reached) {
  fd = -1;
  WalkedPath walked;
  if (Result<void> found = WalkPath(path, walked); !found) return found;
  reached = walked.Path();
  if (!walked.exists) return quilbex::Failure(std::strerror(ENOENT), Fault::kMissing);
  if (!S_ISDIR(walked.info.st_mode)) return quilbex::Failure(std::strerror(ENOTDIR));
  fd = ::openat(walked.directory_fd, walked.name.c_str(),
                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LastSystemError();
  return Result<void>{};
}

}  // namespace quilbex::console

namespace quilbex::console {

Result<void> CannotCreateIn(int directory_fd, const std::string& directory, int error) {
  struct stat info {};
  if (error == EROFS) return quilbex::Failure(std::strerror(error), Fault::kCannotCreate);
  if ((error != EACCES && error != EPERM) || ::fstat(directory_fd, &info) != 0) {
    return quilbex::Failure(std::strerror(error));
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return quilbex::Failure(std::string(std::strerror(error)) + ": cannot create files in " +
                                 directory + " (" + DescribeOwnership(info.st_uid, info.st_gid) +
                                 " " + mode + ") as " + WorkingUser(),
                             Fault::kCannotCreate);
}

}  // namespace quilbex::console
