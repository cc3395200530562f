// Painting sprite sheets: boxes, frames, bars and text in the built-in font, laid out to fill
// each area at the largest scale that fits.
#include "tools/sample_content/sheet_art.h"
#include "tools/sample_content/bitmap_font.h"
#include "tools/sample_content/figure_look.h"
#include "tools/sample_content/placeholder_art.h"
#include "tools/sample_content/stage_art.h"

#include <algorithm>
#include <cmath>

namespace {
struct Canvas {
    uint32_t width, height;
    std::vector<uint32_t> px;

    void Set(int32_t x, int32_t y, uint32_t argb) {
        if (x >= 0 && y >= 0 && uint32_t(x) < width && uint32_t(y) < height)
            px[size_t(y) * width + size_t(x)] = argb;
    }
    // The rectangle cut to the canvas and to `clip`, filled.
    void Fill(const TexelRect& r, uint32_t argb, const TexelRect* clip = nullptr) {
        int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
        int32_t right = std::min(r.right, int32_t(width)), bottom = std::min(r.bottom, int32_t(height));
        if (clip) {
            left = std::max(left, clip->left), top = std::max(top, clip->top);
            right = std::min(right, clip->right), bottom = std::min(bottom, clip->bottom);
        }
        for (int32_t y = top; y < bottom; ++y)
            if (left < right) std::fill_n(&px[size_t(y) * width + size_t(left)], right - left, argb);
    }
    // A border `thickness` texels wide just inside the rectangle.
    void Frame(const TexelRect& r, int32_t thickness, uint32_t argb) {
        Fill({r.left, r.top, r.right, r.top + thickness}, argb);
        Fill({r.left, r.bottom - thickness, r.right, r.bottom}, argb);
        Fill({r.left, r.top, r.left + thickness, r.bottom}, argb);
        Fill({r.right - thickness, r.top, r.right, r.bottom}, argb);
    }
};

int32_t Width(const TexelRect& r) {
    return r.right - r.left;
}
int32_t Height(const TexelRect& r) {
    return r.bottom - r.top;
}

// Words spread over lines no wider than `chars`; empty when a word is longer.
std::vector<std::string> Wrap(const std::string& text, size_t chars) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (word.size() > chars) return {};
        if (!line.empty() && line.size() + 1 + word.size() > chars) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The room text has in the rectangle at a scale: an outline takes a stroke on each side.
int32_t Pad(bool outlined, int32_t scale) {
    return outlined ? std::min(scale, 3) : 3;
}

// The lines and scale of text in the rectangle: one line at the largest scale from
// `maxScale` down to half of it, else wrapped at the largest scale that fits, else one line
// at scale 1.
std::vector<std::string> Fit(const std::string& text, const TexelRect& r, bool outlined, int32_t maxScale,
                             int32_t* scale) {
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t s = maxScale; s >= (pass == 0 ? std::max(1, maxScale / 2) : 1); --s) {
            const int32_t w = Width(r) - 2 * Pad(outlined, s), h = Height(r) - 2 * Pad(outlined, s);
            const size_t perLine = size_t(std::max(0, (w + s) / (6 * s)));
            std::vector<std::string> lines = pass == 0 ? std::vector<std::string>{text} : Wrap(text, perLine);
            const int32_t tall = int32_t(lines.size()) * 9 * s - 2 * s;
            if (!lines.empty() && lines[0].size() <= perLine && tall <= h) {
                *scale = s;
                return lines;
            }
        }
    *scale = 1;
    return {text};
}

// Text centred in the rectangle at the largest scale up to `maxScale` that fits it (with an
// outline as thick as a glyph's stroke, up to 3 texels, when `outline` is not 0, so the text
// reads over any picture even when drawn small); glyphs are 6 x 9 cells of the scale. Nothing is drawn
// outside the rectangle.
// The columns a glyph inks, first and last; a glyph without ink spans all five.
void InkedColumns(char ch, int32_t* first, int32_t* last) {
    *first = int32_t(kGlyphWidth), *last = -1;
    if (const uint8_t* rows = GlyphRows(ch))
        for (int32_t gy = 0; gy < int32_t(kGlyphHeight); ++gy)
            for (int32_t gx = 0; gx < int32_t(kGlyphWidth); ++gx)
                if (rows[gy] & (0x10 >> gx)) *first = std::min(*first, gx), *last = std::max(*last, gx);
    if (*last < 0) *first = 0, *last = int32_t(kGlyphWidth) - 1;
}

