// The command line: only its first word counts, and of that the second character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilbex::driver {

enum class Mode {
  kConfiguration,  // option letter C
  kHelp,           // option letter ? or H, or the word --help: the usage text, exit code 0
  kVersion,        // the word --version: the version, exit code 0
  kCheck,          // the word --check: what a generation run would meet, nothing written
  kShow,           // the word --show: a bulletin (the next word) or the list of them
  kRejectOption,   // any other word holding "/" or "-": the error message, exit code 1
  kGeneration,     // everything else, no argument included
};

// The first word of the command line (the arguments joined by spaces, split at every
// character of code 32 or less), cut to 255 characters; empty when there is none.
std::string FirstArgument(const std::vector<std::string>& arguments);

// The word after the first, cut like it; empty when there is none.
std::string SecondArgument(const std::vector<std::string>& arguments);

// Decides the mode from the first word; the first matching rule wins. Of the words that
// begin with "--" only --help, --version, --check and --show are options; any other is not
// recognized.
Mode DispatchCommandLine(std::string_view first_argument);

}  // namespace quilbex::driver
