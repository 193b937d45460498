// What the standard streams mean for a run, and standard error for the program's
// messages: code page 437 in, the host's text out.
#include "process/streams.h"

#include <streambuf>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "base/message_text.h"

namespace quilbex::process {

StreamUse DecideStreamUse(StreamKind output, StreamKind errors) {
  StreamUse use;
  use.draw_screen = output == StreamKind::kTerminal;
  use.messages_to_errors =
      !use.draw_screen || errors == StreamKind::kFile || errors == StreamKind::kPipe;
  return use;
}

TextEncoding EncodingOfLocale(const char* locale_name) {
  if (locale_name == nullptr) return TextEncoding::kAscii;
  // The character set follows the "." and ends at "@": "en_US.UTF-8@euro".
  std::string_view name(locale_name);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return TextEncoding::kAscii;
  std::string set;
  for (char c : name.substr(dot + 1, name.find('@', dot) - dot - 1)) {
    if (c != '-' && c != '_') set += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (set == "UTF8") return TextEncoding::kUtf8;
  if (set == "CP437" || set == "IBM437" || set == "437") return TextEncoding::kCp437;
  return TextEncoding::kAscii;
}

namespace {

// Collects a message and hands it on at each line's end (and at a flush), so that a
// line reaches the log whole.
class Cp437LineBuffer : public std::streambuf {
 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    pending_.push_back(static_cast<char>(c));
    if (c == '\n') Hand();
    return c;
  }
  int sync() override {
    Hand();
    return 0;
  }

 private:
  void Hand() {
    if (pending_.empty()) return;
    std::string text;
    for (char c : pending_) {
      const auto byte = static_cast<std::uint8_t>(c);
      if (c == '\n') {
        text.push_back(c);
      } else if (byte < 0x80) {
        // A control byte that came with board text is shown, never sent.
        base::AppendInMessage(text, c);
      } else {
        text += base::Cp437ToUtf8(byte);
      }
    }
    pending_.clear();
    WriteErrorText(text);
  }

  std::string pending_;
};

}  // namespace

struct ErrorStream::State {
  Cp437LineBuffer buffer;
  std::ostream stream{&buffer};
};

ErrorStream::ErrorStream() : state_(std::make_unique<State>()) {}

ErrorStream::~ErrorStream() { state_->stream.flush(); }

std::ostream& ErrorStream::stream() { return state_->stream; }

}  // namespace quilbex::process
