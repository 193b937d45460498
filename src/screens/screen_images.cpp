// The two full-screen pictures.
#include "screens/screen_images.h"

namespace quilbex::screens {

namespace {
console::ScreenImage BlankImage() {
  console::ScreenImage image{};
  for (std::size_t i = 0; i < image.size(); i += 2) {
    image[i] = ' ';
    image[i + 1] = 0x0F;
  }
  return image;
}
}  // namespace

const console::ScreenImage& SplashScreen() {
  static const console::ScreenImage image = BlankImage();  // drawn by the screens work
  return image;
}

const console::ScreenImage& HeaderGalleryScreen() {
  static const console::ScreenImage image = BlankImage();  // drawn by the screens work
  return image;
}

void ShowScreenImage(console::Console& console, const console::ScreenImage& image) {
  console.PutImage(image);
}

}  // namespace quilbex::screens
