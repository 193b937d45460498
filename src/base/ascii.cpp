// Upper-casing of names and typed text.
#include "base/ascii.h"

namespace quilbex::base {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

}  // namespace quilbex::base
