// The chart of a list's top users over the kept nights.
#include "web/list_chart.h"

#include <algorithm>
#include <cstdio>

#include "web/web_page.h"

namespace quilbex::web {

namespace {

// The plot's frame in the SVG's own units; the legend stands below it.
constexpr double kLeft = 64, kRight = 624, kTop = 16, kBottom = 190;
// The viewBox width in SVG units, not pixels, so the chart scales with its surroundings. The frame
// ends at 624, which leaves 16 units free on the right.
constexpr int kWidth = 640;
// Text baseline of the first legend row. The night labels stand at kBottom + 18 = 208, so moving
// the frame down means moving this too.
constexpr int kLegendTop = 230;
constexpr int kLegendRow = 20;
// The colours of the lines, from the page's own: yellow, light cyan, light green, light
// magenta, light red.
constexpr int kLineColors[] = {14, 11, 10, 13, 12};

// Rounds for both the axis label and the description, so the two agree: 1.236 gives "1.24" for a
// ratio and "1" otherwise.
std::string Number(double value, bool ratio) {
  char text[32];
  std::snprintf(text, sizeof text, ratio ? "%.2f" : "%.0f", value);
  return text;
}

// SVG needs a point as the decimal mark, and snprintf takes the mark from the C locale, so the
// numeric locale must be one that uses a point.
std::string Coordinate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

// Finds the scale first, since the axis label and each line depend on it, then appends title,
// description, frame, lines and legend in that order. The list must hold a chart with at least one
// night, one slot per night in each series, and a row for each series.
std::string ComposeListChart(const output::ListRows& list, int id) {
  const output::ListChart& chart = *list.chart;
  const bool ratio = list.sub_bulletin == 5;
  const std::size_t nights = chart.nights.size();
  // One scale serves all the series, so their lines can be compared. Empty slots are passed over.
  double highest = 0;
  for (const auto& series : chart.values) {
    for (const std::optional<double>& value : series) {
      if (value) highest = std::max(highest, *value);
    }
  }
  // With nothing above zero, y_of would divide by zero. A top of 1 puts zero values on the bottom
  // edge.
  if (highest <= 0) highest = 1;
  // Nights are spaced evenly by position, whatever the dates between them. Five nights stand 560 /
  // 4 = 140 units apart, at 64, 204 and so on to 624; a single night goes to the middle, 344,
  // which also avoids dividing by nights - 1 = 0.
  const auto x_of = [&](std::size_t night) {
    return nights < 2 ? (kLeft + kRight) / 2
                      : kLeft + (kRight - kLeft) * static_cast<double>(night) /
                                    static_cast<double>(nights - 1);
  };
  // SVG's y grows downwards, so the value is taken off the bottom: 0 lies at 190, half the highest
  // at 103, the highest at 16.
  const auto y_of = [&](double value) { return kBottom - (kBottom - kTop) * value / highest; };
  const std::string heading = ListHeading(list);
  const std::string key = "chart" + std::to_string(id);
  const int height = kLegendTop + kLegendRow * static_cast<int>(chart.values.size());

  std::string svg = "<figure class=\"chart\">\n<svg viewBox=\"0 0 " +
                    std::to_string(kWidth) + " " + std::to_string(height) +
                    "\" role=\"img\" aria-labelledby=\"" + key + "t " + key + "d\">\n<title id=\"" +
                    key + "t\">";
  AppendEscaped(svg, heading + ": the top " + std::to_string(chart.values.size()) + " over " +
                         std::to_string(nights) + " nights");
  svg += "</title>\n<desc id=\"" + key + "d\">";
  // The text alternative: each user's first and last value on the chart.
  for (std::size_t r = 0; r < chart.values.size(); ++r) {
    const std::vector<std::optional<double>>& series = chart.values[r];
    auto first = std::find_if(series.begin(), series.end(), [](const auto& v) { return v.has_value(); });
    // Searched from the end, so its distance counts backwards: with five nights and the last value
    // at index 3 the distance is 1, and 5 - 1 - 1 = 3 finds the night again.
    auto last = std::find_if(series.rbegin(), series.rend(), [](const auto& v) { return v.has_value(); });
    const std::string name = list.rows[r].name ? Cp437TextToUtf8(*list.rows[r].name) : "";
    std::string text = std::to_string(r + 1) + ". " + name;
    // If the forward search finds a value, the backward one does too, so this one test covers both
    // dereferences. A user without values gets only rank and name.
    if (first != series.end()) {
      text += ": " + Number(**first, ratio) + " on " +
              chart.nights[static_cast<std::size_t>(first - series.begin())] + ", " +
              Number(**last, ratio) + " on " +
              chart.nights[nights - 1 - static_cast<std::size_t>(last - series.rbegin())];
    }
    AppendEscaped(svg, text + ". ");
  }
  svg += "</desc>\n";
  // The frame, the highest value and the first and last night.
  svg += "<g fill=\"none\" stroke=\"" + std::string(kDosColorHex[8]) + "\"><path d=\"M" +
         Coordinate(kLeft) + " " + Coordinate(kTop) + "V" + Coordinate(kBottom) + "H" +
         Coordinate(kRight) + "\"/></g>\n";
  svg += "<g fill=\"" + std::string(kDosColorHex[7]) +
         "\" font-family=\"DejaVu Sans Mono,Liberation Mono,monospace\" font-size=\"13\">";
  svg += "<text x=\"" + Coordinate(kLeft - 6) + "\" y=\"" + Coordinate(kTop + 5) +
         "\" text-anchor=\"end\">" + Number(highest, ratio) + "</text>";
  svg += "<text x=\"" + Coordinate(kLeft - 6) + "\" y=\"" + Coordinate(kBottom) +
         "\" text-anchor=\"end\">0</text>";
  svg += "<text x=\"" + Coordinate(kLeft) + "\" y=\"" + Coordinate(kBottom + 18) + "\">" +
         chart.nights.front() + "</text>";
  // With a single night the left label already names it.
  if (nights > 1) {
    svg += "<text x=\"" + Coordinate(kRight) + "\" y=\"" + Coordinate(kBottom + 18) +
           "\" text-anchor=\"end\">" + chart.nights.back() + "</text>";
  }
  svg += "</g>\n";
  for (std::size_t r = 0; r < chart.values.size(); ++r) {
    // The colours repeat after five lines: a sixth would be yellow again.
    const std::string colour(kDosColorHex[static_cast<std::size_t>(kLineColors[r % 5])]);
    std::string path;
    std::string dots;
    bool drawing = false;
    for (std::size_t n = 0; n < nights; ++n) {
      const std::optional<double>& value = chart.values[r][n];
      if (!value) {
        drawing = false;  // a gap: the slot was not this user's
        continue;
      }
      const std::string x = Coordinate(x_of(n));
      const std::string y = Coordinate(y_of(*value));
      // M starts a new stretch and L continues one, so the line breaks at a gap instead of
      // bridging it.
      path += (drawing ? "L" : "M") + x + " " + y;
      // A value with gaps on both sides has only an M, which draws nothing; its dot keeps it
      // visible.
      dots += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"2.5\"/>";
      drawing = true;
    }
    svg += "<g class=\"series\" stroke=\"" + colour + "\" fill=\"" + colour + "\">";
    if (!path.empty()) svg += "<path fill=\"none\" stroke-width=\"2\" d=\"" + path + "\"/>";
    svg += dots + "</g>\n";
    // Its legend entry: a swatch of its colour and the user's rank and name.
    const int row_y = kLegendTop + kLegendRow * static_cast<int>(r);
    // The swatch is 10 units high and starts 10 above the baseline, so it stands level with the
    // text.
    svg += "<g class=\"legend\"><rect x=\"" + Coordinate(kLeft) + "\" y=\"" +
           std::to_string(row_y - 10) + "\" width=\"14\" height=\"10\" fill=\"" + colour +
           "\"/><text x=\"" + Coordinate(kLeft + 22) + "\" y=\"" + std::to_string(row_y) +
           "\" fill=\"" + std::string(kDosColorHex[7]) +
           "\" font-family=\"DejaVu Sans Mono,Liberation Mono,monospace\" font-size=\"13\">";
    AppendEscaped(svg, std::to_string(r + 1) + ". " +
                           (list.rows[r].name ? Cp437TextToUtf8(*list.rows[r].name) : ""));
    svg += "</text></g>\n";
  }
  svg += "</svg>\n</figure>\n";
  return svg;
}

}  // namespace quilbex::web
