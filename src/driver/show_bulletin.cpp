// quilbex --show: a bulletin on a UTF-8 terminal, or the list of the active bulletins.
#include "driver/show_bulletin.h"

#include "base/ascii.h"
#include "base/cp437.h"
#include "base/message_text.h"
#include "config/config_file.h"
#include "dos_names/dos_path.h"
#include "files/files.h"
#include "host/host_config.h"
#include "output/bulletin_writer.h"
#include "settings/settings.h"
#include "web/web_page.h"
#include "web/web_writer.h"

namespace quilbex::driver {

namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kClearScreen = "\x1b[2J";
// The width of a caller's screen, which a bulletin's lines fill.
constexpr int kBulletinColumns = 80;

// The length of the colour sequence at the start of `bytes` (ESC "[" digits and ";"
// then "m"), or 0 when none stands there.
std::size_t ColorSequenceLength(std::string_view bytes) {
  // Three bytes are the shortest sequence, ESC "[" "m": the loop below may match no digit at all.
  if (bytes.size() < 3 || bytes[0] != kEscape || bytes[1] != '[') return 0;
  std::size_t end = 2;
  while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
    ++end;
  }
  // For ESC "[1;31m" the loop stops at index 6, on the "m", and the length is 7. A sequence cut
  // off by the end of the bytes gives 0.
  return end < bytes.size() && bytes[end] == 'm' ? end + 1 : 0;
}

// The nearest ASCII character of each code page 437 glyph from 0x80 on, for a terminal
// that shows nothing else: accented letters as their letter, the lines of a box as
// "-", "=" and "|", its corners and joints as "+", shades and blocks as "#".
constexpr std::string_view kAsciiOfCp437High =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 0x80..0x9F
    "aiounNao?--%%!<>"                   // 0xA0..0xAF
    "###|++++++|+++++"                   // 0xB0..0xBF: shades, then lines and corners
    "++++-++++++++=++"                   // 0xC0..0xCF
    "+++++++++++#####"                   // 0xD0..0xDF: the last five are blocks
    "aBGpSsutFTOd8fen"                   // 0xE0..0xEF
    "=+><()/~o..Vn2* ";                  // 0xF0..0xFF
static_assert(kAsciiOfCp437High.size() == 128);

// A name from QUILBEX.CFG (code page 437) as the terminal shows it: its control bytes
// shown, never sent.
std::string TerminalName(std::string_view cp437,
                         process::TextEncoding encoding = process::TextEncoding::kUtf8) {
  return AnsToTerminalText(base::TextInMessage(cp437), encoding);
}

// Names match as DOS matches them: "a" to "z" as "A" to "Z".
bool SameName(std::string_view a, std::string_view b) {
  return base::UpperAscii(a) == base::UpperAscii(b);
}

// The sub-bulletins set for `bulletin`, as letters counted from 1: with 1 and 3 set the text is
// "lists A C".
std::string Letters(const config::ConfigRecord& config, int bulletin) {
  std::string letters;
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    if (!config.HasSubBulletin(bulletin, k)) continue;
    if (!letters.empty()) letters += ' ';
    letters += static_cast<char>('A' + k - 1);
  }
  return letters.empty() ? "no lists" : "lists " + letters;
}

void ListFile(const std::string& dos_name, std::ostream& out) {
  out << "  " << TerminalName(dos_name);
  const Result<std::string> resolved = dos_names::ResolveDosPath(dos_name);
  if (!resolved.has_value()) {
    out << ": " << resolved.error().reason << "\n";
    return;
  }
  Result<std::string> dated = files::FileDateText(resolved.value());
  out << " (" << base::TextInMessage(resolved.value()) << ")  "
      << (dated                                    ? *dated
          : dated.error().fault == Fault::kMissing ? "not written yet"
                                                   : dated.error().reason)
      << "\n";
}

// A file of the web directory (a path of this machine, spelt as the host spells it, as
// the bulletins' resolved paths are) with its date.
void ListWebFile(const std::string& path, std::ostream& out) {
  Result<std::string> dated = files::FileDateText(path);
  out << "  " << dos_names::PathInMessage(path) << "  "
      << (dated                                    ? *dated
          : dated.error().fault == Fault::kMissing ? "not written yet"
                                                   : dated.error().reason)
      << "\n";
}

