// One configuration session per directory on Windows: a second one is refused whatever
// spelling of the directory it uses, told which process holds it every time it asks, and
// let in once the first has gone.
#include "files/session_lock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace quilbex::files {
namespace {

TEST(WindowsSessionLock, ASecondSessionIsRefusedAndToldWhoHoldsIt) {
  testing::ScratchDirectory scratch;
  std::filesystem::create_directory("BOARD");
  std::filesystem::create_directory("OTHER");
  SessionLock first;
  ASSERT_TRUE(first.Acquire("BOARD").has_value());
  EXPECT_TRUE(first.held());
  const std::string holder = "held by process " + std::to_string(::GetCurrentProcessId()) + " of user ";
  // Each refused session asks again: the holder answers every one.
  for (const std::string& same : {std::string("BOARD"), std::string("board\\"),
                                  scratch.path() + "\\BOARD", std::string(".\\BOARD\\..\\BOARD")}) {
    SCOPED_TRACE(same);
    SessionLock second;
    Result<void> taken = second.Acquire(same);
    EXPECT_FALSE(taken.has_value());
    EXPECT_EQ(taken.error().fault, Fault::kLockHeld);
    EXPECT_EQ(taken.error().reason.rfind(holder, 0), 0u) << taken.error().reason;
    EXPECT_FALSE(second.held());
  }
  SessionLock elsewhere;
  EXPECT_TRUE(elsewhere.Acquire("OTHER").has_value()) << "another directory is another session";
  first.Release();
  EXPECT_FALSE(first.held());
  SessionLock after;
  EXPECT_TRUE(after.Acquire("BOARD").has_value()) << "a released session frees its directory";
  EXPECT_EQ(testing::SortedNames("BOARD").size(), 0u) << "nothing is left in the directory";
  EXPECT_FALSE(SessionLock().Acquire("MISSING").has_value());
}

// A session ended on the spot (the window closed, Task Manager) blocks nobody.
TEST(WindowsSessionLockDeathTest, ASessionThatIsEndedFreesItsDirectory) {
  // The child process runs this test again from the top: a directory of a fixed name is
  // the one both see.
  const std::filesystem::path board =
      std::filesystem::temp_directory_path() / "quilbex-session-test";
  std::filesystem::create_directories(board);
  EXPECT_EXIT(
      {
        SessionLock held;
        if (!held.Acquire(board.string()).has_value()) ::ExitProcess(3);
        ::TerminateProcess(::GetCurrentProcess(), 7);
      },
      ::testing::ExitedWithCode(7), "");
  SessionLock after;
  EXPECT_TRUE(after.Acquire(board.string()).has_value());
  after.Release();
  std::filesystem::remove_all(board);
}

}  // namespace
}  // namespace quilbex::files
