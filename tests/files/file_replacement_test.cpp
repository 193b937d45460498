// Files replaced together, on every host: a group changes whole or not at all, the later
// of two preparations of one file wins, and a file of several hard links keeps them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"
#include "support/temp_dir.h"

namespace quilbex::files {
namespace {

using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::SortedNames;
using testing::WriteBytes;

TEST(FileReplacement, AGroupChangesWholeOrNotAtAll) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "old ans");
  WriteBytes("BULL1.MSG", "old msg");
  WriteBytes("BULL2.ANS", "old two");
  {
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Prepare(1, "BULL1.ANS", "new ans").has_value());
    ASSERT_TRUE(replacement.Prepare(2, "BULL2.ANS", "new two").has_value());
    EXPECT_EQ(SortedNames(scratch.path()).size(), 5u) << "two temporary files beside the three";
    replacement.Abandon(1);  // as when BULL1.MSG cannot be written
    EXPECT_TRUE(replacement.Commit().empty());
  }
  EXPECT_EQ(ReadBytes("BULL1.ANS"), "old ans");
  EXPECT_EQ(ReadBytes("BULL1.MSG"), "old msg");
  EXPECT_EQ(ReadBytes("BULL2.ANS"), "new two");
  EXPECT_EQ(SortedNames(scratch.path()), (std::vector<std::string>{"BULL1.ANS", "BULL1.MSG", "BULL2.ANS"}));
  {
    FileReplacement replacement;  // never committed: nothing changes, nothing is left
    ASSERT_TRUE(replacement.Prepare(1, "BULL1.ANS", "newer").has_value());
  }
  EXPECT_EQ(ReadBytes("BULL1.ANS"), "old ans");
  EXPECT_EQ(SortedNames(scratch.path()).size(), 3u);
}

// Two bulletins of one file name: the later one's bytes are what the file ends with, even
// when they are those already on disk.
TEST(FileReplacement, TheLaterOfTwoPreparationsOfOneFileWins) {
  ScratchDirectory scratch;
  for (const char* later : {"later", "on disk"}) {
    SCOPED_TRACE(later);
    WriteBytes("SAME.ANS", "on disk");
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Prepare(4, "SAME.ANS", "earlier").has_value());
    ASSERT_TRUE(replacement.Prepare(5, "SAME.ANS", later).has_value());
    EXPECT_TRUE(replacement.Commit().empty());
    EXPECT_EQ(ReadBytes("SAME.ANS"), later);
    EXPECT_EQ(SortedNames(scratch.path()), std::vector<std::string>{"SAME.ANS"});
  }
}

TEST(FileReplacement, AFileOfSeveralHardLinksIsRewrittenInPlace) {
  ScratchDirectory scratch;
  WriteBytes("BULL1.ANS", "a longer old bulletin");
  std::filesystem::create_hard_link("BULL1.ANS", "OTHER.ANS");
  ASSERT_TRUE(WriteFileAtomically("BULL1.ANS", "new").has_value());
  EXPECT_EQ(ReadBytes("OTHER.ANS"), "new") << "cut to the new length";
  EXPECT_TRUE(std::filesystem::equivalent("BULL1.ANS", "OTHER.ANS"));
  EXPECT_EQ(SortedNames(scratch.path()), (std::vector<std::string>{"BULL1.ANS", "OTHER.ANS"}));
}

// A file of several pieces (a night's snapshot) is compared piece by piece: the same
// bytes leave it alone, one other byte in the last piece replaces it.
TEST(FileReplacement, ALargeFileIsLeftAloneOnlyWhenEveryPieceIsTheSame) {
  ScratchDirectory scratch;
  std::string bytes(3 * (1 << 20) + 7, 'x');
  for (std::size_t i = 0; i < bytes.size(); i += 4099) bytes[i] = static_cast<char>(i % 251);
  struct Case {
    const char* name;
    std::size_t changed_at;  // npos: nothing changed
    bool unchanged;
  };
  const Case cases[] = {
      {"the same bytes", std::string::npos, true},
      {"the last byte", bytes.size() - 1, false},
      {"the first byte of the second piece", 1 << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes("SNAPSHOT", bytes);
    std::string next = bytes;
    if (c.changed_at != std::string::npos) next[c.changed_at] = '!';
    // A date long past: a file left alone keeps it, a replaced one has today's.
    const auto long_ago = std::filesystem::last_write_time("SNAPSHOT") - std::chrono::hours(48);
    std::filesystem::last_write_time("SNAPSHOT", long_ago);
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Prepare(1, "SNAPSHOT", next).has_value());
    EXPECT_TRUE(replacement.Commit().empty());
    EXPECT_EQ(ReadBytes("SNAPSHOT"), next);
    EXPECT_EQ(std::filesystem::last_write_time("SNAPSHOT") == long_ago, c.unchanged);
  }
}

// Bytes given as pieces (a bulletin's lists) are the pieces one after the other, whatever
// their sizes: empty ones, and one that runs over the compared piece of the old file.
TEST(FileReplacement, PiecesAreComparedAndWrittenAsTheirBytesJoined) {
  ScratchDirectory scratch;
  std::string bytes((1 << 20) + 300, 'x');
  for (std::size_t i = 0; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(i % 251);
  const std::string_view all = bytes;
  const std::vector<std::string_view> pieces = {all.substr(0, 5), all.substr(5, 0),
                                                all.substr(5, (1 << 20) + 10),
                                                all.substr((1 << 20) + 15), all.substr(0, 0)};
  struct Case {
    const char* name;
    const char* on_disk;     // nullptr: no file yet; "link": the same bytes under two links
    std::size_t changed_at;  // npos: nothing changed
    bool unchanged;
  };
  const Case cases[] = {
      {"no file yet", nullptr, std::string::npos, false},
      {"the same bytes", "same", std::string::npos, true},
      {"the last byte of the first piece", "same", 4, false},
      {"the first byte after the compared piece", "same", 1 << 20, false},
      {"the very last byte", "same", bytes.size() - 1, false},
      {"one byte short", "short", std::string::npos, false},
      {"a file of two links", "link", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("BULL1.ANS");
    std::filesystem::remove("OTHER.ANS");
    const std::string_view on_disk = c.on_disk != nullptr ? c.on_disk : "";
    std::string old_bytes = bytes;
    if (c.changed_at != std::string::npos) old_bytes[c.changed_at] = '!';
    if (on_disk == "short") old_bytes.pop_back();
    std::filesystem::file_time_type long_ago{};
    if (c.on_disk != nullptr) {
      WriteBytes("BULL1.ANS", old_bytes);
      if (on_disk == "link") std::filesystem::create_hard_link("BULL1.ANS", "OTHER.ANS");
      long_ago = std::filesystem::last_write_time("BULL1.ANS") - std::chrono::hours(48);
      std::filesystem::last_write_time("BULL1.ANS", long_ago);
    }
    FileReplacement replacement;
    ASSERT_TRUE(
        replacement.Prepare(1, "BULL1.ANS", std::span<const std::string_view>(pieces)).has_value());
    EXPECT_TRUE(replacement.Commit().empty());
    EXPECT_EQ(ReadBytes("BULL1.ANS"), bytes);
    if (c.on_disk != nullptr) {
      EXPECT_EQ(std::filesystem::last_write_time("BULL1.ANS") == long_ago, c.unchanged);
    }
    if (on_disk == "link") {
      EXPECT_EQ(ReadBytes("OTHER.ANS"), bytes);
    }
  }
}

}  // namespace
}  // namespace quilbex::files
