// The viewing player's display, drawn in screen space from the console atlases: the panel with
// face, name, HP, MP, skill and escape gauges and the burst ring, the radar, the clock or
// counter, the combo counter, the training read-out, the lock-on and threat marks, and a
// status panel for each other fighter.
#include "battle/shot_effects.h"
#include "battle/stage_file.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text_texture.h"
#include "fighter/chara.h"
#include "fighter/chara_hud.h"
#include "fighter/hud_atlas.h"
#include "fighter/hud_draw.h"
#include "platform/gfx/gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
const uint32_t kWhite = 0xFFFFFFFF;
const uint32_t kOutline = 0xFF282828;
const float kRingCentreX = 67.5f, kRingCentreY = 68.5f, kRingInner = 47, kRingOuter = 53;
const float kRingStepDegrees = 5.0185184f, kRingStepGauge = 1.8518518f, kRingStartDegrees = 2.0f;

void Sprite(float x, float y, HudPicture p, uint32_t colour = kWhite) {
    DrawSprite(x, y, HudPictureRect(p), colour, 0, HUD_ATLAS);
}

// Keeps the conversion to an integer defined: negative, huge and NaN values all become 0.
int32_t Whole(float v) {
    return v > 0 && v < 2e9f ? int32_t(v) : 0;
}

void DrawHpBar(const CChara* f, float L, float B) {
    const CHpSixths s = HpSixthsOf(f);
    const int32_t shown = ShownSixths(f->shownHp, s.seg);
    const float x = L + 115.5f, y = B - 40;
    // The filled part of the topmost shown sixth: with seg 100, shownHp 250 and shown 2 it is 0.5.
    const float upper = (f->shownHp - float(shown * s.seg)) / float(s.seg);
    if (f->shownHp > f->hp) {
        // The trail goes under the HP strip. When HP has dropped into a lower sixth the whole bar
        // is trail here, and the part of the upper sixth is drawn last, over the HP strip.
        if (s.full < shown)
            Sprite(x, y, HUD_HP_TRAIL);
        else
            DrawStripCut(x, y, HudPictureRect(HUD_HP_TRAIL), upper, 182, kWhite);
    }
    if (f->hp > 0) {
        // Skipped when HP lies two or more sixths below the shown value, so the bar is all trail
        // until the shown HP comes closer.
        if (s.full >= shown - 1) DrawStripCut(x, y, HudHpStrip(uint32_t(s.full)), s.fraction, 182, kWhite);
        // One pip for each full sixth below the current one, at most five.
        for (int32_t i = 0; i < std::min(s.full, 5); ++i)
            Sprite(L + 120 + 8.0f * float(i), B - 52, HUD_HP_PIP);
    }
    // Has to follow the HP strip, since it covers it: the upper sixth is still emptying.
    if (s.full < shown) DrawStripCut(x, y, HudPictureRect(HUD_HP_TRAIL), std::min(1.0f, upper), 182, kWhite);
}

void DrawSkillGauges(const CChara* f, float L, float B) {
    for (uint32_t i = 0; i < 3; ++i) {
        const float g = f->skillGauges[i];
        if (g > 0)
            DrawStripCut(L + 177 + 44.0f * float(i), B - 50, HudPictureRect(HUD_SKILL_GAUGE), g, 31, kWhite);
        if (g >= 1) DrawSprite(L + 168 + 43.0f * float(i), B - 51, HudSkillReady(i), kWhite, 0, HUD_ATLAS);
    }
    // The meter belongs to one slot and is drawn over that slot's gauge, only while one of the two
    // flags is set.
    if (!(f->skillStateFlag || f->skillTimedFlag) || !(f->skillMeter > 0)) return;
    const float j = float(f->skillSlot);
    DrawStripCut(L + 177 + 44 * j, B - 50, HudPictureRect(HUD_SKILL_METER), f->skillMeter, 31, kWhite);
    if (f->skillMeter >= 1 && HudFlicker(f->msCounter, 200)) {
        DrawSprite(L + 168 + 43 * j, B - 51, HudMeterReady(f->skillSlot), kWhite, 0, HUD_ATLAS);
        Sprite(L + 177 + 44 * j, B - 50, HUD_SKILL_METER_FULL);
    }
}

