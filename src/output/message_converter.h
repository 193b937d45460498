// The .MSG form of a bulletin: its .ANS text without escape sequences.
#pragma once

#include <string>
#include <string_view>

#include "base/outcome.h"

namespace quilbex::output {

// One line without its escape sequences: each ESC "[" up to the first ASCII letter after
// it is removed, and ESC "[2J" turns the line into "@7" and what follows the sequence.
// An ESC "[" with no letter after it is removed up to the end of the line.
std::string ConvertMessageLine(std::string line);

// Every line of a bulletin's .ANS bytes (read by the DOS text rule, at most 255
// characters each) converted and ended by CR LF. No bytes give no bytes.
std::string ConvertToMessageText(std::string_view ans_bytes);

// Reads the text file `input_path` and writes its .MSG form to `output_path`, replacing
// that file whole or, on failure, leaving it as it was. Both are paths already resolved.
console::Outcome ConvertToMessageFile(const std::string& input_path,
                                      const std::string& output_path);

}  // namespace quilbex::output
