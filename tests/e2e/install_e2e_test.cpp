// What a sysop installs: the files `cmake --install` puts below a DESTDIR, the installed
// binary's --version and --help in an empty directory, the man page as man renders it, and
// the nightly recipes as systemd reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/board_layout.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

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

// Installs the existing build (nothing is rebuilt) below `destdir` with the default prefix.
void InstallInto(const std::string& destdir) {
  testing::ShellRun installed = RunShell("DESTDIR=" + ShellQuote(destdir) + " cmake --install " +
                                         ShellQuote(kBuildDir) + " --prefix /usr/local 2>&1");
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
}

TEST(Install, PutsTheProgramItsManPageAndDocumentsAndNothingElse) {
  ScratchDirectory destdir(/*enter=*/false);
  InstallInto(destdir.path());
  const std::set<std::string> expected = {
      "usr/local/bin/quilbex",
      "usr/local/share/man/man1/quilbex.1.gz",
      "usr/local/share/doc/quilbex/README.md",
      "usr/local/share/doc/quilbex/LICENSE",
      "usr/local/share/doc/quilbex/copyright",
      "usr/local/share/doc/quilbex/examples/quilbex.service",
      "usr/local/share/doc/quilbex/examples/quilbex.timer",
      "usr/local/share/doc/quilbex/examples/crontab",
  };
  // No tests, benchmark, board writer or GoogleTest files among them.
  EXPECT_EQ(FilesBelow(destdir.path()), expected);
  fs::perms binary = fs::status(destdir.File("usr/local/bin/quilbex")).permissions();
  EXPECT_NE(binary & fs::perms::others_exec, fs::perms::none) << "the binary runs for all";
  EXPECT_EQ(ReadBytes(destdir.File("usr/local/share/doc/quilbex/examples/crontab")),
            ReadBytes(kSourceDir + "/examples/crontab"));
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
      {"--help", "QUILBEX /C         configuration mode", false},
      {"/?", "QUILBEX --version  the version", false},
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
      {"quilbex.service", "\nType=oneshot\n"},
      {"quilbex.service", "\nWorkingDirectory=/"},
      {"quilbex.service", "\nEnvironment=QUILBEX_DRIVE_C=/"},
      {"quilbex.service", "\nUser="},
      {"quilbex.service", "\nExecStart=/usr/bin/quilbex\n"},
      {"quilbex.timer", "\nOnCalendar=daily\n"},
      {"quilbex.timer", "\nPersistent=true\n"},
      {"quilbex.timer", "\nWantedBy=timers.target\n"},
      // The directory of QUILBEX.CFG first, and no run when the cd fails.
      {"crontab", "\n30 4 * * * cd /srv/bbs/quilbex && QUILBEX_DRIVE_C=/srv/bbs /usr/bin/quilbex\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.setting);
    EXPECT_NE(ReadBytes(kSourceDir + "/examples/" + c.file).find(c.setting), std::string::npos);
  }
}

// systemd-analyze verify checks that ExecStart's program exists and that the page named
// in Documentation= is there: both are pointed at this build.
TEST(NightlyRecipes, SystemdAcceptsTheUnits) {
  if (!CommandAvailable("systemd-analyze")) {
    GTEST_SKIP() << "systemd-analyze is not on this machine: the units are not verified";
  }
  ScratchDirectory units(/*enter=*/false);
  std::string service = ReadBytes(kSourceDir + "/examples/quilbex.service");
  const std::string exec_start = "ExecStart=/usr/bin/quilbex\n";
  std::size_t at = service.find(exec_start);
  ASSERT_NE(at, std::string::npos);
  service.replace(at, exec_start.size(), std::string("ExecStart=") + QUILBEX_BINARY + "\n");
  testing::WriteBytes(units.File("quilbex.service"), service);
  fs::copy_file(kSourceDir + "/examples/quilbex.timer", units.File("quilbex.timer"));
  fs::create_directories(units.File("man/man1"));
  fs::copy_file(kBuildDir + "/quilbex.1.gz", units.File("man/man1/quilbex.1.gz"));

  testing::ShellRun run = RunShell("cd " + ShellQuote(units.path()) + " && MANPATH=" +
                                   ShellQuote(units.File("man")) +
                                   " timeout 20 systemd-analyze verify ./quilbex.service "
                                   "./quilbex.timer 2>&1");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "") << "systemd's complaints";
}

}  // namespace
}  // namespace quilbex
