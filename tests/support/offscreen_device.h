// The application window and device on the offscreen video driver, for benchmarks.
#pragma once

// Creates them once per program (the first call's client size); false when either cannot be
// made.
bool StartOffscreenDevice(int width = 640, int height = 480);
