// The program as a whole: start-up, first start, options, and what ends with which code.
#include "driver/program.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <new>
#include <sstream>

#include "config/config_record.h"
#include "files/session_lock.h"
#include "support/console_fixture.h"
#include "support/platform.h"
#include "support/temp_dir.h"
#include "tests/build_tree.h"

namespace quilbex::driver {
namespace {

using testing::ConsoleFixture;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

// Encodes a default record as the program would and returns its raw bytes, so tests can plant the
// file and later compare it byte for byte. The size is passed explicitly because a zero byte in
// the record would otherwise end the string early.
std::string DefaultConfigBytes() {
  config::ConfigRecordBytes bytes = config::EncodeConfigRecord(config::CreateDefaultConfig());
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(Program, UnrecognisedOptionsPrintTheMessageBytesAndExit1) {
  // A slash or hyphen counts wherever it stands: alone, inside a word as in "a-b", or in a path as
  // in "C:/BBS". Each of these is refused rather than taken as a plain word.
  for (const char* argument : {"/x", "/X", "/", "-", "a-b", "C:/BBS"}) {
    SCOPED_TRACE(argument);
    ScratchDirectory scratch;
    // The configuration file must exist first. Without it the same "/x" takes the first-start
    // path, which writes defaults, opens the menu and ends with 0.
    WriteBytes("QUILBEX.CFG", DefaultConfigBytes());
    ConsoleFixture fixture;
    EXPECT_EQ(fixture.Run({argument}), 1);
    // Compared whole, so the ending LF, CR, LF is fixed too; a tidier line end in the program
    // fails here.
    EXPECT_EQ(fixture.out.str(),
              "Option NOT recognized - Type 'QUILBEX /?' for some help!\n\r\n");
    // The fixture is interactive unless told otherwise, and on a terminal the message is not
    // repeated on standard error.
    EXPECT_EQ(fixture.errors.str(), "");
    EXPECT_EQ(ReadBytes("QUILBEX.CFG"), DefaultConfigBytes());
  }
}

// Exit code 1 says why where nobody sees the console: a nightly job keeps only its
// standard error.
TEST(Program, AnUnrecognisedOptionWithoutATerminalSaysSoOnStandardError) {
  ScratchDirectory scratch;
  WriteBytes("QUILBEX.CFG", DefaultConfigBytes());
  ConsoleFixture fixture("", /*interactive=*/false);
  EXPECT_EQ(fixture.Run({"/x"}), 1);
  // Standard output gets the same bytes as on a terminal. The copy on standard error is an
  // addition with the program's name in front and a single LF at its end.
  EXPECT_EQ(fixture.out.str(), "Option NOT recognized - Type 'QUILBEX /?' for some help!\n\r\n");
  EXPECT_EQ(fixture.errors.str(),
            "Quilbex: Option NOT recognized - Type 'QUILBEX /?' for some help!\n");
}

TEST(Program, HelpOptionsPrintUsageAndExit0) {
  // Recognition is loose: case does not matter, a longer word such as "/Help" counts, and so does
  // "SH", which has neither slash nor hyphen.
  for (const char* argument : {"/?", "-h", "/Help", "SH"}) {
    SCOPED_TRACE(argument);
    ScratchDirectory scratch;
    WriteBytes("QUILBEX.CFG", DefaultConfigBytes());
    ConsoleFixture fixture;
    EXPECT_EQ(fixture.Run({argument}), 0);
    std::string usage = fixture.out.str();
    EXPECT_NE(usage.find("quilbex /C"), std::string::npos);
    EXPECT_NE(usage.find("QUILBEX_DRIVE_"), std::string::npos);
    EXPECT_NE(usage.find("Exit codes"), std::string::npos);
    // The row is matched with its spacing, so realigning the table in the usage text means
    // changing this string as well.
    EXPECT_NE(usage.find("  11392, 11422, 11471, 11473, 12597     Renegade 1.19 to 1.40\n"),
              std::string::npos)
        << usage;
    EXPECT_NE(usage.find("  any other size                        the early layout"),
              std::string::npos);
    // Usage goes to the output stream and not through the console's screen, so row 1 must still be
    // 80 blanks.
    EXPECT_EQ(quilbex::testing::ScreenText(fixture.screen, 1, 1, 80), std::string(80, ' ')) << "nothing drawn";
  }
}

TEST(Program, FirstStartCreatesDefaultsAndEntersConfigurationWhateverTheArgument) {
  // "/x" would end with 1 if the configuration file existed, but on a first start it opens the
  // menu. In {"X", "--help"} the help word comes second, where it does not count as a request for
  // help.
  const std::vector<std::vector<std::string>> command_lines = {
      {}, {"/C"}, {"/x"}, {"--foo"}, {"BBS"}, {"X", "--help"}};
  for (const std::vector<std::string>& arguments : command_lines) {
    // The empty command line has no element 0 to read, hence the check before the index.
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
    ScratchDirectory scratch;
    // The single Q is there to leave the menu. With no key queued the run would end as a user
    // break, with 255 instead of 0.
    ConsoleFixture fixture("Q");
    EXPECT_EQ(fixture.Run(arguments), 0);
    EXPECT_EQ(fixture.out.str(), "") << "no message: the menu came instead";
    EXPECT_EQ(ReadBytes("QUILBEX.CFG"), DefaultConfigBytes());
    EXPECT_EQ(fixture.keyboard.Remaining(), 0u) << "the menu read the Q";
  }
}

// Asking for help or the version answers at once, before QUILBEX.CFG is looked at: no
// file is written, with or without a terminal.
TEST(Program, HelpAndVersionOnAFirstStartAnswerAndWriteNothing) {
  const struct {
    const char* argument;
    const char* expected;
  } cases[] = {
      {"/?", "quilbex /C"}, {"/H", "quilbex /C"}, {"--help", "quilbex --version"},
      {"--version", "Quilbex " QUILBEX_PROJECT_VERSION "\n"},
  };
  for (const auto& c : cases) {
    // Both kinds of console are tried because a first start otherwise differs between them: a
    // terminal gets the menu, an unattended run gets exit 2.
    for (bool interactive : {true, false}) {
      SCOPED_TRACE(std::string(c.argument) + (interactive ? " on a terminal" : " unattended"));
      ScratchDirectory scratch;
      // The Q is bait: if the menu opened by mistake it would take the key, and the count of
      // remaining keys would drop from 1 to 0.
      ConsoleFixture fixture("Q", interactive);
      EXPECT_EQ(fixture.Run({c.argument}), 0);
      EXPECT_NE(fixture.out.str().find(c.expected), std::string::npos) << fixture.out.str();
      EXPECT_EQ(fixture.errors.str(), "");
      EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "a file was written";
      EXPECT_EQ(fixture.keyboard.Remaining(), 1u) << "no menu";
    }
  }
}

TEST(Program, VersionIsTheProjectVersionAlone) {
  ScratchDirectory scratch;
  WriteBytes("QUILBEX.CFG", DefaultConfigBytes());
  ConsoleFixture fixture;
  EXPECT_EQ(fixture.Run({"--version"}), 0);
  // Equality, not a search, so an extra banner or blank line fails. The version macro is a string
  // literal that the compiler joins to its neighbours.
  EXPECT_EQ(fixture.out.str(), "Quilbex " QUILBEX_PROJECT_VERSION "\n");
  EXPECT_EQ(quilbex::testing::ScreenText(fixture.screen, 1, 1, 80), std::string(80, ' ')) << "nothing drawn";
}

// Without a terminal configuration mode cannot open, so defaults written here would serve
// nobody and mislead the next night: nothing is written, and the message says where a
// nightly job must start.
TEST(Program, FirstStartWithoutTerminalWritesNothingAndSaysWhereToStart) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"/C"}, {"BBS"}}) {
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
    ScratchDirectory scratch;
    // Read after the scratch directory is set up, so that it names the directory the run works in.
    // The expected message repeats this path twice.
    const std::string here = std::filesystem::current_path().string();
    ConsoleFixture fixture("", /*interactive=*/false);
    // "/C" and "BBS" end the same way as no argument at all: the missing file is noticed before
    // the argument can matter.
    EXPECT_EQ(fixture.Run(arguments), 2);
    EXPECT_TRUE(std::filesystem::is_empty(here)) << "the directory stays empty";
    EXPECT_EQ(fixture.errors.str(),
              "Quilbex: there is no QUILBEX.CFG in " + here +
                  ", so there is nothing to do here; nothing was written.\n"
                  "A nightly job must start in the board's directory, the one that holds its "
                  "QUILBEX.CFG (" + testing::kStartInDirectoryAdvice + ").\n"
                  "To set up a board in " + here + ", run quilbex /C there on a terminal.\n");
    EXPECT_EQ(fixture.out.str(), "");
  }
}

