// The real clock.
#include "process/clock.h"

#include <chrono>
#include <thread>

namespace quilbex::process {

void SystemClock::WaitMs(int delay_ms) {
  if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
}

}  // namespace quilbex::process
