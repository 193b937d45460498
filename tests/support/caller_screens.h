// A whole bulletin's .ANS bytes painted at once, as a caller's terminal shows them (the
// program paints each list once and joins them, see output/caller_screen.h).
#pragma once

#include <string_view>
#include <vector>

#include "output/caller_screen.h"

namespace quilbex::testing {

inline std::vector<output::ScreenRow> PaintCallerScreen(std::string_view ans_bytes) {
  const output::PaintedText painted = output::PaintText(ans_bytes);
  return output::JoinPainted({&painted});
}

}  // namespace quilbex::testing