void DrawBurstRing(const CChara* f, float L, float B) {
    if (f->burstGauge > 0) {
        CScreenColourVertex v[2 * HUD_RING_PAIRS];
        const uint32_t pairs =
            BuildBurstRing(f->burstGauge, f->burst && HudFlicker(f->msCounter, 200), L, B, v);
        // One pair alone spans no area. A strip of n pairs has 2n vertices and so 2n - 2
        // triangles.
        if (pairs > 1) {
            GfxSetTexture(0, nullptr);
            DrawUserPrimitives(GFXFVF_XYZRHW | GFXFVF_DIFFUSE, GFXPT_TRIANGLESTRIP, 2 * pairs - 2, v,
                               sizeof(CScreenColourVertex));
        }
    }
    if (f->burstGauge >= 100)
        Sprite(L + 7, B - 129, HUD_BURST_FULL_GLOW, HudAlpha(HudPulse(f->msCounter, 1500, 255)));
}

void DrawEscapeGauge(const CChara* f, float L, float B) {
    // Hidden for a fighter without HP, even with a charged gauge.
    if (!(f->escapeGauge > 0) || !(f->hp > 0)) return;
    DrawStripCut(L + 104, B - 14, HudPictureRect(HUD_ESCAPE), f->escapeGauge, 100, kWhite);
    const float health = f->maxHp > 0 ? f->hp / float(f->maxHp) : 0.0f;
    // The flash appears only when gauge, MP and burst all suffice. The burst needed falls with
    // health: 55 at full HP, 40 at half and close to 25 near zero.
    if (f->escapeGauge >= 1 && f->mp >= 15 && f->burstGauge >= 55 - 30 * (1 - health)) {
        const TexelRect r = {int32_t(L + 104), int32_t(B - 14), int32_t(L + 204), int32_t(B - 10)};
        FillScreenRect(&r, HudAlpha(HudPulse(f->msCounter, 1500, 180)));
    }
}

// Shows the last two digits only, so 125 appears as 25. DrawTime relies on this for the lower
// digits of its counter.
void DrawTwoDigits(float x0, float x1, float y, uint32_t value) {
    DrawSprite(x0, y, HudSmallDigit(value / 10 % 10), kWhite, 0, HUD_ATLAS);
    DrawSprite(x1, y, HudSmallDigit(value % 10), kWhite, 0, HUD_ATLAS);
}

void DrawTime(float L, float T, float battleTime, uint32_t clock) {
    const float y = T + 16;
    if (clock) {
        Sprite(L + 8, T + 8, HUD_CLOCK_FRAME);
        // A time of 75.5 reads 01, 15 and 50: minutes, seconds and hundredths.
        const int32_t t = Whole(battleTime);
        DrawTwoDigits(L + 12, L + 36, y, uint32_t(t / 60));
        DrawTwoDigits(L + 66, L + 92, y, uint32_t(t % 60));
        DrawTwoDigits(L + 124, L + 148, y, uint32_t(Whole((battleTime - float(t)) * 100)));
        Sprite(L + 56, y, HUD_CLOCK_SEPARATOR);
        Sprite(L + 112, y, HUD_CLOCK_SEPARATOR);
        return;
    }
    Sprite(L + 8, T + 8, HUD_COUNTER_FRAME);
    // Written as a negation so that NaN also takes the endless picture, like any time of 999 or
    // more.
    if (!(battleTime < 999)) {
        Sprite(L + 24, y, HUD_ENDLESS);
        return;
    }
    const uint32_t t = uint32_t(Whole(battleTime));
    DrawSprite(L + 12, y, HudSmallDigit(t / 100 % 10), kWhite, 0, HUD_ATLAS);
    DrawTwoDigits(L + 32, L + 52, y, t);
}

