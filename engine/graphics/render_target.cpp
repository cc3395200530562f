// Render targets, back-buffer capture and the screen filters.
#include "engine/graphics/render_target.h"

#include "engine/graphics/device.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/text_texture.h"
#include "engine/graphics/texture_record.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_rect.h"

#include <vector>

namespace {
// Keeps off-screen textures in a table indexed by id, copies the back buffer into them and draws
// them to the screen, plainly or through a filter effect. A slot must be created before it can be
// captured into or drawn; an empty one makes those calls do nothing. Around a device reset the
// installed hooks release the device objects but keep the records, so that the same ids can be
// restored afterwards.
std::vector<CTextureRecord*> renderTargets; // the count is a byte: at most 255 slots
constexpr size_t kMaxRenderTargets = 255;

// Null covers both an id past the end of the table and a slot that was freed or never created.
CTextureRecord* Slot(uint8_t id) {
    return id < renderTargets.size() ? renderTargets[id] : nullptr;
}

// The client area: the window's client size, or the back buffer's without a window.
TexelRect ClientRect() {
    CAppWindow* app = GetAppWindow();
    uint32_t w = app ? app->GetClientWidth() : GfxGetBackBufferWidth();
    uint32_t h = app ? app->GetClientHeight() : GfxGetBackBufferHeight();
    return TexelRect{0, 0, int32_t(w), int32_t(h)};
}

GfxRect ToGfx(const TexelRect& r) {
    return GfxRect{r.left, r.top, r.right, r.bottom};
}

// Field order and size must match the vertex format set in DrawFilter: a transformed position of
// four floats, then one texture coordinate pair, 24 bytes in all.
struct FilterVertex {
    float x, y, z, rhw, u, v;
};

void DrawFilter(const TexelRect* dest, const TexelRect* source, uint8_t id, const char* technique) {
    CTextureRecord* target = Slot(id);
    if (!target || !target->texture || target->width == 0 || target->height == 0) return;
    const TexelRect d = dest ? *dest : ClientRect();
    const TexelRect s = source ? *source : ClientRect();
    // The effect is loaded on first use and looked up again, so a failed load ends in the null
    // test below and draws nothing.
    ShaderFx* fx = GetBuiltinEffect(3);
    if (!fx) {
        LoadBuiltinEffect(3);
        fx = GetBuiltinEffect(3);
    }
    if (!fx) return;
    FxSetTechnique(fx, technique);
    uint32_t passes = 0;
    if (!FxBegin(fx, &passes)) return;
    const float tw = float(target->width), th = float(target->height);
    // A render target keeps its bottom row first.
    const bool up = GfxTextureRowsUp(target->texture) != 0;
    // Flipping keeps the picture upright. With a height of 512 and rows stored upwards, a source
    // from 0 to 384 gives 1.0 at the top and 0.25 at the bottom.
    const float top = up ? 1.0f - float(s.top) / th : float(s.top) / th;
    const float bottom = up ? 1.0f - float(s.bottom) / th : float(s.bottom) / th;
    const FilterVertex v[4] = {
        {float(d.left), float(d.top), 0, 1, float(s.left) / tw, top},
        {float(d.right), float(d.top), 0, 1, float(s.right) / tw, top},
        {float(d.right), float(d.bottom), 0, 1, float(s.right) / tw, bottom},
        {float(d.left), float(d.bottom), 0, 1, float(s.left) / tw, bottom},
    };
    FxSetTexture(fx, "g_Texture", target->texture);
    // Only the first pass is drawn, whatever count FxBegin reported. FxEnd below runs even if the
    // pass does not open, since FxBegin has succeeded by then.
    if (FxBeginPass(fx, 0)) {
        GfxSetVertexFormat(GFXFVF_XYZRHW | GFXFVF_TEX1);
        GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(FilterVertex));
        FxEndPass(fx);
    }
    FxEnd(fx);
}

// The device has a single release hook, so this joins the two modules that need it.
void ReleaseDeviceTargets() {
    ReleaseRenderTargets();
    ReleaseTextTexture();
}
} // namespace

int CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint8_t id) {
    // Id 255 would need a count of 256, which a byte cannot hold.
    if (id >= kMaxRenderTargets) return 0;
    // Creating id 5 in an empty table makes six slots, with 0 to 4 null. Loops over the table must
    // therefore skip nulls.
    if (id >= renderTargets.size()) renderTargets.resize(size_t(id) + 1, nullptr);
    if (renderTargets[id]) TextureDestroy(renderTargets[id]);
    renderTargets[id] = new CTextureRecord;
    return TextureCreate(renderTargets[id], width, height, GFXUSAGE_RENDERTARGET, format, GFXPOOL_DEFAULT);
}

void FreeRenderTarget(uint8_t id) {
    if (!Slot(id)) return;
    TextureDestroy(renderTargets[id]);
    // The table does not shrink, so other ids stay valid and the count is unchanged.
    renderTargets[id] = nullptr;
}

CTextureRecord* GetRenderTarget(uint8_t id) {
    return Slot(id);
}

uint8_t GetRenderTargetCount() {
    // This is the highest slot reached plus one, not the number of live targets: ids 0 and 4 alone
    // give 5.
    return uint8_t(renderTargets.size());
}

// Unlike FreeRenderTargets, this keeps the records in their slots, because RestoreRenderTargets
// needs them to rebuild the textures.
void ReleaseRenderTargets() {
    for (CTextureRecord* r : renderTargets)
        if (r) r->OnLostDevice();
}

void RestoreRenderTargets() {
    for (CTextureRecord* r : renderTargets)
        if (r) TextureRestore(r);
}

void FreeRenderTargets() {
    for (CTextureRecord* r : renderTargets)
        if (r) TextureDestroy(r);
    renderTargets.clear();
}

int CaptureBackBuffer(const TexelRect* source, const TexelRect* dest, uint8_t id) {
    CTextureRecord* target = Slot(id);
    if (!target) return 0;
    const GfxRect s = ToGfx(source ? *source : ClientRect());
    // A null destination is the client area, not the target's own size, so a target of another
    // size needs an explicit rectangle.
    const GfxRect d = ToGfx(dest ? *dest : ClientRect());
    return GfxStretchBackBuffer(target->GetSurface(), &s, &d);
}

void DrawRenderTarget(const TexelRect* dest, const TexelRect* source, uint32_t colour, uint8_t id) {
    CTextureRecord* target = Slot(id);
    if (!target) return;
    // The client area is filled in here because a null rectangle would mean the whole texture
    // further down. An 800 by 600 capture in a 1024 by 1024 target thus draws without the unused
    // margin.
    const TexelRect s = source ? *source : ClientRect();
    target->DrawQuadStretched(dest, &s, colour, 0);
}

void DrawMonochrome(const TexelRect* dest, const TexelRect* source, uint8_t id) {
    DrawFilter(dest, source, id, "MonochromeFilter");
}

void DrawSepia(const TexelRect* dest, const TexelRect* source, uint8_t id) {
    DrawFilter(dest, source, id, "SepiaFilter");
}

// Must run before a device reset for the targets to take part in it. Only these three hooks are
// written; the others keep their values.
void InstallRenderTargetHooks() {
    CGraphicsResourceHooks* hooks = GetGraphicsResourceHooks();
    hooks->releaseDeviceObjects = ReleaseDeviceTargets;
    hooks->restoreTextTexture = RestoreTextTexture;
    hooks->restoreRenderTargets = RestoreRenderTargets;
}
