// Directories a run keeps files in beside QUILBEX.CFG: made when missing, listed by name.
#pragma once

#include <string>
#include <vector>

#include "files/files.h"

namespace quilbex::files {

// Makes `path` a directory when nothing stands there (with the default rights, owned by
// whoever runs). A directory already there is fine; a link, even to a directory, or
// anything else is refused (kNotAFile, "is a link; it was left as it is...") and left as
// it is: what is kept there must not land somewhere the link points.
Result<void> MakeDirectoryIfMissing(const std::string& path);
// Succeeds when MakeDirectoryIfMissing would (a directory there, or one that can be made);
// otherwise says why as it would. Makes nothing.
Result<void> CheckMakeDirectory(const std::string& path);

// The names in directory `path`, in no order; a missing directory (kMissing) has none.
Result<std::vector<std::string>> ListDirectory(const std::string& path);

}  // namespace quilbex::files
