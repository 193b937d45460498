// Waiting a number of milliseconds (tests record the waits instead of sleeping).
#pragma once

namespace quilbex::process {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void WaitMs(int delay_ms) = 0;
};

class SystemClock : public Clock {
 public:
  void WaitMs(int delay_ms) override;
};

}  // namespace quilbex::process