void DrawText(Canvas& c, const TexelRect& r, const std::string& text, uint32_t ink, uint32_t outline,
              int32_t maxScale) {
    int32_t scale = 1;
    std::vector<std::string> lines = Fit(text, r, outline != 0, std::max(1, maxScale), &scale);
    // A lone character (a digit in its own narrow cell) is fitted by the columns it inks, its
    // outline thinned to a texel where that lets it keep the scale of its neighbours.
    int32_t first = 0, last = int32_t(kGlyphWidth) - 1, outlineWidth = 0;
    if (text.size() == 1) {
        InkedColumns(text[0], &first, &last);
        bool fitted = false;
        for (int32_t s = std::max(1, maxScale); s >= 1 && !fitted; --s)
            for (int32_t pad : {Pad(outline != 0, s), outline ? 1 : Pad(false, s)})
                if (!fitted && (last - first + 1) * s + 2 * pad <= Width(r) && 7 * s + 2 * pad <= Height(r)) {
                    scale = s, outlineWidth = pad, fitted = true;
                }
        lines = {text};
    }
    const int32_t pad = outlineWidth ? outlineWidth : Pad(outline != 0, scale);
    const int32_t thick = outlineWidth ? std::min(outlineWidth, 3) : std::min(scale, 3);
    const int32_t w = Width(r) - 2 * pad, h = Height(r) - 2 * pad;
    const int32_t tall = int32_t(lines.size()) * 9 * scale - 2 * scale;
    const int32_t top = r.top + pad + std::max(0, (h - tall) / 2);
    // Each lit cell of a glyph is a square of the scale; the outline squares of every glyph
    // go down first, so no outline covers a neighbour's ink.
    for (int stroke = outline ? 0 : 1; stroke < 2; ++stroke) {
        const int32_t grow = stroke == 0 ? thick : 0;
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            const int32_t wide =
                text.size() == 1 ? (last - first + 1) * scale : int32_t(line.size()) * 6 * scale - scale;
            const int32_t x0 = r.left + pad + std::max(0, (w - wide) / 2) -
                               (text.size() == 1 ? first * scale : 0),
                          y0 = top + int32_t(n) * 9 * scale;
            for (size_t i = 0; i < line.size(); ++i) {
                const uint8_t* rows = GlyphRows(line[i]);
                if (!rows) continue;
                for (int32_t gy = 0; gy < int32_t(kGlyphHeight); ++gy)
                    for (int32_t gx = 0; gx < int32_t(kGlyphWidth); ++gx) {
                        if (!(rows[gy] & (0x10 >> gx))) continue;
                        const int32_t x = x0 + (int32_t(i) * 6 + gx) * scale, y = y0 + gy * scale;
                        c.Fill({x - grow, y - grow, x + scale + grow, y + scale + grow},
                               stroke ? ink : outline, &r);
                    }
            }
        }
    }
}

// Where text of one line at the scale goes in a corner of the rectangle: bottom right.
TexelRect CornerOf(const TexelRect& r, const std::string& text, int32_t scale, bool right, bool bottom) {
    const int32_t wide = int32_t(text.size()) * 6 * scale + scale, tall = 9 * scale;
    const int32_t left = right ? std::max(r.left, r.right - wide) : r.left;
    const int32_t top = bottom ? r.bottom - tall : r.top;
    return {left, top, std::min(r.right, left + wide), top + tall};
}

void DrawCornerText(Canvas& c, const TexelRect& r, const std::string& text, int32_t scale) {
    DrawText(c, CornerOf(r, text, scale, true, true), text, kTextInk, kTextOutline, scale);
}

