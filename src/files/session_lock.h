// One configuration session per directory: a second QUILBEX /C in the same directory is
// told that one is open, so two sessions never undo each other's save. It is not the
// directory lock of a generation run, which therefore never waits for a session.
#pragma once

#include <memory>
#include <string>

#include "files/files.h"

namespace quilbex::files {

// Held while the object lives; the system frees it when the process ends however it
// ends (a killed session blocks nobody), and it leaves nothing in the directory.
class SessionLock {
 public:
  SessionLock() = default;
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;
  ~SessionLock();

  // Takes the lock on `directory` at once, or fails with kLockHeld while another process
  // holds it (the reason names that process where the system tells it); never waits.
  Result<void> Acquire(const std::string& directory);
  bool held() const { return held_ != nullptr; }
  void Release() { held_.reset(); }

 private:
  struct Held;  // what the host holds the lock by: each platform side defines it
  struct HeldCloser {
    void operator()(Held* held) const;
  };
  std::unique_ptr<Held, HeldCloser> held_;
};

}  // namespace quilbex::files
