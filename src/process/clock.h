// Waiting a number of milliseconds; tests record the waits instead of sleeping.
#pragma once

#include <vector>

namespace quilbex::console {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void WaitMs(int delay_ms) = 0;
};

class SystemClock : public Clock {
 public:
  void WaitMs(int delay_ms) override;
};

class RecordingClock : public Clock {
 public:
  void WaitMs(int delay_ms) override { waits_ms.push_back(delay_ms); }
  std::vector<int> waits_ms;
};

}  // namespace quilbex::console
