// The kind of a standard stream as Windows reports it: a disk file, a pipe, NUL.
#include "process/streams.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quilbex::process {
namespace {

// Standard error pointed at `handle` for the test, and put back after.
class ErrorsRedirected {
 public:
  // previous_ is read in the initializer list, before the body replaces the handle; in the other
  // order the destructor would put the test's own handle back. The object does not own `handle`,
  // so the caller still closes it.
  explicit ErrorsRedirected(HANDLE handle) : previous_(::GetStdHandle(STD_ERROR_HANDLE)) {
    ::SetStdHandle(STD_ERROR_HANDLE, handle);
  }
  ~ErrorsRedirected() { ::SetStdHandle(STD_ERROR_HANDLE, previous_); }

 private:
  HANDLE previous_;
};

TEST(WindowsStreamUse, StandardErrorInAFileOrAPipeIsSeenAsSuch) {
  testing::ScratchDirectory scratch;
  HANDLE log = ::CreateFileW(L"QUILBEX.LOG", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(log, INVALID_HANDLE_VALUE);
  {
    // The inner scope ends before CloseHandle below, so standard error is restored while the log
    // handle is still open.
    ErrorsRedirected redirected(log);
    EXPECT_EQ(StandardStreamKind(2), StreamKind::kFile);
    EXPECT_TRUE(DecideStreamUse(StreamKind::kTerminal, StandardStreamKind(2)).messages_to_errors);
  }
  ::CloseHandle(log);

  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
  {
    // The write end is used because standard error is a stream the process writes to.
    ErrorsRedirected redirected(write_end);
    EXPECT_EQ(StandardStreamKind(2), StreamKind::kPipe);
  }
  ::CloseHandle(read_end);
  ::CloseHandle(write_end);

  // NUL opens like a file but is a character device, neither a disk file nor a pipe, hence kOther.
  HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  {
    ErrorsRedirected redirected(nul);
    EXPECT_EQ(StandardStreamKind(2), StreamKind::kOther);
  }
  ::CloseHandle(nul);
}

}  // namespace
}  // namespace quilbex::process
