// Steps of configuration mode that several terminal tests take, typed into a tmux pane.
#pragma once

#include "support/tmux_session.h"

namespace quilbex::testing {

// From the main menu: bulletin 1 activated, at the question for its sub-bulletins.
void OpenBulletinOne(TmuxSession& session);

// From the main menu: bulletin 1 activated with sub-bulletins A, C and E and the file name
// BUL1 (a slip mended by Backspace), back at the main menu.
void SetUpBulletinOne(TmuxSession& session);

}  // namespace quilbex::testing
