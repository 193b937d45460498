// The bulletins.
#include "output/bulletin_composer.h"

namespace quilbex::output {

console::Outcome WriteBulletins(const config::ConfigRecord&, const host::HostDirectories&) {
  return console::Outcome::Success();  // filled by the bulletin output work
}

}  // namespace quilbex::output
