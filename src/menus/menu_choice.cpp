// The key loop that both configuration menus end with.
#include "menus/menu_choice.h"

#include <string>

#include "base/ascii.h"
#include "menus/menu_drawing.h"

namespace quilbex::menus {

namespace {
constexpr char kChoicePrompt[] = "Enter your choice \xAF ";
}  // namespace

char ReadMenuChoice(console::Console& console, int prompt_row, std::string_view valid_keys) {
  for (;;) {
    // Each pass repositions and rewrites the prompt, so after an ignored key the next one is still
    // read with the cursor right behind it.
    console.MoveTo(1, prompt_row);
    console.SetAttribute(kPromptAttribute);
    console.Write(kChoicePrompt);
    console.SetAttribute(kInputAttribute);
    // Upper-casing precedes the lookup, so `valid_keys` must hold capitals: a typed q matches Q.
    char key = base::UpperAscii(static_cast<char>(console.ReadKey()));
    if (key != '\0' && valid_keys.find(key) != std::string_view::npos) {
      console.Write(std::string(1, key));
      return key;
    }
  }
}

}  // namespace quilbex::menus
