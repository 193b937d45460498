// quilbex --show: a bulletin as a UTF-8 terminal shows it, the list of the active ones,
// and that it changes no file.
#include "driver/show_bulletin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/cp437.h"
#include "config/config_file.h"
#include "driver/command_line.h"
#include "files/files.h"
#include "support/board_files.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"

namespace quilbex::driver {
namespace {

using testing::ConsoleFixture;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::SortedNames;
using testing::WriteBytes;

TEST(ShowBulletin, TurnsTheAnsIntoUtf8TerminalText) {
  struct Case {
    const char* name;
    std::string ans;
    std::string shown;
  };
  // Only sequences that end in m pass through as they are, and the clear screen is dropped. Any
  // other escape byte becomes the glyph ←, with the rest as plain text: ESC[1;1H shows as ←[1;1H
  // and moves no cursor. CR and LF keep their meaning, while other control bytes show as glyphs.
  const Case cases[] = {
      {"clear screen left out", "\x1b[2J" "abc", "abc"},
      {"colour sequences kept", "\x1b[1;5;34;40mX\x1b[0m\r\n", "\x1b[1;5;34;40mX\x1b[0m\r\n"},
      {"lone LF kept", "a\n\r\n", "a\n\r\n"},
      {"box glyphs in UTF-8", "\xDA\xC4\xBF\xFE", "┌─┐■"},
      {"a control byte shows as its glyph", "A\x07\x01\x7f", "A•☺⌂"},
      {"other sequences cannot reach the terminal", "\x1b]0;title\x07\x1b[1;1H",
       "←]0;title•←[1;1H"},
      {"an unfinished colour sequence is text", "\x1b[1;3", "←[1;3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a second argument the text comes out in UTF-8.
    EXPECT_EQ(AnsToTerminalText(c.ans), c.shown);
  }
}

TEST(ShowBulletin, EveryByteAbove127IsItsCodePage437Glyph) {
  // The counter is an int because an 8-bit one could never reach 0x100 and the loop would not end.
  // It also indexes the glyph table directly, where a signed char would be negative for these
  // bytes.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(AnsToTerminalText(std::string(1, static_cast<char>(byte))),
              base::EncodeUtf8(base::kCp437Glyphs[static_cast<std::size_t>(byte)]));
  }
}

TEST(ShowBulletin, ATerminalThatShowsOnlyAsciiGetsTheNearestAsciiOfEachGlyph) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    const std::string shown =
        AnsToTerminalText(std::string(1, static_cast<char>(byte)), process::TextEncoding::kAscii);
    // One byte in must give exactly one byte out, or columns would shift and boxes break. The
    // check is fatal because the next lines read the first character.
    ASSERT_EQ(shown.size(), 1u);
    // Together with the next line this allows 0x20 to 0x7E, the printable range. A byte above 127
    // fails here too where char is signed, being negative.
    EXPECT_GE(shown[0], ' ');
    EXPECT_LT(shown[0], 0x7F);
    // The single and double lines are tested before the ranges because they lie inside them: ─ is
    // U+2500 and would otherwise be expected as a corner, "+".
    const char32_t glyph = base::kCp437Glyphs[static_cast<std::size_t>(byte)];
    // A box's lines, its corners and joints, and the blocks and shades.
    const char* expected = glyph == U'─'                           ? "-"
                           : glyph == U'═'                         ? "="
                           : glyph == U'│' || glyph == U'║'        ? "|"
                           : glyph >= 0x2500 && glyph <= 0x257F    ? "+"
                           : glyph >= 0x2580 && glyph <= 0x259F    ? "#"
                                                                   : nullptr;
    // Glyphs outside the box and block ranges, such as accented letters, are held only to the
    // printable range checked above.
    if (expected != nullptr) {
      EXPECT_EQ(shown, expected);
    }
  }
  // Traced: the clear screen goes, the colour stays, C9 CD BB becomes +=+, and 82 t 82 becomes
  // "ete". Then 07 and the stray escape byte each give a question mark, "]0" stays as text, and
  // the final colour reset is kept.
  EXPECT_EQ(AnsToTerminalText("\x1b[2J\x1b[1;34m\xC9\xCD\xBB\r\n\x82t\x82\x07\x1b]0\x1b[0m",
                              process::TextEncoding::kAscii),
            "\x1b[1;34m+=+\r\nete?\?]0\x1b[0m")
      << "colours kept, the control bytes of a name shown as ?";
}

