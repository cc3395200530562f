// What the viewer's display, the status panels and the overhead markers share: HP shown in
// sixths, strips cut to a fraction, the blinking waves and the look of a fighter that is out.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

struct CChara;

// HP in sixths of the maximum: the size of a sixth, the full sixths (at least 0) and the
// fraction of the current one (the last one for five or more).
struct CHpSixths {
    int32_t seg;
    int32_t full;
    float fraction;
};
CHpSixths HpSixthsOf(const CChara* f);
// Full sixths of an amount of HP, at most 5.
int32_t ShownSixths(float hp, int32_t seg);

// The left part of a strip of `width` texels, trunc(fraction x width) wide (fraction clamped
// to 0..1); nothing for an empty part.
bool CutStrip(const TexelRect* strip, float fraction, int32_t width, TexelRect* out);
void DrawStripCut(float x, float y, const TexelRect* strip, float fraction, int32_t width, uint32_t colour);

// A triangle wave between 0 and amplitude over `period` milliseconds, and a wave that is on
// during the second half of each period.
uint32_t HudPulse(uint16_t ms, uint32_t period, uint32_t amplitude);
bool HudFlicker(uint16_t ms, uint32_t period);
// White with an alpha.
inline uint32_t HudAlpha(uint32_t alpha) {
    return (alpha > 255 ? 255 : alpha) << 24 | 0xFFFFFF;
}

// A fighter with no HP left or down is out: greyed, its text outlined in black.
bool IsOut(const CChara* f);
uint32_t HudInk(const CChara* f);
uint32_t HudOutline(const CChara* f);
// The label of a fighter: its name, or its character's own name when it has none (out must
// hold 33 bytes).
const char* LabelOf(const CChara* f, char* out);
