/*
 * Answers metric, extent and glyph queries from the fields of one FakeGlyphSource, so expected
 * layouts can be worked out by hand. Source passes the object's own address as the user pointer
 * and each callback casts it back, so the object must stay in place while the returned source is
 * used.
 */
#include "tests/support/fake_glyph_source.h"

#include "platform/sys/text.h"

namespace {
FakeGlyphSource* Self(void* user) {
    return static_cast<FakeGlyphSource*>(user);
}

void Metrics(void* user, FontMetrics* out) {
    *out = Self(user)->metrics;
}

void Extent(void* user, const char* text, size_t length, int* cx, int* cy) {
    FakeGlyphSource* f = Self(user);
    int width = 0;
    for (size_t i = 0; i < length;) {
        uint32_t code = uint8_t(text[i]);
        // A lead byte at the very end has no partner and counts as a single byte, which keeps the
        // read inside length.
        if (TextIsLeadByte(uint8_t(code)) && i + 1 < length) {
            code = code << 8 | uint8_t(text[i + 1]);
            i += 2;
        } else {
            i += 1;
        }
        if (code == ' ')
            width += f->metrics.maxCharWidth / 2;
        else if (code == 0x8140)
            width += f->metrics.maxCharWidth;
        else if (code >= 0x20 && (code < 0x80 || code > 0xFF))
            width += f->extentAdvance >= 0 ? f->extentAdvance : f->Advance();
    }
    *cx = width;
    *cy = f->metrics.height;
}

int Glyph(void* user, uint32_t code, FontGlyph* out) {
    FakeGlyphSource* f = Self(user);
    // Recorded before the refusal below, so refused codes appear in the list too.
    f->codes.push_back(code);
    if (code >= 0x80 && code <= 0xFF) return 0;
    out->blackBoxX = f->boxX;
    out->blackBoxY = f->boxY;
    // Rounds up to a multiple of four: a box 5 wide has pitch 8, and the three padding bytes of
    // each row stay 0.
    out->pitch = (f->boxX + 3) & ~3u;
    out->originX = f->originX;
    out->originY = f->originY;
    out->cellIncX = f->Advance();
    out->grey.assign(size_t(out->pitch) * f->boxY, 0);
    for (uint32_t r = 0; r < f->boxY; r++)
        for (uint32_t c = 0; c < f->boxX; c++)
            out->grey[r * out->pitch + c] = f->ramp ? uint8_t((r * f->boxX + c) % 65) : 64;
    return 1;
}
} // namespace

CTextGlyphSource FakeGlyphSource::Source() {
    return CTextGlyphSource{this, Metrics, Extent, Glyph};
}
