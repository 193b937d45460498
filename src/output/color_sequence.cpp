// A DOS text attribute written as an ANSI colour sequence.
#include "output/color_sequence.h"

namespace quilbex::output {

const std::array<std::uint8_t, 8> AnsiColorMap = {30, 34, 32, 36, 31, 35, 33, 37};

void WriteColorSequence(std::string&, std::uint8_t) {}  // filled by the bulletin output work

}  // namespace quilbex::output
