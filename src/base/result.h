// What an operation gives back: its value, or what went wrong, shaped like C++23's
// std::expected. Every layer reports a failure this way; the layer that knows what it
// means to the sysop builds the message from the fault and the reason.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quilbex {

// What kind of failure an operation met, where a caller must tell them apart.
enum class Fault {
  kOther,         // the reason says it all
  kMissing,       // nothing stands at the name
  kBrokenLink,    // a symbolic link that leads nowhere or loops
  kNotAFile,      // a FIFO, device, socket or directory where a file was expected
  kLockTimedOut,  // another process held a lock for the whole bound
  kLockHeld,      // another process holds a lock that is not waited for
  kCannotCreate,  // the directory takes no new file from this user (rights, read-only)
};

struct Error {
  std::string reason;  // the OS reason ("No such file or directory"), or a whole message
  Fault fault = Fault::kOther;
};

// The failure of any Result, as std::unexpected makes one.
inline Error Failure(std::string reason, Fault fault = Fault::kOther) {
  return Error{std::move(reason), fault};
}

template <typename T>
class [[nodiscard]] Result {
 public:
  Result() : state_(std::in_place_index<0>) {}
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: as expected
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(state_); }
  Error& error() { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: as expected

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }
  // Throws on a success, as the value of a failure does.
  const Error& error() const { return error_.value(); }
  Error& error() { return error_.value(); }

 private:
  std::optional<Error> error_;
};

// Whether `result` failed with `fault` (a success has no fault).
template <typename T>
bool FailedWith(const Result<T>& result, Fault fault) {
  return !result.has_value() && result.error().fault == fault;
}

// The outcome of two steps that both ran: a success when both succeeded, the one failure,
// or both failures' reasons, each on its own lines.
[[nodiscard]] inline Result<void> BothOutcomes(const Result<void>& first,
                                               const Result<void>& second) {
  if (!first && !second) return Failure(first.error().reason + "\n" + second.error().reason);
  return first ? second : first;
}

}  // namespace quilbex
