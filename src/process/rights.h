// The rights a run works with. Started as root, the program does the board's work as the
// owner of the directory that holds QUILBEX.CFG, as a per-user cron job would: whoever
// can write the board's directories then cannot turn the run against the rest of the host.
#pragma once

#include <string>

#include "base/result.h"

namespace quilbex::process {

// Started as root, takes the user, primary group and supplementary groups of the owner of
// `directory` (a user without a password entry keeps only the directory's group), and
// checks that root's rights are gone; a directory of root's stays root's. Elsewhere, and
// for every other user, nothing changes.
Result<void> TakeRightsOfBoardOwner(const std::string& directory);

// Whether the run still works with root's rights, so that a link on a board path is
// followed only when root or the owner of its target made it.
bool HoldsRootRights();

// "user bbs", the user the run works as, for messages where a permission fails; "" where
// the host has no such notion.
std::string WorkingUser();

}  // namespace quilbex::process
