// The string cache of the text texture: where each rendered string sits in the texture, and
// the packing of new strings glyph by glyph into the texels. The glyphs come from a glyph
// source (the platform font in the game, a fixed one in tests).
#pragma once

#include "platform/gfx/font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CTextGlyphSource {
    void* user;
    void (*getMetrics)(void* user, FontMetrics* out);
    void (*getTextExtent)(void* user, const char* text, size_t length, int* cx, int* cy);
    int (*getGlyph)(void* user, uint32_t code, FontGlyph* out);
};

// A glyph source over a platform font (which the caller keeps open).
CTextGlyphSource TextGlyphSourceOfFont(FontFace* face);

// One cached string: its rectangle in the texture, in texels, and the text it holds.
struct CTextStringEntry {
    uint32_t x, y, width, height;
    std::string text;
};

struct CTextStringCache {
    std::vector<CTextStringEntry> entries;
    uint32_t cursorX = 0, cursorY = 0;
    uint32_t rowHeight = 0;         // tallest text in the current packing row
    uint32_t width = 0, height = 0; // the texture's size
};

// Texels of the locked texture: B, G, R, A bytes, rows `pitch` bytes apart.
struct CTextTexels {
    uint8_t* bits;
    int pitch;
    uint32_t width, height;
};

// Where a string will go, decided before anything is written.
struct CTextPlacement {
    uint32_t x, y;
};

// Texture rows at the bottom that never receive text.
constexpr uint32_t TEXT_BOTTOM_MARGIN = 100;

// Empties the cache for a texture of the given size.
void TextCacheReset(CTextStringCache* cache, uint32_t width, uint32_t height);
// The entry holding exactly this text (byte for byte), null when none or text is null.
CTextStringEntry* TextCacheFind(CTextStringCache* cache, const char* text);
// The existing entry for the text, or a new zeroed entry holding a copy of it.
CTextStringEntry* TextCacheAdd(CTextStringCache* cache, const char* text);
// Decides where a new string goes: on the current row while it fits before the right
// edge, else at the start of a new row. 0 when it cannot be placed (it would reach the
// bottom margin, or no row is wide enough for it).
int TextCachePlace(CTextStringCache* cache, const CTextGlyphSource* source, const char* text,
                   CTextPlacement* out);
// Texels written by a render: [left, right) x [top, bottom), empty when right <= left.
struct CTextWritten {
    uint32_t left, top, right, bottom;
};

// Writes a glyph's grey rows with its top-left texel at (x0, y0): white, the coverage as
// alpha; nothing outside [clip.left, clip.right) x [clip.top, clip.bottom) or the texels.
// `written` grows to cover the texels written.
void TextWriteGlyph(const CTextTexels* texels, const FontGlyph& glyph, int64_t x0, int64_t y0,
                    const CTextWritten& clip, CTextWritten* written);

// Renders the string at its placement into the texels (white, coverage as alpha; no texel
// outside the texture or left of or above the string's rectangle is written) and adds its
// entry. Returns the entry; `written` (optional) gets the texels it wrote.
CTextStringEntry* TextCacheRender(CTextStringCache* cache, const CTextGlyphSource* source,
                                  const CTextTexels* texels, const char* text,
                                  const CTextPlacement& placement, CTextWritten* written = nullptr);
// Find, place and render in one step, into texels the caller holds: 1 when the string is
// cached (already or now), 0 when it is null or cannot be placed.
int TextCacheRenderString(CTextStringCache* cache, const CTextGlyphSource* source, const CTextTexels* texels,
                          const char* text);
