// The game window, made on the application record.
#include "engine/graphics/app_window_create.h"

#include <cstring>

// Fills the record before creating the window, because the window description points at the
// record's own title. The folder, cursor and system steps run only after creation succeeds; on
// failure the stored title and sizes remain.
int CreateAppWindow(CAppWindow* app, void* instance, const char* title, uint32_t clientWidth,
                    uint32_t clientHeight, int iconId, WindowProcFn proc) {
    app->instanceHandle = instance;
    strncpy(app->title, title, sizeof(app->title) - 1);
    app->title[sizeof(app->title) - 1] = 0;
    app->clientWidth = clientWidth;
    app->clientHeight = clientHeight;
    WindowDesc desc{app->title, int(clientWidth), int(clientHeight), iconId, proc};
    if (!WindowCreate(&desc)) return 0;
    // Only a non-null mark that the window exists; it is not an address and must not be
    // dereferenced.
    app->windowHandle = reinterpret_cast<void*>(uintptr_t(1));
    app->SetWorkingDirToExe();
    WindowShowCursor(false);
    app->DescribeSystem();
    return 1;
}
