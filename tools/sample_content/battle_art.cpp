// The battle view's sample pictures, drawn from the HUD's own table of atlas cells.
#include "tools/sample_content/battle_art.h"
#include "engine/graphics/texture_record.h"
#include "fighter/hud_atlas.h"
#include "shell/resource_catalogue_table.h"
#include "tools/sample_content/figure_look.h"
#include "tools/sample_content/placeholder_art.h"
#include "tools/sample_content/sheet_art.h"
#include "tools/sample_content/sprite_sheets.h"
#include "tools/writers/image_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
const uint32_t kAtlasSize = 1024;
const char* const kConsoleEntries[2] = {"Texture\\Battle\\Console_01.dds", "Texture\\Battle\\Console_02.dds"};
const uint32_t kBorder = 0xFFB0C0D0, kShadowInk = 0xFF000000;

struct Canvas {
    uint32_t width, height;
    std::vector<uint32_t> pixels;

    Canvas(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
    void Put(int32_t x, int32_t y, uint32_t argb) {
        if (x >= 0 && y >= 0 && uint32_t(x) < width && uint32_t(y) < height)
            pixels[size_t(y) * width + x] = argb;
    }
    void Fill(const TexelRect& r, uint32_t argb) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                Put(x, y, argb);
    }
    void Frame(const TexelRect& r, int32_t thickness, uint32_t argb) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                if (x < r.left + thickness || x >= r.right - thickness || y < r.top + thickness ||
                    y >= r.bottom - thickness)
                    Put(x, y, argb);
    }
    // Text centred in the rectangle, with a dark shadow below and right of it for reading on any
    // background.
    void Text(const TexelRect& r, const std::string& text, uint32_t ink) {
        const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
        const std::vector<uint8_t> mask = RenderCellText(w, h, text);
        for (int pass = 0; pass < 2; ++pass)
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    if (mask[size_t(y) * w + x]) {
                        if (pass == 0)
                            Put(r.left + int32_t(x) + 1, r.top + int32_t(y) + 1, kShadowInk);
                        else
                            Put(r.left + int32_t(x), r.top + int32_t(y), ink);
                    }
    }
    // Every pixel of the rectangle whose distance from its centre gives a colour.
    template <class Fn> void Radial(const TexelRect& r, Fn&& colourAt) {
        const float cx = float(r.left + r.right) / 2, cy = float(r.top + r.bottom) / 2;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                const uint32_t c = colourAt(d);
                if (c >> 24) Put(x, y, c);
            }
    }
};

// Opaque pure green is the textures' colour key (it loads as clear): a team colour of pure green
// is painted a shade off it.
uint32_t OffKey(uint32_t argb) {
    return argb == kTextureColorKey ? 0xFF00FE00 : argb;
}

uint32_t WithAlpha(uint32_t argb, float alpha) {
    return uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24 | (argb & 0xFFFFFF);
}

uint32_t Darker(uint32_t argb) {
    const uint32_t r = (argb >> 16 & 0xFF) * 3 / 4, g = (argb >> 8 & 0xFF) * 3 / 4, b = (argb & 0xFF) * 3 / 4;
    return (argb & 0xFF000000) | r << 16 | g << 8 | b;
}

// Black text on the bright team colours, white on blue.
uint32_t InkOn(uint32_t argb) {
    const uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    return r * 3 + g * 6 + b > 1100 ? 0xFF000000 : 0xFFFFFFFF;
}

std::string Numbered(const char* format, int n) {
    char text[32];
    snprintf(text, sizeof text, format, n);
    return text;
}

// The sample character of a roster entry is named "Sample nn": the name on the large plates,
// its short form on the small ones over the fighters' heads.
std::string NameFitting(const TexelRect& r, uint8_t roster) {
    return r.bottom - r.top >= 20 ? Numbered("SAMPLE %02d", roster + 1) : Numbered("S%02d", roster + 1);
}

