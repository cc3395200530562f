// Fade steps in fixed ticks of gathered frame time.
#include "engine/helpers/fade_step.h"

#include "engine/frame_timer.h"

namespace {
constexpr uint32_t kFadeTickMs = 17;

// Adds the frame's milliseconds; true when a tick is due (the excess over the tick is dropped).
bool TakeFadeTick(uint32_t* timer) {
    *timer += GetFrameMs();
    if (*timer < kFadeTickMs) return false;
    *timer = 0;
    return true;
}
} // namespace

bool FadeInStep(uint8_t* value, uint32_t* timer, uint8_t step) {
    if (!value || !timer || !TakeFadeTick(timer)) return false;
    int next = int(*value) + step;
    if (next >= 255) {
        *value = 255;
        return true;
    }
    *value = uint8_t(next);
    return false;
}

bool FadeOutStep(uint8_t* value, uint32_t* timer, uint8_t step) {
    if (!value || !timer || !TakeFadeTick(timer)) return false;
    int next = int(*value) - step;
    if (next <= 0) {
        *value = 0;
        return true;
    }
    *value = uint8_t(next);
    return false;
}
