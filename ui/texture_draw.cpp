// The class library's screen quads: textured quads in six orientations, scaled or rotated
// about an anchor, and untextured filled and outlined rectangles. Every quad is one
// triangle fan over the corners top-left, top-right, bottom-right, bottom-left.
#include "ui/texture.h"

#include "engine/math/vector.h"
#include "platform/gfx/gfx.h"
#include "ui/graphics_context.h"

#include <cmath>

namespace {
// Texture coordinate corners of each orientation, for the quad's corners in fan order:
// 0 = (L, T), 1 = (R, T), 2 = (R, B), 3 = (L, B).
constexpr uint8_t orientationCorners[6][4] = {
    {0, 1, 2, 3}, // as is
    {1, 0, 3, 2}, // mirrored left-right
    {3, 2, 1, 0}, // mirrored top-bottom
    {2, 3, 0, 1}, // turned half
    {3, 0, 1, 2}, // turned a quarter clockwise
    {1, 2, 3, 0}, // turned a quarter counter-clockwise
};

// Corner positions in fan order: top-left, top-right, bottom-right, bottom-left. The index is
// shared with the u and v arrays in SubmitQuad.
struct Corners {
    float x[4], y[4];
};

CRect SourceOf(const CTexture* t, const CRect* source) {
    return source ? *source : CRect::Make(0.0f, 0.0f, float(t->width), float(t->height));
}

// A quarter turn lays the source's height along the quad's width, so callers sizing a quad from
// its source must swap the drawn sides or the picture is stretched.
bool SwapsSides(uint8_t orientation) {
    return orientation == TEXTURE_TURN_CLOCKWISE || orientation == TEXTURE_TURN_COUNTER_CLOCKWISE;
}

// The common end of the textured draws: turns a source rectangle in texels into coordinates,
// assigns them to the corners by orientation and draws at once.
void SubmitQuad(CGraphicsContext* context, const CTexture* t, const Corners& at, float z, const CRect& source,
                uint32_t colour, uint8_t orientation) {
    float w = float(t->width), h = float(t->height);
    // Texels become fractions of the texture: a source from 64 to 128 in a width of 256 gives 0.25
    // to 0.5. A zero dimension yields 0 instead of a division by zero.
    float l = w > 0.0f ? source.left / w : 0.0f, r = w > 0.0f ? source.right / w : 0.0f;
    float top = h > 0.0f ? source.top / h : 0.0f, b = h > 0.0f ? source.bottom / h : 0.0f;
    const float u[4] = {l, r, r, l}, v[4] = {top, top, b, b};
    // An unknown orientation falls back to as-is, which keeps the index inside the table.
    const uint8_t* corner = orientationCorners[orientation < 6 ? orientation : 0];
    CTexturedVertex quad[4];
    // For a clockwise turn the row is {3, 0, 1, 2}: the quad's top-left shows the source's
    // bottom-left, and its top-right shows the source's top-left.
    for (int i = 0; i < 4; i++)
        quad[i] = CTexturedVertex{at.x[i], at.y[i], z, 1.0f, colour, u[corner[i]], v[corner[i]]};
    BindTextureAndFormat(context, t->texture, kTexturedVertexFormat);
    // Four vertices make two triangles that share the first corner.
    context->device->drawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, quad, sizeof(CTexturedVertex));
}

Corners Box(float left, float top, float right, float bottom) {
    return Corners{{left, right, right, left}, {top, top, bottom, bottom}};
}

// The rectangle's corners moved to the context's drawing origin.
Corners Placed(CGraphicsContext* context, const CRect& r) {
    float ox, oy;
    GetDrawingOrigin(context, &ox, &oy);
    return Box(r.left + ox, r.top + oy, r.right + ox, r.bottom + oy);
}

// The rectangle given, or the whole screen without one.
CRect OrScreen(CGraphicsContext* context, const CRect* rect) {
    if (rect) return *rect;
    float w, h;
    GetScreenSize(context, &w, &h);
    return CRect::Make(0.0f, 0.0f, w, h);
}
} // namespace

