// The text texture over the string cache: rendering into a copy of the texels, sending the
// new string's rectangle to the texture, and the quads that draw cached strings.
#include "engine/graphics/text_texture.h"

#include "platform/gfx/font.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_rect.h"

#include <algorithm>

namespace {
// Draws strings as textured quads, rendering each on its first use. RenderString gets a place from
// the string cache, writes the glyphs into the texels kept in memory and uploads the rectangle
// that changed; the draw methods call it first and then hand the string's rectangle to the quad
// methods of CTextureRecord. Cache, memory copy and texture must agree, so ClearCache resets them
// together. The free functions manage one global instance, and a device reset needs
// ReleaseTextTexture before it and RestoreTextTexture after it.
CTextTexture* textTexture = nullptr;

// Returns a copy with exclusive right and bottom edges, so it stays usable when the cache's
// entries move.
TexelRect RectOf(const CTextStringEntry* e) {
    return TexelRect{int32_t(e->x), int32_t(e->y), int32_t(e->x + e->width), int32_t(e->y + e->height)};
}

// The outline copies' offsets, then the text itself.
struct Offset {
    int dx, dy;
};
// The entry {0, 0} must stay last: quads are drawn in this order, and both outlined methods give
// that one the text colour.
constexpr Offset outlineOffsets[9] = {{1, 1},  {1, -1}, {-1, 1}, {-1, -1}, {1, 0},
                                      {-1, 0}, {0, 1},  {0, -1}, {0, 0}};
constexpr float outlineDepthStep = 0.000001f;
} // namespace

// The glyph source holds the font pointer, so it is rebuilt with each new font. Strings already
// cached keep the look of the earlier font until the cache is cleared.
bool CTextTexture::SetFont(const char* face, int height) {
    FontDestroy(font);
    font = FontCreate(face, height);
    glyphs = TextGlyphSourceOfFont(font);
    return font != nullptr;
}

int CTextTexture::ClearCache() {
    // Without a texture, or when it cannot be locked, the cache and the memory copy are left as
    // they were.
    if (!Clear()) return 0;
    TextCacheReset(&cache, width, height);
    texels.assign(size_t(width) * height * 4, 0);
    return 1;
}

CTextStringEntry* CTextTexture::FindString(const char* text) {
    return TextCacheFind(&cache, text);
}

CTextStringEntry* CTextTexture::AddString(const char* text) {
    return TextCacheAdd(&cache, text);
}

// Returns 1 when the string is in the cache afterwards, which the draw methods rely on when they
// use the result of FindString unchecked.
int CTextTexture::RenderString(const char* text) {
    if (!text) return 0;
    if (FindString(text)) return 1;
    if (!texture || !glyphs.getMetrics) return 0;
    CTextPlacement at{};
    if (!TextCachePlace(&cache, &glyphs, text, &at)) return 0;
    if (texels.size() != size_t(width) * height * 4) texels.assign(size_t(width) * height * 4, 0);
    CTextTexels memory{texels.data(), int(width * 4), width, height};
    // Saved because TextCacheRender moves the cursor before the upload is known to have worked.
    const uint32_t cursorX = cache.cursorX, cursorY = cache.cursorY, rowHeight = cache.rowHeight;
    CTextWritten written{};
    TextCacheRender(&cache, &glyphs, &memory, text, at, &written);
    // A string of spaces writes no texels; it is cached without an upload.
    if (written.right > written.left) {
        GfxRect rect{int32_t(written.left), int32_t(written.top), int32_t(written.right),
                     int32_t(written.bottom)};
        // Points at the rectangle's first texel: left 10 and top 2 in a texture 256 wide give (2 *
        // 256 + 10) * 4 = 2088 bytes. The row step passed below is still that of the full width.
        const uint8_t* from = texels.data() + (size_t(written.top) * width + written.left) * 4;
        // A string the texture did not take is not kept: it is rendered again next time.
        if (!GfxUploadRect(texture, &rect, from, int(width * 4))) {
            // The string was not in the cache at the start, so its entry is the last one and
            // pop_back removes the right one.
            cache.entries.pop_back();
            cache.cursorX = cursorX, cache.cursorY = cursorY, cache.rowHeight = rowHeight;
            return 0;
        }
    }
    return 1;
}

