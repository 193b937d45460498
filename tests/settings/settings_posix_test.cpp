// quilbex.toml that is not a file: refused without blocking, like QUILBEX.CFG.
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "support/temp_dir.h"

namespace quilbex::settings {
namespace {

TEST(LoadSettingsPosixTest, AFifoIsRefusedWithoutBlocking) {
  testing::ScratchDirectory scratch;
  testing::MakeFifo(scratch.File("quilbex.toml"));
  Result<Settings> loaded = LoadSettings();
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().reason.find("quilbex.toml"), std::string::npos) << loaded.error().reason;
  EXPECT_NE(loaded.error().reason.find("FIFO"), std::string::npos) << loaded.error().reason;
  EXPECT_NE(loaded.error().reason.find("nothing was written"), std::string::npos) << loaded.error().reason;
}

}  // namespace
}  // namespace quilbex::settings
