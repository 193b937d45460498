// What a sysop installs: the files `cmake --install` puts below a DESTDIR, the installed
// binary's --version and --help in an empty directory, the man page as man renders it, and
// the nightly recipes as systemd reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "board/board_writer.h"
#include "config/config_record.h"
#include "host/board_layout.h"
#include "support/board_directory.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::CommandAvailable;
using testing::ReadBytes;
using testing::RunShell;
using testing::ScratchDirectory;
using testing::ShellQuote;

const std::string kBuildDir = QUILBEX_BUILD_DIR;
const std::string kSourceDir = QUILBEX_SOURCE_DIR;

// Every file below `root`, as paths relative to it.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

// Installs the existing build (nothing is rebuilt) as `make install` does, below
// `destdir` (none when empty) with `prefix`.
void InstallInto(const std::string& destdir, const std::string& prefix = "/usr/local") {
  testing::ShellRun installed =
      RunShell("DESTDIR=" + ShellQuote(destdir) + " cmake --install " + ShellQuote(kBuildDir) +
               " --prefix " + ShellQuote(prefix) + " --strip 2>&1");
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
}

// `make uninstall` with the same settings.
void UninstallFrom(const std::string& destdir, const std::string& prefix = "/usr/local") {
  testing::ShellRun removed =
      RunShell("sh " + ShellQuote(kSourceDir + "/tools/uninstall.sh") + " " +
               ShellQuote(kBuildDir) + " " + ShellQuote(prefix) + " " + ShellQuote(destdir) +
               " 2>&1");
  ASSERT_EQ(removed.exit_code, 0) << removed.output;
}

// The last line of the installed crontab example: the line a sysop adds.
std::string CronLine(const std::string& crontab) {
  std::string text = ReadBytes(crontab);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

TEST(Install, PutsTheProgramItsManPageAndDocumentsAndNothingElse) {
  ScratchDirectory destdir(/*enter=*/false);
  InstallInto(destdir.path());
  const std::set<std::string> expected = {
      "usr/local/bin/quilbex",
      "usr/local/share/man/man1/quilbex.1.gz",
      "usr/local/share/doc/quilbex/README.md.gz",
      "usr/local/share/doc/quilbex/copyright",
      "usr/local/share/doc/quilbex/changelog.Debian.gz",
      "usr/local/share/doc/quilbex/examples/quilbex.service",
      "usr/local/share/doc/quilbex/examples/quilbex.timer",
      "usr/local/share/doc/quilbex/examples/crontab",
  };
  // No tests, benchmark, board writer or GoogleTest files among them.
  EXPECT_EQ(FilesBelow(destdir.path()), expected);
  const std::string binary = destdir.File("usr/local/bin/quilbex");
  EXPECT_NE(fs::status(binary).permissions() & fs::perms::others_exec, fs::perms::none)
      << "the binary runs for all";
  if (CommandAvailable("readelf")) {
    testing::ShellRun sections = RunShell("readelf -S -W " + ShellQuote(binary));
    ASSERT_EQ(sections.exit_code, 0);
    for (const char* section : {".debug_info", ".symtab", ".comment"}) {
      EXPECT_EQ(sections.output.find(section), std::string::npos) << section << " is installed";
    }
  }
  // The examples name the program where this install put it.
  const std::string examples = destdir.File("usr/local/share/doc/quilbex/examples/");
  EXPECT_EQ(CronLine(examples + "crontab"),
            "30 4 * * * cd /srv/bbs/quilbex && QUILBEX_DRIVE_C=/srv/bbs /usr/local/bin/quilbex");
  EXPECT_NE(ReadBytes(examples + "quilbex.service").find("\nExecStart=/usr/local/bin/quilbex\n"),
            std::string::npos);
  const std::string copyright = ReadBytes(destdir.File("usr/local/share/doc/quilbex/copyright"));
  EXPECT_EQ(copyright.find("Format: https://www.debian.org/doc/packaging-manuals/"
                           "copyright-format/1.0/\n"),
            0u);
  EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 the Quilbex developers\nLicense: "
                           "Expat\n Permission is hereby granted"),
            std::string::npos)
      << copyright;
}

