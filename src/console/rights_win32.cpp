// The Windows side of rights.h: a run keeps the rights it was started with.
#include "console/rights.h"

namespace quilbex::console {

FileResult TakeRightsOfBoardOwner(const std::string&) { return FileResult::Success(); }

bool HoldsRootRights() { return false; }

std::string WorkingUser() { return {}; }

}  // namespace quilbex::console
