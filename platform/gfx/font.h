// Fonts and grey glyph bitmaps with the metrics the game's text layout expects: a face
// chosen by name (an installed CJK sans when the name is not installed), sized so that
// ascent + descent is the requested cell height, glyphs looked up by CP936 code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FontFace;

struct FontMetrics {
    int height; // cell height: ascent + descent
    int ascent; // baseline from the cell top
    int descent;
    int maxCharWidth; // widest advance of the face
};

// One glyph as a grey bitmap: blackBoxX x blackBoxY texels, rows padded to 4 bytes
// (pitch), grey levels 0..64. originX is the left bearing, originY the distance from the
// baseline up to the top row; cellIncX the advance to the next character.
struct FontGlyph {
    uint32_t blackBoxX, blackBoxY;
    uint32_t pitch;
    int originX, originY;
    int cellIncX;
    std::vector<uint8_t> grey; // pitch * blackBoxY bytes
};

constexpr int FONT_GREY_LEVELS = 65;

// Opens the face named (CP936) at the given cell height in pixels. A name that no installed
// font carries falls back to WenQuanYi Zen Hei, then to any font for Simplified Chinese.
// Null when no font can be opened or height is not in 1..1024.
FontFace* FontCreate(const char* faceName, int height);
void FontDestroy(FontFace* face);
// The face's family name (UTF-8).
const char* FontGetFamilyName(const FontFace* face);

void FontGetMetrics(const FontFace* face, FontMetrics* out);
// The glyph of a character code: a byte below 0x80, or lead * 256 + trail of a two-byte
// CP936 character. 0 when the code names no character; a character the face lacks gives
// the face's missing-glyph box.
int FontGetGlyph(FontFace* face, uint32_t code, FontGlyph* out);
// Width (sum of advances) and height (cell height) of `length` bytes of CP936 text.
// Control characters have no width; a lead byte without its trail counts as one byte.
void FontGetTextExtent(FontFace* face, const char* text, size_t length, int* cx, int* cy);
