// quilbex.toml that is not a file: refused without blocking, like QUILBEX.CFG.
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "support/temp_dir.h"

namespace quilbex::settings {
namespace {

TEST(LoadSettingsPosixTest, AFifoIsRefusedWithoutBlocking) {
  testing::ScratchDirectory scratch;
  testing::MakeFifo(scratch.File("quilbex.toml"));
  Settings settings;
  console::Outcome loaded = LoadSettings(settings);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.message.find("quilbex.toml"), std::string::npos) << loaded.message;
  EXPECT_NE(loaded.message.find("FIFO"), std::string::npos) << loaded.message;
  EXPECT_NE(loaded.message.find("nothing was written"), std::string::npos) << loaded.message;
}

}  // namespace
}  // namespace quilbex::settings
