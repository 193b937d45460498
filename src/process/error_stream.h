// Standard error for the program's messages, which are code page 437 text like its
// screens: a log, a pipe or the journal gets them in UTF-8, a Windows console in UTF-16,
// so that one stream never mixes two encodings.
#pragma once

#include <memory>
#include <ostream>

namespace quilbex::process {

class ErrorStream {
 public:
  ErrorStream();
  ~ErrorStream();
  ErrorStream(const ErrorStream&) = delete;
  ErrorStream& operator=(const ErrorStream&) = delete;

  std::ostream& stream();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quilbex::process
