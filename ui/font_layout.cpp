// Laying out, drawing and measuring text through the font texture's character cells.
#include "ui/font_texture.h"

#include "platform/sys/text.h"

#include <algorithm>

namespace {
// Turns a byte string into scaled quads of the font texture, one per character, and reports where
// the pen ends. NextChar cuts the string into keys, and CellOf gives the cell of a key, rendering
// it on first use. The anchored drawing methods go over the text twice: a measure pass finds the
// block size, AnchorOffsets turns that into a shift, and a second pass draws with the shift
// subtracted. Both passes have to break lines at the same characters, or the shift no longer fits
// what is drawn.
enum CharKind { CHAR_END, CHAR_NEWLINE, CHAR_CODE };
// key is zero-terminated so that it can serve directly as the cache key for CellOf. bytes is what
// a character adds to the count held against bytesPerLine.
struct TextChar {
    CharKind kind;
    char key[3];
    uint32_t bytes;
};

// The character at text[at], advancing at: a lead byte joins the byte after it (alone
// before the terminator), LF is a new line, CR is skipped unless it counts as a character.
TextChar NextChar(const char* text, size_t& at, bool crIsChar) {
    for (;;) {
        const uint8_t b = uint8_t(text[at]);
        // at stays on the terminator, so a further call gives CHAR_END again.
        if (b == 0) return TextChar{CHAR_END, {0, 0, 0}, 0};
        if (b == '\n') {
            at++;
            return TextChar{CHAR_NEWLINE, {0, 0, 0}, 1};
        }
        if (b == '\r' && !crIsChar) {
            at++;
            continue;
        }
        // Testing the next byte keeps at from stepping over the terminator: a lead byte that ends
        // the string becomes a one-byte key.
        if (TextIsLeadByte(b) && text[at + 1]) {
            TextChar c{CHAR_CODE, {char(b), text[at + 1], 0}, 2};
            at += 2;
            return c;
        }
        at++;
        return TextChar{CHAR_CODE, {char(b), 0, 0}, 1};
    }
}

// In texels: x 40 and width 13 give left 40 and right 53. The width includes the 2 texels that
// RenderString adds to a cell.
CRect CellRect(const tag_KLDFONTCHAR* e) {
    return CRect::Make(float(e->x), float(e->y), float(e->x + e->width), float(e->y + e->height));
}

// The block's offsets from the anchor: horizontally centre, else left, else the block ends
// at x; vertically middle, else top, else the block ends at y.
void AnchorOffsets(uint8_t anchor, float blockW, float blockH, float* ox, float* oy) {
    *ox = (anchor & ANCHOR_CENTRE) ? blockW / 2.0f : (anchor & ANCHOR_LEFT) ? 0.0f : blockW;
    *oy = (anchor & ANCHOR_MIDDLE) ? blockH / 2.0f : (anchor & ANCHOR_TOP) ? 0.0f : blockH;
}

void Store(float* out, float v) {
    if (out) *out = v;
}

// The measure pass of the wrapped layout.
struct WrappedBlock {
    float width = 0.0f, height = 0.0f;
    float right = 0.0f;     // the largest pen x reached
    float lastLineY = 0.0f; // pen y of the last line
    float tallest = 0.0f;   // the running maximum of the scaled cell heights
    bool secondLine = false;
};

// What the wrapped draw pass does with each character: draw it (with its box), or only
// follow the pen.
struct WrappedDrawing {
    bool draw;
    uint32_t colour;
    bool boxed;
    uint32_t boxColour, boxMode;
};
} // namespace