bool Overlap(const TexelRect& a, const TexelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

uint32_t Darker(uint32_t argb, int percent) {
    uint32_t out = argb & 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |= uint32_t(int((argb >> shift) & 0xFF) * percent / 100) << shift;
    return out;
}

uint32_t Blend(uint32_t a, uint32_t b, int32_t at, int32_t of) {
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        out |= uint32_t(ca + (cb - ca) * at / std::max(1, of)) << shift;
    }
    return out;
}

// Text scale a label takes at most: about 14 texels of glyph height per 40 of area.
int32_t LabelScale(const TexelRect& r) {
    return std::max(2, (Height(r) + 4) / 18);
}

void PaintArea(Canvas& c, const std::string& entry, const SheetArea& a, bool clearGround) {
    // On a clear ground a sprite keeps its outermost texels clear, so filtering at its edge
    // does not pick up a neighbour; pictures, patterns and windows are drawn edge to edge.
    const bool whole = a.fill == SHEET_PICTURE || a.fill == SHEET_PATTERN || a.fill == SHEET_WINDOW;
    const int32_t inset = clearGround && !whole ? 1 : 0;
    const TexelRect r = {a.rect.left + inset, a.rect.top + inset, a.rect.right - inset,
                         a.rect.bottom - inset};
    switch (a.fill) {
    case SHEET_BUTTON:
    case SHEET_BUTTON_SELECTED: {
        const bool selected = a.fill == SHEET_BUTTON_SELECTED;
        c.Fill(r, selected ? kSelectedBox : kButtonBox);
        c.Frame(r, 2, selected ? kSelectedBorder : kButtonBorder);
        DrawText(c, r, a.text, selected ? kSelectedInk : kButtonInk, 0, LabelScale(a.rect));
        break;
    }
    case SHEET_TEXT:
        DrawText(c, r, a.text, kTextInk, kTextOutline, LabelScale(a.rect));
        break;
    case SHEET_DIGITS:
        DrawText(c, r, a.text, kTextInk, kTextOutline, Height(a.rect) / 12);
        break;
    case SHEET_BAR:
        for (int32_t x = r.left; x < r.right; ++x)
            c.Fill({x, r.top, x + 1, r.bottom}, Blend(0xFF30C040, 0xFFF0E040, x - r.left, Width(r)));
        break;
    case SHEET_FRAME:
        c.Frame(r, 2, kTextInk);
        c.Frame({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, 1, kTextOutline);
        break;
    case SHEET_CURSOR: {
        // A light block in a dark outline; a thin one (an underline) keeps a texel of outline.
        const int32_t edge = Height(r) < 12 ? 1 : 2, top = Height(r) < 12 ? 1 : 4;
        c.Fill(r, kTextOutline);
        c.Fill({r.left + edge, r.top + top, r.right - edge, r.bottom - top}, kTextInk);
        break;
    }
    case SHEET_WINDOW:
        c.Fill(r, 0xC0182838);
        c.Frame(r, 2, 0xFFC8D8F0);
        break;
    case SHEET_PICTURE: {
        const uint32_t top = LabelBackground(entry), bottom = Darker(top, 35);
        for (int32_t y = r.top; y < r.bottom; ++y)
            c.Fill({r.left, y, r.right, y + 1}, Blend(top, bottom, y - r.top, Height(r)));
        if (!a.text.empty()) DrawText(c, r, a.text, kTextInk, kTextOutline, Height(r) / 48);
        // The entry's name, the smallest that reads on a picture smaller than the screen.
        DrawCornerText(c, {r.left, r.top, r.right - 4, r.bottom - 4}, entry, Width(r) >= 512 ? 2 : 1);
        break;
    }
    case SHEET_PATTERN: {
        const uint32_t ink = LabelBackground(entry);
        const float cx = float(r.left + r.right) / 2, cy = float(r.top + r.bottom) / 2;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const float d = std::hypot(float(x) - cx, float(y) - cy);
                if (d < float(Width(r)) / 2 && int32_t(d) % 48 < 10) c.Set(x, y, ink);
            }
        break;
    }
    case SHEET_MASK:
        c.Fill(a.rect, 0xFFFFFFFFu);
        break;
    case SHEET_PORTRAIT: {
        Paint face(uint32_t(std::max(1, Width(r))), uint32_t(std::max(1, Height(r))), 0);
        PaintPortrait(face, 0, 0, float(face.width), float(face.height), CharacterLook(a.index), false);
        for (uint32_t y = 0; y < face.height; ++y)
            for (uint32_t x = 0; x < face.width; ++x)
                c.Set(r.left + int32_t(x), r.top + int32_t(y), face.pixels[size_t(y) * face.width + x]);
        c.Frame(r, std::max(1, Height(r) / 60), kButtonBorder);
        break;
    }
    case SHEET_STAGE_VIEW:
        PaintStageView(c.px, c.width, r.left, r.top, r.right, r.bottom, a.index);
        c.Frame(r, std::max(1, Height(r) / 60), kButtonBorder);
        break;
    case SHEET_BACKDROP:
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const float band = std::sin(float(x + 2 * y) * 0.012f) * 0.5f + 0.5f;
                c.Set(x, y,
                      Mix(Mix(0xFF0C1630, 0xFF1C4A60, float(y - r.top) / float(std::max(1, Height(r)))),
                          0xFF28607A, band * 0.3f));
            }
        break;
    case SHEET_SCENE: {
        const int n = std::max(0, a.index);
        PaintStageView(c.px, c.width, r.left, r.top, r.right, r.bottom, n % 12);
        // Two characters facing off, their portraits framed side by side.
        const int32_t side = std::min(Width(r) * 3 / 10, Height(r) * 6 / 10);
        for (int k = 0; k < 2; ++k) {
            const int32_t cx = r.left + Width(r) * (k ? 70 : 30) / 100,
                          top = r.bottom - side - Height(r) / 10;
            const TexelRect frame = {cx - side / 2, top, cx + side / 2, top + side};
            c.Fill(frame, kButtonBorder);
            Paint face(uint32_t(side - 4), uint32_t(side - 4), 0);
            PaintPortrait(face, 0, 0, float(face.width), float(face.height),
                          CharacterLook(k ? (n * 7 + 3) % 16 : n % 16), false);
            for (uint32_t y = 0; y < face.height; ++y)
                for (uint32_t x = 0; x < face.width; ++x)
                    c.Set(frame.left + 2 + int32_t(x), frame.top + 2 + int32_t(y),
                          face.pixels[size_t(y) * face.width + x]);
        }
        if (Width(r) >= 512) DrawCornerText(c, {r.left, r.top, r.right - 4, r.bottom - 4}, entry, 2);
        break;
    }
    }
}