int CTextTexture::DrawString(float x, float y, uint32_t colour, float scale, int centred, const char* text) {
    if (!text || !RenderString(text)) return 0;
    TexelRect rect = RectOf(FindString(text));
    DrawQuadScaled(x, y, &rect, scale, colour, 0, centred);
    return 1;
}

// Draws nine quads per call, eight outline copies and then the text over them. An offset of 2 puts
// the {1, -1} copy at x + 2, y - 2.
int CTextTexture::DrawStringOutlined(float x, float y, uint32_t colour, uint32_t outlineColour, float scale,
                                     float offset, int centred, const char* text) {
    if (!text || !RenderString(text)) return 0;
    TexelRect rect = RectOf(FindString(text));
    for (const Offset& o : outlineOffsets) {
        bool last = o.dx == 0 && o.dy == 0;
        DrawQuadScaled(x + float(o.dx) * offset, y + float(o.dy) * offset, &rect, scale,
                       last ? colour : outlineColour, 0, centred);
    }
    return 1;
}

int CTextTexture::DrawStringOutlinedZ(float x, float y, float z, uint32_t colour, uint32_t outlineColour,
                                      float scale, float offset, int centred, const char* text) {
    if (!text || !RenderString(text)) return 0;
    TexelRect rect = RectOf(FindString(text));
    for (int k = 0; k < 9; k++) {
        const Offset& o = outlineOffsets[k];
        // Each quad gets a slightly smaller depth than the one before; the text, at k = 8, gets z
        // - 0.000008.
        DrawQuadScaledZ(x + float(o.dx) * offset, y + float(o.dy) * offset, z - float(k) * outlineDepthStep,
                        &rect, scale, k == 8 ? colour : outlineColour, 0, centred);
    }
    return 1;
}

// Ends with delete this, so the object must come from new and must not be touched after the call.
void CTextTexture::Destroy() {
    FontDestroy(font);
    font = nullptr;
    OnLostDevice();
    delete this;
}

int CreateTextTexture(CTextTexture* t, uint32_t width, uint32_t height, const char* face, int fontHeight) {
    if (!t) return 0;
    // Tries a dynamic texture first and a managed one second. TextureCreate records the usage and
    // pool it used, so a later restore asks for the same kind.
    if (!TextureCreate(t, width, height, GFXUSAGE_DYNAMIC, GFXFMT_A8R8G8B8, GFXPOOL_DEFAULT) &&
        !TextureCreate(t, width, height, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED))
        return 0;
    if (!t->SetFont(face, fontHeight)) return 0;
    TextCacheReset(&t->cache, width, height);
    t->texels.assign(size_t(width) * height * 4, 0);
    return 1;
}

int InitTextTexture(uint32_t width, uint32_t height, const char* face, int fontHeight) {
    FreeTextTexture();
    // Assigned before creation, so after a failure GetTextTexture still returns an object, which
    // FreeTextTexture can destroy.
    textTexture = new CTextTexture;
    return CreateTextTexture(textTexture, width, height, face, fontHeight);
}

CTextTexture* GetTextTexture() {
    return textTexture;
}

void FreeTextTexture() {
    if (textTexture) textTexture->Destroy();
    textTexture = nullptr;
}

void ReleaseTextTexture() {
    if (textTexture) textTexture->OnLostDevice();
}

void RestoreTextTexture() {
    if (!textTexture) return;
    // TextureRestore makes a blank texture from the recorded size and format. The cached
    // rectangles then point at nothing, so the cache is emptied and strings are rendered again
    // when next drawn.
    TextureRestore(textTexture);
    textTexture->ClearCache();
}