// The destination alone fixes the quad's size, so a quarter turn needs no swap of sides here; the
// source is stretched to fit.
void CTexture::DrawRect(const CRect* dest, const CRect* source, uint32_t colour, uint8_t orientation) {
    CGraphicsContext* context = GetGraphicsContext();
    if (!context) return;
    SubmitQuad(context, this, Placed(context, OrScreen(context, dest)), 0.0f, SourceOf(this, source), colour,
               orientation);
}

// Finds the quad's left and top edges separately from the anchor bits, then adds the drawing
// origin. The centre and middle bits are tested first and win over the others; with no bit for an
// axis, left or top applies.
void CTexture::DrawScaled(float x, float y, float z, const CRect* sourceRect, float scaleX, float scaleY,
                          uint32_t colour, uint8_t orientation, uint32_t centreX, uint32_t centreY,
                          uint8_t anchor) {
    CGraphicsContext* context = GetGraphicsContext();
    if (!context) return;
    const CRect source = SourceOf(this, sourceRect);
    const float w = source.right - source.left, h = source.bottom - source.top;
    float drawnW = scaleX * w, drawnH = scaleY * h;
    if (SwapsSides(orientation)) std::swap(drawnW, drawnH);
    float left, top;
    // For an unturned source 100 wide, scaleX 2 and x 50, the centre anchor spans -50 to 150 and
    // the right anchor -150 to 50. With centreX the unscaled place keeps its middle: the right
    // anchor, first at -50 to 50, becomes -100 to 100, and the left one, first at 50 to 150,
    // becomes 0 to 200.
    if (anchor & ANCHOR_CENTRE)
        left = x - drawnW / 2.0f;
    else if (anchor & ANCHOR_RIGHT)
        left = centreX ? x - w + w / 2.0f - scaleX * w / 2.0f : x - drawnW;
    else
        left = centreX ? x + w / 2.0f - scaleX * w / 2.0f : x;
    if (anchor & ANCHOR_MIDDLE)
        top = y - drawnH / 2.0f;
    else if (anchor & ANCHOR_BOTTOM)
        top = centreY ? y - h + h / 2.0f - scaleY * h / 2.0f : y - drawnH;
    else
        top = centreY ? y + h / 2.0f - scaleY * h / 2.0f : y;
    float ox, oy;
    GetDrawingOrigin(context, &ox, &oy);
    left += ox;
    top += oy;
    SubmitQuad(context, this, Box(left, top, left + drawnW, top + drawnH), z, source, colour, orientation);
}

