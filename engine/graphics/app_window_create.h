// Creation of the game window on the application record.
#pragma once

#include "engine/app_window.h"
#include "platform/window/window.h"

// Stores instance, title and client size, creates and shows the window, makes the program's
// folder the working folder, hides the cursor and describes the system. 1 or 0.
int CreateAppWindow(CAppWindow* app, void* instance, const char* title, uint32_t clientWidth,
                    uint32_t clientHeight, int iconId, WindowProcFn proc);
