// Puts a full-screen picture on the console.
#include "screens/screen_images.h"

namespace quilbex::screens {

void ShowScreenImage(console::Console& console, const console::ScreenImage& image) {
  // Every cell is overwritten in one pass; the cursor and the current attribute stay,
  // so output after it goes on over the picture wherever the cursor stood.
  console.PutImage(image);
}

}  // namespace quilbex::screens
