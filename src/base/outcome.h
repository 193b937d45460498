// What a stage of a run did: fine, or a message for the sysop that says what failed.
#pragma once

#include <string>

namespace quilbex::console {

struct Outcome {
  bool ok = true;
  std::string message;  // names the file as stored and as resolved, and the reason

  static Outcome Success() { return {}; }
  static Outcome Failure(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace quilbex::console
