// Packing strings into the text texture.
#include "engine/graphics/text_string_cache.h"

#include "platform/sys/text.h"

#include <algorithm>
#include <cstring>

namespace {
// Packs strings into a texture row by row and remembers where each one lies. TextCachePlace
// measures a string and picks a position without changing the cache; TextCacheRender then walks
// the same tokens as the line count, writes the glyphs, adds the entry and moves the cursor. A
// placement therefore holds only until the next render. Fonts are reached through the callbacks of
// a glyph source, and the texels belong to the caller, who must clear them when TextCacheReset
// empties the entries.
constexpr uint32_t FULL_WIDTH_SPACE = 0x8140;

enum TokenKind { TOKEN_END, TOKEN_NEWLINE, TOKEN_CODE };
// The length is the number of bytes to step over. It is 0 for TOKEN_END, so a loop must stop there
// or it would never advance.
struct Token {
    TokenKind kind;
    uint32_t code;
    size_t length;
};

// The character at text[at]: a lead byte joins the byte after it, CR LF and LF are line
// breaks. A lead byte just before the terminator stands alone.
Token NextToken(const char* text, size_t at) {
    // Made unsigned first, because a plain char may be signed and bytes from 0x80 up would turn
    // negative.
    uint8_t b = uint8_t(text[at]);
    if (b == 0) return {TOKEN_END, 0, 0};
    if (b == '\n') return {TOKEN_NEWLINE, 0, 1};
    // The current byte is not 0, so reading text[at + 1] reaches the terminator at worst. A CR
    // without LF falls through and becomes an ordinary code.
    if (b == '\r' && text[at + 1] == '\n') return {TOKEN_NEWLINE, 0, 2};
    // The lead byte goes into the high half: 0xB0 followed by 0xA1 gives code 0xB0A1 when 0xB0 is
    // a lead byte.
    if (TextIsLeadByte(b) && text[at + 1] != 0)
        return {TOKEN_CODE, uint32_t(b) << 8 | uint8_t(text[at + 1]), 2};
    return {TOKEN_CODE, b, 1};
}

// Counts breaks plus one, so an empty string has 1 line and "a\n" has 2.
uint32_t LineCount(const char* text) {
    uint32_t lines = 1;
    for (size_t at = 0;;) {
        Token t = NextToken(text, at);
        if (t.kind == TOKEN_END) return lines;
        if (t.kind == TOKEN_NEWLINE) lines++;
        at += t.length;
    }
}

} // namespace

void TextCacheReset(CTextStringCache* cache, uint32_t width, uint32_t height) {
    cache->entries.clear();
    cache->cursorX = cache->cursorY = cache->rowHeight = 0;
    cache->width = width;
    cache->height = height;
}

// The pointer leads into the entries vector, so it can go stale as soon as an entry is added or
// the cache is reset.
CTextStringEntry* TextCacheFind(CTextStringCache* cache, const char* text) {
    if (!text) return nullptr;
    for (CTextStringEntry& e : cache->entries)
        if (e.text == text) return &e;
    return nullptr;
}

CTextStringEntry* TextCacheAdd(CTextStringCache* cache, const char* text) {
    if (!text) return nullptr;
    if (CTextStringEntry* e = TextCacheFind(cache, text)) return e;
    cache->entries.push_back(CTextStringEntry{0, 0, 0, 0, text});
    return &cache->entries.back();
}

int TextCachePlace(CTextStringCache* cache, const CTextGlyphSource* source, const char* text,
                   CTextPlacement* out) {
    if (!text) return 0;
    FontMetrics m{};
    source->getMetrics(source->user, &m);
    int cx = 0, cy = 0;
    source->getTextExtent(source->user, text, strlen(text), &cx, &cy);
    // Negative extents count as 0, and the sums below use 64 bits so that they cannot wrap.
    uint64_t width = uint64_t(std::max(cx, 0)), height = uint64_t(std::max(cy, 0));
    // A string wider than the texture fits no row.
    if (width + 2 > cache->width) return 0;
    uint64_t x = cache->cursorX, y = cache->cursorY;
    // Moves to a new row. With a texture 1024 wide, cursorX 1000, width 30 and rowHeight 16, 1030
    // is past the edge, so x becomes 0 and y grows by 18.
    if (x + width >= cache->width) {
        y += uint64_t(cache->rowHeight) + 2;
        x = 0;
    }
    // Every line must end above the bottom margin, not only the first.
    uint64_t lines = uint64_t(LineCount(text)) * uint64_t(std::max(m.height, 0));
    // The test avoids an unsigned wrap: a texture of 100 rows or fewer gets bottom 0, and the next
    // check then refuses every string. 512 rows give 412.
    uint64_t bottom = cache->height > TEXT_BOTTOM_MARGIN ? cache->height - TEXT_BOTTOM_MARGIN : 0;
    // With bottom at 412 and y at 370, one line of 16 ends at 386 and fits, while three lines end
    // at 418 and are refused.
    if (y + std::max(height, lines) >= bottom) return 0;
    out->x = uint32_t(x);
    out->y = uint32_t(y);
    return 1;
}