// The first line starts at x, and LF returns the pen to leftMargin. The measure pass skips a
// character without a cell, but the draw pass returns 0 there, with the characters before it
// already drawn and outX and outY not written. The pen reported does not include the anchor shift.
int CFontTexture::DrawText(float x, float y, float z, float leftMargin, uint32_t colour, uint32_t size,
                           float layoutScale, const char* text, uint8_t anchor, float* outX, float* outY) {
    if (!text || fontHeight == 0) return 0;
    // Scale from cell texels to output units: size 24 with a font height of 48 and layoutScale 1
    // gives 0.5, so a cell 30 wide takes 15.
    const float s = float(size) / float(fontHeight) * layoutScale;
    float lineWidth = 0.0f, blockW = 0.0f, blockH = 0.0f, tallest = 0.0f;
    for (size_t at = 0;;) {
        TextChar c = NextChar(text, at, false);
        if (c.kind == CHAR_END) break;
        if (c.kind == CHAR_NEWLINE) {
            blockW = std::max(blockW, lineWidth);
            lineWidth = 0.0f;
            // tallest is not reset at a line end. At scale 1, a line of 20 followed by one of 30
            // gives 50, but 30 followed by 20 gives 60.
            blockH += tallest;
            continue;
        }
        // The pointer goes into the cache's array, which AddEntry replaces when it adds a
        // character, so it must not be kept past the next CellOf.
        const tag_KLDFONTCHAR* e = CellOf(c.key);
        if (!e) continue;
        lineWidth += float(e->width) * s;
        tallest = std::max(tallest, float(e->height) * s);
    }
    blockW = std::max(blockW, lineWidth);
    blockH += tallest;
    float ox, oy;
    AnchorOffsets(anchor, blockW, blockH, &ox, &oy);

    float penX = x, penY = y;
    uint32_t tallestCell = 0;
    for (size_t at = 0;;) {
        TextChar c = NextChar(text, at, false);
        if (c.kind == CHAR_END) break;
        if (c.kind == CHAR_NEWLINE) {
            penX = leftMargin;
            // The size ratio is not applied to this advance.
            penY += float(tallestCell) * layoutScale;
            continue;
        }
        const tag_KLDFONTCHAR* e = CellOf(c.key);
        if (!e) return 0;
        const CRect cell = CellRect(e);
        DrawAtDepth(penX - ox, penY - oy, z, &cell, s, s, colour, 0, 0, 0);
        penX += float(e->width) * s;
        tallestCell = std::max(tallestCell, e->height);
    }
    Store(outX, penX);
    Store(outY, penY);
    return 1;
}

namespace {
// Walks the wrapped layout's measure pass over the cells of the font texture.
WrappedBlock MeasureWrapped(CFontTexture* font, float x, float y, float leftMargin, float advance,
                            int32_t bytesPerLine, float rightEdge, float s, const char* text, bool crIsChar) {
    // Must break lines where WalkWrapped does, though it adds a character first and moves it down
    // afterwards, while WalkWrapped tests before moving. A change to one break rule has to go into
    // both.
    WrappedBlock b;
    float penX = x, penY = y, lineWidth = 0.0f;
    int64_t count = 0;
    b.right = x;
    // carried is the width of a character that moves to the new line. With margin 0, right edge
    // 100 and cells 40 wide, the third character brings the pen to 120: the old line is recorded
    // as 80 wide and the new one starts with the pen at 40.
    auto newLine = [&](float carried) {
        b.width = std::max(b.width, lineWidth - carried);
        lineWidth = carried;
        b.height += advance;
        penX = leftMargin + carried;
        penY += advance;
        count = 0;
        b.secondLine = true;
    };
    for (size_t at = 0;;) {
        TextChar c = NextChar(text, at, crIsChar);
        if (c.kind == CHAR_END) break;
        if (c.kind == CHAR_NEWLINE) {
            newLine(0.0f);
            continue;
        }
        // The limit counts bytes and is checked before the character is added: a limit of 4 splits
        // "abcdef" into "abcd" and "ef", while a two-byte character at count 3 still fits. A limit
        // of 0 breaks before each character.
        if (count >= bytesPerLine) newLine(0.0f);
        count += c.bytes;
        const tag_KLDFONTCHAR* e = font->CellOf(c.key);
        if (!e) continue;
        const float w = float(e->width) * s;
        penX += w;
        lineWidth += w;
        b.tallest = std::max(b.tallest, float(e->height) * s);
        // A right edge of 0 or less turns this test off. A character breaks here at most once, so
        // a cell wider than the line still gets placed and runs past the edge.
        if (rightEdge > 0.0f && penX > rightEdge) {
            newLine(w);
            // newLine has cleared count, but the carried character already sits on the new line.
            count = c.bytes;
        }
        // Taken after the edge test, so the overshoot of a character that moved down does not
        // widen the bounds.
        b.right = std::max(b.right, penX);
    }
    b.width = std::max(b.width, lineWidth);
    // The last line counts with the tallest cell instead of the advance: three lines with advance
    // 20 and tallest 18 give 20 + 20 + 18 = 58.
    b.height += b.tallest;
    b.lastLineY = penY;
    return b;
}

// The wrapped layout's draw pass: the pen, and what is drawn at it. 0 at a character that
// cannot be rendered.
int WalkWrapped(CFontTexture* font, float x, float y, float leftMargin, float advance, int32_t bytesPerLine,
                float rightEdge, float s, const char* text, float ox, float oy, const WrappedDrawing& drawing,
                float* outX, float* outY) {
    // The pen runs without the anchor shift, so the edge test sees the same coordinates as in
    // MeasureWrapped.
    float penX = x, penY = y;
    int64_t count = 0;
    auto newLine = [&]() {
        penX = leftMargin;
        penY += advance;
        count = 0;
    };
    for (size_t at = 0;;) {
        TextChar c = NextChar(text, at, false);
        if (c.kind == CHAR_END) break;
        if (c.kind == CHAR_NEWLINE) {
            newLine();
            continue;
        }
        if (count >= bytesPerLine) newLine();
        const tag_KLDFONTCHAR* e = font->CellOf(c.key);
        if (!e) return 0;
        const float w = float(e->width) * s;
        if (rightEdge > 0.0f && penX + w > rightEdge) newLine();
        // Without drawing, the walk has still called CellOf, so measuring can add characters to
        // the font texture.
        if (drawing.draw) {
            const CRect box = CRect::Make(penX, penY, penX + w, penY + float(e->height) * s);
            if (drawing.boxed && drawing.boxMode == FONT_BOX_BEHIND) FillRect(&box, drawing.boxColour);
            const CRect cell = CellRect(e);
            font->DrawAt(penX - ox, penY - oy, &cell, s, s, drawing.colour, 0, 0, 0);
            if (drawing.boxed && drawing.boxMode == FONT_BOX_OVER) FillRect(&box, drawing.boxColour);
        }
        penX += w;
        count += c.bytes;
    }
    Store(outX, penX);
    Store(outY, penY);
    return 1;
}
} // namespace

