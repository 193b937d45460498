// Today's local date, from the host's broken-down local time.
#include "process/local_date.h"

namespace quilbex::process {

std::chrono::year_month_day DateOf(const std::tm& local) {
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

}  // namespace quilbex::process
