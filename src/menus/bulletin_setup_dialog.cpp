// The dialog that sets whether bulletin n is written, its sub-bulletins and its file name.
#include "menus/bulletin_setup_dialog.h"

#include <string>

#include "base/ascii.h"
#include "console/line_input.h"
#include "menus/menu_drawing.h"

namespace quilbex::menus {

namespace {
constexpr char kActivatePrompt[] = "Activate this Bulletin ? [Y/N] \xAF ";
constexpr char kContentsQuestion[] = "What Sub-Bulletins do you want in this Bulletin ? ";
constexpr char kContentsExample[] = "(ex:'ABCDE')";
constexpr char kFileNameQuestion[] = "Enter Bulletin Filename. Without extension !!";
constexpr char kFileNameExample[] = "Example : 'BUL1','TOPPOST1'";
}  // namespace

void BulletinSetupDialog(config::ConfigRecord& config, console::Console& console, int bulletin) {
  const std::size_t index = static_cast<std::size_t>(bulletin - 1);

  console.Clear();
  console.SetAttribute(kPromptAttribute);
  console.Write(kActivatePrompt);
  console.SetAttribute(kInputAttribute);
  char key = base::UpperAscii(static_cast<char>(console.ReadKey()));
  console.Write(std::string(1, key));
  if (key == '\0') {
    // A function or cursor key activates like any other key; its scan code is no answer
    // to the next question, so it must not reach the typed line.
    console.ReadKey();
  }

  if (key == 'N') {
    config.Active[index] = 0;
    config.Contents[index] = 0;
    config.FileName[index].Assign("N/A");
    return;
  }
  config.Active[index] = 1;

  console.SetAttribute(kPromptAttribute);
  console.Write("\r\n\n");
  console.Write(kContentsQuestion);
  console.Write(kContentsExample);
  console.Write("\n\r");
  console.Write(kPromptEnd);
  console.SetAttribute(kInputAttribute);
  std::string letters = base::UpperAscii(console::ReadTypedLine(console));
  std::uint8_t contents = 0;
  for (int sub_bulletin = 1; sub_bulletin <= config::kSubBulletinCount; ++sub_bulletin) {
    char letter = static_cast<char>('A' + sub_bulletin - 1);
    if (letters.find(letter) != std::string::npos) contents |= config::ContentsBit(sub_bulletin);
  }
  config.Contents[index] = contents;

  console.SetAttribute(kPromptAttribute);
  console.Write("\n");
  console.Write(kFileNameQuestion);
  console.Write("\n\r");
  console.Write(kFileNameExample);
  console.Write("\n\r");
  console.Write(kPromptEnd);
  console.SetAttribute(kInputAttribute);
  // The name is stored as typed, only upper-cased and cut to 8 characters.
  config.FileName[index].Assign(base::UpperAscii(console::ReadTypedLine(console)));
}

}  // namespace quilbex::menus