// make uninstall takes away what make install put there and nothing else.
TEST(Install, UninstallRemovesExactlyWhatInstallPut) {
  ScratchDirectory destdir(/*enter=*/false);
  fs::create_directories(destdir.File("usr/local/bin"));
  testing::WriteBytes(destdir.File("usr/local/bin/other"), "someone else's");
  InstallInto(destdir.path());
  UninstallFrom(destdir.path());
  EXPECT_EQ(FilesBelow(destdir.path()), (std::set<std::string>{"usr/local/bin/other"}));
  EXPECT_FALSE(fs::exists(destdir.File("usr/local/share"))) << "empty directories stay";

  ScratchDirectory alone(/*enter=*/false);
  InstallInto(alone.path());
  UninstallFrom(alone.path());
  EXPECT_TRUE(fs::is_empty(alone.path())) << "make uninstall leaves nothing";
}

// Without a DESTDIR, make uninstall also takes away the directories make install made,
// once they are empty, and leaves those that were there before.
TEST(Install, UninstallRemovesTheDirectoriesInstallMade) {
  ScratchDirectory root(/*enter=*/false);
  const std::string prefix = root.File("opt");
  fs::create_directories(prefix + "/share/man");
  InstallInto("", prefix);
  ASSERT_TRUE(fs::exists(prefix + "/share/man/man1/quilbex.1.gz"));
  UninstallFrom("", prefix);
  EXPECT_TRUE(fs::is_directory(prefix + "/share/man")) << "it was there before";
  for (const char* made : {"/bin", "/share/man/man1", "/share/doc"}) {
    EXPECT_FALSE(fs::exists(prefix + made)) << made;
  }
}

// The man page names the program and the examples where its install put them.
TEST(Install, TheManPageNamesTheInstalledPaths) {
  if (!CommandAvailable("zcat")) GTEST_SKIP() << "zcat is not installed";
  ScratchDirectory destdir(/*enter=*/false);
  InstallInto(destdir.path(), "/opt/board");
  testing::ShellRun page =
      RunShell("zcat " + ShellQuote(destdir.File("opt/board/share/man/man1/quilbex.1.gz")));
  ASSERT_EQ(page.exit_code, 0) << page.output;
  EXPECT_NE(page.output.find("QUILBEX_DRIVE_C=/srv/bbs /opt/board/bin/quilbex\n"),
            std::string::npos)
      << page.output;
  EXPECT_NE(page.output.find(".IR /opt/board/share/doc/quilbex/examples/ ,"), std::string::npos);
  const std::size_t examples = page.output.find(".SH EXAMPLES");
  ASSERT_NE(examples, std::string::npos);
  EXPECT_NE(page.output.find("quilbex \\-\\-show BULL1 | less \\-R", examples), std::string::npos);
  EXPECT_NE(page.output.find("runuser \\-u bbs \\-\\-", examples), std::string::npos);
  UninstallFrom(destdir.path(), "/opt/board");
}

// The installed binary answers --version, --help and /? in a directory without
// QUILBEX.CFG, and leaves it empty: asking for help changes no file.
TEST(Install, InstalledBinaryAnswersHelpAndVersionAndWritesNothing) {
  ScratchDirectory destdir(/*enter=*/false);
  InstallInto(destdir.path());
  const std::string binary = destdir.File("usr/local/bin/quilbex");
  const struct {
    const char* argument;
    std::string expected;  // the whole output, or a part of it for the usage text
    bool whole;
  } cases[] = {
      {"--version", "Quilbex " QUILBEX_PROJECT_VERSION "\n", true},
      {"--help", "  quilbex /C         configuration mode", false},
      {"/?", "  quilbex --version  the version", false},
      {"/?", "  quilbex --check    what tonight's run would meet", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    ScratchDirectory empty(/*enter=*/false);
    testing::ShellRun run = RunShell("cd " + ShellQuote(empty.path()) + " && " +
                                     ShellQuote(binary) + " " + ShellQuote(c.argument) +
                                     " 2>&1 </dev/null");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    if (c.whole) {
      EXPECT_EQ(run.output, c.expected);
    } else {
      EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::is_empty(empty.path())) << "a file was written";
  }
}

TEST(ManPage, RendersWithoutWarnings) {
  const std::string page = kBuildDir + "/quilbex.1";
  const struct {
    const char* tool;
    std::string command;
  } renderers[] = {
      {"man", "MANWIDTH=80 man --warnings -l " + ShellQuote(page) + " 2>&1 >/dev/null"},
      {"groff", "groff -t -man -ww -Tutf8 -z " + ShellQuote(page) + " 2>&1"},
  };
  for (const auto& renderer : renderers) {
    SCOPED_TRACE(renderer.tool);
    if (!CommandAvailable(renderer.tool)) {
      GTEST_SKIP() << renderer.tool << " is not installed (tools/install_deps.sh adds it)";
    }
    testing::ShellRun run = RunShell(renderer.command);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "") << "warnings";
  }
}

