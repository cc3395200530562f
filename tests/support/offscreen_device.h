// The application window and device on the offscreen video driver, for benchmarks.
#pragma once

// Creates them once per program (640 x 480); false when either cannot be made.
bool StartOffscreenDevice();
