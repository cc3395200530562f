// Fonts over FreeType, faces found through fontconfig.
#include "platform/gfx/font.h"

#include "platform/sys/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

// Finds a font file through fontconfig, opens it with FreeType at a size that makes its cell the
// requested height, then measures and renders characters given as CP936 codes. FontCreate does the
// search, sizing and metrics once. FontGetGlyph and FontGetTextExtent both go through LoadGlyph,
// which overwrites the face's single glyph slot, so results are read before the next load and one
// FontFace must not serve two threads at once.
struct FontFace {
    FT_Library library = nullptr; // one per face: FreeType libraries are not shared across threads
    FT_Face face = nullptr;
    std::string path, family;
    FontMetrics metrics{};
};

namespace {
// Held by FindFontFile for the whole search, so Match and its fontconfig calls run on one thread
// at a time.
std::mutex fontconfigMutex;

const char* const fallbackFamily = "WenQuanYi Zen Hei";

bool HasFamily(FcPattern* pattern, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; i++)
        if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
    return false;
}

// The font file for a fontconfig pattern; with `exact` only a font of that family.
bool Match(const char* patternText, const char* exactFamily, std::string* path, int* index,
           std::string* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(patternText));
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool ok = false;
    FcChar8* file = nullptr;
    // FcFontMatch returns the nearest font even when the family is not installed, so the result's
    // own names decide. The outputs are written only on success, which lets FindFontFile try again
    // with the same pointers.
    if ((!exactFamily || HasFamily(match, exactFamily)) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        *path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            *family = reinterpret_cast<const char*>(name);
        ok = true;
    }
    // The strings read above belong to match, so they are copied out before it is destroyed.
    FcPatternDestroy(match);
    return ok;
}

// Fontconfig patterns treat '-', ':' and ',' as syntax; face names are taken literally.
std::string Escape(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == ':' || c == ',' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool FindFontFile(const char* faceName, std::string* path, int* index, std::string* family) {
    std::lock_guard<std::mutex> lock(fontconfigMutex);
    if (!FcInit()) return false;
    std::string utf8 = TextToUtf8(faceName);
    if (!utf8.empty() && Match(Escape(utf8).c_str(), utf8.c_str(), path, index, family)) return true;
    if (Match(fallbackFamily, fallbackFamily, path, index, family)) return true;
    return Match(":lang=zh-cn", nullptr, path, index, family);
}

// 26.6 fixed point to the nearest whole pixel: 95 gives 127 >> 6 = 1, 96 (1.5 pixels) gives 2.
int Round26(FT_Pos v) {
    return int((v + 32) >> 6);
}

// The face's cell: the Windows ascent and descent when the font has them.
void CellUnits(FT_Face face, long* ascent, long* descent) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        *ascent = os2->usWinAscent;
        *descent = os2->usWinDescent;
    } else {
        *ascent = face->ascender;
        *descent = -face->descender;
    }
    // FontCreate divides by the sum, so an empty or negative cell is replaced by one em, all of it
    // ascent.
    if (*ascent + *descent <= 0) {
        *ascent = face->units_per_EM;
        *descent = 0;
    }
}

// Unicode code point of a CP936 character code; 0 when the code is no character.
uint32_t CodePoint(uint32_t code) {
    char bytes[2];
    size_t n = 0;
    if (code > 0xFF) bytes[n++] = char(code >> 8);
    bytes[n++] = char(code & 0xFF);
    if (code > 0xFFFF) return 0;
    int length = 0;
    // 0xB0A1 arrives here as the bytes B0 A1, 0x41 as the single byte 41. The decoder must consume
    // exactly the bytes given, or the code is refused.
    uint32_t cp = TextDecodeChar(bytes, n, &length);
    if (cp == 0xFFFD || size_t(length) != n) return 0;
    return cp;
}

bool LoadGlyph(FontFace* f, uint32_t code, FT_Int32 flags) {
    uint32_t cp = CodePoint(code);
    // Code 0 really decodes to 0, so it alone may go on with a zero code point.
    if (cp == 0 && code != 0) return false;
    // A character the face lacks gives index 0, the missing-glyph box, which loads like any other.
    // FT_LOAD_NO_BITMAP skips embedded bitmaps, so the shape comes from the scaled outline.
    FT_UInt index = FT_Get_Char_Index(f->face, cp);
    return FT_Load_Glyph(f->face, index, flags | FT_LOAD_NO_BITMAP) == 0;
}
} // namespace

