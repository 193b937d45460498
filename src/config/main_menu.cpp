// Configuration mode menus.
#include "config/main_menu.h"

#include "config/config_file.h"

namespace quilbex::config {

int RunMainMenu(ConfigRecord& config, console::Console& console) {
  // Filled by the menus work: for now Q alone.
  while (console.ReadKey() != 'Q') {
  }
  SaveConfig(config);
  console.Clear();
  return 0;
}

}  // namespace quilbex::config