void DrawCombo(const CChara* f, float L, float T) {
    if (f->hitCount == 0) return;
    if (f->hitCount == 1)
        Sprite(L + 84, T + 84, HUD_ONE_HIT);
    else
        Sprite(L + 84, T + 76, HUD_HITS);
    const float t = f->hitCountTime;
    // The digits swell and settle after each hit: from 1.2 s left to 0.9 the scale grows from 1 to
    // 3, by 0.6 it is back to 1, and it stays there. At 1.05 s it is 2.
    const float z = t > 0.9f ? 2 * (1.2f - t) / 0.3f + 1 : t > 0.6f ? 2 * (t - 0.6f) / 0.3f + 1 : 1.0f;
    // The tens digit appears from 10 hits on; past 99 only the last two digits show.
    if (f->hitCount >= 10)
        DrawSpriteScaled(L + 8, T + 60, HudLargeDigit(f->hitCount / 10 % 10), z, kWhite, 0, 1, HUD_ATLAS);
    DrawSpriteScaled(L + 44, T + 60, HudLargeDigit(f->hitCount % 10), z, kWhite, 0, 1, HUD_ATLAS);
}

// A number's digits one by one from its ones digit leftwards, at most `most` of them.
void DrawDigitsLeftwards(CTextTexture* text, float right, float y, uint32_t value, int most) {
    // The digit is drawn before the value is tested, so 0 still shows one digit. A longer number
    // loses its leading digits: 12345 with most = 4 shows 2345.
    for (int i = 0; i < most; ++i) {
        char digit[12];
        snprintf(digit, sizeof digit, "%d", int(value % 10));
        text->DrawStringOutlined(right - 12.0f * float(i), y, kWhite, kOutline, 0.8f, 1.0f, 0, digit);
        value /= 10;
        if (value == 0) break;
    }
}

void DrawTrainingDamage(const CChara* f, float L, float T) {
    CTextTexture* text = GetTextTexture();
    // Needs training mode, the HUD toggle and the text texture; lacking any of them, nothing is
    // drawn.
    if (!f->training || !f->hudToggle || !text) return;
    text->DrawStringOutlined(L + 90, T + 12, kWhite, kOutline, 0.8f, 1.0f, 0, "Damage");
    DrawDigitsLeftwards(text, L + 226, T + 12, f->stats.counters[STAT_DAMAGE_DEALT], 6);
    DrawDigitsLeftwards(text, L + 226, T + 28, f->stats.counters[STAT_COMBO_DAMAGE], 4);
}
} // namespace

// Writes an outer and an inner vertex per pair and answers the number of pairs. A gauge just under
// 100 gives the most, 55 pairs, so out needs room for 110 vertices.
uint32_t BuildBurstRing(float gauge, bool flash, float L, float B, CScreenColourVertex* out) {
    const float cx = L + kRingCentreX, cy = B - kRingCentreY;
    uint32_t pairs = 0;
    auto add = [&](uint32_t k, float degrees) {
        const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
        // Red rises along the ring from 180 at its start to 255 at k = 54. The flash adds 180 to
        // both green and blue, which pales the colour.
        const uint32_t red = uint32_t(std::trunc(float(k) / 54.0f * 75.0f + 180.0f));
        const uint32_t colour = 0xFF000000u | red << 16 | (flash ? 0xB4B4u : 0u);
        out[2 * pairs] = CScreenColourVertex{cx + kRingOuter * c, cy + kRingOuter * s, 0, 1, colour};
        out[2 * pairs + 1] = CScreenColourVertex{cx + kRingInner * c, cy + kRingInner * s, 0, 1, colour};
        ++pairs;
    };
    for (uint32_t k = 0;; ++k) {
        const float reach = float(k) * kRingStepGauge;
        // For a gauge of 10, pairs 0 to 5 lie within reach (5 * 1.85 = 9.26). Pair 6 would reach
        // 11.1, so the closing pair goes at the exact end, about 29.1 degrees.
        if (k < 54 && reach <= gauge) {
            add(k, float(k) * kRingStepDegrees + kRingStartDegrees);
            continue;
        }
        // The pair where the gauge ends, unless the gauge filled every segment.
        if (reach > gauge) add(k, gauge / 100.0f * 54.0f * kRingStepDegrees + kRingStartDegrees);
        break;
    }
    return pairs;
}