TEST(ShowBulletin, ATerminalOfCodePage437GetsItsBytesAndNoControlByte) {
  std::string high;
  for (int byte = 0x80; byte < 0x100; ++byte) high += static_cast<char>(byte);
  // The terminal's own code page matches the file's, so no byte from 80 to FF may be altered.
  EXPECT_EQ(AnsToTerminalText(high, process::TextEncoding::kCp437), high);
  // Colour is kept, but 01, the escape byte before [1;1H and 7F each become a question mark, since
  // such a terminal might act on the raw bytes instead of drawing them.
  EXPECT_EQ(AnsToTerminalText("\x1b[33mA\x01\x1b[1;1H\x7f\r\n", process::TextEncoding::kCp437),
            "\x1b[33mA??[1;1H?\r\n");
}

TEST(ShowBulletin, IsAnExactWordOnTheCommandLine) {
  EXPECT_EQ(DispatchCommandLine("--show"), Mode::kShow);
  // Unlike the help options, this word is matched exactly: capitals or one letter more make it an
  // unrecognised option.
  EXPECT_EQ(DispatchCommandLine("--SHOW"), Mode::kRejectOption);
  EXPECT_EQ(DispatchCommandLine("--shows"), Mode::kRejectOption);
  EXPECT_EQ(SecondArgument({"--show", "BULL1"}), "BULL1");
  // One argument that holds several words is split at its spaces, however many stand together, and
  // the third word is ignored. With no second word the result is empty, which asks for the list.
  EXPECT_EQ(SecondArgument({"--show  BULL1 x"}), "BULL1");
  EXPECT_EQ(SecondArgument({"--show"}), "");
}

class ShowOnABoard : public ::testing::Test {
 protected:
  // The order is fixed: the generation run needs both the host's files and the saved
  // configuration. A fatal failure in here keeps the test body from running on half a board.
  void SetUp() override {
    testing::WriteTestBoard({{"SYSOP", 1234, 10, 8, 1, 0}, {"ALICE", 99, 5, 200, 29, 0}});
    config_ = testing::TestBoardConfig();
    // Slots 1 and 3 are active. Slot 2 gets a name all the same, so that tests can tell an
    // inactive bulletin from an empty slot.
    config_.Active = {1, 0, 1, 0, 0};
    config_.FileName[0].Assign("TOP");
    config_.FileName[1].Assign("OLD");
    config_.FileName[2].Assign("CALLS");
    config_.Contents[0] = config::kAllContents;
    // The fourth kind of contents, which the list prints as the letter D.
    config_.Contents[2] = config::ContentsBit(4);
    ASSERT_TRUE(config::SaveConfig(config_));
    ConsoleFixture generation("", false);
    ASSERT_EQ(generation.Run({}), 0) << generation.errors.str();
  }

  ScratchDirectory scratch_;
  // Kept as a member so that a test can copy it, damage the copy and save that.
  config::ConfigRecord config_;
};

TEST_F(ShowOnABoard, PrintsTheBulletinOfThatNameAndChangesNothing) {
  // Taken after the generation run in the set-up, so any later change of the time comes from
  // --show itself.
  const auto before = std::filesystem::last_write_time("BULLETIN/TOP.ANS");
  const std::vector<std::string> names_before = SortedNames(".");
  // The name is matched without regard to case, and a trailing .ans is accepted.
  for (const char* name : {"TOP", "top", "Top.ans"}) {
    SCOPED_TRACE(name);
    ConsoleFixture fixture("", false);
    EXPECT_EQ(fixture.Run({"--show", name}), 0) << fixture.errors.str();
    EXPECT_EQ(fixture.out.str(), AnsToTerminalText(ReadBytes("BULLETIN/TOP.ANS")));
    EXPECT_EQ(fixture.errors.str(), "");
    EXPECT_FALSE(fixture.screen.BellCount());
  }
  EXPECT_EQ(std::filesystem::last_write_time("BULLETIN/TOP.ANS"), before);
  EXPECT_EQ(SortedNames("."), names_before) << "nothing made, not even a lock";
}

