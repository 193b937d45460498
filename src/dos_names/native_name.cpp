// File names between the program's bytes and UTF-16.
#include "dos_names/native_name.h"

#include <cstdint>
#include <optional>

#include "base/cp437.h"

namespace quilbex::dos_names {

namespace {

// Converts names between encodings one code point at a time. DecodeUtf8At is the only UTF-8
// decoder; NameToUtf16 and Utf8ToCp437 run it over the whole name through IsValidUtf8 first, which
// is why they dereference its result unchecked. One malformed sequence therefore decides for the
// whole name: NameToUtf16 reads every byte as code page 437, and Utf8ToCp437 returns the text
// unchanged.
constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at bytes[at], and how many bytes it took; nothing when the
// bytes there are not well-formed UTF-8.
std::optional<char32_t> DecodeUtf8At(std::string_view bytes, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  char32_t minimum = 0;
  char32_t code_point = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  // Must come before the loop reads further bytes: a name cut off after 0xC3 is malformed.
  if (at + length > bytes.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: 0xC3 0xA9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    code_point = (code_point << 6) | (byte(at + i) & 0x3F);
  }
  // Refuses overlong forms: 0xC0 0xAF would decode to 0x2F, a slash, but lies below the two-byte
  // minimum of 0x80.
  if (code_point < minimum || code_point > 0x10FFFF) return std::nullopt;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return std::nullopt;
  return code_point;
}

void AppendUtf16(char32_t code_point, std::u16string& out) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
    return;
  }
  // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
  code_point -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0, length = 0; at < bytes.size(); at += length) {
    if (!DecodeUtf8At(bytes, at, length)) return false;
  }
  return true;
}

std::u16string NameToUtf16(std::string_view name) {
  std::u16string out;
  if (IsValidUtf8(name)) {
    for (std::size_t at = 0, length = 0; at < name.size(); at += length) {
      AppendUtf16(*DecodeUtf8At(name, at, length), out);
    }
    return out;
  }
  for (char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    AppendUtf16(byte < 0x80 ? char32_t{byte} : base::Cp437CodePoint(byte), out);
  }
  return out;
}

std::string DosNameToUtf8(std::string_view dos_name) {
  std::string out;
  out.reserve(dos_name.size());
  // The input is not tested for UTF-8, so convert a name only once: a second pass would turn the
  // two bytes of é into two glyphs.
  for (char c : dos_name) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      out += base::EncodeUtf8(base::Cp437CodePoint(byte));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    // A high surrogate pairs only with a low one right after it, and both are consumed; otherwise
    // it is replaced alone and the next unit is judged by itself.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out += base::EncodeUtf8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += base::EncodeUtf8(kReplacement);
    } else {
      out += base::EncodeUtf8(unit);
    }
  }
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  if (!IsValidUtf8(text)) return std::string(text);  // already bytes of the board's own
  std::string out;
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    const char32_t code_point = *DecodeUtf8At(text, at, length);
    if (code_point < 0x80) {
      out.push_back(static_cast<char>(code_point));
    } else if (std::optional<std::uint8_t> byte = base::CodePointToCp437(code_point)) {
      out.push_back(static_cast<char>(*byte));
    } else {
      // One mark stands for a whole code point, so the result cannot be turned back into the
      // host's name.
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace quilbex::dos_names