void CChara::DrawHud(CStage* stage, const CBattleCamera* view, const int32_t* rect, CChara** others,
                     uint8_t count, float battleTime, uint32_t clock) {
    if (!rect) return;
    const float L = float(rect[0]), T = float(rect[1]), R = float(rect[2]), B = float(rect[3]);
    // Views less than 300 high get the radar at 0.7 of its size; its right offset shrinks with it.
    const float s = B - T < 300 ? 0.7f : 1.0f;
    if (displayTime > 0) {
        const TexelRect whole = {rect[0], rect[1], rect[2], rect[3]};
        // The white-out is opaque while a second or more remains and fades during the last one.
        // Drawn first, it covers the scene but not the panels.
        FillScreenRect(&whole, HudAlpha(uint32_t(std::trunc(std::min(displayTime, 1.0f) * 255))));
    }
    Sprite(L + 8, B - 128, HUD_MAIN_PANEL);
    DrawSpriteScaled(R - 138 * s, T + 8, HudPictureRect(HUD_RADAR_FRAME), s, kWhite, 0, 0, HUD_ATLAS);
    if (burst) Sprite(L + 8, B - 128, HUD_BURST_GLOW, HudAlpha(HudPulse(msCounter, 800, 255)));
    const TexelRect face = HudFace(rosterIndex);
    DrawSprite(L + 8, B - 128, &face, HudInk(this), 0, HudRosterAtlas(rosterIndex));
    CTextTexture* text = GetTextTexture();
    // A fighter with its own name gets it as text; an empty name falls back to the roster's
    // picture plate.
    if (name[0]) {
        if (text)
            text->DrawStringOutlined(L + 152, B - 82, HudInk(this), HudOutline(this), 1.0f, 1.0f, 0, name);
    } else {
        const TexelRect plate = HudNamePlate(rosterIndex);
        DrawSprite(L + 152, B - 80, &plate, HudInk(this), 0, HudRosterAtlas(rosterIndex));
    }
    DrawSprite(L + 132, B - 78, HudTeamBadge(team), kWhite, 0, HUD_ATLAS);
    DrawHpBar(this, L, B);
    DrawStripCut(L + 103.5f, B - 24, HudPictureRect(HUD_MP), mp / 100.0f, 176, kWhite);
    DrawSkillGauges(this, L, B);
    // The ring's picture comes before DrawBurstRing, so the coloured gauge lies on top of it.
    Sprite(L + 8, B - 127, HUD_BURST_RING);
    DrawBurstRing(this, L, B);
    DrawEscapeGauge(this, L, B);
    for (uint8_t i = 0; i < powerLevel; ++i)
        Sprite(L + 128 + 32.0f * float(i), B - 112, HUD_POWER);
    DrawRadar(this, stage, rect, others, count, s);
    DrawTime(L, T, battleTime, clock);
    DrawCombo(this, L, T);
    DrawTrainingDamage(this, L, T);
    if (view) {
        DrawLockOnMarker(&view->eye, target, kWhite);
        // An extra target equal to the main one is skipped, or its grey mark would cover the white
        // one.
        for (const CCharaLink& extra : extraTargets)
            if (extra.Get() != target.Get()) DrawLockOnMarker(&view->eye, extra, HUD_GREY);
    }
    DrawThreatMarks(view, rect, this, others, count, msCounter);
    // At most six panels, and none when the list is null.
    const uint8_t panels = std::min<uint8_t>(others ? count : 0, 6);
    // The place number counts down to 1: three panels get 3, 2 and 1. A null entry leaves its
    // place empty instead of moving the others up.
    for (uint8_t i = 0; i < panels; ++i)
        if (others[i]) others[i]->DrawStatusPanel(rect, uint8_t(panels - i), this);
}
