// A DOS text attribute written as an ANSI colour sequence.
#include "output/color_sequence.h"

namespace quilbex::output {

// DOS colour order (blue 1, red 4) turned into ANSI order (red 1, blue 4).
const std::array<std::uint8_t, 8> AnsiColorMap = {
    30,  // 0 black
    34,  // 1 blue
    32,  // 2 green
    36,  // 3 cyan
    31,  // 4 red
    35,  // 5 magenta
    33,  // 6 brown
    37,  // 7 light grey
};

void WriteColorSequence(std::string& out, std::uint8_t attribute) {
  out += '\x1B';
  out += '[';
  // A set intensity bit writes "1" and no "0" field, so an earlier blink stays on.
  out += (attribute & 0x08) != 0 ? '1' : '0';
  out += ';';
  if ((attribute & 0x80) != 0) out += "5;";
  // Every code is two digits: 30 to 37, and 40 to 47 for the background.
  const unsigned foreground = AnsiColorMap[attribute & 0x07];
  const unsigned background = AnsiColorMap[(attribute >> 4) & 0x07] + 10u;
  const char codes[] = {static_cast<char>('0' + foreground / 10), static_cast<char>('0' + foreground % 10),
                        ';', static_cast<char>('0' + background / 10),
                        static_cast<char>('0' + background % 10), 'm'};
  out.append(codes, sizeof codes);
}

}  // namespace quilbex::output