ExitCode ListActiveBulletins(const config::ConfigRecord& config,
                             const host::HostDirectories& directories,
                             process::TextEncoding encoding, std::ostream& out,
                             std::ostream& errors) {
  // The web files are listed where quilbex.toml names a web directory; settings that
  // cannot be read are said, and the bulletins are listed all the same.
  std::string web_directory;
  Result<settings::Settings> loaded = settings::LoadSettings();
  if (!loaded) {
    errors << "Quilbex: " << loaded.error().reason << "\n";
  } else if (loaded->web_directory) {
    web_directory = *loaded->web_directory;
  }
  bool any = false;
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    if (config.Active[bulletin - 1] == 0) continue;
    any = true;
    const std::string name = config.FileName[bulletin - 1].Text();
    out << "Bulletin " << bulletin << ": " << TerminalName(name, encoding) << ", "
        << Letters(config, bulletin) << "\n";
    // A name the run refuses has no files to list: say why, as the run and the check do.
    if (Result<void> usable = output::CheckBulletinFileName(bulletin, name); !usable) {
      out << "  " << AnsToTerminalText(usable.error().reason, encoding) << "\n";
      continue;
    }
    ListFile(output::BulletinFileName(directories, config, bulletin, ".ANS"), out);
    ListFile(output::BulletinFileName(directories, config, bulletin, ".MSG"), out);
    if (!web_directory.empty()) {
      for (const char* extension : {".html", ".json"}) {
        ListWebFile(web::WebFilePath(web_directory, name, extension), out);
      }
    }
  }
  if (!web_directory.empty()) {
    out << "Web index:\n";
    ListWebFile(web::WebFilePath(web_directory, "index", ".html"), out);
  }
  if (!any) {
    out << "No bulletin is active; QUILBEX /C sets them up.\n";
  } else {
    out << "quilbex --show NAME prints one in colour (less -R to page it).\n";
  }
  return ExitCode::kDone;
}

// Bulletin 1..5 named `name`, an active one before an inactive one; 0 when none is.
int FindBulletin(const config::ConfigRecord& config, std::string name) {
  // The name must be longer than the extension, so ".ANS" alone is not cut down to nothing.
  // "news.ans" becomes "news"; `name` is a copy, and the caller's message still shows what was
  // typed.
  if (name.size() > 4 && SameName(std::string_view(name).substr(name.size() - 4), ".ANS")) {
    name.resize(name.size() - 4);
  }
  // Two passes, active bulletins first: when an inactive 2 and an active 4 share a name, the
  // answer is 4. Within a pass the lowest number wins.
  for (bool active : {true, false}) {
    for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
      if ((config.Active[bulletin - 1] != 0) != active) continue;
      const std::string file_name = config.FileName[bulletin - 1].Text();
      // An unnamed bulletin never matches. The stored name is converted first, so that both sides
      // are compared as the terminal writes them.
      if (!file_name.empty() && SameName(TerminalName(file_name), name)) return bulletin;
    }
  }
  return 0;
}

std::string ActiveNames(const config::ConfigRecord& config) {
  std::string names;
  for (int bulletin = 1; bulletin <= config::kBulletinCount; ++bulletin) {
    if (config.Active[bulletin - 1] == 0) continue;
    if (!names.empty()) names += ", ";
    names += base::TextInMessage(config.FileName[bulletin - 1].Text());
  }
  return names.empty() ? "none is active" : "the active ones are " + names;
}

}  // namespace

