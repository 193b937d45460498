// The dialog that sets how many users sub-bulletin k lists and its title.
#include "menus/sub_bulletin_setup_dialog.h"

#include "console/line_input.h"
#include "menus/menu_drawing.h"

namespace quilbex::menus {

namespace {
constexpr char kListLengthPrompt[] = "Enter # of Users to list for this Bulletin \xAF ";
constexpr char kTitlePrompt[] = "Enter Sub Bulletin Title \xAF ";
}  // namespace

void SubBulletinSetupDialog(config::ConfigRecord& config, console::Console& console, int sub_bulletin) {
  const std::size_t index = static_cast<std::size_t>(sub_bulletin - 1);

  console.Clear();
  console.SetAttribute(kPromptAttribute);
  console.Write(kListLengthPrompt);
  console.SetAttribute(kInputAttribute);
  // Every byte is a list length: 0 lists nobody, 256 stores 0.
  config.ListLength[index] =
      console::LowByte(console::ReadNumber(console, kListLengthPrompt, kPromptAttribute));

  console.SetAttribute(kPromptAttribute);
  console.Write("\n");
  console.Write(kTitlePrompt);
  console.SetAttribute(kInputAttribute);
  // The title keeps its case; it is only cut to 30 characters.
  config.Title[index].Assign(console::ReadTypedLine(console));
}

}  // namespace quilbex::menus
