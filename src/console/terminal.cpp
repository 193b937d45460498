// The real terminal (a first, plain form: the full presenter comes with the platform work).
#include "console/terminal.h"

#include <unistd.h>

#include <cstdio>

namespace quilbex::console {

namespace {
class StandardInputKeyboard : public Keyboard {
 public:
  std::uint8_t ReadKey() override {
    unsigned char c = 0;
    if (::read(0, &c, 1) != 1 || c == 3) throw UserBreak();
    return c;
  }
};
}  // namespace

struct TerminalSession::State {
  StandardInputKeyboard keyboard;
};

TerminalSession::TerminalSession() : state_(std::make_unique<State>()) {}
TerminalSession::~TerminalSession() = default;
bool TerminalSession::interactive() const { return ::isatty(1) == 1; }
TerminalSize TerminalSession::size() const { return {}; }
Presenter* TerminalSession::presenter() { return nullptr; }
Keyboard& TerminalSession::keyboard() { return state_->keyboard; }
void TerminalSession::Finish(const Screen&) {}

}  // namespace quilbex::console
