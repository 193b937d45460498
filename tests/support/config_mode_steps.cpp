/*
 * Types keys into the tmux session and waits for each expected text before going on, so no answer
 * is typed ahead of its question.
 */
#include "support/config_mode_steps.h"

#include <gtest/gtest.h>

namespace quilbex::testing {

void OpenBulletinOne(TmuxSession& session) {
  session.Type("1");
  ASSERT_TRUE(session.WaitForText("Activate this Bulletin ?")) << session.Capture();
  session.Type("y");
  ASSERT_TRUE(session.WaitForText("(ex:'ABCDE')")) << session.Capture();
}

void SetUpBulletinOne(TmuxSession& session) {
  // A failed ASSERT leaves only its own function; this check stops the typing here too.
  ASSERT_NO_FATAL_FAILURE(OpenBulletinOne(session));
  session.Type("a,c,e");
  session.Press("Enter");
  ASSERT_TRUE(session.WaitForText("Without extension !!")) << session.Capture();
  session.Type("bul9");
  session.Press("BSpace");
  session.Type("1");
  session.Press("Enter");
  ASSERT_TRUE(session.WaitForText("[1]  Yes   A-/C-E     BUL1")) << session.Capture();
}

}  // namespace quilbex::testing
