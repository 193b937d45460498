// Configuration mode: the main menu, the only way in and out of it.
#include "menus/main_menu.h"

#include <string>

#include "config/config_file.h"
#include "dos_names/dos_path.h"
#include "menus/bulletin_setup_dialog.h"
#include "menus/global_setup_dialog.h"
#include "menus/menu_choice.h"
#include "menus/menu_drawing.h"
#include "menus/sub_bulletin_menu.h"

namespace quilbex::menus {

namespace {

constexpr char kTitle[] = "   Quilbex - Main Config Menu   ";
constexpr char kColumnHeads[] = " # : Y/N : Contents : Filename  ";
constexpr char kSeparator[] = "===:=====:==========:===========";
constexpr char kSubBulletinsOption[] = "[S]  Sub-Bulletins Config.";
constexpr char kGlobalOption[] = "[G]  Global Config.       ";
constexpr char kQuitOption[] = "[Q]  Quit to Dos.         ";
constexpr int kFirstTableRow = 8;
constexpr int kPromptRow = 18;

// "AB/CDE" with "-" for each letter the bulletin does not hold.
std::string ContentsColumn(const config::ConfigRecord& config, int bulletin) {
  std::string column;
  for (int sub_bulletin = 1; sub_bulletin <= config::kSubBulletinCount; ++sub_bulletin) {
    if (sub_bulletin == 3) column.push_back('/');
    column.push_back(config.HasSubBulletin(bulletin, sub_bulletin)
                         ? static_cast<char>('A' + sub_bulletin - 1)
                         : '-');
  }
  return column;
}

void DrawMainMenu(const config::ConfigRecord& config, console::Console& console) {
  DrawMenuHeading(console, kTitle, kColumnHeads, kSeparator);

  for (int n = 1; n <= config::kBulletinCount; ++n) {
    const std::size_t index = static_cast<std::size_t>(n - 1);
    console.SetAttribute(kInputAttribute);
    console.MoveTo(1, kFirstTableRow + n - 1);
    console.Write(std::string("[") + static_cast<char>('0' + n) + "]  ");
    // Only the byte 1 shows as active, although a generation run writes any non-zero one.
    console.Write(config.Active[index] == 1 ? "Yes   " : "No    ");
    console.Write(ContentsColumn(config, n));
    console.Write("     ");
    console.WriteGlyphs(config.FileName[index].Text());
  }
  console.SetAttribute(kInputAttribute);
  console.Write("\n\r\n");
  WriteLineInAttr(console, kSubBulletinsOption, kInputAttribute);
  WriteLineInAttr(console, kGlobalOption, kInputAttribute);
  WriteLineInAttr(console, kQuitOption, kInputAttribute);
}

// Saves the record and clears the screen; a failed save is shown there with its reason,
// since the sysop would otherwise leave believing the changes were kept.
ExitCode SaveAndLeave(const config::ConfigRecord& config, console::Console& console) {
  Result<void> saved = config::SaveConfig(config);
  console.Clear();
  if (saved) return ExitCode::kDone;
  std::string message =
      std::string("Quilbex: cannot write ") + config::kConfigFileName + " (" +
      dos_names::PathInMessage(dos_names::ResolveDosPath(config::kConfigFileName).value()) +
      "): " + saved.error().reason + ". The changes were not saved.";
  console.Write(message);
  console.Write("\r\n");
  return ExitCode::kFailed;
}

}  // namespace

ExitCode RunMainMenu(config::ConfigRecord& config, console::Console& console) {
  for (;;) {
    DrawMainMenu(config, console);
    char key = ReadMenuChoice(console, kPromptRow, "12345GQS");
    switch (key) {
      case 'G':
        GlobalSetupDialog(config, console);
        break;
      case 'S':
        RunSubBulletinMenu(config, console);
        break;
      case 'Q':
        return SaveAndLeave(config, console);
      default:
        BulletinSetupDialog(config, console, key - '0');
        break;
    }
  }
}

}  // namespace quilbex::menus
