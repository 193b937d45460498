// The menus sit on top: the record, the board's files, the lists and the bulletins never
// include them, so a generation run builds and runs without any menu code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quilbex::menus {
namespace {

namespace fs = std::filesystem;

// The lines of `in` that include a "menus/..." file.
std::vector<std::string> MenuIncludes(std::istream& in) {
  std::vector<std::string> found;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 1, "#") != 0) continue;
    std::size_t include = line.find("include", start);
    if (include == std::string::npos) continue;
    if (line.find("menus/", include) != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(MenusBoundary, NoSubsystemBelowTheMenusIncludesThem) {
  const fs::path source = fs::path(QUILBEX_SOURCE_DIR) / "src";
  int files = 0;
  for (const char* subsystem : {"config", "host", "lists", "output"}) {
    SCOPED_TRACE(subsystem);
    ASSERT_TRUE(fs::is_directory(source / subsystem));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source / subsystem)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      std::ifstream in(entry.path());
      for (const std::string& line : MenuIncludes(in)) {
        ADD_FAILURE() << entry.path().string() << ": " << line;
      }
    }
  }
  EXPECT_GT(files, 10);  // the sources were found at all
}

TEST(MenusBoundary, TheCheckSeesAnIncludeOfTheMenus) {
  std::istringstream source(
      "#include \"config/config_record.h\"\n"
      "  #  include \"menus/main_menu.h\"\n"
      "// the menus/ folder is above this one\n");
  EXPECT_EQ(MenuIncludes(source).size(), 1u);
}

}  // namespace
}  // namespace quilbex::menus
