// The names of the host's users and groups, for messages.
#include "process/host_users_posix.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace quilbex::process {

std::string UserName(uid_t uid) {
  // Holds the strings that `entry` points to, so the name must be copied into the returned string
  // before this goes.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A missing entry also returns 0, with `found` left null, so both tests are needed.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

namespace {

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  // A group whose member list overflows the buffer fails with ERANGE and is shown by number.
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

}  // namespace

std::string DescribeUser(uid_t uid) { return "user " + UserName(uid); }

// Each half falls back separately, as in "bbs:64001".
std::string DescribeOwnership(uid_t uid, gid_t gid) { return UserName(uid) + ":" + GroupName(gid); }

}  // namespace quilbex::process
