// Upper-casing of typed text.
#include "menus/upper_case.h"

namespace quilbex::menus {

// Moves the key by its distance from 'a': 'c' is 2 past it, giving 'C'.
char UpperCaseKey(char key) {
  return (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
}

// Edits its own copy, so the caller's text stays intact.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCaseKey(c);
  return upper;
}

}  // namespace quilbex::menus
