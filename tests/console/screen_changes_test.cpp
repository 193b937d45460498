// The changed runs of the screen model that a cell console is sent.
#include "console/screen_changes.h"

#include <gtest/gtest.h>

namespace quilbex::console {

// Compares the screen model with the record of what the console already shows, and checks which
// runs TakeChangedRuns reports. Each call also brings that record up to date, so the order of
// writes and calls decides what counts as changed. GoogleTest finds this printer through the
// namespace of ChangedRun, so it has to stay outside the unnamed namespace.
void PrintTo(const ChangedRun& run, std::ostream* out) {
  *out << "row " << run.row << " columns " << run.first_column << ".." << run.last_column;
}

namespace {

TEST(ScreenChanges, FirstPresentSendsEveryCellThenOnlyTheChangedRuns) {
  Screen screen;
  ShownCells shown{};
  // The last argument asks for every cell, whatever the record says.
  std::vector<ChangedRun> all = TakeChangedRuns(shown, screen, 80, 25, true);
  ASSERT_EQ(all.size(), 25u);
  EXPECT_EQ(all[0], (ChangedRun{1, 1, 80}));
  EXPECT_EQ(all[24], (ChangedRun{25, 1, 80}));
  EXPECT_TRUE(TakeChangedRuns(shown, screen, 80, 25, false).empty());

  screen.MoveTo(5, 3);
  screen.Write("ab");
  screen.MoveTo(20, 3);
  screen.Write("c");
  screen.MoveTo(80, 25);
  screen.SetAttribute(0x1F);
  screen.Write("z");  // the last cell: the screen scrolls, every row moves up
  std::vector<ChangedRun> after_scroll = TakeChangedRuns(shown, screen, 80, 25, false);
  ASSERT_FALSE(after_scroll.empty());
  // The text stood in columns 5, 6 and 20. A row gives one run from its first changed cell to its
  // last, including the unchanged cells between them.
  EXPECT_EQ(after_scroll.front(), (ChangedRun{2, 5, 20})) << "row 3 moved up to row 2";

  Screen fresh;
  ShownCells fresh_shown{};
  TakeChangedRuns(fresh_shown, fresh, 80, 25, true);
  fresh.MoveTo(10, 7);
  fresh.Write("x");
  fresh.MoveTo(3, 9);
  fresh.SetAttribute(0x4E);
  fresh.Write(" ");  // a blank whose colour changed is a change
  EXPECT_EQ(TakeChangedRuns(fresh_shown, fresh, 80, 25, false),
            (std::vector<ChangedRun>{{7, 10, 10}, {9, 3, 3}}));
}

TEST(ScreenChanges, ASmallerWindowGetsWhatFitsAndTheRestLater) {
  Screen screen;
  ShownCells shown{};
  TakeChangedRuns(shown, screen, 80, 25, true);
  screen.MoveTo(1, 20);
  screen.Write("hidden");
  screen.MoveTo(70, 2);
  screen.Write("right");
  // Cells outside the window must not be recorded as shown. If they were, the call for the larger
  // window below would find nothing to send.
  EXPECT_EQ(TakeChangedRuns(shown, screen, 60, 10, false), std::vector<ChangedRun>{})
      << "both outside a 60x10 window";
  EXPECT_EQ(TakeChangedRuns(shown, screen, 80, 25, false),
            (std::vector<ChangedRun>{{2, 70, 74}, {20, 1, 6}}))
      << "the window grew: what it could not show is sent now";
  EXPECT_EQ(TakeChangedRuns(shown, screen, 200, 100, true).size(), 25u) << "clamped to 80x25";
}

}  // namespace
}  // namespace quilbex::console
