// Today's date by the host's local time: the day a nightly snapshot is named by.
#pragma once

#include <chrono>
#include <ctime>

namespace quilbex::process {

std::chrono::year_month_day LocalToday();

// The date of a broken-down local time; each host's LocalToday fills one.
std::chrono::year_month_day DateOf(const std::tm& local);

}  // namespace quilbex::process
