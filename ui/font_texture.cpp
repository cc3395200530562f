// The font texture's lifetime, its character cache and the rendering of new characters.
#include "ui/font_texture.h"

#include "platform/gfx/font.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_rect.h"
#include "platform/sys/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Keeps a cache of characters drawn on demand into one texture, each entry holding the rectangle
// of its cell. CellOf looks a key up, and on a miss RenderString draws its glyphs into texels,
// uploads the changed rectangle and adds the entry. Cells fill the texture from left to right in
// rows, at a cursor that returns to the top left when the entries are freed. texels is the memory
// copy that uploads read from, so it has to be cleared together with the texture.
char* CopyKey(const char* key) {
    size_t n = strlen(key) + 1;
    char* copy = static_cast<char*>(AllocAligned(n, 16));
    if (copy) memcpy(copy, key, n);
    return copy;
}

size_t TexelBytes(const CTexture* t) {
    return size_t(t->width) * t->height * 4;
}
} // namespace

CFontTexture::CFontTexture(const CFontTexture& source)
    : CTexture(source), cursorX(source.cursorX), cursorY(source.cursorY), rowHeight(source.rowHeight),
      fontFileFlag(source.fontFileFlag), fontHeight(source.fontHeight) {
    fontFilePath.Copy(source.fontFilePath);
    faceName.Copy(source.faceName);
    if (source.entryCount && (entries = static_cast<tag_KLDFONTCHAR*>(
                                  AllocAligned(sizeof(tag_KLDFONTCHAR) * source.entryCount, 16)))) {
        for (uint32_t i = 0; i < source.entryCount; i++) {
            entries[i] = source.entries[i];
            // The struct copy brought the source's key pointer. Both objects free their own keys,
            // so this one needs its own copy.
            entries[i].key = CopyKey(source.entries[i].key);
        }
        entryCount = source.entryCount;
    }
    if (source.texels && (texels = static_cast<uint8_t*>(AllocAligned(TexelBytes(this), 16))))
        memcpy(texels, source.texels, TexelBytes(this));
    // The font is opened anew because FreeOwn destroys it for each object separately.
    if (faceName.text) font = FontCreate(faceName.text, int(fontHeight));
    glyphs = TextGlyphSourceOfFont(font);
}

void CFontTexture::FreeEntries() {
    for (uint32_t i = 0; i < entryCount; i++)
        FreeAligned(entries[i].key);
    FreeAligned(entries);
    entries = nullptr;
    entryCount = 0;
    cursorX = cursorY = rowHeight = 0;
}

void CFontTexture::FreeOwn() {
    FreeEntries();
    FontDestroy(font);
    font = nullptr;
    glyphs = CTextGlyphSource{};
    fontFilePath.Clear();
    faceName.Clear();
    FreeAligned(texels);
    texels = nullptr;
}

uint32_t CFontTexture::Release() {
    FreeOwn();
    return CTexture::Release();
}

int CFontTexture::ClearTexels() {
    if (!Clear()) return 0;
    if (texels) memset(texels, 0, TexelBytes(this));
    return 1;
}

int CFontTexture::Create(uint32_t w, uint32_t h, uint32_t textureFormat, const char* face, int height) {
    ResetCache();
    // Glyphs are written as 32-bit texels.
    if (textureFormat != GFXFMT_A8R8G8B8) return 0;
    if (!CTexture::Create(w, h, GFXUSAGE_DYNAMIC, textureFormat, GFXPOOL_DEFAULT) &&
        !CTexture::Create(w, h, 0, textureFormat, GFXPOOL_MANAGED))
        return 0;
    // Comes after CTexture::Create because TexelBytes reads the new width and height.
    FreeAligned(texels);
    texels = static_cast<uint8_t*>(AllocAligned(TexelBytes(this), 16));
    if (!texels || !SetFont(face, height)) return 0;
    SetName(face);
    return ClearTexels();
}

int CFontTexture::SetFont(const char* face, int height) {
    FontDestroy(font);
    font = nullptr;
    glyphs = CTextGlyphSource{};
    // The sign of height is dropped: -24 and 24 give the same font and a fontHeight of 24.
    const int magnitude = std::abs(height);
    if (!face || !(font = FontCreate(face, magnitude))) return 0;
    glyphs = TextGlyphSourceOfFont(font);
    fontHeight = uint32_t(magnitude);
    faceName.Set(face);
    return ClearTexels();
}

int CFontTexture::ResetCache() {
    // Clearing comes first, so if it fails the entries are kept.
    if (texture && !ClearTexels()) return 0;
    FreeEntries();
    return 1;
}

tag_KLDFONTCHAR* CFontTexture::FindEntry(const char* key) {
    if (!key) return nullptr;
    for (uint32_t i = 0; i < entryCount; i++)
        if (entries[i].key && strcmp(entries[i].key, key) == 0) return &entries[i];
    return nullptr;
}

tag_KLDFONTCHAR* CFontTexture::AddEntry(const char* key) {
    if (!key) return nullptr;
    if (tag_KLDFONTCHAR* found = FindEntry(key)) return found;
    char* copy = CopyKey(key);
    auto* grown =
        static_cast<tag_KLDFONTCHAR*>(AllocAligned(sizeof(tag_KLDFONTCHAR) * (size_t(entryCount) + 1), 16));
    // Both allocations are checked before the cache changes, so a failure leaves it as it was. The
    // existing keys move to the new array by pointer and are not freed with the old one.
    if (!copy || !grown) {
        FreeAligned(copy);
        FreeAligned(grown);
        return nullptr;
    }
    if (entryCount) memcpy(grown, entries, sizeof(tag_KLDFONTCHAR) * entryCount);
    FreeAligned(entries);
    entries = grown;
    entries[entryCount] = tag_KLDFONTCHAR{0, 0, 0, 0, copy};
    return &entries[entryCount++];
}

