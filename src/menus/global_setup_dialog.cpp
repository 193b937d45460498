// The dialog that sets the host configuration path, the header style and the four colours.
#include "menus/global_setup_dialog.h"

#include <string>

#include "base/ascii.h"
#include "console/line_input.h"
#include "menus/menu_drawing.h"
#include "screens/screen_images.h"

namespace quilbex::menus {

const std::array<const char*, 4> ColorRoleNames = {"RANK ", "NAME ", "POINT", "SCORE"};

namespace {

constexpr char kPathQuestion[] = "Enter your RENEGADE Path-Name, Including filename.";
constexpr char kPathExample[] = "Example : 'C:\\BBS\\RENEGADE.DAT'";
constexpr char kHeaderPrompt[] = "Choose Header Number \xAF ";
constexpr char kSampleIntro[] = "This is a sample Bulletin Line : ";
constexpr int kGalleryPromptRow = 24;
constexpr int kFirstHeaderStyle = 1;
constexpr int kLastHeaderStyle = 10;

void WritePiece(console::Console& console, std::string_view text, std::uint8_t attribute) {
  console.SetAttribute(attribute);
  console.Write(text);
}

std::uint8_t AskColor(console::Console& console, const char* role_name) {
  std::string prompt = std::string("Enter the ") + role_name + " foreground [0-15] " + kPromptEnd;
  console.SetAttribute(kPromptAttribute);
  console.Write(prompt);
  console.SetAttribute(kInputAttribute);
  // The whole byte is stored: 16 and above also set the background and blink.
  return console::LowByte(console::ReadNumber(console, prompt, kPromptAttribute));
}

// The gallery whole, and the header prompt on its row 24 waiting for the number.
void AskHeaderStyle(console::Console& console) {
  screens::ShowScreenImage(console, screens::HeaderGalleryScreen());
  console.MoveTo(1, kGalleryPromptRow);
  console.SetAttribute(kPromptAttribute);
  console.Write(kHeaderPrompt);
  console.SetAttribute(kInputAttribute);
}

}  // namespace

void GlobalSetupDialog(config::ConfigRecord& config, console::Console& console) {
  console.Clear();
  console.SetAttribute(kPromptAttribute);
  console.Write(kPathQuestion);
  console.Write("\r\n");
  console.Write(kPathExample);
  console.Write("\r\n");
  console.Write(kPromptEnd);
  console.SetAttribute(kInputAttribute);
  config.HostConfigPath.Assign(base::UpperAscii(console::ReadTypedLine(console)));

  AskHeaderStyle(console);
  // Only the ten styles of the gallery can frame a title: any other number is asked again,
  // in place, so the styles to choose from never scroll off the top.
  std::int64_t style = console::ReadNumber(
      console, kHeaderPrompt, kPromptAttribute,
      [](std::int64_t value) { return value >= kFirstHeaderStyle && value <= kLastHeaderStyle; },
      [&console] { AskHeaderStyle(console); });
  config.HeaderStyleNumber = console::LowByte(style);

  // The sample shows the colours from before this dialog.
  console.Clear();
  console.SetAttribute(kPromptAttribute);
  console.Write(kSampleIntro);
  console.Write("\r\n");
  WritePiece(console, "1.  ", config.RankColor);
  WritePiece(console, "USER", config.NameColor);
  WritePiece(console, std::string(34, '.'), config.PointColor);
  WritePiece(console, "100\n", config.ScoreColor);
  console.Write("\r\n");

  std::uint8_t* colors[] = {&config.RankColor, &config.NameColor, &config.PointColor,
                            &config.ScoreColor};
  for (std::size_t i = 0; i < ColorRoleNames.size(); ++i) {
    *colors[i] = AskColor(console, ColorRoleNames[i]);
  }
}

}  // namespace quilbex::menus
