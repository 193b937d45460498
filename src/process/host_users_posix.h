// The names of the host's users and groups, for messages: "bbs", or "user 64001" for a
// number the host has no name for. POSIX hosts only.
#pragma once

#include <sys/types.h>

#include <string>

namespace quilbex::process {

// "bbs", or "64001" when the password database has no entry for the number.
std::string UserName(uid_t uid);
// "user bbs", or "user 64001" when the password database has no entry for the number.
std::string DescribeUser(uid_t uid);
// "bbs:staff", the owner and group of a file as ls shows them (numbers where unnamed).
std::string DescribeOwnership(uid_t uid, gid_t gid);

}  // namespace quilbex::process