// Overwrites the texels instead of blending, and takes signed positions because a glyph can start
// left of or above the clip.
void TextWriteGlyph(const CTextTexels* tex, const FontGlyph& g, int64_t x0, int64_t y0,
                    const CTextWritten& clip, CTextWritten* written) {
    const int64_t right = std::min<int64_t>(clip.right, tex->width);
    const int64_t bottom = std::min<int64_t>(clip.bottom, tex->height);
    for (uint32_t r = 0; r < g.blackBoxY; r++) {
        int64_t y = y0 + r;
        if (y < int64_t(clip.top) || y >= bottom) continue;
        // Computed only after the check on y. The clip's top is unsigned, so y cannot be negative
        // here.
        uint8_t* row = tex->bits + y * tex->pitch;
        const uint8_t* src = g.grey.data() + size_t(r) * g.pitch;
        for (uint32_t c = 0; c < g.pitch; c++) {
            int64_t x = x0 + c;
            if (x < int64_t(clip.left) || x >= right) continue;
            uint8_t* texel = row + x * 4;
            uint32_t grey = std::min<uint32_t>(src[c], FONT_GREY_LEVELS - 1);
            texel[0] = texel[1] = texel[2] = 0xFF;
            // Scales grey to alpha: 64 gives 255 and 32 gives 127.
            texel[3] = uint8_t(grey * 255 >> 6);
            written->left = std::min(written->left, uint32_t(x));
            written->right = std::max(written->right, uint32_t(x + 1));
            written->top = std::min(written->top, uint32_t(y));
            written->bottom = std::max(written->bottom, uint32_t(y + 1));
        }
    }
}

// Walks a pen over the text and then records the result. The text must not be null, since the
// entry from TextCacheAdd is used unchecked, and the placement should come from TextCachePlace on
// the same cache state.
CTextStringEntry* TextCacheRender(CTextStringCache* cache, const CTextGlyphSource* source,
                                  const CTextTexels* texels, const char* text,
                                  const CTextPlacement& placement, CTextWritten* written) {
    // Starts inside out, so the first texel written sets all four sides. If nothing is written,
    // right stays 0 and an empty box is reported.
    CTextWritten box{UINT32_MAX, UINT32_MAX, 0, 0};
    FontMetrics m{};
    source->getMetrics(source->user, &m);
    const int64_t fontHeight = std::max(m.height, 0);
    const int64_t startX = placement.x, top = placement.y;
    int64_t x = startX, y = placement.y;
    int64_t lineWidth = 0, widest = 0, height = fontHeight;
    FontGlyph glyph;
    for (size_t at = 0;;) {
        Token t = NextToken(text, at);
        if (t.kind == TOKEN_END) break;
        at += t.length;
        if (t.kind == TOKEN_NEWLINE) {
            x = startX;
            y += fontHeight;
            height += fontHeight;
            lineWidth = 0;
            continue;
        }
        int64_t advance = 0;
        if (t.code == ' ') {
            advance = m.maxCharWidth / 2;
        } else if (t.code == FULL_WIDTH_SPACE) {
            advance = m.maxCharWidth;
        } else {
            // A glyph the source cannot give is left out and takes no width.
            if (!source->getGlyph(source->user, t.code, &glyph)) continue;
            // TextWriteGlyph reads pitch bytes from each row, so a bitmap too small for its stated
            // size is skipped before it can be read past its end.
            if (glyph.pitch < glyph.blackBoxX || glyph.grey.size() < size_t(glyph.pitch) * glyph.blackBoxY)
                continue;
            // Left and top protect strings already packed beside and above this one; right and
            // bottom are left to the texture's size.
            const CTextWritten clip{uint32_t(startX), uint32_t(top), UINT32_MAX, UINT32_MAX};
            // Puts the glyph on the baseline: with ascent 13 and originY 11 its top row lies 2
            // texels below the top of the line.
            TextWriteGlyph(texels, glyph, x + glyph.originX, y + (m.ascent - glyph.originY), clip, &box);
            advance = int64_t(glyph.originX) + glyph.blackBoxX;
        }
        x += advance;
        lineWidth += advance;
        widest = std::max(widest, lineWidth);
    }
    if (written) *written = box.right > box.left ? box : CTextWritten{0, 0, 0, 0};
    CTextStringEntry* e = TextCacheAdd(cache, text);
    e->x = placement.x;
    e->y = placement.y;
    // Two texels are added each way: a widest line of 40 and two lines of 16 give 42 by 34. The
    // width is cut at the texture's right edge.
    e->width = uint32_t(std::min<int64_t>(widest + 2, cache->width - placement.x));
    e->height = uint32_t(height + 2);
    cache->cursorX = uint32_t(std::min<int64_t>(startX + e->width, cache->width));
    // The cursor stays on the string's last line, right of its widest one, so the next string can
    // continue there.
    cache->cursorY = uint32_t(y);
    cache->rowHeight = std::max<uint32_t>(cache->rowHeight, uint32_t(fontHeight));
    return e;
}

namespace {
void FontMetricsOf(void* user, FontMetrics* out) {
    FontGetMetrics(static_cast<FontFace*>(user), out);
}
void FontExtentOf(void* user, const char* text, size_t length, int* cx, int* cy) {
    FontGetTextExtent(static_cast<FontFace*>(user), text, length, cx, cy);
}
int FontGlyphOf(void* user, uint32_t code, FontGlyph* out) {
    return FontGetGlyph(static_cast<FontFace*>(user), code, out);
}
} // namespace

// The face is stored as the user pointer and is not owned, so a new source is needed when the font
// is replaced.
CTextGlyphSource TextGlyphSourceOfFont(FontFace* face) {
    return CTextGlyphSource{face, FontMetricsOf, FontExtentOf, FontGlyphOf};
}

// Looks in the cache first, so a repeated string costs neither space nor rendering. Sending the
// texels to a texture is left to the caller.
int TextCacheRenderString(CTextStringCache* cache, const CTextGlyphSource* source, const CTextTexels* texels,
                          const char* text) {
    if (!text) return 0;
    if (TextCacheFind(cache, text)) return 1;
    CTextPlacement at{};
    if (!TextCachePlace(cache, source, text, &at)) return 0;
    TextCacheRender(cache, source, texels, text, at);
    return 1;
}