// The page names the same generations as the table the program reads boards with.
TEST(ManPage, NamesEveryGenerationTheProgramReads) {
  const std::string page = ReadBytes(kBuildDir + "/quilbex.1");
  const std::size_t section = page.find(".SH GENERATIONS");
  ASSERT_NE(section, std::string::npos);
  const std::string generations = page.substr(section, page.find(".SH", section + 1) - section);
  for (const host::BoardLayout& layout : host::kBoardLayouts) {
    SCOPED_TRACE(layout.Generation);
    std::string sizes;
    for (std::uint64_t size : layout.HostFileSizes) {
      if (size != 0) sizes += (sizes.empty() ? "" : ", ") + std::to_string(size);
    }
    if (sizes.empty()) sizes = "any other size";
    EXPECT_NE(generations.find(sizes + "|" + layout.Generation + "\n"), std::string::npos)
        << generations;
  }
  EXPECT_NE(page.find("Quilbex " QUILBEX_PROJECT_VERSION), std::string::npos)
      << "the page carries the project's version";
}

TEST(NightlyRecipes, HoldWhatANightlyRunNeeds) {
  const struct {
    const char* file;
    const char* setting;
  } cases[] = {
      {"quilbex.service.in", "\nType=oneshot\n"},
      {"quilbex.service.in", "\nWorkingDirectory=/"},
      {"quilbex.service.in", "\nEnvironment=QUILBEX_DRIVE_C=/"},
      {"quilbex.service.in", "\nUser="},
      {"quilbex.service.in", "\nExecStart=@QUILBEX_PROGRAM@\n"},
      {"quilbex.service.in", " @QUILBEX_PROGRAM@ --check\n"},
      {"quilbex.timer", "\nOnCalendar=daily\n"},
      {"quilbex.timer", "\nPersistent=true\n"},
      {"quilbex.timer", "\nWantedBy=timers.target\n"},
      // The directory of QUILBEX.CFG first, and no run when the cd fails.
      {"crontab.in", "\n30 4 * * * cd /srv/bbs/quilbex && QUILBEX_DRIVE_C=/srv/bbs @QUILBEX_PROGRAM@\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.setting);
    EXPECT_NE(ReadBytes(kSourceDir + "/examples/" + c.file).find(c.setting), std::string::npos);
  }
}

// Installed under a prefix of its own, as PREFIX=/opt/quilbex would: systemd accepts the
// installed units as they stand (ExecStart= names the installed program, Documentation=
// its installed page), and the installed cron line runs under cron's bare environment
// on a stock board (RENEGADE.DAT in C:\RENEGADE), with only its two paths pointed at it.
TEST(NightlyRecipes, InstalledUnitsAndCronLineWorkAsInstalled) {
  ScratchDirectory scratch(/*enter=*/false);
  const std::string prefix = fs::canonical(scratch.path()).string() + "/opt/quilbex";
  InstallInto("", prefix);
  const std::string examples = prefix + "/share/doc/quilbex/examples/";

  if (CommandAvailable("systemd-analyze")) {
    testing::ShellRun run = RunShell(
        "cd " + ShellQuote(examples) + " && MANPATH=" + ShellQuote(prefix + "/share/man") +
        " timeout 20 systemd-analyze verify ./quilbex.service ./quilbex.timer 2>&1");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output, "") << "systemd's complaints";
  }

  // /srv/bbs with the board in RENEGADE/ and QUILBEX.CFG in quilbex/.
  const std::string bbs = fs::canonical(scratch.path()).string() + "/srv/bbs";
  testing::WriteBoardIn(bbs + "/RENEGADE", testing::NumberedUsers("USER", 5, 1));
  ASSERT_TRUE(board::WriteHostConfigFile(bbs + "/RENEGADE/RENEGADE.DAT",
                                         "C:\\RENEGADE\\DATA\\", "C:\\RENEGADE\\MISC\\",
                                         host::kEarlyLayout, 0));
  fs::create_directories(bbs + "/RENEGADE/MISC");
  fs::create_directories(bbs + "/quilbex");
  testing::WriteConfigIn(bbs + "/quilbex",
                         testing::ConfigWithBulletins({{1, "BULL1", config::kAllContents}},
                                                      "C:\\RENEGADE\\RENEGADE.DAT"));
  std::string line = CronLine(examples + "crontab");
  const std::string command_prefix = "30 4 * * * ";
  ASSERT_EQ(line.rfind(command_prefix, 0), 0u) << line;
  std::string command = line.substr(command_prefix.size());
  for (std::size_t at = command.find("/srv/bbs"); at != std::string::npos;
       at = command.find("/srv/bbs", at + bbs.size())) {
    command.replace(at, 8, bbs);
  }
  ASSERT_NE(command.find(prefix + "/bin/quilbex"), std::string::npos) << command;
  for (const char* option : {" --check", ""}) {
    SCOPED_TRACE(option[0] ? "the check" : "the nightly run");
    testing::ShellRun run = RunShell("env -i PATH=/usr/bin:/bin sh -c " +
                                     ShellQuote(command + option) + " </dev/null 2>&1");
    EXPECT_EQ(run.exit_code, 0) << command << option << "\n" << run.output;
  }
  EXPECT_TRUE(fs::exists(bbs + "/RENEGADE/MISC/BULL1.ANS"));
  EXPECT_TRUE(fs::exists(bbs + "/RENEGADE/MISC/BULL1.MSG"));
}

