// Fuzz target: the views of a bulletin outside the board end on any bytes. The caller's
// screen keeps every row within 80 columns and shows no more cells than there are bytes,
// and lists painted apart join into the screen of the bulletin painted whole;
// its web page holds no control character but the line ends; and what --show prints
// holds no control byte but CR and LF, and no escape sequence but colours.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/show_bulletin.h"
#include "output/caller_screen.h"
#include "web/web_page.h"

namespace {

void CheckScreen(const std::vector<quilbex::output::ScreenRow>& screen, std::size_t size) {
  std::size_t cells = 0;
  for (const quilbex::output::ScreenRow& row : screen) {
    if (row.size() > static_cast<std::size_t>(quilbex::output::kScreenColumns)) std::abort();
    cells += row.size();
  }
  // A lone LF leaves blanks before the next glyph: at most 79 of them for each byte.
  if (cells > size * static_cast<std::size_t>(quilbex::output::kScreenColumns)) std::abort();
  if (!screen.empty() && screen.back().empty()) std::abort();
}

bool SameCells(const std::vector<quilbex::output::ScreenRow>& a,
               const std::vector<quilbex::output::ScreenRow>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t row = 0; row < a.size(); ++row) {
    if (a[row].size() != b[row].size()) return false;
    for (std::size_t column = 0; column < a[row].size(); ++column) {
      if (a[row][column].character != b[row][column].character ||
          a[row][column].attribute != b[row][column].attribute) {
        return false;
      }
    }
  }
  return true;
}

// Pieces that each end in a reset and a line end, painted apart and joined, are the
// screen of the whole painted at once: a bulletin's screen is joined from its lists.
void CheckJoined(std::string_view bytes) {
  using quilbex::output::PaintText;
  const std::string piece = std::string(bytes) + "\x1b[0m\r\n";
  const quilbex::output::PaintedText first = PaintText(piece);
  const quilbex::output::PaintedText second = PaintText(bytes);
  const quilbex::output::PaintedText whole = PaintText(piece + std::string(bytes));
  if (!SameCells(quilbex::output::JoinPainted({&first, &second}),
                 quilbex::output::JoinPainted({&whole}))) {
    std::abort();
  }
}

void CheckPage(const std::string& page) {
  for (char c : page) {
    if (static_cast<unsigned char>(c) < 32 && c != '\n') std::abort();
  }
}

void CheckTerminalText(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == 0x1B) {
      // Only ESC "[" digits and ";" then "m".
      if (at + 1 >= text.size() || text[at + 1] != '[') std::abort();
      std::size_t end = at + 2;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
      if (end >= text.size() || text[end] != 'm') std::abort();
      at = end;
    } else if ((c < 32 && c != '\r' && c != '\n') || c == 0x7F) {
      std::abort();
    }
  }
  if (text.find("\x1b[2J") != std::string_view::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view ans(reinterpret_cast<const char*>(data), size);
  const quilbex::output::PaintedText painted = quilbex::output::PaintText(ans);
  const std::vector<quilbex::output::ScreenRow> screen = quilbex::output::JoinPainted({&painted});
  CheckScreen(screen, size);
  CheckJoined(ans);
  CheckPage(quilbex::web::ComposeWebPage(ans.substr(0, 8), screen, {}));
  CheckTerminalText(quilbex::driver::AnsToTerminalText(ans));
  return 0;
}