void DrawCell(Canvas& c, const CHudCell& cell) {
    const TexelRect& r = cell.rect;
    const float w = float(r.right - r.left), h = float(r.bottom - r.top), half = std::min(w, h) / 2;
    switch (cell.kind) {
    case HUD_CELL_PANEL: {
        // A texel short of the cell's edges: one panel's cell reaches into the radar's.
        const TexelRect inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (cell.colour >> 24) {
            c.Fill(inner, cell.colour);
            c.Frame(inner, 2, kBorder);
        } else {
            c.Frame(inner, 3, 0xFFFFE040); // a highlight around what it frames
        }
        c.Text(inner, cell.label, 0xFFFFFFFF);
        break;
    }
    case HUD_CELL_LABEL:
    case HUD_CELL_DIGIT:
        c.Text(r, cell.kind == HUD_CELL_DIGIT ? std::string(1, char('0' + cell.index)) : cell.label,
               cell.colour);
        break;
    case HUD_CELL_BAR: {
        c.Fill(r, cell.colour);
        const TexelRect lower = {r.left, r.top + (r.bottom - r.top + 1) / 2, r.right, r.bottom};
        if (r.bottom - r.top >= 4) c.Fill(lower, Darker(cell.colour));
        break;
    }
    case HUD_CELL_PIP:
        if (half < 3) {
            c.Fill(r, cell.colour);
        } else {
            c.Radial(r, [&](float d) { return d <= half ? cell.colour : 0u; });
        }
        break;
    case HUD_CELL_RING:
        if (std::string(cell.label) == "RADAR") {
            // The radar's dark disc with a light rim and faint cross hairs.
            const float cx = float(r.left + r.right) / 2, cy = float(r.top + r.bottom) / 2;
            c.Radial(r, [&](float d) { return d <= 55 ? cell.colour : d <= 58 ? kBorder : 0u; });
            for (int32_t k = -50; k <= 50; ++k) {
                c.Put(int32_t(cx) + k, int32_t(cy), 0x80A0FFA0);
                c.Put(int32_t(cx), int32_t(cy) + k, 0x80A0FFA0);
            }
        } else {
            // The burst gauge's empty track around the face.
            c.Radial(r, [&](float d) { return d >= 45 && d <= 55 ? cell.colour : 0u; });
        }
        break;
    case HUD_CELL_GLOW: {
        const float peak = 0.42f * w, spread = 0.12f * w;
        c.Radial(r, [&](float d) { return WithAlpha(cell.colour, 1.0f - std::fabs(d - peak) / spread); });
        break;
    }
    case HUD_CELL_ARROW:
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const float reach = (float(y - r.top) + 1) / h * w / 2;
            for (int32_t x = r.left; x < r.right; ++x)
                if (std::fabs(float(x) + 0.5f - float(r.left + r.right) / 2) <= reach)
                    c.Put(x, y, 0xFFFFFFFF);
        }
        break;
    case HUD_CELL_FACE: {
        // The character's face in a disc with a light rim.
        c.Radial(r, [&](float d) { return d <= half ? kBorder : 0u; });
        const int32_t inset = std::max(1, int32_t(half * 0.08f));
        Paint face(uint32_t(w) - 2 * uint32_t(inset), uint32_t(h) - 2 * uint32_t(inset), 0);
        PaintPortrait(face, 0, 0, float(face.width), float(face.height), CharacterLook(cell.index), true);
        for (uint32_t y = 0; y < face.height; ++y)
            for (uint32_t x = 0; x < face.width; ++x)
                if (const uint32_t p = face.pixels[size_t(y) * face.width + x]; p >> 24)
                    c.Put(r.left + inset + int32_t(x), r.top + inset + int32_t(y), p);
        break;
    }
    case HUD_CELL_NAME:
        c.Fill(r, 0xC0202830);
        c.Frame(r, 1, kBorder);
        c.Text(r, NameFitting(r, cell.index), 0xFFFFFFFF);
        break;
    case HUD_CELL_BADGE: {
        c.Fill(r, OffKey(cell.colour));
        c.Frame(r, 1, Darker(cell.colour));
        // A team plate carries its stock pips from 20 texels in: its number stays left of them.
        const bool plate = !std::string(cell.label).empty();
        const TexelRect number = plate ? TexelRect{r.left + 2, r.top + 2, r.left + 19, r.bottom - 2} : r;
        c.Text(number, Numbered("%d", cell.index + 1), InkOn(cell.colour));
        break;
    }
    default:
        break;
    }
}