// The package as Debian's own checker sees it: no error, and the hardening of a program
// that runs as root where others write.
TEST(Package, LintianFindsNoErrorAndNoMissingHardening) {
  if (!CommandAvailable("lintian") || !CommandAvailable("cpack")) {
    GTEST_SKIP() << "lintian is not installed (tools/install_deps.sh adds it)";
  }
  if (!QUILBEX_HARDENED) {
    GTEST_SKIP() << "this build is instrumented (sanitizers, fuzzing) instead of hardened: "
                    "the package is checked in the plain build";
  }
  ScratchDirectory packages(/*enter=*/false);
  testing::ShellRun built = RunShell("cd " + ShellQuote(kBuildDir) + " && cpack -G DEB -B " +
                                     ShellQuote(packages.path()) + " 2>&1");
  ASSERT_EQ(built.exit_code, 0) << built.output;
  testing::ShellRun found = RunShell("ls " + ShellQuote(packages.path()) + "/quilbex_*.deb");
  ASSERT_EQ(found.exit_code, 0);
  const std::string deb = found.output.substr(0, found.output.find('\n'));
  EXPECT_NE(deb.find("quilbex_" QUILBEX_PROJECT_VERSION "-1_"), std::string::npos) << deb;

  // The package's examples name the program where the package puts it.
  testing::ShellRun crontab = RunShell("dpkg-deb --fsys-tarfile " + ShellQuote(deb) +
                                       " | tar -xO ./usr/share/doc/quilbex/examples/crontab");
  ASSERT_EQ(crontab.exit_code, 0);
  EXPECT_NE(crontab.output.find("\n30 4 * * * cd /srv/bbs/quilbex && QUILBEX_DRIVE_C=/srv/bbs "
                                "/usr/bin/quilbex\n"),
            std::string::npos)
      << crontab.output;

  testing::ShellRun lintian =
      RunShell("lintian -I -E --pedantic --tag-display-limit 0 " + ShellQuote(deb) + " 2>/dev/null");
  ASSERT_TRUE(lintian.exit_code == 0 || lintian.exit_code == 1) << "lintian did not run";
  std::string report = lintian.output;
  for (std::size_t start = 0; start < report.size();) {
    std::size_t end = report.find('\n', start);
    const std::string tag_line = report.substr(start, end - start);
    start = end == std::string::npos ? report.size() : end + 1;
    SCOPED_TRACE(tag_line);
    EXPECT_NE(tag_line.rfind("E: ", 0), 0u) << "an error";
    EXPECT_EQ(tag_line.find("hardening-"), std::string::npos) << "missing hardening";
    EXPECT_EQ(tag_line.find("unneeded-section"), std::string::npos);
    EXPECT_EQ(tag_line.find("license-file"), std::string::npos);
    EXPECT_EQ(tag_line.find("duplicate-files"), std::string::npos);
    EXPECT_EQ(tag_line.find("uncompressed"), std::string::npos);
  }
}

}  // namespace
}  // namespace quilbex