int CFontTexture::RenderString(const char* key, uint32_t minAdvance, uint32_t minLineHeight, FontFace*) {
    if (!key) return 0;
    if (FindEntry(key)) return 1;
    if (!texture || !texels || !glyphs.getMetrics) return 0;
    FontMetrics m{};
    glyphs.getMetrics(glyphs.user, &m);
    int cx = 0, cy = 0;
    glyphs.getTextExtent(glyphs.user, key, strlen(key), &cx, &cy);
    const int64_t texW = width, texH = height;
    int64_t x = cursorX, y = cursorY;
    // In a texture 256 wide, a cursor at 240 and a text 20 wide reach 260, so the cell starts a
    // new row; with rowHeight 30 that is 32 texels further down.
    if (x + std::max(cx, 0) >= texW) {
        y += int64_t(rowHeight) + 2;
        x = 0;
    }
    // With height 256, font height 30 and cy 30, y may be at most 195. A full texture fails here,
    // before the cursor or the entries change.
    if (!(y + std::max(cy, 0) < texH - m.height)) return 0;

    const int64_t lineHeight = std::max<int64_t>(minLineHeight, std::max(m.height, 0));
    const int64_t lineStart = x, top = y;
    int64_t cellWidth = 0, cellHeight = lineHeight, lineWidth = 0, tallest = rowHeight;
    CTextTexels memory{texels, int(width * 4), width, height};
    // Starts as an empty rectangle, with left above right, so a key of blanks skips the upload
    // below.
    CTextWritten written{UINT32_MAX, UINT32_MAX, 0, 0};
    FontGlyph glyph;
    for (size_t at = 0; key[at];) {
        const uint8_t b = uint8_t(key[at]);
        uint32_t code = b;
        if (TextIsLeadByte(b) && key[at + 1]) {
            // The cast stops a second byte of 0x80 or more from being sign-extended over the lead
            // byte: 0x82 and 0xA0 give 0x82A0.
            code = uint32_t(b) << 8 | uint8_t(key[at + 1]);
            at += 2;
        } else {
            at += 1;
        }
        if (code == '\r' || code == '\n') {
            if (code == '\r' && key[at] == '\n') at++;
            y += lineHeight;
            x = lineStart;
            cellHeight += lineHeight;
            lineWidth = 0;
            continue;
        }
        int64_t advance;
        if (code == ' ') {
            advance = std::max<int64_t>(minAdvance, m.maxCharWidth) / 2;
        } else if (code == kIdeographicSpace) {
            advance = std::max<int64_t>(minAdvance, m.maxCharWidth);
        } else if (glyphs.getGlyph(glyphs.user, code, &glyph) && glyph.pitch >= glyph.blackBoxX &&
                   glyph.grey.size() >= size_t(glyph.pitch) * glyph.blackBoxY) {
            // Texels stay inside this character's line of its cell and inside the texture.
            const CTextWritten clip{uint32_t(lineStart), uint32_t(y), UINT32_MAX, uint32_t(y + lineHeight)};
            // Puts the glyph on the baseline: ascent 20 and originY 16 start it 4 texels below the
            // top of the line.
            TextWriteGlyph(&memory, glyph, x + glyph.originX, y + (m.ascent - glyph.originY), clip, &written);
            advance = std::max<int64_t>(minAdvance, glyph.blackBoxX) + glyph.originX;
        } else {
            // A glyph the font cannot give is blank.
            advance = 0;
        }
        x += advance;
        lineWidth += advance;
        cellWidth = std::max(cellWidth, lineWidth);
        tallest = std::max(tallest, lineHeight);
    }
    if (written.right > written.left) {
        const GfxRect rect{int32_t(written.left), int32_t(written.top), int32_t(written.right),
                           int32_t(written.bottom)};
        const uint8_t* from = texels + (size_t(written.top) * width + written.left) * 4;
        if (!GfxUploadRect(texture, &rect, from, int(width * 4))) return 0;
    }
    // Added after the upload, so a failed upload leaves no entry and the next request renders the
    // key again.
    tag_KLDFONTCHAR* e = AddEntry(key);
    if (!e) return 0;
    e->x = uint32_t(lineStart);
    e->y = uint32_t(top);
    // The 2 extra texels separate neighbours: a width of 11 at x 40 is stored as 13, and the next
    // cell starts at 53.
    e->width = uint32_t(std::clamp<int64_t>(cellWidth + 2, 0, UINT32_MAX));
    e->height = uint32_t(std::clamp<int64_t>(cellHeight + 2, 0, UINT32_MAX));
    cursorX = uint32_t(std::clamp<int64_t>(lineStart + e->width, 0, UINT32_MAX));
    // y is that of the key's last line. With lines of 30 and rowHeight 30, a two-line cell from 0
    // to 62 leaves the cursor at 30, and the next row starts at 62.
    cursorY = uint32_t(y);
    rowHeight = uint32_t(tallest);
    return 1;
}

const tag_KLDFONTCHAR* CFontTexture::CellOf(const char* key) {
    if (const tag_KLDFONTCHAR* e = FindEntry(key)) return e;
    if (!RenderString(key, 0, 0, font)) return nullptr;
    // Looked up again because AddEntry has moved the array.
    return FindEntry(key);
}
