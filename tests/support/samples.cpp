// Real files written by Renegade boards.
#include "support/samples.h"

#include <cstdlib>
#include <filesystem>

#include "tests/build_tree.h"

namespace quilbex::testing {

std::string SamplesDirectory() {
  const char* chosen = std::getenv("QUILBEX_SAMPLES");
  std::filesystem::path directory =
      chosen != nullptr ? std::filesystem::path(chosen)
                        : std::filesystem::path(QUILBEX_SOURCE_DIR) / ".." / "shared" / "samples";
  std::error_code failed;
  // The error_code overload returns false instead of throwing, so an absent directory gives "".
  if (!std::filesystem::is_directory(directory / "renegade-1.25", failed)) return "";
  // Makes the path absolute and folds the "..", so it still holds after a test changes the current
  // directory.
  return std::filesystem::weakly_canonical(directory, failed).string();
}

}  // namespace quilbex::testing
