// A chart of how the values of a list's top users went over the kept nights: inline SVG
// in the page's colours, with no script and nothing from outside, and a text alternative.
#pragma once

#include <string>

#include "output/list_text.h"

namespace quilbex::web {

// The chart of `list` (which must hold one), `id` telling its title and text apart from
// another chart's on the page: an <svg> sized to the width it stands in, a line and a
// legend entry per charted user, and a title and a description a screen reader reads.
std::string ComposeListChart(const output::ListRows& list, int id);

}  // namespace quilbex::web
