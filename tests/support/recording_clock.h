// The clock of the tests: records each wait instead of sleeping.
#pragma once

#include <vector>

#include "process/local_date.h"

namespace quilbex::testing {

class RecordingClock : public process::Clock {
 public:
  void WaitMs(int delay_ms) override { waits_ms.push_back(delay_ms); }
  std::vector<int> waits_ms;
};

}  // namespace quilbex::testing
