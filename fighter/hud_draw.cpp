// The HUD's shared measures and waves.
#include "fighter/hud_draw.h"
#include "engine/graphics/draw_front.h"
#include "fighter/chara.h"
#include "fighter/hud_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Turns a fighter's HP into sixths and gauge fractions, cuts strips to such fractions, and
// supplies the blink values, colours and label drawn with them. No state is kept between calls.
const uint32_t kOutline = 0xFF282828, kOutlineOut = 0xFF000000;

// trunc of a value that may be out of the int range or not a number.
int32_t WholeOf(float v) {
    // Negated so that a NaN, which fails both comparisons, also gives 0.
    if (!(v > -2e9f && v < 2e9f)) return 0;
    return int32_t(std::trunc(v));
}
} // namespace

CHpSixths HpSixthsOf(const CChara* f) {
    // A maximum below six HP still shows its HP, in sixths of one.
    const int32_t seg = std::max<int32_t>(f->maxHp / 6, 1);
    const int32_t hp = std::max(WholeOf(f->hp), 0);
    CHpSixths s{seg, hp / seg, 0};
    // From five sixths up the remainder would start over. With maxHp and hp 603, seg is 100 and
    // full is 6: 603 % 100 would give 0.03, while the second branch gives min(1, 1.03) = 1.
    if (s.full < 5)
        s.fraction = float(hp % seg) / float(seg);
    else
        s.fraction = std::min(1.0f, (f->hp - 5.0f * float(seg)) / float(seg));
    return s;
}

int32_t ShownSixths(float hp, int32_t seg) {
    return std::clamp(std::max(WholeOf(hp), 0) / std::max(seg, 1), 0, 5);
}

bool CutStrip(const TexelRect* strip, float fraction, int32_t width, TexelRect* out) {
    if (!strip || !(fraction > 0)) return false;
    const int32_t w = int32_t(std::trunc(std::min(fraction, 1.0f) * float(width)));
    // A part under one texel is not drawn, and out stays untouched.
    if (w <= 0) return false;
    *out = TexelRect{strip->left, strip->top, strip->left + w, strip->bottom};
    return true;
}

void DrawStripCut(float x, float y, const TexelRect* strip, float fraction, int32_t width, uint32_t colour) {
    TexelRect part;
    if (CutStrip(strip, fraction, width, &part)) DrawSprite(x, y, &part, colour, 0, HUD_ATLAS);
}

uint32_t HudPulse(uint16_t ms, uint32_t period, uint32_t amplitude) {
    // period must not be 0. With period 1000 and amplitude 255, 250 ms gives t = 0.5 and a result
    // of 127.
    const float t = float(ms % period) / (float(period) / 2.0f);
    return uint32_t(std::trunc((t < 1.0f ? t : 2.0f - t) * float(amplitude)));
}

bool HudFlicker(uint16_t ms, uint32_t period) {
    return ms % period > period / 2;
}

bool IsOut(const CChara* f) {
    return !(f->hp > 0) || f->state == CHARA_DOWN;
}

uint32_t HudInk(const CChara* f) {
    return IsOut(f) ? HUD_GREY : 0xFFFFFFFF;
}

uint32_t HudOutline(const CChara* f) {
    return IsOut(f) ? kOutlineOut : kOutline;
}

const char* LabelOf(const CChara* f, char* out) {
    // out is written only when name is empty, so use the returned pointer.
    if (f->name[0]) return f->name;
    memcpy(out, f->characterName, CHARA_NAME_SIZE);
    out[CHARA_NAME_SIZE] = 0;
    return out;
}
