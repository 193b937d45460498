// Today's date by the host's local time: the day a nightly snapshot is named by.
#pragma once

#include <chrono>

namespace quilbex::console {

std::chrono::year_month_day LocalToday();

}  // namespace quilbex::console
