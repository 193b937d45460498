// The .MSG form of a bulletin: its .ANS text without escape sequences.
#pragma once

#include <string>
#include <string_view>

#include "output/list_text.h"

namespace quilbex::output {

// Appends `line` without its escape sequences: each ESC "[" up to the first ASCII letter
// after it is removed, and ESC "[2J" turns the line into "@7" and what follows the
// sequence. An ESC "[" with no letter after it is removed up to the end of the line.
void AppendMessageLine(std::string& out, std::string_view line);

// Every line of a bulletin's .ANS bytes (read by the DOS text rule, at most 255
// characters each) converted and ended by CR LF. No bytes give no bytes.
std::string ConvertToMessageText(std::string_view ans_bytes);

// The .MSG text of each list, converted once for every bulletin that holds it: a
// bulletin's lines are its lists' lines, so its .MSG text is theirs.
ListTexts ConvertToMessageLists(const ListTexts& lists);

}  // namespace quilbex::output