std::vector<uint8_t> Dds32(const Canvas& c) {
    return WriteDdsMasked(c.width, c.height, c.pixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
}

// A soft round shadow: darkest in the middle, clear at the rim.
Canvas ShadowPicture() {
    Canvas c(64, 64);
    c.Radial(TexelRect{0, 0, 64, 64},
             [](float d) { return WithAlpha(0xFF000000, 0.75f * (1.0f - d / 32.0f)); });
    return c;
}

// A trace across its width (u) bright in the middle, fading along its length (v) from the
// newest end.
Canvas TracePicture(uint32_t argb) {
    Canvas c(64, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const float across = 1.0f - std::fabs(float(x) + 0.5f - 32.0f) / 32.0f;
            const float along = 1.0f - float(y) / 64.0f;
            c.Put(int32_t(x), int32_t(y), WithAlpha(argb, std::sqrt(across) * (0.3f + 0.7f * along)));
        }
    return c;
}

struct TracePictureName {
    const char* entry;
    uint32_t colour;
};
const TracePictureName Traces[] = {
    {"Texture\\Trace\\Trace.dds", 0xFFFFFFFF},
    {"Texture\\Trace\\bryn_extrace.dds", 0xFF80FFFF},
    {"Texture\\Trace\\Efc_trace_yellow.dds", 0xFFFFE040},
    {"Texture\\Trace\\Efc_trace_pink.dds", 0xFFFF80C0},
    {"Texture\\Trace\\Efc_trace_red.dds", 0xFFFF3030},
    {"Texture\\Trace\\Efc_trace_blue.dds", 0xFF4070FF},
    {"Texture\\Trace\\Efc_trace_violet.dds", 0xFFB050FF},
    {"Texture\\Trace\\Efc_trace_white.dds", 0xFFFFFFFF},
    {"Texture\\Shot\\Efc_bryn_beem.dds", 0xFF60E0FF},
    {"Texture\\Trace\\efc_quex_trace_01.dds", 0xFFFFA040},
};

// The pack of the catalogue's texture entry of that name, or -1.
int PackOfTexture(const char* entry) {
    const CatalogueEntry* entries = GetCatalogueEntries();
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i)
        if (entries[i].kind == CAT_TEXTURE && std::string(entries[i].name) == entry) return entries[i].pack;
    return -1;
}

void Put(PackEntries (&packs)[DATA_PACK_COUNT], const char* entry, const Canvas& c) {
    const int pack = PackOfTexture(entry);
    if (pack >= 0) packs[pack][entry] = Dds32(c);
}
} // namespace

std::vector<uint32_t> HudAtlasPixels(uint16_t atlas) {
    const char* entry = atlas == HUD_ATLAS ? kConsoleEntries[0] : kConsoleEntries[1];
    std::vector<CHudCell> cells(ListHudCells(nullptr, 0));
    ListHudCells(cells.data(), uint32_t(cells.size()));
    // What the other screens cut from the atlas (the battle banners and menus, the confirm
    // window) painted as their sheet paints it, the HUD's cells held clear of its name.
    std::vector<SheetArea> areas = SheetAreas(entry);
    for (const CHudCell& cell : cells)
        if (cell.atlas == atlas) areas.push_back({cell.rect, SHEET_MASK, ""});
    Canvas c(kAtlasSize, kAtlasSize);
    c.pixels = PaintSheet(kAtlasSize, kAtlasSize, entry, areas);
    for (const CHudCell& cell : cells)
        if (cell.atlas == atlas) {
            c.Fill(cell.rect, 0);
            DrawCell(c, cell);
        }
    return c.pixels;
}

void AddBattleArt(PackEntries (&packs)[DATA_PACK_COUNT]) {
    const uint16_t atlases[2] = {HUD_ATLAS, HUD_ATLAS_LATE};
    for (int k = 0; k < 2; ++k) {
        Canvas c(kAtlasSize, kAtlasSize);
        c.pixels = HudAtlasPixels(atlases[k]);
        Put(packs, kConsoleEntries[k], c);
    }
    Put(packs, "Texture\\Trace\\Shadow.dds", ShadowPicture());
    for (const TracePictureName& t : Traces)
        Put(packs, t.entry, TracePicture(t.colour));
}
