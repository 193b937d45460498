// The value of a result a test needs to go on: its failure fails the test, with the reason.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "base/result.h"

namespace quilbex::testing {

template <typename T>
T ValueOf(Result<T> result) {
  if (!result) {
    ADD_FAILURE() << result.error().reason;
    return T{};
  }
  return std::move(*result);
}

}  // namespace quilbex::testing
