// The Windows side of rights.h: a run keeps the rights it was started with.
#include "process/rights.h"

namespace quilbex::console {

Outcome TakeRightsOfBoardOwner(const std::string&) { return Outcome::Success(); }

bool HoldsRootRights() { return false; }

std::string WorkingUser() { return {}; }

}  // namespace quilbex::console
