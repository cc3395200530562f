// The device's hooks, filled by the modules that hold device objects.
#include "engine/graphics/graphics_modules.h"
#include "engine/graphics/device.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"

namespace {
// At shut-down: every table, the render targets, the text texture and the effects.
void FreeGraphicsResources() {
    FreeAllResourceTables();
    FreeRenderTargets();
    FreeTextTexture();
    FreeEffects();
}
} // namespace

void InstallGraphicsModules() {
    InstallRenderTargetHooks();
    InstallResourceTableQueueSources();
    GetGraphicsResourceHooks()->freeResources = FreeGraphicsResources;
}