int CFontTexture::DrawTextWrappedBoxed(float x, float y, float leftMargin, float lineHeight,
                                       int32_t bytesPerLine, float rightEdge, uint32_t colour, uint32_t size,
                                       float layoutScale, const char* text, uint8_t anchor,
                                       uint32_t boxColour, uint32_t boxMode, float* outX, float* outY) {
    if (!text || fontHeight == 0) return 0;
    // size changes s but not the line spacing: lineHeight 20 with layoutScale 1.5 gives 30 at any
    // size.
    const float s = float(size) / float(fontHeight) * layoutScale, advance = lineHeight * layoutScale;
    WrappedBlock b = MeasureWrapped(this, x, y, leftMargin, advance, bytesPerLine, rightEdge, s, text, false);
    float ox, oy;
    AnchorOffsets(anchor, b.width, b.height, &ox, &oy);
    const bool boxed = boxMode == FONT_BOX_BEHIND || boxMode == FONT_BOX_OVER;
    return WalkWrapped(this, x, y, leftMargin, advance, bytesPerLine, rightEdge, s, text, ox, oy,
                       WrappedDrawing{true, colour, boxed, boxColour, boxMode}, outX, outY);
}

int CFontTexture::DrawTextWrapped(float x, float y, float leftMargin, float lineHeight, int32_t bytesPerLine,
                                  float rightEdge, uint32_t colour, uint32_t size, float layoutScale,
                                  const char* text, uint8_t anchor, float* outX, float* outY) {
    return DrawTextWrappedBoxed(x, y, leftMargin, lineHeight, bytesPerLine, rightEdge, colour, size,
                                layoutScale, text, anchor, 0, ~0u, outX, outY);
}

