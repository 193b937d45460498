// The instants the web files give: RFC 3339 with the clock's offset, and for a reader.
#include "web/web_board.h"

#include <gtest/gtest.h>

namespace quilbex::web {
namespace {

// One instant is written for several clock offsets, in the exact form and in the one for a reader.
// The local time is the UTC instant plus the offset, and the date must move with it: 22:30:05 plus
// 90 minutes is 00:00:05 on the next day, and minus 23 hours is 23:30:05 on the day before. The
// readable form drops the seconds and writes a zero offset as UTC.
TEST(WebBoardTime, GivesTheLocalClockAndItsOffset) {
  struct Case {
    int offset_minutes;
    const char* rfc3339;
    const char* readable;
  };
  // 2027-01-02 22:30:05 UTC.
  const std::chrono::sys_seconds made{std::chrono::seconds{1798929005}};
  const Case cases[] = {
      {0, "2027-01-02T22:30:05+00:00", "2027-01-02 22:30 UTC"},
      {60, "2027-01-02T23:30:05+01:00", "2027-01-02 23:30 +01:00"},
      {90, "2027-01-03T00:00:05+01:30", "2027-01-03 00:00 +01:30"},
      {330, "2027-01-03T04:00:05+05:30", "2027-01-03 04:00 +05:30"},
      {-300, "2027-01-02T17:30:05-05:00", "2027-01-02 17:30 -05:00"},
      {-1380, "2027-01-01T23:30:05-23:00", "2027-01-01 23:30 -23:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset_minutes);
    EXPECT_EQ(Rfc3339Time(made, c.offset_minutes), c.rfc3339);
    EXPECT_EQ(ReadableTime(made, c.offset_minutes), c.readable);
  }
  // 23:59:59 UTC less one hour stays on the same day, so neither the date nor the year may roll
  // over.
  EXPECT_EQ(Rfc3339Time(std::chrono::sys_seconds{std::chrono::seconds{1798761599}}, -60),
            "2026-12-31T22:59:59-01:00")
      << "the last second of a year";
}

}  // namespace
}  // namespace quilbex::web
