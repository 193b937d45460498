// The layers of the program: each folder of src/ includes only its own headers and those
// of the layers below it that its library links (the map cmake/layers.cmake writes), so
// the menus sit on top and a generation run builds without them. Only the platform files
// (*_posix.* and *_win32.*, in console, files, dos_names and process) ask which host they
// are built for or include each other's headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/build_tree.h"

namespace quilbex::layering {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(QUILBEX_SOURCE_DIR);

// The folders whose files may come in a POSIX and a Windows version.
const std::set<std::string> kPlatformFolders = {"console", "files", "dos_names", "process"};

// Each layer with what it may include: itself and the layers below it.
std::map<std::string, std::set<std::string>> ReadLayerMap() {
  std::map<std::string, std::set<std::string>> layers;
  std::ifstream in(fs::path(QUILBEX_BUILD_DIR) / "layers.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string layer;
    if (!(words >> layer)) continue;
    std::set<std::string>& reach = layers[layer];
    reach.insert(layer);
    for (std::string below; words >> below;) reach.insert(below);
  }
  return layers;
}

// Where the directive of a preprocessor line starts ("include" of "  #  include"), or npos
// for a line that is none.
std::size_t DirectiveAt(const std::string& line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line.compare(start, 1, "#") != 0) return std::string::npos;
  return line.find_first_not_of(" \t", start + 1);
}

// The quoted includes of `in` ("menus/main_menu.h"), from every preprocessor line.
std::vector<std::string> QuotedIncludes(std::istream& in) {
  std::vector<std::string> found;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t word = DirectiveAt(line);
    if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
    std::size_t open = line.find('"', word);
    if (open == std::string::npos) continue;
    std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) continue;
    found.push_back(line.substr(open + 1, close - open - 1));
  }
  return found;
}

// The preprocessor lines of `in` that ask which host the program is built for.
std::vector<std::string> PlatformConditions(std::istream& in) {
  static const char* const kHostMacros[] = {"_WIN32",    "_WIN64",      "__linux__",
                                             "__APPLE__", "__unix__",    "__unix",
                                             "_MSC_VER",  "__MINGW32__", "__MINGW64__",
                                             "__CYGWIN__"};
  std::vector<std::string> found;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t word = DirectiveAt(line);
    if (word == std::string::npos) continue;
    if (line.compare(word, 2, "if") != 0 && line.compare(word, 4, "elif") != 0) continue;
    for (const char* macro : kHostMacros) {
      if (line.find(macro, word) != std::string::npos) {
        found.push_back(line);
        break;
      }
    }
  }
  return found;
}

bool IsPlatformFile(const fs::path& file) {
  const std::string stem = file.stem().string();
  auto ends_with = [&](const std::string& suffix) {
    return stem.size() >= suffix.size() &&
           stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return ends_with("_posix") || ends_with("_win32");
}

bool IsSource(const fs::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".cpp" || extension == ".h" || extension == ".in";
}

// The sources below `folder`, sorted so a failure reads the same on every run.
std::vector<fs::path> SourcesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Layering, EveryFolderOfTheProgramIsALayer) {
  const auto layers = ReadLayerMap();
  ASSERT_GE(layers.size(), 12u) << "layers.txt in the build directory";
  for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "src")) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(layers.count(entry.path().filename().string()))
        << "src/" << entry.path().filename().string()
        << " has no quilbex_add_layer in CMakeLists.txt";
  }
}

TEST(Layering, ALayerIncludesOnlyItselfAndTheLayersItLinks) {
  const auto layers = ReadLayerMap();
  ASSERT_FALSE(layers.empty());
  int files = 0;
  for (const auto& [layer, reach] : layers) {
    SCOPED_TRACE(layer);
    ASSERT_TRUE(fs::is_directory(kSource / "src" / layer));
    for (const fs::path& file : SourcesIn(kSource / "src" / layer)) {
      ++files;
      std::ifstream in(file);
      for (const std::string& include : QuotedIncludes(in)) {
        const std::string folder = include.substr(0, include.find('/'));
        if (include.find('/') == std::string::npos || !layers.count(folder)) continue;
        EXPECT_TRUE(reach.count(folder))
            << file.string() << " includes \"" << include << "\": the " << layer
            << " layer does not link " << folder << " (cmake/layers.cmake, HACKING.md)";
      }
    }
  }
  EXPECT_GT(files, 50);  // the sources were found at all
}

// A header named with "../" could be of any layer; the build refuses it in src/
// (cmake/check_includes.cmake), and the rest of the tree names headers from its roots too.
TEST(Layering, NoIncludeClimbsOutOfItsFolder) {
  int files = 0;
  for (const char* tree : {"src", "tests", "tools", "fuzz", "bench"}) {
    if (!fs::is_directory(kSource / tree)) continue;
    for (const fs::path& file : SourcesIn(kSource / tree)) {
      ++files;
      std::ifstream in(file);
      for (const std::string& include : QuotedIncludes(in)) {
        EXPECT_TRUE(include.find("../") == std::string::npos && include != "..")
            << fs::relative(file, kSource).string() << " includes \"" << include << "\"";
      }
    }
  }
  EXPECT_GT(files, 100);
}

TEST(Layering, OnlyThePlatformFilesAskForTheHost) {
  int files = 0;
  for (const char* tree : {"src", "tools", "fuzz", "bench"}) {
    if (!fs::is_directory(kSource / tree)) continue;
    for (const fs::path& file : SourcesIn(kSource / tree)) {
      ++files;
      const fs::path relative = fs::relative(file, kSource);
      const std::string folder =
          std::distance(relative.begin(), relative.end()) > 2 ? std::next(relative.begin())->string()
                                                              : "";
      const bool platform_folder = *relative.begin() == "src" && kPlatformFolders.count(folder);
      const bool platform_file = IsPlatformFile(file);
      EXPECT_TRUE(platform_folder || !platform_file)
          << relative.string() << ": host versions of a file live in "
          << "src/console, src/files, src/dos_names or src/process";
      if (platform_file) continue;
      std::ifstream includes_in(file);
      for (const std::string& include : QuotedIncludes(includes_in)) {
        EXPECT_FALSE(IsPlatformFile(include))
            << relative.string() << " includes \"" << include << "\"";
      }
      std::ifstream conditions_in(file);
      for (const std::string& line : PlatformConditions(conditions_in)) {
        ADD_FAILURE() << relative.string() << ": " << line
                      << " (only *_posix.* and *_win32.* files ask for the host)";
      }
    }
  }
  EXPECT_GT(files, 50);
}

TEST(Layering, TheChecksSeeWhatTheyLookFor) {
  std::istringstream source(
      "#include \"config/config_record.h\"\n"
      "  #  include \"menus/main_menu.h\"\n"
      "#include <string>\n"
      "// the menus/ folder is above this one\n"
      "#if defined(_WIN32)\n"
      "# elif defined(__linux__)\n"
      "#endif  // _WIN32\n"
      "const char* k = \"_WIN32\";\n");
  std::vector<std::string> includes = QuotedIncludes(source);
  EXPECT_EQ(includes, (std::vector<std::string>{"config/config_record.h", "menus/main_menu.h"}));
  source.clear();
  source.seekg(0);
  EXPECT_EQ(PlatformConditions(source).size(), 2u);
  EXPECT_TRUE(IsPlatformFile("console/console_win32.h"));
  EXPECT_TRUE(IsPlatformFile("files_posix.cpp"));
  EXPECT_FALSE(IsPlatformFile("console/console.h"));
}

}  // namespace
}  // namespace quilbex::layering
