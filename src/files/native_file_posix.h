// What the POSIX side holds for an open file (files::NativeFile, handed out in a
// NativeFileHandle): its descriptor, closed with the handle. A descriptor the POSIX side
// passes between its own parts (a directory a walk reached, a file it opened) is held in a
// Descriptor, closed when it goes.
#pragma once

#include <unistd.h>

#include <utility>

#include "files/files.h"

namespace quilbex::files {

struct NativeFile {
  int fd;
};

// One open descriptor, owned: closed when destroyed, moved but never copied.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up to a holder that closes it itself.
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace quilbex::files