// The anchor has no effect here, because the pen that the drawing methods report leaves out the
// anchor shift too.
int CFontTexture::MeasureTextWrapped(float x, float y, float leftMargin, float lineHeight,
                                     int32_t bytesPerLine, float rightEdge, uint32_t size, float layoutScale,
                                     const char* text, uint8_t, float* outX, float* outY) {
    if (!text || fontHeight == 0) return 0;
    const float s = float(size) / float(fontHeight) * layoutScale;
    return WalkWrapped(this, x, y, leftMargin, lineHeight * layoutScale, bytesPerLine, rightEdge, s, text,
                       0.0f, 0.0f, WrappedDrawing{false, 0, false, 0, 0}, outX, outY);
}

int CFontTexture::MeasureTextBounds(float x, float y, float leftMargin, float lineHeight,
                                    int32_t bytesPerLine, float rightEdge, uint32_t size, float layoutScale,
                                    const char* text, uint8_t anchor, CRect* outRect) {
    if (!text || !outRect || fontHeight == 0) return 0;
    const float s = float(size) / float(fontHeight) * layoutScale;
    WrappedBlock b = MeasureWrapped(this, x, y, leftMargin, lineHeight * layoutScale, bytesPerLine, rightEdge,
                                    s, text, true);
    float ox, oy;
    AnchorOffsets(anchor, b.width, b.height, &ox, &oy);
    // Later lines start at leftMargin, which may lie left of x: x 50 and leftMargin 10 give 50 for
    // one line and 10 once there is a second.
    const float left = b.secondLine ? std::min(x, leftMargin) : x;
    *outRect = CRect::Make(left - ox, y - oy, b.right - ox, b.lastLineY + b.tallest - oy);
    return 1;
}

namespace {
// The eight outline copies' directions, then the text itself at (0, 0).
struct Offset {
    float dx, dy;
};
constexpr Offset outlineOffsets[8] = {{1, 1}, {1, -1}, {1, 0}, {-1, 1}, {-1, -1}, {-1, 0}, {0, 1}, {0, -1}};
} // namespace

int CFontTexture::DrawTextOutlined(float x, float y, uint32_t textColour, uint32_t outlineColour,
                                   uint32_t size, float layoutScale, float thickness, const char* text,
                                   uint8_t anchor, float* outX, float* outY) {
    if (fontHeight == 0) return 0;
    // thickness is in font texels and scales with the text: size 24, font height 48, layoutScale 1
    // and thickness 2 move the copies by 1.
    const float d = float(size) / float(fontHeight) * layoutScale * thickness;
    for (int i = 0; i < 8; i++) {
        // ox is also passed as the left margin, so the later lines of a copy move by the same
        // amount as its first.
        const float ox = x + outlineOffsets[i].dx * d, oy = y + outlineOffsets[i].dy * d;
        int drawn =
            DrawText(ox, oy, 0.0f, ox, outlineColour, size, layoutScale, text, anchor, nullptr, nullptr);
        // The first copy needs the same cells as the others, so a null text or a character that
        // cannot be rendered ends the call here.
        if (i == 0 && !drawn) return 0;
    }
    DrawText(x, y, 0.0f, x, textColour, size, layoutScale, text, anchor, outX, outY);
    return 1;
}

int CFontTexture::DrawTextWrappedOutlined(float x, float y, float leftMargin, float lineHeight,
                                          int32_t bytesPerLine, uint32_t textColour, uint32_t outlineColour,
                                          uint32_t size, float layoutScale, float thickness, const char* text,
                                          uint8_t anchor, float* outX, float* outY) {
    if (fontHeight == 0) return 0;
    const float d = float(size) / float(fontHeight) * layoutScale * thickness;
    for (int i = 0; i < 8; i++) {
        const float dx = outlineOffsets[i].dx * d, dy = outlineOffsets[i].dy * d;
        // Shifting leftMargin along with x keeps the copy's lines together. With a right edge of
        // 0, lines break just at LF and at the byte limit.
        int drawn = DrawTextWrapped(x + dx, y + dy, leftMargin + dx, lineHeight, bytesPerLine, 0.0f,
                                    outlineColour, size, layoutScale, text, anchor, nullptr, nullptr);
        if (i == 0 && !drawn) return 0;
    }
    DrawTextWrapped(x, y, leftMargin, lineHeight, bytesPerLine, 0.0f, textColour, size, layoutScale, text,
                    anchor, outX, outY);
    return 1;
}