bool NeedsClearGround(const SheetArea& a) {
    switch (a.fill) {
    case SHEET_TEXT:
    case SHEET_DIGITS:
    case SHEET_FRAME:
    case SHEET_WINDOW:
    case SHEET_PATTERN:
    case SHEET_MASK:
        return true;
    default:
        return false;
    }
}
} // namespace

std::vector<uint32_t> PaintSheet(uint32_t width, uint32_t height, const std::string& entry,
                                 const std::vector<SheetArea>& areas) {
    const bool clear = std::any_of(areas.begin(), areas.end(), NeedsClearGround);
    Canvas c{width, height,
             std::vector<uint32_t>(size_t(width) * height, clear ? 0u : LabelBackground(entry))};
    // The name goes in the first corner no area covers.
    const TexelRect inner = {4, 4, int32_t(width) - 4, int32_t(height) - 4};
    for (int corner = 0; corner < 4; ++corner) {
        const TexelRect at = CornerOf(inner, entry, 2, corner < 2, corner % 2 == 0);
        if (std::none_of(areas.begin(), areas.end(),
                         [&](const SheetArea& a) { return Overlap(a.rect, at); })) {
            DrawText(c, at, entry, kTextInk, kTextOutline, 2);
            break;
        }
    }
    for (const SheetArea& a : areas)
        PaintArea(c, entry, a, clear);
    return c.px;
}
