// The Windows side of rights.h: a run keeps the rights it was started with.
#include "process/rights.h"

namespace quilbex::process {

Result<void> TakeRightsOfBoardOwner(const std::string&) { return Result<void>{}; }

bool HoldsRootRights() { return false; }

std::string WorkingUser() { return {}; }

}  // namespace quilbex::process
