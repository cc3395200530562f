// Screen quads and the world quad of a texture record: stage 0 takes the record's texture
// (none when it has none, so the quad shows its colour), one fan of four vertices per quad.
#include "engine/graphics/device.h"
#include "engine/graphics/texture_record.h"
#include "platform/gfx/gfx.h"

namespace {
// Draws a texture record as a quad, on the screen or in the world. The screen methods share one
// path: a builder fills four vertices from the position, the texel rectangle and the record's
// size, and DrawFan sets texture and vertex format and submits them. The simpler methods only fill
// in defaults such as depth 0 or equal scales. DrawQuad3D goes its own way, because its vertices
// still have to pass through the world matrix. Textures stored bottom row first are handled in
// both paths by turning v over.
constexpr uint32_t kScreenFormat = GFXFVF_XYZRHW | GFXFVF_DIFFUSE | GFXFVF_TEX1;
constexpr uint32_t kWorldQuadFormat = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;

void DrawFan(const CTextureRecord* r, const CScreenVertex* quad) {
    // A texture that keeps its bottom row first (a render target) is read upside down.
    CScreenVertex flipped[4];
    const CScreenVertex* v = quad;
    if (GfxTextureRowsUp(r->texture)) {
        for (int i = 0; i < 4; ++i) {
            // Works on a copy because the caller's vertices are const. A v of 0.25 becomes 0.75,
            // and positions and colours stay the same.
            flipped[i] = quad[i];
            flipped[i].v = 1.0f - quad[i].v;
        }
        v = flipped;
    }
    GfxSetTexture(0, r->texture);
    // The vertex format must match the layout of CScreenVertex. XYZRHW marks positions that are
    // already in screen space, so the world matrix has no effect on these quads.
    GfxSetVertexFormat(kScreenFormat);
    // The 2 counts triangles, not vertices: a fan of four vertices makes two.
    GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(CScreenVertex));
}

// The client area from (0, 0), or an empty rectangle while there is no application window.
TexelRect WindowRect() {
    CAppWindow* app = GetAppWindow();
    return TexelRect{0, 0, app ? int32_t(app->GetClientWidth()) : 0,
                     app ? int32_t(app->GetClientHeight()) : 0};
}
} // namespace

// Accepts a null record and draws nothing; the member methods need a real one.
void DrawTextureQuad(CTextureRecord* r, float x, float y, const TexelRect* rect, uint32_t colour,
                     int mirror) {
    if (r) r->DrawQuadZ(x, y, 0.0f, rect, colour, mirror);
}

void CTextureRecord::DrawQuadZ(float x, float y, float z, const TexelRect* rect, uint32_t colour,
                               int mirror) {
    CScreenVertex v[4];
    BuildQuadPlain(v, x, y, z, rect, width, height, colour, mirror);
    DrawFan(this, v);
}

void CTextureRecord::DrawQuadStretched(const TexelRect* dest, const TexelRect* rect, uint32_t colour,
                                       int mirror) {
    DrawQuadStretchedZ(dest, rect, 0.0f, colour, mirror);
}

// A null dest stretches the quad over the whole window, whose size is asked for on each call, so a
// resized window is followed.
void CTextureRecord::DrawQuadStretchedZ(const TexelRect* dest, const TexelRect* rect, float z,
                                        uint32_t colour, int mirror) {
    CScreenVertex v[4];
    BuildQuadStretched(v, dest ? *dest : WindowRect(), rect, z, width, height, colour, mirror);
    DrawFan(this, v);
}

void CTextureRecord::DrawQuadScaled(float x, float y, const TexelRect* rect, float scale, uint32_t colour,
                                    int mirror, int centred) {
    DrawQuadScaledZ(x, y, 0.0f, rect, scale, colour, mirror, centred);
}

// One scale and one centring flag serve both axes; DrawQuadScaledXY takes them separately. The
// text texture draws its strings through this method.
void CTextureRecord::DrawQuadScaledZ(float x, float y, float z, const TexelRect* rect, float scale,
                                     uint32_t colour, int mirror, int centred) {
    CScreenVertex v[4];
    BuildQuadScaled(v, x, y, z, rect, scale, scale, width, height, colour, mirror, centred, centred);
    DrawFan(this, v);
}

void CTextureRecord::DrawQuadScaledXY(float x, float y, const TexelRect* rect, float scaleX, float scaleY,
                                      uint32_t colour, int mirror, int centreX, int centreY) {
    CScreenVertex v[4];
    BuildQuadScaled(v, x, y, 0.0f, rect, scaleX, scaleY, width, height, colour, mirror, centreX, centreY);
    DrawFan(this, v);
}

// Same as DrawQuadRotatedScaled with a scale of 1 and no vertical mirror.
void CTextureRecord::DrawQuadRotated(float x, float y, const TexelRect* rect, float degrees, uint32_t colour,
                                     int mirror) {
    CScreenVertex v[4];
    BuildQuadRotated(v, x, y, rect, 1.0f, degrees, width, height, colour, mirror, 0);
    DrawFan(this, v);
}

void CTextureRecord::DrawQuadRotatedScaled(float x, float y, const TexelRect* rect, float scale,
                                           float degrees, uint32_t colour, int mirror, int verticalMirror) {
    CScreenVertex v[4];
    BuildQuadRotated(v, x, y, rect, scale, degrees, width, height, colour, mirror, verticalMirror);
    DrawFan(this, v);
}

// Without a matrix nothing is drawn and no state changes. Otherwise the world matrix stays set
// after the call, so the next world draw has to set its own.
void CTextureRecord::DrawQuad3D(const CkldMatrix* world, const TexelRect* rect, uint32_t colour) {
    if (!world) return;
    SetWorldMatrix(world);
    bool lit = GfxGetRenderState(GFXRS_LIGHTING) != 0;
    // These vertices carry a colour but no normal, so lighting is switched off to let the colour
    // through. It is switched on again at the end only if it was on before.
    if (lit) GfxSetRenderState(GFXRS_LIGHTING, 0);
    CWorldQuadVertex v[4];
    BuildWorldQuad(v, rect, width, height, colour);
    // The vertices are local, so v can be turned over in place, unlike in DrawFan.
    if (GfxTextureRowsUp(texture))
        for (CWorldQuadVertex& q : v)
            q.v = 1.0f - q.v;
    GfxSetTexture(0, texture);
    GfxSetVertexFormat(kWorldQuadFormat);
    GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(CWorldQuadVertex));
    if (lit) GfxSetRenderState(GFXRS_LIGHTING, 1);
}
