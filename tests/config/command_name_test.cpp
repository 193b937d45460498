// The command name that advice in messages gives: the program's name as it was started.
#include "config/command_name.h"

#include <gtest/gtest.h>

namespace quilbex::config {
namespace {

TEST(CommandName, IsTheLastPartOfTheProgramPathWithoutExe) {
  const struct {
    const char* started_as;
    const char* name;
  } cases[] = {
      {"quilbex", "quilbex"},
      {"/usr/local/bin/quilbex", "quilbex"},
      {"./build/quilbex", "quilbex"},
      {"C:\\RG\\QUILBEX.EXE", "QUILBEX"},
      {"C:QUILBEX.EXE", "QUILBEX"},
      {"quilbex.exe", "quilbex"},
      {"/opt/bin/qb", "qb"},
      {".exe", ".exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.started_as);
    SetCommandName(c.started_as);
    EXPECT_EQ(CommandName(), c.name);
    EXPECT_EQ(ConfigurationCommand(), std::string(c.name) + " /C");
  }
  SetCommandName("");  // nothing to take a name from: the last one stays
  EXPECT_EQ(CommandName(), ".exe");
  SetCommandName("quilbex");  // as every other test expects it
}

}  // namespace
}  // namespace quilbex::config
