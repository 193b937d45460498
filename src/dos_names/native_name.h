// File names between the program's bytes and the UTF-16 that the Windows file API takes.
// The board's own names are code page 437 (DOS); names from the command line, the
// environment or the file system are UTF-8. A name that is valid UTF-8 is read as UTF-8,
// any other as code page 437, so no byte of a name is ever lost or guessed at twice.
#pragma once

#include <string>
#include <string_view>

namespace quilbex::dos_names {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// The name as UTF-16: decoded as UTF-8 when it is valid UTF-8, else byte by byte as code
// page 437 (bytes below 0x80 stand for themselves).
std::u16string NameToUtf16(std::string_view name);

// A DOS name (code page 437 bytes) as the UTF-8 that the host's file system spells it in
// (as today's DOS emulators store such names): bytes below 0x80 stand for themselves,
// the others for their glyphs, so 0x82 is é and 0x80 is Ç.
std::string DosNameToUtf8(std::string_view dos_name);

// UTF-16 from the system (names, messages, the environment) as UTF-8; an unpaired
// surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 text (a name as resolved, a system message) as code page 437 bytes for the
// program's screens and messages: a character with no byte of its own becomes '?'.
std::string Utf8ToCp437(std::string_view text);

}  // namespace quilbex::dos_names
