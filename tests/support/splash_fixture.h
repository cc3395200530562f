// The start-up splash as seen from outside the game: a splash picture whose areas have plain
// colours of their own, told apart in screenshots.
#pragma once

#include "tests/support/temp_folder.h"
#include "tests/support/x_display.h"

#include <string>

// Replaces the splash picture in the folder's GameData pack: the picture dark blue, the
// loading label red, the dot green, the key prompt white.
bool UseMarkedSplashPicture(const TempFolder& folder, std::string* reason);

enum SplashView {
    SPLASH_GONE,    // no splash picture on the window (black, or the game's own screens)
    SPLASH_LOADING, // the picture with the loading label
    SPLASH_PROMPT,  // the picture with the key prompt showing
    SPLASH_PICTURE, // the picture alone (the prompt blinked out or faded)
};
// What a 640 x 480 screenshot of the window shows of the marked splash.
SplashView ReadSplashView(const XScreenshot& shot);
