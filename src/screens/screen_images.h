// The two full-screen pictures: the splash of a generation run and the header gallery.
#pragma once

#include "console/console.h"
#include "console/screen.h"

namespace quilbex::screens {

const console::ScreenImage& SplashScreen();
const console::ScreenImage& HeaderGalleryScreen();

// Puts the whole image on the screen; the cursor and the current attribute stay.
void ShowScreenImage(console::Console& console, const console::ScreenImage& image);

}  // namespace quilbex::screens