TEST(Program, ConfigurationModeNeedsAnInteractive80x25Terminal) {
  struct Case {
    const char* name;
    bool interactive;
    console::TerminalSize size;
    const char* message;
  };
  // Each row breaks one condition only. The first has a sufficient size but no terminal; 79x25
  // misses the width by one, and 132x24 misses the height by one although it is wide enough. The
  // message must quote the size that was found.
  const Case cases[] = {
      {"no terminal", false, {80, 25}, "needs a terminal"},
      {"too narrow", true, {79, 25}, "at least 80 columns and 25 rows; this one has 79 columns"},
      {"too low", true, {132, 24}, "this one has 132 columns and 24 rows. Make the window at "
                                   "least 80x25 and run quilbex /C again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    WriteBytes("QUILBEX.CFG", DefaultConfigBytes());
    ConsoleFixture fixture("Q", c.interactive, c.size);
    EXPECT_EQ(fixture.Run({"/C"}), 2);
    EXPECT_NE(fixture.errors.str().find(c.message), std::string::npos) << fixture.errors.str();
    // The Q still waiting shows that the terminal is checked before the first key is read, so a
    // refused start swallows no typing.
    EXPECT_EQ(fixture.keyboard.Remaining(), 1u) << "no key was read";
  }
}

TEST(Program, ShortConfigurationFileIsReportedAndLeftAlone) {
  ScratchDirectory scratch;
  // Cutting the record at 100 bytes makes a file that exists but cannot be a whole record. The
  // message must report that same size.
  std::string short_file = DefaultConfigBytes().substr(0, 100);
  WriteBytes("QUILBEX.CFG", short_file);
  // Both passes share one directory, so the second also proves that the first left the short file
  // in place. The empty string is passed as an argument of its own, not left out.
  for (const char* argument : {"", "/C"}) {
    SCOPED_TRACE(argument);
    ConsoleFixture fixture("Q");
    EXPECT_EQ(fixture.Run({argument}), 2);
    std::string message = fixture.errors.str();
    EXPECT_NE(message.find("QUILBEX.CFG"), std::string::npos) << message;
    EXPECT_NE(message.find("100 bytes"), std::string::npos) << message;
    EXPECT_NE(message.find("quilbex /C"), std::string::npos) << "says how to start over";
    EXPECT_EQ(ReadBytes("QUILBEX.CFG"), short_file);
  }
}

#ifndef _WIN32
// POSIX only: a Windows process cannot remove its current directory.
TEST(Program, ConfigurationThatCannotBeWrittenIsReportedWithTheReason) {
  ScratchDirectory scratch;
  // A current directory that no longer exists: nothing can be created in it, even by root.
  std::string gone = scratch.File("gone");
  std::filesystem::create_directory(gone);
  // The directory has to be entered between its creation and its removal; afterwards the process
  // stands in a directory that has no name any more.
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  ConsoleFixture fixture("Q");
  // No configuration file can be found here, so this is a first start, and it fails when it tries
  // to create the defaults.
  EXPECT_EQ(fixture.Run({}), 2);
  EXPECT_NE(fixture.errors.str().find("cannot write QUILBEX.CFG"), std::string::npos)
      << fixture.errors.str();
  // This is the system's own text for the error, which must reach the user along with the
  // program's sentence.
  EXPECT_NE(fixture.errors.str().find("No such file or directory"), std::string::npos);
}
#endif

// Keys that would come from a pipe or a file, a session already open in the directory:
// configuration mode does not start, says why, and changes nothing.
TEST(Program, ConfigurationModeRefusesKeysNotTypedAndASecondSession) {
  const struct {
    const char* name;
    bool keys_from_terminal;
    bool session_open;
    const char* message;
  } cases[] = {
      {"standard input not a terminal", false, false,
       "configuration mode reads its keys from a terminal, and standard input is not one"},
      {"a session already open here", true, true, "a configuration session is already open in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string bytes = DefaultConfigBytes();
    WriteBytes("QUILBEX.CFG", bytes);
    // Declared outside the condition so that an acquired lock lives until the end of the pass, and
    // is therefore still held while the program runs.
    files::SessionLock other;
    if (c.session_open) {
      ASSERT_TRUE(other.Acquire(scratch.path()));
    }
    // These keys hold text to type into a field. Had the mode started, the key count below would
    // be above zero, and the file comparison guards against their effect.
    ConsoleFixture fixture("1yab\rchanged\rq", true, {}, c.keys_from_terminal);
    EXPECT_EQ(fixture.Run({"/C"}), 2);
    EXPECT_NE(fixture.errors.str().find(c.message), std::string::npos) << fixture.errors.str();
    EXPECT_EQ(fixture.keyboard.KeysRead(), 0u);
    EXPECT_EQ(ReadBytes("QUILBEX.CFG"), bytes);
  }
}

TEST(Program, ASessionOpenHereStopsAFirstStartBeforeItWritesTheDefaults) {
  ScratchDirectory scratch;
  files::SessionLock other;
  // The holder and the run share one process, so the lock has to conflict between two holders
  // inside a process, not just between processes.
  ASSERT_TRUE(other.Acquire("."));
  ConsoleFixture fixture("q");
  EXPECT_EQ(fixture.Run({}), 2);
  EXPECT_NE(fixture.errors.str().find("a configuration session is already open in " +
                                      std::filesystem::canonical(".").string()),
            std::string::npos)
      << fixture.errors.str();
  // The order matters: the session lock is tried before the defaults are written, otherwise a
  // refused start would leave a new file in a directory another session is using.
  EXPECT_FALSE(testing::Exists("QUILBEX.CFG"));
}

TEST(Program, AGenerationRunDoesNotWaitForAnOpenSession) {
  ScratchDirectory scratch;
  WriteBytes("QUILBEX.CFG", DefaultConfigBytes());
  files::SessionLock other;
  ASSERT_TRUE(other.Acquire("."));
  // Unattended and without an option, this is a generation run. The default configuration names no
  // host file, which gives it a quick, certain ending to check.
  ConsoleFixture fixture("", false);
  // No host path set: the run ends at once with its message, not behind the session.
  EXPECT_EQ(fixture.Run({}), 2);
  EXPECT_NE(fixture.errors.str().find("No host configuration file is set"), std::string::npos)
      << fixture.errors.str();
}

// Stands for a fault deep inside a run: an exception that no stage caught.
class FailingKeyboard : public console::Keyboard {
 public:
  explicit FailingKeyboard(bool standard) : standard_(standard) {}
  // Never returns a key, so the fault strikes at the first read, after configuration mode has
  // opened.
  std::uint8_t ReadKey() override {
    if (standard_) throw std::bad_alloc();
    // An int is not derived from std::exception, so a handler for that type alone would let it
    // through; it takes a catch-all.
    throw 42;
  }

 private:
  bool standard_;
};

TEST(Program, AnEscapedExceptionEndsWithExit2AndAMessage) {
  for (bool standard : {true, false}) {
    SCOPED_TRACE(standard ? "std::bad_alloc" : "not a std::exception");
    ScratchDirectory scratch;
    const std::string bytes = DefaultConfigBytes();
    WriteBytes("QUILBEX.CFG", bytes);
    console::Screen screen;
    FailingKeyboard keyboard(standard);
    testing::RecordingClock clock;
    // Built by hand because the fixture supplies its own keyboard. The console is declared after
    // the parts it is given, and so is destroyed before them.
    console::Console console(screen, keyboard, clock);
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(RunProgram({"/C"}, console, out, errors), 2);
    // A search from the right that may start no later than position 0 is a test for a prefix: the
    // message must begin with these words.
    EXPECT_EQ(errors.str().rfind("Quilbex: stopped by an internal fault (", 0), 0u)
        << errors.str();
    // The int carries no text of its own, so the name of the fault can be expected in the first
    // pass only.
    if (standard) {
      EXPECT_NE(errors.str().find("bad_alloc"), std::string::npos) << errors.str();
    }
    EXPECT_EQ(ReadBytes("QUILBEX.CFG"), bytes);
  }
}

TEST(Program, UserBreakEndsWith255AndSavesNothing) {
  ScratchDirectory scratch;
  std::string bytes = DefaultConfigBytes();
  WriteBytes("QUILBEX.CFG", bytes);
  ConsoleFixture fixture("12");  // keys run out: a break
  // A break has a code of its own, apart from 0 for done, 1 for a refused option and 2 for a run
  // that could not do its work.
  EXPECT_EQ(fixture.Run({"/C"}), 255);
  EXPECT_EQ(ReadBytes("QUILBEX.CFG"), bytes);
}

// The main menu's prompt is on row 18; the break is said on a row of its own below it,
// and the shell goes on at the start of the next.
TEST(Program, UserBreakInConfigurationModeIsSaidOnALineOfItsOwn) {
  ScratchDirectory scratch;
  WriteBytes("QUILBEX.CFG", DefaultConfigBytes());
  ConsoleFixture fixture("");  // a break at the main menu's prompt
  EXPECT_EQ(fixture.Run({"/C"}), 255);
  // The prompt takes 19 columns: 18 for the words with their spaces and one for the code page 437
  // arrow, byte AF. It must still be there, not overwritten by the break message.
  EXPECT_EQ(quilbex::testing::ScreenText(fixture.screen, 18, 1, 80).substr(0, 19), "Enter your choice \xAF");
  EXPECT_EQ(quilbex::testing::ScreenText(fixture.screen, 19, 1, 80).substr(0, 46), "Quilbex: interrupted; QUILBEX.CFG not changed.");
  // The message stands on row 19 and ends its line, which leaves the cursor at row 20, column 1.
  EXPECT_EQ(fixture.screen.Row(), 20);
  EXPECT_EQ(fixture.screen.Column(), 1);
}

}  // namespace
}  // namespace quilbex::driver
