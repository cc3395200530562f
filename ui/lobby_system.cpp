/*
 * Copies the window's title into aligned memory that the object owns and frees in its destructor.
 */
#include "ui/lobby_system.h"

#include "ui/aligned_alloc.h"

#include <cstring>

CSystem::CSystem(void* instance_, void* window_, uint32_t width, uint32_t height, uint32_t style,
                 const char* titleText)
    : instance(instance_), window(window_), title(nullptr), buffer{}, clientWidth(width),
      clientHeight(height), windowStyle(style), block{} {
    if (!titleText) return;
    size_t n = strlen(titleText) + 1;
    title = static_cast<char*>(AllocAligned(n, 16));
    // With no title text or a failed allocation, title stays null.
    if (title) memcpy(title, titleText, n);
}

CSystem::~CSystem() {
    FreeAligned(title);
}