FontFace* FontCreate(const char* faceName, int height) {
    if (height < 1 || height > 1024) return nullptr;
    std::string path, family;
    int index = 0;
    if (!FindFontFile(faceName ? faceName : "", &path, &index, &family)) return nullptr;
    auto* f = new FontFace;
    f->path = path;
    f->family = family;
    if (FT_Init_FreeType(&f->library) != 0 || FT_New_Face(f->library, path.c_str(), index, &f->face) != 0 ||
        !FT_IS_SCALABLE(f->face)) {
        // FontDestroy skips members still null, so one call serves each point of failure.
        FontDestroy(f);
        return nullptr;
    }
    long ascentUnits = 0, descentUnits = 0;
    CellUnits(f->face, &ascentUnits, &descentUnits);
    // With 1000 units per em, ascent 900 and descent 300, a height of 12 gives an em of 12 * 64 *
    // 1000 / 1200 = 640, or 10 pixels.
    long cellUnits = ascentUnits + descentUnits;
    // Scale so that the cell is `height` pixels: an em of height * unitsPerEm / cell.
    FT_F26Dot6 em =
        FT_F26Dot6(std::llround(double(height) * 64.0 * f->face->units_per_EM / double(cellUnits)));
    if (FT_Set_Char_Size(f->face, 0, em, 72, 72) != 0) {
        FontDestroy(f);
        return nullptr;
    }
    f->metrics.height = height;
    // Only the ascent is rounded and the descent takes the rest, so the two add up to height
    // exactly.
    f->metrics.ascent = int(std::lround(double(height) * double(ascentUnits) / double(cellUnits)));
    f->metrics.descent = height - f->metrics.ascent;
    f->metrics.maxCharWidth = Round26(FT_MulFix(f->face->max_advance_width, f->face->size->metrics.x_scale));
    return f;
}

void FontDestroy(FontFace* f) {
    if (!f) return;
    if (f->face) FT_Done_Face(f->face);
    if (f->library) FT_Done_FreeType(f->library);
    delete f;
}

const char* FontGetFamilyName(const FontFace* f) {
    return f ? f->family.c_str() : "";
}

void FontGetMetrics(const FontFace* f, FontMetrics* out) {
    if (f)
        *out = f->metrics;
    else
        *out = FontMetrics{};
}

int FontGetGlyph(FontFace* f, uint32_t code, FontGlyph* out) {
    if (!f || !out || !LoadGlyph(f, code, FT_LOAD_RENDER)) return 0;
    FT_GlyphSlot slot = f->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // Set before the blank test, so a space still moves the next character along.
    out->cellIncX = Round26(slot->advance.x);
    out->originX = slot->bitmap_left;
    out->originY = slot->bitmap_top;
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
        // A blank glyph: one empty texel, as the glyph-outline call reports it.
        out->blackBoxX = out->blackBoxY = 1;
        out->pitch = 4;
        out->grey.assign(4, 0);
        return 1;
    }
    out->blackBoxX = bm.width;
    out->blackBoxY = bm.rows;
    // Rounds the width up to a multiple of 4: 5 becomes 8. The padding stays 0 from the assign.
    out->pitch = (bm.width + 3) & ~3u;
    out->grey.assign(size_t(out->pitch) * bm.rows, 0);
    // With 256 grey values levels is 255; adding half of it rounds to nearest, so 255 gives 64 and
    // 128 gives 8319 / 255 = 32.
    int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    for (uint32_t r = 0; r < bm.rows; r++) {
        const uint8_t* src = bm.buffer + ptrdiff_t(r) * bm.pitch;
        uint8_t* dst = out->grey.data() + size_t(r) * out->pitch;
        // Coverage 0..levels to the 65 grey levels 0..64.
        for (uint32_t c = 0; c < bm.width; c++)
            dst[c] = uint8_t((uint32_t(src[c]) * (FONT_GREY_LEVELS - 1) + uint32_t(levels / 2)) /
                             uint32_t(levels));
    }
    return 1;
}

void FontGetTextExtent(FontFace* f, const char* text, size_t length, int* cx, int* cy) {
    int width = 0;
    for (size_t i = 0; text && i < length;) {
        uint8_t b = uint8_t(text[i]);
        uint32_t code = b;
        size_t used = 1;
        if (TextIsLeadByte(b) && i + 1 < length) {
            code = uint32_t(b) << 8 | uint8_t(text[i + 1]);
            used = 2;
        }
        i += used;
        if (code < 0x20) continue;
        // Each advance is rounded before it is added, as FontGetGlyph does for cellIncX. A code
        // that is no character adds nothing.
        if (f && LoadGlyph(f, code, FT_LOAD_DEFAULT)) width += Round26(f->face->glyph->advance.x);
    }
    *cx = width;
    *cy = f ? f->metrics.height : 0;
}