std::string AnsToTerminalText(std::string_view ans_bytes, process::TextEncoding encoding) {
  std::string text;
  text.reserve(ans_bytes.size() + ans_bytes.size() / 4);
  std::size_t at = 0;
  while (at < ans_bytes.size()) {
    const std::string_view rest = ans_bytes.substr(at);
    if (rest.substr(0, kClearScreen.size()) == kClearScreen) {
      at += kClearScreen.size();  // the terminal keeps what it shows
      continue;
    }
    if (std::size_t length = ColorSequenceLength(rest); length != 0) {
      text += rest.substr(0, length);
      at += length;
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(ans_bytes[at]);
    if (byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7F)) {
      text += static_cast<char>(byte);
    } else if (encoding == process::TextEncoding::kUtf8) {
      text += base::Cp437ToUtf8(byte);
    } else if (byte < 0x80) {
      text += '?';  // its glyph cannot be shown without sending the terminal the byte
    } else if (encoding == process::TextEncoding::kCp437) {
      text += static_cast<char>(byte);
    } else {
      text += kAsciiOfCp437High[byte - 0x80];
    }
    ++at;
  }
  return text;
}

ExitCode ShowBulletins(const std::string& name, std::ostream& out, std::ostream& errors,
                       const ShowTerminal& terminal) {
  const Result<config::ConfigRecord> loaded = config::LoadConfig();
  if (FailedWith(loaded, Fault::kMissing)) {
    errors << "Quilbex: there is no " << config::kConfigFileName << " in "
           << dos_names::PathInMessage(files::AbsolutePath("."))
           << "; run quilbex --show in the directory that holds the board's "
           << config::kConfigFileName << ".\n";
    return ExitCode::kFailed;
  }
  if (!loaded) {
    errors << "Quilbex: " << loaded.error().reason << "\n";
    return ExitCode::kFailed;
  }
  const config::ConfigRecord& config = *loaded;
  Result<host::HostDirectories> host_read = host::ReadHostConfig(config);
  if (!host_read) {
    errors << "Quilbex: " << host_read.error().reason << "\n";
    return ExitCode::kFailed;
  }
  const host::HostDirectories& directories = *host_read;
  if (name.empty()) return ListActiveBulletins(config, directories, terminal.encoding, out, errors);

  const int bulletin = FindBulletin(config, name);
  if (bulletin == 0) {
    errors << "Quilbex: no bulletin in " << config::kConfigFileName << " is named "
           << dos_names::PathInMessage(name) << "; " << ActiveNames(config)
           << " (quilbex --show lists them).\n";
    return ExitCode::kFailed;
  }
  const std::string dos_name = output::BulletinFileName(directories, config, bulletin, ".ANS");
  const Result<std::string> resolved = dos_names::ResolveDosPath(dos_name);
  if (!resolved.has_value()) {
    errors << "Quilbex: bulletin " << bulletin << " file " << base::TextInMessage(dos_name) << ": "
           << resolved.error().reason << "\n";
    return ExitCode::kFailed;
  }
  Result<std::string> read = files::ReadFileBytes(resolved.value());
  if (!read) {
    errors << "Quilbex: bulletin " << bulletin << " file " << base::TextInMessage(dos_name) << " ("
           << dos_names::PathInMessage(resolved.value())
           << ") cannot be read: " << read.error().reason
           << (read.error().fault == Fault::kMissing
                   ? "; a generation run (quilbex with no option) writes it"
                   : "")
           << ".\n";
    return ExitCode::kFailed;
  }
  out << AnsToTerminalText(*read, terminal.encoding);
  // Said after the bulletin, where the sysop's eye is when it ends.
  if (terminal.is_terminal && terminal.encoding == process::TextEncoding::kAscii) {
    errors << "Quilbex: this terminal's locale is not UTF-8, so the bulletin's boxes and "
              "blocks are drawn in ASCII; under a UTF-8 locale (LANG=C.UTF-8; on Windows "
              "chcp 65001) they show as callers see them.\n";
  }
  if (terminal.is_terminal && terminal.columns < kBulletinColumns) {
    errors << "Quilbex: this terminal is " << terminal.columns
           << " columns wide and a bulletin's lines take up to " << kBulletinColumns
           << ", so those longer than " << terminal.columns << " wrapped; widen it to "
           << kBulletinColumns
           << " columns, or page the bulletin with less -RS.\n";
  }
  return ExitCode::kDone;
}

}  // namespace quilbex::driver
