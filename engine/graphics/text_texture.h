// The game's text texture: whole strings rendered glyph by glyph into one large texture, each
// string once, and drawn from there as single quads (plain, outlined, outlined with depth).
// Strings are CP936 bytes.
#pragma once

#include "engine/graphics/text_string_cache.h"
#include "engine/graphics/texture_record.h"

#include <cstdint>
#include <vector>

struct FontFace;

struct CTextTexture : CTextureRecord {
    CTextStringCache cache; // entries (the count is their number), cursor and row height
    FontFace* font = nullptr;
    CTextGlyphSource glyphs{}; // the font's glyphs, unless a caller put its own
    // What the texture holds, kept here so that a new string sends only its own rectangle.
    std::vector<uint8_t> texels;

    bool SetFont(const char* face, int height);
    int ClearCache();
    CTextStringEntry* FindString(const char* text);
    CTextStringEntry* AddString(const char* text);
    int RenderString(const char* text);
    int DrawString(float x, float y, uint32_t colour, float scale, int centred, const char* text);
    int DrawStringOutlined(float x, float y, uint32_t colour, uint32_t outlineColour, float scale,
                           float offset, int centred, const char* text);
    int DrawStringOutlinedZ(float x, float y, float z, uint32_t colour, uint32_t outlineColour, float scale,
                            float offset, int centred, const char* text);
    // Frees the cache and the font, releases the texture and deletes the record.
    void Destroy();
};

// Replaces the global text texture with a new one (kept also when creating it fails).
int InitTextTexture(uint32_t width, uint32_t height, const char* face, int fontHeight);
CTextTexture* GetTextTexture();
int CreateTextTexture(CTextTexture* text, uint32_t width, uint32_t height, const char* face, int fontHeight);
// Destroys the global text texture (shut-down).
void FreeTextTexture();
// Around a device reset: the texture is released, then made again with an empty cache.
void ReleaseTextTexture();
void RestoreTextTexture();
