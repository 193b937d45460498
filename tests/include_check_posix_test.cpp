// The build refuses an include across the layers: a small tree of two layers, built with
// the program's own cmake/layers.cmake, fails to build once a lower layer includes a header
// of the upper one, or once a source names a header with "../", and builds again when the
// include is taken out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tests/build_tree.h"

namespace quilbex::testing {
namespace {

namespace fs = std::filesystem;

void WriteTree(const fs::path& root) {
  const fs::path source(QUILBEX_SOURCE_DIR);
  fs::create_directories(root / "cmake");
  for (const char* file : {"layers.cmake", "check_includes.cmake", "layer_links.cpp"}) {
    fs::copy_file(source / "cmake" / file, root / "cmake" / file);
  }
  fs::create_directories(root / "src/base");
  fs::create_directories(root / "src/top");
  WriteBytes((root / "CMakeLists.txt").string(),
             "cmake_minimum_required(VERSION 3.20)\n"
             "project(planted CXX)\n"
             "include(cmake/layers.cmake)\n"
             "quilbex_add_layer(base)\n"
             "quilbex_add_layer(top DEPENDS base)\n");
  WriteBytes((root / "src/base/low.h").string(), "#pragma once\nint Low();\n");
  WriteBytes((root / "src/base/low.cpp").string(), "#include \"base/low.h\"\nint Low() { return 1; }\n");
  WriteBytes((root / "src/top/high.h").string(), "#pragma once\nint High();\n");
  WriteBytes((root / "src/top/high.cpp").string(),
             "#include \"top/high.h\"\n#include \"base/low.h\"\nint High() { return Low(); }\n");
}

TEST(IncludeCheck, AWrongIncludeAndAClimbingOneEachFailTheBuild) {
  // Skips before anything is written, as the configure step below asks for the Ninja generator by
  // name.
  if (!CommandAvailable("cmake") || !CommandAvailable("ninja")) GTEST_SKIP() << "cmake, ninja";
  ScratchDirectory scratch;
  const fs::path root = fs::path(scratch.path()) / "tree";
  WriteTree(root);
  // Standard error is folded into standard output, so the refusal is found in the captured text
  // whichever stream carries it.
  const std::string build = "cmake --build " + ShellQuote((root / "build").string()) + " 2>&1";
  ASSERT_EQ(RunShell("cmake -S " + ShellQuote(root.string()) + " -B " +
                     ShellQuote((root / "build").string()) + " -G Ninja 2>&1")
                .exit_code,
            0);
  // Without a tree that builds first, a failure further down would prove nothing about the planted
  // include.
  ASSERT_EQ(RunShell(build).exit_code, 0) << "the tree as it is builds";

  struct Case {
    const char* name;
    const char* file;
    const char* include;
    const char* said;
  };
  const Case cases[] = {
      {"a lower layer includes an upper one", "src/base/low.cpp", "#include \"top/high.h\"\n",
       "the base layer does not link top"},
      {"an include climbs with ../", "src/top/high.cpp", "#include \"../base/low.h\"\n",
       "climbs out of its folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (root / c.file).string();
    // The exact bytes are kept so that each case starts again from the tree that built.
    const std::string kept = ReadBytes(path);
    WriteBytes(path, c.include + kept);
    const ShellRun planted = RunShell(build);
    EXPECT_NE(planted.exit_code, 0) << planted.output;
    // The exit code alone could come from any compile error, so the message must name the broken
    // rule. The "../base/low.h" of the second case does exist beside src/top.
    EXPECT_NE(planted.output.find(c.said), std::string::npos) << planted.output;
    WriteBytes(path, kept);
    // Building again shows that the planted line alone caused the failure, and that a refused
    // build does not block the next one.
    const ShellRun again = RunShell(build);
    EXPECT_EQ(again.exit_code, 0) << again.output;
  }
}

}  // namespace
}  // namespace quilbex::testing
