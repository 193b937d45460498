// DOS names on Windows: drive letters are real, so a name passes through as the board
// stores it, its code page 437 bytes read as the characters they show. A drive whose QUILBEX_DRIVE_X is set (a board copied elsewhere) maps to that
// directory as on POSIX.
#include <windows.h>

#include "dos_names/dos_path_native.h"
#include "dos_names/native_name.h"

namespace quilbex::dos_names {

namespace {

std::wstring WideName(std::string_view name) {
  std::u16string wide = NameToUtf16(name);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace

std::optional<std::string> LookUpSystemEnvironment(const std::string& name) {
  const std::wstring wide_name = WideName(name);
  DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  size = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  value.resize(size);
  return Utf16ToUtf8(std::u16string(value.begin(), value.end()));
}

char NativeSeparator() { return '\\'; }

std::vector<std::string> HostSpellings(std::string_view dos_component) {
  return {DosNameToUtf8(dos_component)};
}

bool EntryExists(const std::string& path) {
  return ::GetFileAttributesW(WideName(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Windows file systems match names without regard to case already; a directory marked
// case-sensitive is listed, as on POSIX.
std::optional<std::string> FindEntryIgnoringCase(const std::string& directory,
                                                 std::string_view name) {
  std::string pattern = directory.empty() ? std::string(".") : directory;
  if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileW(WideName(pattern).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> found;
  const std::wstring wanted = WideName(name);
  do {
    std::u16string candidate(entry.cFileName, entry.cFileName + ::lstrlenW(entry.cFileName));
    if (candidate.size() != wanted.size()) continue;
    // The system's own case folding, so é matches É as the file system has it.
    if (::CompareStringOrdinal(entry.cFileName, -1, wanted.c_str(),
                               -1, TRUE) != CSTR_EQUAL) {
      continue;
    }
    std::string as_utf8 = Utf16ToUtf8(candidate);
    if (!found || as_utf8 < *found) found = as_utf8;
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return found;
}

// As the board stores it (its code page 437 bytes as the characters they show), made
// absolute so that a message names the whole path.
std::optional<Result<std::string>> ResolveUnmappedName(std::string_view dos_name, bool,
                                                       std::string&) {
  return Result<std::string>(AbsoluteDirectory(DosNameToUtf8(dos_name)));
}

}  // namespace quilbex::dos_names