// Expresses the corners as offsets from a pivot, turns the offsets and adds the pivot back.
// Scaling is applied before the turn, so it follows the picture's own sides.
void CTexture::DrawRotated(float x, float y, float z, const CRect* sourceRect, float angle, float scaleX,
                           float scaleY, uint32_t colour, uint8_t orientation, uint8_t anchor) {
    CGraphicsContext* context = GetGraphicsContext();
    if (!context) return;
    const CRect source = SourceOf(this, sourceRect);
    float drawnW = scaleX * (source.right - source.left), drawnH = scaleY * (source.bottom - source.top);
    if (SwapsSides(orientation)) std::swap(drawnW, drawnH);
    const float radians = angle * kDegToRad;
    const float s = std::sin(radians), c = std::cos(radians);
    // Pivot and the corners' offsets from it, per axis: (near edge, far edge).
    float pivotX = x, pivotY = y, dx0, dx1, dy0, dy1;
    // Without a horizontal bit, x is the unturned left edge but the turn is about the middle: x 10
    // and a drawn width of 40 give pivot 30 and offsets -20 to 20. Here the left bit is tested
    // first, unlike in DrawScaled.
    if (anchor & ANCHOR_LEFT)
        dx0 = 0.0f, dx1 = drawnW;
    else if (anchor & ANCHOR_CENTRE)
        dx0 = -drawnW / 2.0f, dx1 = drawnW / 2.0f;
    else if (anchor & ANCHOR_RIGHT)
        dx0 = -drawnW, dx1 = 0.0f;
    else
        pivotX = x + drawnW / 2.0f, dx0 = -drawnW / 2.0f, dx1 = drawnW / 2.0f;
    // The vertical axis follows the same scheme, independently of the horizontal one.
    if (anchor & ANCHOR_TOP)
        dy0 = 0.0f, dy1 = drawnH;
    else if (anchor & ANCHOR_MIDDLE)
        dy0 = -drawnH / 2.0f, dy1 = drawnH / 2.0f;
    else if (anchor & ANCHOR_BOTTOM)
        dy0 = -drawnH, dy1 = 0.0f;
    else
        pivotY = y + drawnH / 2.0f, dy0 = -drawnH / 2.0f, dy1 = drawnH / 2.0f;
    float ox, oy;
    GetDrawingOrigin(context, &ox, &oy);
    // The origin moves only the pivot; added to the offsets, it would be rotated too.
    pivotX += ox;
    pivotY += oy;
    const float offX[4] = {dx0, dx1, dx1, dx0}, offY[4] = {dy0, dy0, dy1, dy1};
    Corners at;
    for (int i = 0; i < 4; i++) {
        // Screen y grows downwards, so this form turns clockwise: at 90 degrees an offset of (10,
        // 0) becomes about (0, 10), from right of the pivot to below it.
        at.x[i] = pivotX + offX[i] * c - offY[i] * s;
        at.y[i] = pivotY + offX[i] * s + offY[i] * c;
    }
    SubmitQuad(context, this, at, z, source, colour, orientation);
}

// Fixes the depth at 0 and the anchor at the top-left, so centreX and centreY alone decide whether
// scaling keeps the corner or the middle in place.
void CTexture::DrawAt(float x, float y, const CRect* source, float scaleX, float scaleY, uint32_t colour,
                      uint8_t orientation, uint32_t centreX, uint32_t centreY) {
    DrawScaled(x, y, 0.0f, source, scaleX, scaleY, colour, orientation, centreX, centreY,
               ANCHOR_LEFT | ANCHOR_TOP);
}

void CTexture::DrawAtDepth(float x, float y, float z, const CRect* source, float scaleX, float scaleY,
                           uint32_t colour, uint8_t orientation, uint32_t centreX, uint32_t centreY) {
    DrawScaled(x, y, z, source, scaleX, scaleY, colour, orientation, centreX, centreY,
               ANCHOR_LEFT | ANCHOR_TOP);
}

void FillRect(const CRect* rect, uint32_t colour) {
    CGraphicsContext* context = GetGraphicsContext();
    if (!context) return;
    const Corners at = Placed(context, OrScreen(context, rect));
    CColourVertex quad[4];
    for (int i = 0; i < 4; i++)
        quad[i] = CColourVertex{at.x[i], at.y[i], 0.0f, 1.0f, colour};
    // A null texture goes with the vertex format that has no coordinates, so the colour alone
    // fills the quad.
    BindTextureAndFormat(context, nullptr, kColourVertexFormat);
    context->device->drawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, quad, sizeof(CColourVertex));
}

void DrawRectOutline(const CRect* rect, uint32_t colour) {
    CGraphicsContext* context = GetGraphicsContext();
    if (!rect || !context) return;
    const Corners at = Placed(context, *rect);
    CColourVertex strip[5];
    // Four segments need five points; i % 4 repeats the first corner at the end to close the
    // outline.
    for (int i = 0; i < 5; i++)
        strip[i] = CColourVertex{at.x[i % 4], at.y[i % 4], 0.0f, 1.0f, colour};
    BindTextureAndFormat(context, nullptr, kColourVertexFormat);
    context->device->drawPrimitiveUP(GFXPT_LINESTRIP, 4, strip, sizeof(CColourVertex));
}
