// Multi-byte text drawn from one large texture into which each character is rendered once,
// on first use, from the font's grey glyphs. Text is CP936 bytes laid out byte by byte:
// plain, wrapped at a byte count or a right edge, with boxes behind or over the characters,
// outlined, or only measured.
#pragma once

#include "engine/graphics/text_string_cache.h"
#include "ui/kld_string.h"
#include "ui/texture.h"

struct FontFace;

// One cached character: its cell in the texture (2 texels of spacing included) and its bytes.
struct tag_KLDFONTCHAR {
    uint32_t x, y, width, height;
    char* key; // owned, NUL-terminated: one byte, or a lead byte and its trail byte
};

// The code page's full-width space: drawn blank, one widest character wide.
constexpr uint32_t kIdeographicSpace = 0xA1A1;

// Box modes of DrawTextWrappedBoxed.
enum FontBoxMode : uint32_t { FONT_BOX_BEHIND = 0, FONT_BOX_OVER = 1 };

class CFontTexture : public CTexture {
  public:
    uint32_t entryCount = 0;
    tag_KLDFONTCHAR* entries = nullptr; // grown by exactly one element per character
    FontFace* font = nullptr;
    uint32_t cursorX = 0, cursorY = 0; // where the next character is rendered
    uint32_t rowHeight = 0;            // the tallest line rendered so far; never lowered
    uint32_t fontFileFlag = 0;         // a private font file to remove at release (never set)
    tag_KLDSTRING fontFilePath;
    uint32_t fontHeight = 0; // divisor of every size ratio
    tag_KLDSTRING faceName;
    // The font's glyphs, unless a test put its own.
    CTextGlyphSource glyphs{};
    // What the texture holds (B, G, R, A bytes), so a new character sends only its own cell.
    uint8_t* texels = nullptr;

    CFontTexture() = default;
    // Shares the texture; own cache entries and its own font from the stored face and height.
    CFontTexture(const CFontTexture& source);
    ~CFontTexture() override { FreeOwn(); }

    LIBRARY_CLASS_SLOTS(CFontTexture, "CFontTexture", 92)
    uint32_t Release() override;

    // The texture (dynamic first, else managed; A8R8G8B8, the texels glyphs are written as),
    // the font, the face as the name, cleared.
    int Create(uint32_t width, uint32_t height, uint32_t format, const char* face, int fontHeight);
    // A new font (the cache is kept); clears the texture. 0 when the font cannot be made.
    int SetFont(const char* face, int height);
    // Clears the texture and empties the cache; 0 (nothing changed) when the clear fails.
    int ResetCache();

    tag_KLDFONTCHAR* FindEntry(const char* key);
    tag_KLDFONTCHAR* AddEntry(const char* key);
    // Renders the key into the texture and caches its cell; 1 when it is cached, 0 when the
    // texture is full.
    int RenderString(const char* key, uint32_t minAdvance, uint32_t minLineHeight, FontFace* withFont);

    // Each returns 0 for a null text (or a character that cannot be rendered) and 1 on
    // success; outX/outY (optional) get the pen after the last character.
    int DrawText(float x, float y, float z, float leftMargin, uint32_t colour, uint32_t size,
                 float layoutScale, const char* text, uint8_t anchor, float* outX, float* outY);
    int DrawTextWrapped(float x, float y, float leftMargin, float lineHeight, int32_t bytesPerLine,
                        float rightEdge, uint32_t colour, uint32_t size, float layoutScale, const char* text,
                        uint8_t anchor, float* outX, float* outY);
    int DrawTextWrappedBoxed(float x, float y, float leftMargin, float lineHeight, int32_t bytesPerLine,
                             float rightEdge, uint32_t colour, uint32_t size, float layoutScale,
                             const char* text, uint8_t anchor, uint32_t boxColour, uint32_t boxMode,
                             float* outX, float* outY);
    int DrawTextOutlined(float x, float y, uint32_t textColour, uint32_t outlineColour, uint32_t size,
                         float layoutScale, float thickness, const char* text, uint8_t anchor, float* outX,
                         float* outY);
    int DrawTextWrappedOutlined(float x, float y, float leftMargin, float lineHeight, int32_t bytesPerLine,
                                uint32_t textColour, uint32_t outlineColour, uint32_t size, float layoutScale,
                                float thickness, const char* text, uint8_t anchor, float* outX, float* outY);
    // Where DrawTextWrapped's pen would end; 0 when a character cannot be rendered.
    int MeasureTextWrapped(float x, float y, float leftMargin, float lineHeight, int32_t bytesPerLine,
                           float rightEdge, uint32_t size, float layoutScale, const char* text,
                           uint8_t anchor, float* outX, float* outY);
    // The rectangle the wrapped layout covers; 0 for a null text or rectangle.
    int MeasureTextBounds(float x, float y, float leftMargin, float lineHeight, int32_t bytesPerLine,
                          float rightEdge, uint32_t size, float layoutScale, const char* text, uint8_t anchor,
                          CRect* outRect);

    // The cell of the character, rendered first when it is new; null when it cannot be.
    const tag_KLDFONTCHAR* CellOf(const char* key);

  private:
    void FreeEntries();
    void FreeOwn();
    int ClearTexels();
};
