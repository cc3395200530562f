// The drawing threads that show a picture while the main thread loads, and the end of a
// failed load.
#pragma once

#include <cstdint>

struct TexelRect;
// The areas of texture slot 0 the loading screens draw: the picture, the loading label, one
// of its dots and the key prompt.
extern const TexelRect LoadingPictureRect, LoadingLabelRect, LoadingDotRect, LoadingKeyPromptRect;

// After a locked load step failed, with the lock held: leaves the lock, tells the drawing
// thread the loader is done and waits until it has finished; 2.
uint32_t EndLoadingScreen();
// After the last load step: tells the drawing thread the loader is done and waits for it.
void WaitLoadingScreen();

// The start-up splash: loading dots, then a blinking key prompt until player 0 presses a
// button, then a fade-out. A pending quit ends the prompt or the fade at once.
void SplashThread();
// The battle loading screen: the picture with loading dots until the loader is done.
void LoadingScreenThread();
// A drawing thread that draws nothing: it answers once the loader is done (a game run
// without a player, which has no key to press on the splash).
void QuietLoadingThread();
// The drawing thread the game's initialisation starts: the splash.
extern void (*StartupScreenThread)();
// The picture of texture slot 0 over the whole window with the loading label.
void DrawLoadingPicture();
// Loads the chosen loading picture into texture slot 0 and draws one frame of it; the
// result of the frame end.
int ShowLoadingPicture();
// Starts one of the two drawing threads, detached.
int StartLoadingThread(void (*thread)());

// The waits of the drawing threads in milliseconds (tests shorten them).
struct LoadingScreenTimes {
    uint32_t splashLoadingMs;
    uint32_t splashStepMs;
    uint32_t battleLoadingMs;
};
extern LoadingScreenTimes LoadingTimes;
