// The host board's main configuration record.
#include "host/host_config.h"

namespace quilbex::host {

console::Outcome ReadHostConfig(const config::ConfigRecord&, HostDirectories&) {
  return console::Outcome::Success();  // filled by the host files work
}

}  // namespace quilbex::host
