// The small panel of another fighter at the right of the viewer's display: face, name, team,
// HP and burst, and whether it targets the viewer or is the viewer's target.
#include "engine/graphics/draw_front.h"
#include "engine/graphics/text_texture.h"
#include "fighter/chara.h"
#include "fighter/hud_atlas.h"
#include "fighter/hud_draw.h"

#include <algorithm>

// Draws one panel from back to front: plate, face, name or name plate, team badge, gauges, then
// the target marks. The offsets are taken from the right edge rect[2] and from y0, which rises 48
// units for each step of k, so rect[3] = 700 with k = 2 gives 604. Gauges need hp above zero,
// while the face and name are drawn without it. Nothing here changes the fighter.
void CChara::DrawStatusPanel(const int32_t* rect, uint8_t k, CChara* viewer) {
    if (!rect) return;
    const float R = float(rect[2]), y0 = float(rect[3]) - 48.0f * float(k);
    const uint32_t white = 0xFFFFFFFF;
    DrawSprite(R - 152, y0, HudPictureRect(HUD_STATUS_PANEL), white, 0, HUD_ATLAS);
    const TexelRect face = HudSmallFace(rosterIndex);
    DrawSprite(R - 48, y0, &face, HudInk(this), 0, HudRosterAtlas(rosterIndex));
    if (name[0]) {
        // Right-aligned: nothing when the text texture cannot hold the name.
        CTextTexture* text = GetTextTexture();
        // RenderString has to succeed before FindString is asked for the width. The width is
        // scaled by the same 0.8 as the drawn text, so a width of 100 starts at R - 148 and ends
        // at R - 68.
        if (text && text->RenderString(name))
            if (const CTextStringEntry* e = text->FindString(name))
                text->DrawStringOutlined(R - 68 - 0.8f * float(e->width), y0, HudInk(this), HudOutline(this),
                                         0.8f, 1.0f, 0, name);
    } else {
        const TexelRect plate = HudNamePlate(rosterIndex);
        DrawSprite(R - 144, y0, &plate, HudInk(this), 0, HudRosterAtlas(rosterIndex));
    }
    DrawSprite(R - 66, y0 + 2, HudTeamBadge(team), white, 0, HUD_ATLAS);
    if (hp > 0) {
        const CHpSixths s = HpSixthsOf(this);
        DrawStripCut(R - 148, y0 + 30, HudPanelHpStrip(uint32_t(s.full)), s.fraction, 100, white);
        // At most five pips, 4 units apart, so the last sits at R - 53 even if full is higher.
        for (int32_t i = 0; i < std::min(s.full, 5); ++i)
            DrawSprite(R - 69 + 4.0f * float(i), y0 + 25, HudPictureRect(HUD_PANEL_HP_PIP), white, 0,
                       HUD_ATLAS);
        if (burstGauge > 0) {
            const float fill = burstGauge / 100.0f;
            DrawStripCut(R - 144, y0 + 26, HudPictureRect(HUD_PANEL_BURST), fill, 72, white);
            // A running burst takes precedence over a full gauge: at 100 it flickers, cut to the
            // fill, instead of pulsing.
            if (burst) {
                if (HudFlicker(msCounter, 400))
                    DrawStripCut(R - 144, y0 + 26, HudPictureRect(HUD_PANEL_BURST_GLOW), fill, 72, white);
            } else if (burstGauge >= 100) {
                DrawSprite(R - 144, y0 + 26, HudPictureRect(HUD_PANEL_BURST_GLOW),
                           HudAlpha(HudPulse(msCounter, 1500, 255)), 0, HUD_ATLAS);
            }
        }
    }
    // The null test also protects the read of viewer->target below.
    if (IsOut(this) || !viewer) return;
    if (target.Get() == viewer)
        DrawSprite(R - 188, y0 + 4, HudPictureRect(HUD_TARGETS_YOU), white, 0, HUD_ATLAS);
    if (viewer->target.Get() == this)
        DrawSprite(R - 160, y0 - 8, HudPictureRect(HUD_YOUR_TARGET), white, 0, HUD_ATLAS);
}
