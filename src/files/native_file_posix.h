// What the POSIX side holds for an open file (files::NativeFile, handed out in a
// NativeFileHandle): its descriptor, closed with the handle.
#pragma once

#include "files/files.h"

namespace quilbex::files {

struct NativeFile {
  int fd;
};

}  // namespace quilbex::files
