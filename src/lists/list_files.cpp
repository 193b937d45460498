// The five temporary list files of a generation run.
#include "lists/list_files.h"

#include "console/dos_path.h"
#include "console/files.h"

namespace quilbex::lists {

console::Outcome BuildLists(const config::ConfigRecord&, const host::HostDirectories&) {
  for (const char* name : kListFileNames) {
    console::WriteFile(console::ResolveDosPath(name).path, "\x1b[0m");
  }
  return console::Outcome::Success();  // filled by the list files work
}

void EraseListFiles() {
  for (const char* name : kListFileNames) {
    console::EraseFile(console::ResolveDosPath(name).path);
  }
}

}  // namespace quilbex::lists