TEST_F(ShowOnABoard, AloneListsTheActiveBulletinsWithTheirFilesAndDates) {
  ConsoleFixture fixture("", false);
  EXPECT_EQ(fixture.Run({"--show"}), 0) << fixture.errors.str();
  const std::string listed = fixture.out.str();
  EXPECT_NE(listed.find("Bulletin 1: TOP, lists A B C D E\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Bulletin 3: CALLS, lists D\n"), std::string::npos) << listed;
  // The numbers count slots, not lines, so the third slot is Bulletin 3 although the inactive
  // second one is left out.
  EXPECT_EQ(listed.find("OLD"), std::string::npos) << "an inactive bulletin is not listed";
  Result<std::string> date = files::FileDateText("BULLETIN/TOP.ANS");
  // The result may hold an error instead of a date, so it is checked before it is dereferenced.
  ASSERT_TRUE(date);
  EXPECT_NE(listed.find("TOP.ANS (" + files::AbsolutePath("BULLETIN/TOP.ANS") + ")  " + *date),
            std::string::npos)
      << listed;
  EXPECT_NE(listed.find("CALLS.MSG"), std::string::npos);
}

// A file name the run refuses is listed with the run's reason, not as a file to come.
TEST_F(ShowOnABoard, TheListSaysWhyABulletinOfADamagedNameIsNotWritten) {
  struct Case {
    const char* name;
    std::string file_name;
    const char* said;
  };
  // Control bytes appear in caret form: T, ESC, [2J, BEL, X is printed as T^[[2J^GX. The reason
  // names the first of them, 27 for ESC, and not the bell after it.
  const Case cases[] = {
      {"escape and bell", "T\x1b[2J\aX",
       "  Bulletin 3 not written: its file name T^[[2J^GX in QUILBEX.CFG holds the control "
       "character 27; set it again with quilbex /C\n"},
      {"no name", "", "  Bulletin 3 not written: it has no file name in QUILBEX.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy of the good record for each row, so one kind of damage does not carry over to
    // the next.
    config::ConfigRecord damaged = config_;
    damaged.FileName[2].Assign(c.file_name);
    ASSERT_TRUE(config::SaveConfig(damaged));
    ConsoleFixture fixture("", false);
    EXPECT_EQ(fixture.Run({"--show"}), 0) << fixture.errors.str();
    const std::string listed = fixture.out.str();
    EXPECT_NE(listed.find(c.said), std::string::npos) << listed;
    EXPECT_EQ(listed.find("not written yet"), std::string::npos) << listed;
    // The damaged name holds a real escape byte, and printing it raw would let the file name clear
    // the screen.
    EXPECT_EQ(listed.find('\x1b'), std::string::npos) << listed;
    EXPECT_NE(listed.find("Bulletin 1: TOP, lists A B C D E\n"), std::string::npos) << listed;
  }
}

TEST_F(ShowOnABoard, ATerminalHearsWhenItCannotShowTheBulletinAsItIs) {
  using E = process::TextEncoding;
  struct Case {
    const char* name;
    ShowTerminal terminal;
    std::vector<std::string> notes;  // what the errors say, in order
  };
  // The fields are whether this is a terminal, its encoding and its width. Exactly 80 columns is
  // wide enough. If both notes are due, the one on encoding comes first. The last row is too
  // narrow as well, but a pipe has no width that matters, so nothing is said.
  const Case cases[] = {
      {"a UTF-8 terminal of 80 columns", {true, E::kUtf8, 80}, {}},
      {"a wider one", {true, E::kUtf8, 132}, {}},
      {"an ASCII terminal", {true, E::kAscii, 80}, {"locale is not UTF-8", "drawn in ASCII"}},
      {"a narrow terminal", {true, E::kUtf8, 60}, {"this terminal is 60 columns wide", "less -RS"}},
      {"both", {true, E::kAscii, 40}, {"drawn in ASCII", "40 columns wide"}},
      {"a pipe says nothing", {false, E::kUtf8, 40}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(ShowBulletins("TOP", out, errors, c.terminal), ExitCode::kDone);
    EXPECT_EQ(out.str(), AnsToTerminalText(ReadBytes("BULLETIN/TOP.ANS"), c.terminal.encoding));
    std::size_t at = 0;
    for (const std::string& note : c.notes) {
      // Each search starts where the last note was found, which enforces their order. After a miss
      // the position is npos, so later notes in the row fail too.
      at = errors.str().find(note, at);
      EXPECT_NE(at, std::string::npos) << note << " in " << errors.str();
    }
    if (c.notes.empty()) {
      EXPECT_EQ(errors.str(), "");
    }
  }
}

TEST_F(ShowOnABoard, TheListNamesTheWebFilesWhereTheSettingsSetADirectory) {
  std::filesystem::create_directory("www");
  WriteBytes("quilbex.toml", "[web]\ndirectory = \"www\"\n");
  ConsoleFixture generation("", false);
  // The set-up's run came before the settings file existed, so a second run is needed to write the
  // web files.
  ASSERT_EQ(generation.Run({}), 0) << generation.errors.str();
  // One file is removed again so that the list has both a dated entry and one not written yet.
  std::filesystem::remove("www/CALLS.json");
  std::ostringstream out;
  std::ostringstream errors;
  EXPECT_EQ(ShowBulletins("", out, errors), ExitCode::kDone);
  const std::string listed = out.str();
  Result<std::string> date = files::FileDateText("www/TOP.html");
  ASSERT_TRUE(date);
  EXPECT_NE(listed.find("  www/TOP.html  " + *date + "\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("  www/TOP.json  "), std::string::npos) << listed;
  EXPECT_NE(listed.find("  www/CALLS.json  not written yet\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Web index:\n  www/index.html  "), std::string::npos) << listed;
  EXPECT_LT(listed.find("TOP.MSG"), listed.find("TOP.html")) << "each with its bulletin";
  EXPECT_EQ(errors.str(), "");

  WriteBytes("quilbex.toml", "[web]\ndirectory = 5\n");
  std::ostringstream again;
  std::ostringstream mistake;
  // Faulty settings cost only a message on the error stream; the bulletins are still listed and
  // the code is still that of success.
  EXPECT_EQ(ShowBulletins("", again, mistake), ExitCode::kDone);
  EXPECT_NE(mistake.str().find("quilbex.toml:2:13"), std::string::npos) << mistake.str();
  EXPECT_NE(again.str().find("Bulletin 1: TOP"), std::string::npos) << "listed all the same";
}

TEST_F(ShowOnABoard, SaysWhatIsWrongAndWritesNothing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*arrange)();
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {"no such bulletin", [] {}, {"--show", "NOPE"},
       "no bulletin in QUILBEX.CFG is named NOPE; the active ones are TOP, CALLS"},
      {"bulletin not written yet", [] { std::filesystem::remove("BULLETIN/CALLS.ANS"); },
       {"--show", "CALLS"}, "a generation run (quilbex with no option) writes it"},
      {"no host file", [] { std::filesystem::remove("RENEGADE.DAT"); }, {"--show"},
       "RENEGADE.DAT"},
      {"no QUILBEX.CFG", [] { std::filesystem::remove(config::kConfigFileName); },
       {"--show"}, "there is no QUILBEX.CFG in"},
  };
  // Each row breaks a little more of the board.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Taken after the row's own removal, so the comparison below sees only what the program did.
    // In the last row it shows that --show, unlike a first start on a terminal, creates no
    // defaults.
    const std::vector<std::string> names_before = SortedNames(".");
    ConsoleFixture fixture("", false);
    EXPECT_EQ(fixture.Run(c.arguments), 2);
    EXPECT_NE(fixture.errors.str().find(c.message), std::string::npos) << fixture.errors.str();
    EXPECT_EQ(fixture.out.str(), "");
    EXPECT_EQ(SortedNames("."), names_before) << "no QUILBEX.CFG made, nothing left";
  }
}

}  // namespace
}  // namespace quilbex::driver
