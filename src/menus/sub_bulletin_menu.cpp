// The sub-bulletin menu: list lengths and titles of A to E, and their setup dialogs.
#include "menus/sub_bulletin_menu.h"

#include <string>

#include "menus/menu_choice.h"
#include "menus/menu_drawing.h"
#include "menus/sub_bulletin_setup_dialog.h"

namespace quilbex::menus {

namespace {

constexpr char kTitle[] = "   Quilbex - Sub Config Menu   ";
constexpr char kColumnHeads[] = " # : #Usr : Title                        ";
constexpr char kSeparator[] = "===:======:==============================";
constexpr char kQuitOption[] = "[Q]  Quit to Main.         ";
constexpr int kFirstTableRow = 8;
constexpr int kTitleColumn = 13;
constexpr int kPromptRow = 16;

void DrawSubBulletinMenu(const config::ConfigRecord& config, console::Console& console) {
  DrawMenuHeading(console, kTitle, kColumnHeads, kSeparator);

  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    const std::size_t index = static_cast<std::size_t>(k - 1);
    console.SetAttribute(kInputAttribute);
    console.MoveTo(1, kFirstTableRow + k - 1);
    console.Write(std::string("[") + static_cast<char>('A' + k - 1) + "]   ");
    console.Write(std::to_string(config.ListLength[index]));
    // The length takes one to three digits, so an absolute move, not padding, lines the titles up
    // under the T of the column heads.
    console.MoveTo(kTitleColumn, kFirstTableRow + k - 1);
    console.WriteGlyphs(config.Title[index].Text());
  }
  console.SetAttribute(kInputAttribute);
  // The cursor is still on E's row, 12: two line feeds skip row 13 and put the option on row 14,
  // two above the prompt.
  console.Write("\n\r\n");
  WriteLineInAttr(console, kQuitOption, kInputAttribute);
}

}  // namespace

void RunSubBulletinMenu(config::ConfigRecord& config, console::Console& console) {
  for (;;) {
    // Redrawing on every pass brings back the table that the dialog cleared, now with the edited
    // values; they stay in memory until the main menu saves them.
    DrawSubBulletinMenu(config, console);
    char key = ReadMenuChoice(console, kPromptRow, "ABCDEQ");
    if (key == 'Q') return;
    // The accepted keys keep this within 1 to 5: C gives 3.
    SubBulletinSetupDialog(config, console, key - 'A' + 1);
  }
}

}  // namespace quilbex::menus
