// A scratch directory for one test, made the current directory while the test runs.
#pragma once

#include <string>
#include <string_view>

namespace quilbex::testing {

class ScratchDirectory {
 public:
  // enter: make it the current directory until destroyed.
  explicit ScratchDirectory(bool enter = true);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(std::string_view name) const;

 private:
  std::string path_;
  std::string previous_;
  bool entered_;
};

// Whole-file helpers for fixtures and expectations.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);
bool Exists(const std::string& path);

// What may stand at a file's name instead of a file: a FIFO, a socket file (left after
// its descriptor is closed). Throw when the system refuses.
void MakeFifo(const std::string& path);
void MakeSocket(const std::string& path);

}  // namespace quilbex::testing
