// Standard error for the program's messages: code page 437 in, the host's text out.
#include "process/error_stream.h"

#include <streambuf>
#include <string>

#include "base/cp437.h"
#include "base/message_text.h"
#include "process/error_stream_native.h"

namespace quilbex::process {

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
