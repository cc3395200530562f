// The markers over every fighter's head (HP, team, name) and the chat lines of the network
// battles, drawn at the head's screen place and depth: once in colour over everything, then
// again into depth only, so that later 3D drawing stays behind them.
#include "engine/graphics/camera.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "fighter/chara.h"
#include "fighter/hud_atlas.h"
#include "fighter/hud_draw.h"
#include "fighter/net_senders.h"
#include "platform/gfx/gfx.h"

#include <algorithm>
#include <cmath>

namespace {
const float kLabelScale = 0.6f;

// The projected head: screen x and y, and the depth at which the marker quads are drawn.
struct HeadPlace {
    float x, y, depth;
};

// True means only that there is a camera and the projection gave finite numbers. The point may
// still lie beyond the screen edges or the depth range, which DrawOverheadMarker tests itself.
bool HeadOnScreen(const CChara* f, HeadPlace* out) {
    const CCameraRecord* camera = GetCurrentCamera();
    if (!camera) return false;
    const CkldVector3 p = f->position + CkldVector3::Make(0, f->height, 0);
    camera->ProjectToScreen(&p, &out->x, &out->y, &out->depth);
    return std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->depth);
}

bool HasChat(const CChara* f) {
    return f->chatTime > 0 && f->chatText[0];
}

// Opaque until the last 0.3 s, then falling with the time left: 0.15 s gives 0.15 x 765 = 114.75,
// so 114. Below 0.3 the product stays under 230 and cannot overflow the byte.
uint8_t ChatAlpha(const CChara* f) {
    return f->chatTime >= 0.3f ? 255 : uint8_t(std::trunc(std::max(f->chatTime, 0.0f) * 3 * 255));
}

void DrawChatLabel(const CChara* f, float x, float y, float depth) {
    char own[CHARA_NAME_SIZE + 1];
    DrawOverheadLabel(x, y, depth, kLabelScale, ChatAlpha(f), LabelOf(f, own), f->chatText,
                      f->GetFighterIndex());
}

// Skips a missing texture or rectangle, so callers pass lookup results straight in.
void Quad(CTextureRecord* atlas, float x, float y, float z, const TexelRect* rect) {
    if (atlas && rect) atlas->DrawQuadZ(x, y, z, rect, 0xFFFFFFFF, 0);
}

void BeginOverlay() {
    SetDeviceRenderState(GFXRS_FOGENABLE, 0);
    SetDeviceRenderState(GFXRS_ZENABLE, 0);
}

// Must follow BeginOverlay and the colour pass. It also turns the depth test back on, which
// EndOverlay does not do, so leaving this step out would keep depth off for later drawing.
void DepthOnly() {
    SetDeviceRenderState(GFXRS_ZENABLE, 1);
    SetDeviceRenderState(GFXRS_COLORWRITEENABLE, 0);
}

void EndOverlay() {
    SetDeviceRenderState(GFXRS_COLORWRITEENABLE, 0x0F);
    SetDeviceRenderState(GFXRS_FOGENABLE, 1);
}
} // namespace

// Runs twice per frame from DrawFighterOverlays, once for colour and once for depth, so it must
// draw the same shapes both times and change no fighter state. The chat line comes before the HP
// test, so a defeated fighter's chat still shows.
void CChara::DrawOverheadMarker() {
    HeadPlace at;
    if (!HeadOnScreen(this, &at)) return;
    if (HasChat(this)) DrawChatLabel(this, at.x + 16, at.y - 32, at.depth);
    if (!(hp > 0) || state == CHARA_DOWN || !(at.depth >= 0 && at.depth <= 1)) return;
    CTextureRecord* atlas = GetTexture(HUD_ATLAS);
    Quad(atlas, at.x, at.y, at.depth, HudPictureRect(HUD_OVERHEAD_FRAME));
    const CHpSixths s = HpSixthsOf(this);
    TexelRect part;
    if (CutStrip(HudPictureRect(HUD_OVERHEAD_HP), s.fraction, 40, &part))
        Quad(atlas, at.x + 16, at.y, at.depth, &part);
    // At most five pips are drawn, 3 units apart, however many full sixths there are.
    for (int32_t i = 0; i < std::min(s.full, 5); ++i)
        Quad(atlas, at.x + 3.0f * float(i), at.y, at.depth, HudPictureRect(HUD_OVERHEAD_PIP));
    Quad(atlas, at.x, at.y - 16, at.depth, HudTeamBadge(team));
    if (name[0]) {
        if (CTextTexture* text = GetTextTexture())
            text->DrawStringOutlinedZ(at.x + 16, at.y - 16, at.depth, 0xFFFFFFFF, 0xFF282828, 0.7f, 0.7f, 0,
                                      name);
    } else {
        Quad(GetTexture(HudRosterAtlas(rosterIndex)), at.x + 16, at.y - 16, at.depth,
             HudOverheadNamePlate(rosterIndex));
    }
}

// Sets up and ends its own overlay, so it must not be called between BeginOverlay and EndOverlay.
void CChara::DrawChatText() {
    HeadPlace at;
    if (!HasChat(this) || !HeadOnScreen(this, &at)) return;
    BeginOverlay();
    DrawChatLabel(this, at.x + 16, at.y, at.depth);
    DepthOnly();
    DrawChatLabel(this, at.x + 16, at.y, at.depth);
    EndOverlay();
}

// Null entries are skipped in both passes, and every marker's colour is finished before the first
// depth is written.
void DrawFighterOverlays(CChara** fighters, uint8_t count) {
    if (!fighters) return;
    BeginOverlay();
    for (uint8_t i = 0; i < count; ++i)
        if (fighters[i]) fighters[i]->DrawOverheadMarker();
    DepthOnly();
    for (uint8_t i = 0; i < count; ++i)
        if (fighters[i]) fighters[i]->DrawOverheadMarker();
    EndOverlay();
}
