// Every kind of message that repeats text from the board, each with every hostile value:
// control bytes and DEL show as ^ and a character, and a newline in a value never starts a
// message line of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/message_text.h"
#include "config/config_file.h"
#include "support/board_files.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"

namespace quilbex::driver {
namespace {

using testing::ConsoleFixture;
using testing::ScratchDirectory;

// What the program printed, standard output and error together.
struct Printed {
  std::string text;
};

// `value` as a TOML basic string's contents: control bytes as \u escapes.
std::string TomlEscaped(const std::string& value) {
  std::string escaped;
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      escaped += escape;
    } else if (c == '"' || c == '\\') {
      escaped += '\\';
      escaped += static_cast<char>(c);
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

config::ConfigRecord BoardConfig() {
  config::ConfigRecord config = testing::TestBoardConfig();
  config.Active = {1, 0, 0, 0, 0};
  config.FileName[0].Assign("TOP");
  config.Contents[0] = config::kAllContents;
  return config;
}

Printed RunOn(const config::ConfigRecord& config, const std::vector<std::string>& arguments) {
  EXPECT_TRUE(config::SaveConfig(config));
  ConsoleFixture run("", false);
  run.Run(arguments);
  return {run.out.str() + run.errors.str()};
}

struct MessageKind {
  const char* name;
  std::function<Printed(const std::string& value)> print;
};

const MessageKind kKinds[] = {
    {"a bulletin name in the --show listing",
     [](const std::string& value) {
       config::ConfigRecord config = BoardConfig();
       config.FileName[0].Assign(value);
       return RunOn(config, {"--show"});
     }},
    {"the active names in a --show error",
     [](const std::string& value) {
       config::ConfigRecord config = BoardConfig();
       config.FileName[0].Assign(value);
       return RunOn(config, {"--show", "NOPE"});
     }},
    {"a bulletin name's failure in a generation run",
     [](const std::string& value) {
       config::ConfigRecord config = BoardConfig();
       config.FileName[0].Assign(value);
       return RunOn(config, {});
     }},
    {"the host file's path in a generation run",
     [](const std::string& value) {
       config::ConfigRecord config = BoardConfig();
       config.HostConfigPath.Assign("X" + value + ".DAT");
       return RunOn(config, {});
     }},
    {"the host file's path in a --check line",
     [](const std::string& value) {
       config::ConfigRecord config = BoardConfig();
       config.HostConfigPath.Assign("X" + value + ".DAT");
       return RunOn(config, {"--check"});
     }},
    {"a period value in quilbex.toml",
     [](const std::string& value) {
       testing::WriteBytes("quilbex.toml",
                           "[bulletin.1]\nperiod = \"" + TomlEscaped(value) + "\"\n");
       return RunOn(BoardConfig(), {});
     }},
    {"an unknown key in quilbex.toml",
     [](const std::string& value) {
       testing::WriteBytes("quilbex.toml", "\"" + TomlEscaped(value) + "\" = 1\n");
       return RunOn(BoardConfig(), {});
     }},
    {"a key of quilbex.toml in a --check line",
     [](const std::string& value) {
       testing::WriteBytes("quilbex.toml", "\"" + TomlEscaped(value) + "\" = 1\n");
       return RunOn(BoardConfig(), {"--check"});
     }},
};

struct HostileValue {
  const char* name;
  std::string value;  // at most 8 bytes: it fits a bulletin's name
};

const HostileValue kValues[] = {
    {"an escape sequence", "\x1b[2J\x1b[H"},
    {"a bell", "A\aB"},
    {"DEL", "A\x7f"},
    {"NUL", std::string("A\0B", 3)},
    {"a newline and a forged line", "\nQuilbex"},
    {"a carriage return", "\rQuilbex"},
};

TEST(MessageTextTable, EveryKindShowsEveryHostileValueAndStartsNoLine) {
  for (const MessageKind& kind : kKinds) {
    for (const HostileValue& value : kValues) {
      SCOPED_TRACE(std::string(kind.name) + " holding " + value.name);
      ScratchDirectory scratch;
      testing::WriteTestBoard({{"ALICE", 99, 5, 200, 29, 0}});
      const std::string text = kind.print(value.value).text;
      for (unsigned char c : text) {
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F))
            << "the raw byte " << static_cast<int>(c) << " in:\n"
            << text;
      }
      // The value is there, shown: the sysop sees what the board holds.
      EXPECT_NE(text.find(base::TextInMessage(value.value)), std::string::npos) << text;
      // Every line is one the program began: none starts with the value's own text.
      std::size_t start = 0;
      while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        EXPECT_NE(line.rfind("Quilbex", 0) == 0 && line.rfind("Quilbex: ", 0) != 0, true)
            << "a forged line: " << line;
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
  }
}

}  // namespace
}  // namespace quilbex::driver
