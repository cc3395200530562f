// The live and pending settings blocks, and the values read from them.
#include "engine/config.h"
#include "engine/app_window.h"
#include "engine/graphics/quad_geometry.h"

namespace {
// Holds the live and pending settings, both zero at start, and derives slot volumes and screen
// sizes. The getters hand out the blocks themselves, so a write through the live pointer counts
// from the next read on. The volumes and GetResolutionRect follow the live block only.
tag_KLDCONFIG LiveConfig;
tag_KLDCONFIG PendingConfig;

enum { SILENT_VOLUME = -10000, RESOLUTION_COUNT = 3 };

// Client sizes by the low byte of the resolution setting.
const uint32_t ResolutionSizes[RESOLUTION_COUNT][2] = {{640, 480}, {800, 600}, {1024, 768}};

int32_t SlotVolumeFor(int32_t setting) {
    // Silence passes through unhalved, since half of it would be -5000 and no longer the silent
    // value.
    if (setting == SILENT_VOLUME) return SILENT_VOLUME;
    if (LiveConfig.RunInactive && !AppWindow.IsActive()) return SILENT_VOLUME;
    // -1600 gives -800; the cast cuts toward zero, so -1601 gives -800 as well.
    return int32_t(float(setting) * 0.5f);
}
} // namespace

tag_KLDCONFIG* GetConfig() {
    return &LiveConfig;
}
tag_KLDCONFIG* GetPendingConfig() {
    return &PendingConfig;
}

int32_t GetBgmVolume() {
    return SlotVolumeFor(LiveConfig.BgmVolume);
}
int32_t GetVoiceVolume() {
    return SlotVolumeFor(LiveConfig.VoiceVolume);
}

void GetResolutionRect(TexelRect* rect) {
    rect->left = 0;
    rect->top = 0;
    // The whole value is tested here, not its low byte: 0x101 leaves the size alone, while
    // GetResolutionSize takes it as 800x600.
    uint32_t index = LiveConfig.Resolution;
    if (index >= RESOLUTION_COUNT) return;
    rect->right = int32_t(ResolutionSizes[index][0]);
    rect->bottom = int32_t(ResolutionSizes[index][1]);
}

void GetResolutionSize(uint32_t resolution, uint32_t* width, uint32_t* height) {
    uint32_t index = resolution & 0xFF;
    if (index >= RESOLUTION_COUNT) index = 0;
    *width = ResolutionSizes[index][0];
    *height = ResolutionSizes[index][1];
}
