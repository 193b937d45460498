// The POSIX side of rights.h.
#include "process/rights.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "process/host_users_posix.h"

namespace quilbex::process {

namespace {

// The groups `uid` belongs to on this host: its primary group and those that list it.
// Without a password entry only `fallback_gid`, the group of the board's directory, and
// false.
bool GroupsOf(uid_t uid, gid_t fallback_gid, gid_t& primary, std::vector<gid_t>& groups) {
  primary = fallback_gid;
  groups = {fallback_gid};
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return false;
  }
  primary = found->pw_gid;
  int count = 32;
  for (int attempt = 0; attempt < 4; ++attempt) {
    groups.assign(static_cast<std::size_t>(count), 0);
    int wanted = count;
    if (::getgrouplist(found->pw_name, primary, groups.data(), &wanted) >= 0) {
      groups.resize(static_cast<std::size_t>(wanted));
      return true;
    }
    count = wanted > count ? wanted : count * 2;
  }
  groups = {primary};
  return true;
}

}  // namespace

Result<void> TakeRightsOfBoardOwner(const std::string& directory) {
  if (::geteuid() != 0) return Result<void>{};
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return quilbex::Failure(std::strerror(errno));
  if (info.st_uid == 0) return Result<void>{};
  gid_t primary = 0;
  std::vector<gid_t> groups;
  const bool has_account = GroupsOf(info.st_uid, info.st_gid, primary, groups);
  const std::string who = DescribeUser(info.st_uid);
  // An owner without an account takes the directory's group: never root's by accident
  // (a "chown -R 64001" leaves the group as it was).
  if (!has_account && info.st_gid == 0) {
    return quilbex::Failure(
        "it belongs to " + who +
        ", who has no account on this host, and to group root, "
        "so the run would work with root's group; give the board a group of its own "
        "(chgrp -R GROUP, the board's files too) or make an account for uid " +
        std::to_string(info.st_uid));
  }
  // Groups first, then the group, then the user: each step needs the rights the next
  // one gives away.
  if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(primary) != 0 ||
      ::setuid(info.st_uid) != 0) {
    return quilbex::Failure("cannot take the rights of " + who +
                            ", its owner: " + std::strerror(errno));
  }
  if (::getuid() != info.st_uid || ::geteuid() != info.st_uid || ::getegid() != primary ||
      ::setuid(0) == 0) {
    return quilbex::Failure("cannot give up root's rights for those of " + who);
  }
  return Result<void>{};
}

bool HoldsRootRights() { return ::geteuid() == 0; }

std::string WorkingUser() { return DescribeUser(::geteuid()); }

}  // namespace quilbex::process
