// The splash as a real terminal shows it when the program starts a generation run.
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "config/config_record.h"
#include "screens/screen_images.h"
#include "screens/screen_view.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tests/build_tree.h"

namespace quilbex::screens {
namespace {

TEST(SplashOnTerminal, LogoAndTextRowsShowAsDrawn) {
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testing::ScratchDirectory directory;
  ASSERT_TRUE(config::SaveConfig(config::CreateDefaultConfig()));

  testing::TmuxSession session(QUILBEX_BINARY, directory.path());
  ASSERT_TRUE(session.WaitForText("Quilbex version 1.0"));
  // Rows 1 to 15 stay as the splash drew them, whatever the run writes from row 17 on.
  for (int row = 1; row <= 15; ++row) {
    EXPECT_EQ(session.Row(row), RenderImageRow(SplashScreen(), row)) << "row " << row;
  }
}

}  // namespace
}  // namespace quilbex::screens
