// What the standard streams mean for a run.
#include "process/stream_use.h"

namespace quilbex::process {

StreamUse DecideStreamUse(StreamKind output, StreamKind errors) {
  StreamUse use;
  use.draw_screen = output == StreamKind::kTerminal;
  use.messages_to_errors =
      !use.draw_screen || errors == StreamKind::kFile || errors == StreamKind::kPipe;
  return use;
}

}  // namespace quilbex::process
