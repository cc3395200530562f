/*
 * Builds each stage's arena model, its textures, light and preview from one table of themes.
 * ThemeOf picks a row by stage number, the picture functions paint it into a Paint canvas, and
 * StagePicture encodes the one asked for as a DXT-compressed DDS. StageModel builds the geometry
 * from the box size alone and refers to those pictures by material number, so its numbers and
 * StagePicture's switch must agree. PaintStageView reuses the same pictures for a small flat view.
 * Scatter comes from Hash rather than a random generator, so the same stage gives the same choices
 * on every run.
 */
#include "tools/sample_content/stage_art.h"
#include "tools/sample_content/dxt_encoder.h"
#include "tools/sample_content/figure_mesh.h"
#include "tools/sample_content/figure_model.h"
#include "tools/sample_content/figure_paint.h"
#include "tools/writers/xfile_writer.h"

#include <algorithm>
#include <cmath>

namespace {
// Selects the pattern GroundPicture paints; the colours come separately from the theme, so two
// stages can share a pattern and still differ.
enum Ground : uint8_t {
    GROUND_TILES,
    GROUND_CHECKER,
    GROUND_GRID,
    GROUND_HEX,
    GROUND_PLANKS,
    GROUND_SAND,
    GROUND_GRASS
};
// WALLS_PANELS and WALLS_WINDOWS are the indoor kinds: they fill the whole wall picture, while the
// others leave sky above row 78.
enum Walls : uint8_t {
    WALLS_FENCE,
    WALLS_BLOCKS,
    WALLS_PANELS,
    WALLS_SKYLINE,
    WALLS_COLONNADE,
    WALLS_WINDOWS,
    WALLS_TREES
};
enum Sky : uint8_t { SKY_DAY, SKY_DUSK, SKY_NIGHT, SKY_CEILING, SKY_CANOPY };

struct Theme {
    Ground ground;
    // The two colours a ground pattern alternates or blends, then its line colour, which also
    // serves for hexagon outlines and lane markings.
    uint32_t groundA, groundB, grout;
    Walls walls;
    uint32_t wallBase, wallTrim, far; // the wall, its trim, what stands beyond it
    Sky sky;
    uint32_t skyTop, horizon;
    // The band colour also marks the arena's centre and the lit windows of a skyline.
    uint32_t pillar, band;
    // A direction of arbitrary length; StageLight normalises it.
    float light[3];
};

// Sets the top byte to FF, so the table can be written as plain RGB while the pixels are opaque.
constexpr uint32_t C(uint32_t rgb) {
    return 0xFF000000u | rgb;
}

// One place per stage: a green field, a desert, a snowfield, a volcano, a machine hall, a city
// at night, a beach, a forest, a temple, a space station, a crystal cave, a plaza at sunset.
const Theme kThemes[] = {
    {GROUND_TILES,
     C(0x6A9A48),
     C(0x8C8C80),
     C(0x4A6A30),
     WALLS_FENCE,
     C(0x8A6238),
     C(0xB08858),
     C(0x4F8A50),
     SKY_DAY,
     C(0x3C78D8),
     C(0xB8D8F0),
     C(0xA8A498),
     C(0x787468),
     {0.4f, -0.8f, 0.45f}},
    {GROUND_SAND,
     C(0xD8B878),
     C(0xC8A460),
     C(0xB08848),
     WALLS_BLOCKS,
     C(0xC09058),
     C(0xE0B878),
     C(0xE0A860),
     SKY_DAY,
     C(0x4A88D0),
     C(0xF0D8A8),
     C(0xD0A868),
     C(0xA07040),
     {-0.3f, -0.85f, 0.4f}},
    {GROUND_TILES,
     C(0xE8F0F8),
     C(0xC8D8E8),
     C(0xA8B8D0),
     WALLS_BLOCKS,
     C(0xB0D0E8),
     C(0xE0F0FF),
     C(0xF0F4FF),
     SKY_DAY,
     C(0x7890B0),
     C(0xE0E8F0),
     C(0xC0E0F8),
     C(0x80A8D0),
     {0.2f, -0.9f, 0.35f}},
    {GROUND_HEX,
     C(0x302828),
     C(0x403030),
     C(0xF05018),
     WALLS_BLOCKS,
     C(0x3A3030),
     C(0x602820),
     C(0x902818),
     SKY_DUSK,
     C(0x200808),
     C(0xC84018),
     C(0x282020),
     C(0xE04010),
     {0.3f, -0.8f, -0.5f}},
    {GROUND_GRID,
     C(0x384048),
     C(0x2C3238),
     C(0x30D0E0),
     WALLS_PANELS,
     C(0x48525C),
     C(0x30D0E0),
     C(0x202830),
     SKY_CEILING,
     C(0x20262C),
     C(0x40A0B0),
     C(0x5A6470),
     C(0x30D0E0),
     {0.0f, -1.0f, 0.2f}},
    {GROUND_PLANKS,
     C(0x303238),
     C(0x3A3C44),
     C(0xE0C040),
     WALLS_SKYLINE,
     C(0x282830),
     C(0x505060),
     C(0xF0D070),
     SKY_NIGHT,
     C(0x080C20),
     C(0x303860),
     C(0x404048),
     C(0xF0D070),
     {0.35f, -0.75f, 0.5f}},
    {GROUND_SAND,
     C(0xF0E0B0),
     C(0xE0CC98),
     C(0xC8B080),
     WALLS_FENCE,
     C(0x60A8D8),
     C(0xF8F8F8),
     C(0x2880C0),
     SKY_DAY,
     C(0x2890E8),
     C(0xC8F0FF),
     C(0x9A7048),
     C(0x60A040),
     {-0.4f, -0.8f, 0.3f}},
    {GROUND_GRASS,
     C(0x3A6A28),
     C(0x4A7A30),
     C(0x2A4A18),
     WALLS_TREES,
     C(0x5A3A20),
     C(0x3A7A28),
     C(0x1E4A18),
     SKY_CANOPY,
     C(0x2A5A20),
     C(0x90C070),
     C(0x6A4A28),
     C(0x3A7A28),
     {0.2f, -0.9f, 0.3f}},
    {GROUND_CHECKER,
     C(0xE8E4DC),
     C(0x8A8478),
     C(0xC0A060),
     WALLS_COLONNADE,
     C(0xE0DCD0),
     C(0xC0A060),
     C(0x7090C0),
     SKY_DAY,
     C(0x5080C8),
     C(0xE8E0D0),
     C(0xF0ECE4),
     C(0xC0A060),
     {0.3f, -0.85f, 0.4f}},
    {GROUND_HEX,
     C(0x282C40),
     C(0x343A52),
     C(0x8060F0),
     WALLS_WINDOWS,
     C(0x3A4058),
     C(0x8060F0),
     C(0x000008),
     SKY_NIGHT,
     C(0x000008),
     C(0x101030),
     C(0x505878),
     C(0x8060F0),
     {0.0f, -0.9f, -0.4f}},
    {GROUND_TILES,
     C(0x4A3058),
     C(0x5A3A6A),
     C(0x302040),
     WALLS_BLOCKS,
     C(0x3A2848),
     C(0xC070F0),
     C(0xE090FF),
     SKY_CEILING,
     C(0x180C20),
     C(0x6A3A80),
     C(0xB080F0),
     C(0xF0C0FF),
     {0.1f, -0.9f, 0.4f}},
    {GROUND_TILES,
     C(0xC06A40),
     C(0xA85838),
     C(0x704028),
     WALLS_SKYLINE,
     C(0x6A3828),
     C(0xA05838),
     C(0x301828),
     SKY_DUSK,
     C(0x402060),
     C(0xF0A050),
     C(0xB86040),
     C(0xE0B070),
     {-0.5f, -0.6f, 0.5f}},
};

// Negative stages use the first theme and numbers past the end wrap: with twelve rows, stage 13
// takes row 1. Callers still pass the unwrapped stage to Hash, so stages 1 and 13 share colours
// but not their scatter.
const Theme& ThemeOf(int stage) {
    return kThemes[size_t(stage >= 0 ? stage : 0) % (sizeof kThemes / sizeof kThemes[0])];
}

// Turns a position and seed into a repeatable fraction from 0 to 0.999 in steps of a thousandth.
// The sums are done unsigned because overflow then wraps, where signed overflow would be
// undefined. Callers use different second arguments to get independent values for the same item,
// such as its x and its y.
float Hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
    return float(h % 1000) / 1000.0f;
}

std::vector<uint8_t> Dds(const Paint& p) {
    return EncodeDxtDds(p.width, p.height, p.pixels);
}

// The ground: one texture is two tiles by two (or the pattern's own repeat), laid every 50
// units.
Paint GroundPicture(const Theme& t, int stage) {
    Paint p(128, 128, t.groundA);
    switch (t.ground) {
    case GROUND_TILES:
    case GROUND_CHECKER:
        for (int ty = 0; ty < 2; ++ty)
            for (int tx = 0; tx < 2; ++tx) {
                // A checker alternates by parity, so tile (0,0) takes groundA and (1,0) takes
                // groundB; plain tiles each get their own blend of the two.
                const uint32_t base = t.ground == GROUND_CHECKER
                                          ? ((tx + ty) % 2 ? t.groundB : t.groundA)
                                          : Mix(t.groundA, t.groundB, Hash(tx, ty, uint32_t(stage)));
                p.Rect(float(tx * 64), float(ty * 64), float(tx * 64 + 64), float(ty * 64 + 64), base);
                // A lighter strip just inside the tile's top edge, as if it were bevelled.
                p.Rect(float(tx * 64 + 3), float(ty * 64 + 3), float(tx * 64 + 61), float(ty * 64 + 8),
                       Shade(base, 1.12f));
            }
        // Lines are centred on 0, 64 and 128, so only half of each outer one lies in the picture.
        // Where two copies of the texture meet, the halves join into a line as wide as the middle
        // one.
        for (int k = 0; k <= 2; ++k) {
            p.Rect(float(k * 64 - 2), 0, float(k * 64 + 2), 128, t.grout);
            p.Rect(0, float(k * 64 - 2), 128, float(k * 64 + 2), t.grout);
        }
        break;
    case GROUND_GRID:
        p.Grain(0.1f, uint32_t(stage));
        for (int k = 0; k <= 4; ++k) {
            p.Rect(float(k * 32 - 1), 0, float(k * 32 + 1), 128, Shade(t.groundB, 0.8f));
            p.Rect(0, float(k * 32 - 1), 128, float(k * 32 + 1), Shade(t.groundB, 0.8f));
        }
        // Two texels along every edge make a bright line four wide where neighbouring copies meet.
        p.Rect(0, 0, 128, 2, t.grout);
        p.Rect(0, 0, 2, 128, t.grout);
        p.Rect(0, 126, 128, 128, t.grout);
        p.Rect(126, 0, 128, 128, t.grout);
        for (int k = 0; k < 4; ++k)
            p.Ellipse(16.0f + 32.0f * float(k), 16.0f + 32.0f * float(k), 2, 2, t.grout);
        break;
    case GROUND_HEX:
        // Starts at -1 and runs past the far edge so that hexagons cut by the border are still
        // drawn.
        for (int row = -1; row < 6; ++row)
            for (int col = -1; col < 5; ++col) {
                // Odd rows shift by half a column. For row -1 the remainder is -1, which still
                // counts as true, so that row shifts as well.
                const float cx = float(col) * 32 + (row % 2 ? 16 : 0), cy = float(row) * 28;
                std::vector<PaintPoint> hex;
                for (int k = 0; k < 6; ++k) {
                    // Angles are 30 degrees plus 60 for each corner, which puts a corner at top
                    // and bottom and flat sides left and right.
                    const float a = 0.5236f + 1.0472f * float(k);
                    hex.push_back({cx + 17 * std::cos(a), cy + 17 * std::sin(a)});
                }
                p.Polygon(hex, t.grout);
                // Pulls the corners in to 82% around the centre, in place. The full-size shape has
                // to be painted first, because what stays visible around the smaller one is its
                // outline.
                for (PaintPoint& h : hex)
                    h = {cx + (h.x - cx) * 0.82f, cy + (h.y - cy) * 0.82f};
                // Masking with 3 makes column -1 match column 3, and 4 match 0. Four columns of 32
                // are exactly the picture's width, so a hexagon cut by the left edge has the same
                // colour where it continues on the right.
                p.Polygon(hex, Mix(t.groundA, t.groundB, Hash(col & 3, row & 3, uint32_t(stage))));
            }
        break;
    case GROUND_PLANKS:
        for (int k = 0; k < 8; ++k) {
            p.Rect(0, float(k * 16), 128, float(k * 16 + 16),
                   Mix(t.groundA, t.groundB, Hash(k, 0, uint32_t(stage))));
            p.Rect(0, float(k * 16), 128, float(k * 16 + 1), Shade(t.groundA, 0.7f));
        }
        // Lane markings on the road.
        p.Rect(60, 0, 68, 48, t.grout);
        // This dash runs to the bottom edge and the other starts at the top, so in repeated
        // textures they join into one of 96 texels, followed by a gap of 32.
        p.Rect(60, 80, 68, 128, t.grout);
        break;
    case GROUND_SAND:
        for (int k = 0; k < 10; ++k) {
            const float y = float(k) * 12.8f;
            // 0.0490874 is a full turn divided by 128, and doubling it gives two whole waves
            // across the picture, so each ripple meets itself at the seam.
            for (int x = 0; x < 128; x += 2)
                p.Rect(float(x), y + 3 * std::sin(float(x) * 0.0490874f * 2), float(x + 2),
                       y + 3 * std::sin(float(x) * 0.0490874f * 2) + 2, t.groundB);
        }
        // Grain comes after the ripples so that it roughens them along with the sand.
        p.Grain(0.12f, uint32_t(stage));
        break;
    case GROUND_GRASS:
        p.Grain(0.2f, uint32_t(stage));
        for (int k = 0; k < 90; ++k) {
            const float x = Hash(k, 1, uint32_t(stage)) * 128, y = Hash(k, 2, uint32_t(stage)) * 128;
            // Each blade leans right and upwards from its root; every third one takes the lighter
            // shade.
            p.Line(x, y, x + 1.5f, y - 6, 1.2f, k % 3 ? t.groundB : Shade(t.groundB, 1.3f));
        }
        break;
    }
    return p;
}

// The middle of the ground: a ring marking the arena's centre.
Paint CentrePicture(const Theme& t, int stage) {
    // Starts from the stage's own ground so the marked piece blends with its neighbours.
    // StageModel lays this picture once over 100 units, so the pattern under the rings is twice
    // the size of the surrounding ground's.
    Paint p = GroundPicture(t, stage);
    p.Ring(64, 64, 62, 62, 5, t.band);
    p.Ring(64, 64, 44, 44, 3, t.band);
    p.Polygon({{64, 30}, {74, 64}, {64, 98}, {54, 64}}, t.band);
    return p;
}

// A wall: 256 texels across for 125 units, its foot at the bottom; above the wall what
// stands beyond it and the sky (outdoors) or the hall's upper wall.
Paint WallPicture(const Theme& t, int stage) {
    Paint p(256, 128, t.horizon);
    p.VerticalBlend(0, 90, t.skyTop, t.horizon);
    // The row where the wall's top edge lies. Indoor walls have none: their h stays 0 below, and
    // the wall fill covers the whole picture.
    const float top = t.walls == WALLS_PANELS || t.walls == WALLS_WINDOWS ? 0 : 78;
    // What stands beyond: hills, dunes, mountains, a skyline, trees; repeating every 256 texels.
    for (int x = 0; x < 256; ++x) {
        // One full turn across the picture. The sines below use whole multiples of it, so the
        // outline ends at the height where it began and repeats without a step.
        const float a = float(x) / 256.0f * 6.2831853f;
        float h = 0;
        switch (t.walls) {
        case WALLS_FENCE:
            h = 18 + 8 * std::sin(a) + 5 * std::sin(3 * a + 1);
            break;
        case WALLS_BLOCKS:
            h = 22 + 14 * std::fabs(std::sin(2 * a)) + 6 * std::sin(5 * a);
            break;
        case WALLS_SKYLINE:
            // Integer division gives 18 neighbouring columns the same value, which makes
            // flat-roofed buildings 20 to 54 texels high.
            h = 20 + 34 * Hash(x / 18, 0, uint32_t(stage));
            break;
        case WALLS_TREES:
            h = 40 + 10 * std::fabs(std::sin(8 * a)) + 6 * std::sin(3 * a);
            break;
        case WALLS_COLONNADE:
            h = 10 + 6 * std::sin(2 * a);
            break;
        default:
            break;
        }
        if (h > 0) p.Rect(float(x), top - h, float(x + 1), top, t.far);
    }
    if (t.walls == WALLS_SKYLINE)
        for (int k = 0; k < 60; ++k) {
            const float x = Hash(k, 3, uint32_t(stage)) * 256, y = top - 4 - Hash(k, 4, uint32_t(stage)) * 40;
            // Keeps a lit window only if it is below its building's roof, using the same Hash call
            // as the outline above; change one and the other must follow. At a hash of 0.5 the
            // roof is at row 41, so a window at row 45 is painted and one at row 40 is dropped.
            if (y > top - 20 - 34 * Hash(int(x) / 18, 0, uint32_t(stage))) p.Rect(x, y, x + 3, y + 3, t.band);
        }
    switch (t.walls) {
    case WALLS_PANELS:
    case WALLS_WINDOWS:
        p.Rect(0, 0, 256, 128, t.wallBase);
        for (int k = 0; k < 4; ++k) {
            const float x = float(k) * 64;
            if (t.walls == WALLS_WINDOWS) {
                p.Rect(x + 8, 14, x + 56, 80, t.far);
                // The same six stars per window on every stage, as the seed is fixed at 9. The
                // ranges keep each one inside the pane: the furthest reaches x + 56 and row 78.
                for (int s = 0; s < 6; ++s)
                    p.Rect(x + 10 + Hash(k, s, 9) * 44, 16 + Hash(s, k, 9) * 60, x + 12 + Hash(k, s, 9) * 44,
                           18 + Hash(s, k, 9) * 60, 0xFFFFFFFF);
                p.Rect(x + 6, 12, x + 58, 14, t.wallTrim);
                p.Rect(x + 6, 80, x + 58, 82, t.wallTrim);
            } else {
                p.Rect(x + 4, 8, x + 60, 118, Shade(t.wallBase, 1.15f));
                p.Rect(x + 4, 60, x + 60, 63, t.wallTrim);
                p.Rect(x + 28, 20, x + 36, 48, Shade(t.wallTrim, 0.7f));
            }
            // A dark seam on each bay's left edge; the next bay, or the next copy of the picture,
            // supplies the right one.
            p.Rect(x, 0, x + 2, 128, Shade(t.wallBase, 0.6f));
        }
        p.Rect(0, 118, 256, 128, Shade(t.wallBase, 0.6f));
        break;
    case WALLS_COLONNADE:
        p.Rect(0, 78, 256, 128, t.wallBase);
        for (int k = 0; k < 4; ++k) {
            const float x = float(k) * 64 + 32;
            // A half-hidden ellipse over a rectangle of the same width gives a round-topped
            // opening.
            p.Ellipse(x, 96, 18, 20, Shade(t.far, 0.8f));
            p.Rect(x - 18, 96, x + 18, 128, Shade(t.far, 0.8f));
            p.Rect(x + 20, 70, x + 30, 128, Shade(t.wallBase, 1.1f));
        }
        // Painted last so that it covers the crowns of the arches, which reach up to row 76.
        p.Rect(0, 72, 256, 80, t.wallTrim);
        break;
    case WALLS_TREES:
        p.Rect(0, 78, 256, 128, Shade(t.far, 0.8f));
        for (int k = 0; k < 8; ++k) {
            // The shift is under 10 texels, so a trunk ends before 27 of its 32-texel slot and
            // neighbouring trunks cannot touch.
            const float x = float(k) * 32 + 8 + 10 * Hash(k, 5, uint32_t(stage));
            p.Rect(x, 50, x + 9, 128, t.wallBase);
            p.Ellipse(x + 4, 50, 18, 14, t.wallTrim);
        }
        break;
    default:
        // Fence, block and skyline walls share this base; the last two both get the brick courses.
        p.Rect(0, 78, 256, 128, t.wallBase);
        if (t.walls == WALLS_FENCE) {
            // Pickets start at row 70, eight rows above the wall's base, so the far view shows
            // between their tips.
            for (int k = 0; k < 16; ++k)
                p.Rect(float(k) * 16 + 2, 70, float(k) * 16 + 8, 128, t.wallTrim);
            p.Rect(0, 90, 256, 96, t.wallTrim);
        } else {
            for (int row = 0; row < 4; ++row)
                for (int k = 0; k < 9; ++k) {
                    // Odd courses shift left by half a brick, which is why there are nine per row:
                    // the ninth fills the 16 texels left open at the right edge.
                    const float x = float(k) * 32 - (row % 2 ? 16 : 0), y = 80 + float(row) * 12;
                    p.Rect(x + 1, y + 1, x + 31, y + 11,
                           Mix(t.wallBase, t.wallTrim, Hash(k, row, uint32_t(stage)) * 0.5f));
                }
        }
        break;
    }
    return p;
}

// The sky seen overhead (clouds, stars, a sunset's bands), or the ceiling's panels and lights.
Paint SkyPicture(const Theme& t, int stage) {
    Paint p(128, 128, t.skyTop);
    switch (t.sky) {
    case SKY_DAY:
    case SKY_DUSK:
        for (int k = 0; k < 14; ++k) {
            const float x = Hash(k, 7, uint32_t(stage)) * 128, y = Hash(k, 8, uint32_t(stage)) * 128;
            const uint32_t cloud = t.sky == SKY_DAY ? 0xFFF4F8FF : Mix(t.horizon, 0xFFFFFFFF, 0.3f);
            // Each cloud is drawn nine times, one picture width apart, so a part that crosses an
            // edge comes back on the opposite side. At x = 120 it spills to 136, and the copy at
            // -8 fills columns 0 to 8.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    p.Ellipse(x + 128.0f * float(dx), y + 128.0f * float(dy), 16, 7,
                              Mix(t.skyTop, cloud, 0.8f));
        }
        break;
    case SKY_NIGHT:
        for (int k = 0; k < 70; ++k) {
            const float x = Hash(k, 9, uint32_t(stage)) * 128, y = Hash(k, 10, uint32_t(stage)) * 128;
            // Every third star is two texels wide instead of one, and every fifth has the warmer
            // colour.
            p.Rect(x, y, x + 1 + float(k % 3 == 0), y + 1 + float(k % 3 == 0),
                   k % 5 ? 0xFFE0E8FF : 0xFFFFF0C0);
        }
        break;
    case SKY_CEILING:
        for (int k = 0; k <= 4; ++k) {
            p.Rect(float(k * 32 - 2), 0, float(k * 32 + 2), 128, Shade(t.skyTop, 1.6f));
            p.Rect(0, float(k * 32 - 2), 128, float(k * 32 + 2), Shade(t.skyTop, 1.6f));
        }
        // One row of lamps only; the texture's repeats across the ceiling supply the others.
        for (int k = 0; k < 4; ++k)
            p.Rect(float(k * 32 + 10), 12, float(k * 32 + 22), 20, Shade(t.horizon, 1.6f));
        break;
    case SKY_CANOPY:
        p.Grain(0.3f, uint32_t(stage));
        for (int k = 0; k < 30; ++k) {
            const float x = Hash(k, 11, uint32_t(stage)) * 128, y = Hash(k, 12, uint32_t(stage)) * 128;
            p.Ellipse(x, y, 4, 4, t.horizon);
        }
        break;
    }
    return p;
}

Paint PillarPicture(const Theme& t, int stage) {
    Paint p(64, 128, t.pillar);
    for (int k = 0; k < 4; ++k)
        p.Rect(float(k * 16 + 6), 0, float(k * 16 + 9), 128, Shade(t.pillar, 0.82f));
    p.Rect(0, 0, 64, 10, t.band);
    p.Rect(0, 118, 64, 128, t.band);
    p.Rect(0, 60, 64, 66, t.band);
    // Applied last so the bands are roughened too.
    p.Grain(0.1f, uint32_t(stage) + 40);
    return p;
}

Vec3 V(float x, float y, float z) {
    return {x, y, z};
}

void Panel(FigureMesh& m, uint32_t material, Vec3 bl, Vec3 tl, Vec3 tr, Vec3 br, UvRect uv) {
    m.Panel(0, material, bl, tl, tr, br, uv);
}

// The six inner faces of a box of half sizes (x, y, z), each its picture `wall` times (the
// floor and ceiling `across`); materials floor, walls, ceiling.
void Room(FigureMesh& m, float x, float y, float z, UvRect wall, UvRect across, uint32_t walls,
          uint32_t ceiling) {
    // Corners run bottom left, top left, top right, bottom right as seen by someone standing
    // inside and facing the wall; reversing them would mirror the picture and turn the face
    // outwards. The floor is left to the callers: StageModel lays nine pieces and StageWallModel a
    // single one.
    Panel(m, walls, V(-x, -y, z), V(-x, y, z), V(x, y, z), V(x, -y, z), wall);
    Panel(m, walls, V(x, -y, -z), V(x, y, -z), V(-x, y, -z), V(-x, -y, -z), wall);
    Panel(m, walls, V(-x, -y, -z), V(-x, y, -z), V(-x, y, z), V(-x, -y, z), wall);
    Panel(m, walls, V(x, -y, z), V(x, y, z), V(x, y, -z), V(x, -y, -z), wall);
    Panel(m, ceiling, V(x, y, -z), V(x, y, z), V(-x, y, z), V(-x, y, -z), across);
}
} // namespace

// The stage number does not affect the shape: only the half extents h and the texture names
// derived from `name` do. The cuts at -50 and 50 are in rising order only if h[0] and h[2] are
// above 50.
std::vector<uint8_t> StageModel(int stage, const std::string& name, const float h[3]) {
    (void)stage;
    FigureMesh m({"Root"});
    const float x = h[0], y = h[1], z = h[2];
    // The ground in nine pieces, the middle one marked; textures laid every 50 units.
    const float cut[4] = {-x, -50, 50, x}, cutZ[4] = {-z, -50, 50, z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float x0 = cut[i], x1 = cut[i + 1], z0 = cutZ[j], z1 = cutZ[j + 1];
            const bool middle = i == 1 && j == 1;
            // Texture coordinates come from the position in the arena, so the pattern runs on from
            // piece to piece. With x = 200 the left pieces span -4 to -1 and the right ones 1 to
            // 4. The middle piece shows its own picture exactly once.
            const UvRect uv = middle ? UvRect{0, 0, 1, 1} : UvRect{x0 / 50, -z1 / 50, x1 / 50, -z0 / 50};
            Panel(m, middle ? 4 : 0, V(x0, -y, z0), V(x0, -y, z1), V(x1, -y, z1), V(x1, -y, z0), uv);
        }
    // Walls, each four textures wide; the sky or ceiling overhead.
    Room(m, x, y, z, {0, 0, 4, 1}, {0, 0, 3, 3}, 1, 2);
    // Eight pillars where the collision model has them, a cap on each.
    const Vec3 pillar = V(x * 0.05f, y * 0.6f, z * 0.05f);
    // Pillars stand 45 degrees apart on an ellipse at 0.6 of the half extents. The centre height
    // is chosen to put the foot on the floor: for y = 100 the half height is 60 and the centre
    // -40, so a pillar runs from -100 to 20. The cap is centred on that top and is 15% wider.
    for (int i = 0; i < 8; ++i) {
        const float angle = float(i) * 0.785398f;
        const Vec3 at = V(0.6f * x * std::cos(angle), pillar.y - y, 0.6f * z * std::sin(angle));
        m.Box(0, 3, at, pillar, {0, 0, 1, 2});
        m.Box(0, 3, at + V(0, pillar.y, 0), V(pillar.x * 1.15f, 2.5f, pillar.z * 1.15f), {0, 0, 1, 0.1f});
    }
    m.SetEmissive(0);
    // Names are listed in material order, so the index used for a face above is also the index of
    // its picture.
    std::vector<std::string> textures;
    for (uint32_t k = 0; k < kStageMaterials; ++k)
        textures.push_back(TextureName(name, k));
    return XWriteBinary(StaticModelData(m.Finish("Arena", textures, {})));
}

// Material numbers are those StageModel gives its faces; 4 and anything above it yield the centre
// picture.
std::vector<uint8_t> StagePicture(int stage, uint32_t material) {
    const Theme& t = ThemeOf(stage);
    switch (material) {
    case 0:
        return Dds(GroundPicture(t, stage));
    case 1:
        return Dds(WallPicture(t, stage));
    case 2:
        return Dds(SkyPicture(t, stage));
    case 3:
        return Dds(PillarPicture(t, stage));
    default:
        return Dds(CentrePicture(t, stage));
    }
}

StageWeather StageLight(int stage) {
    const Theme& t = ThemeOf(stage);
    StageWeather w{};
    // The table's directions are not unit length: {-0.5, -0.6, 0.5} has length 0.93 and becomes
    // about {-0.54, -0.65, 0.54}.
    const Vec3 d = Normalised(V(t.light[0], t.light[1], t.light[2]));
    w.lightDirection[0] = d.x, w.lightDirection[1] = d.y, w.lightDirection[2] = d.z;
    w.diffuse = Mix(0xFFFFFFFF, t.horizon, 0.2f);
    w.ambient = Mix(0xFF404040, t.skyTop, 0.25f);
    // The same colour the wall picture's sky fades to, so distant fog matches the backdrop.
    w.fog = t.horizon;
    return w;
}

// Composes the view in a canvas of its own, then copies it to the rectangle from (x0, y0) up to
// but not including (x1, y1).
void PaintStageView(std::vector<uint32_t>& pixels, uint32_t width, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1, int stage) {
    const Theme& t = ThemeOf(stage);
    // An empty or reversed rectangle counts as one pixel, which keeps the divisions by width and
    // height away from zero.
    const uint32_t w = uint32_t(std::max(1, x1 - x0)), h = uint32_t(std::max(1, y1 - y0));
    Paint view(w, h, t.skyTop);
    // The far wall across the middle, the ground below it in perspective, the sky above.
    const Paint wall = WallPicture(t, stage), ground = GroundPicture(t, stage), sky = SkyPicture(t, stage);
    // For a view 200 high, the sky takes rows 0 to 39, the wall 40 to 109 and the ground the rest.
    const float horizon = float(h) * 0.55f, wallTop = float(h) * 0.2f;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float fy = float(y) + 0.5f, fx = float(x) + 0.5f;
            uint32_t c;
            if (fy < wallTop) {
                // The 128 here and the 256 for the wall are the row widths of those pictures, so
                // they must change along with the sizes set in SkyPicture, GroundPicture and
                // WallPicture.
                c = sky.pixels[size_t(uint32_t(fy * 3) % 128) * 128 + uint32_t(fx * 2) % 128];
            } else if (fy < horizon) {
                // The fraction stays below 1, so scaling by 127 keeps the row inside the wall's
                // 128.
                const uint32_t v = uint32_t((fy - wallTop) / (horizon - wallTop) * 127);
                c = wall.pixels[size_t(v) * 256 + uint32_t(fx / float(w) * 512) % 256];
            } else {
                // Runs from about 0.05 at the horizon to 1.05 at the bottom; the added 0.05 keeps
                // the divisions below finite.
                const float depth = (fy - horizon) / (float(h) - horizon) + 0.05f;
                // Dividing by depth crowds the texture together towards the horizon: gz falls from
                // about 320 there to 15 at the bottom edge.
                const float gz = 1.0f / depth * 16, gx = (fx - float(w) / 2) / depth * 0.5f;
                // gx is negative left of the middle, and fabs alone would mirror the pattern
                // there, so 1000 is added first. fabs then covers very wide views, since
                // converting a negative float to unsigned is undefined.
                c = ground.pixels[size_t(uint32_t(std::fabs(gz)) % 128) * 128 +
                                  uint32_t(std::fabs(gx + 1000)) % 128];
                // The factor grows from about 0.07 at the horizon to its cap of 1 at depth 0.71,
                // so far ground fades into the horizon colour.
                c = Mix(t.horizon, c, std::min(1.0f, depth * 1.4f));
            }
            view.pixels[size_t(y) * w + x] = c;
        }
    // Two pillars in the view.
    for (int k = 0; k < 2; ++k) {
        // The feet end at 72% of the height, below the horizon at 55%, so the pillars stand on the
        // ground.
        const float px = float(w) * (k ? 0.78f : 0.18f);
        view.Rect(px - float(w) * 0.035f, float(h) * 0.3f, px + float(w) * 0.035f, float(h) * 0.72f,
                  t.pillar);
        view.Rect(px - float(w) * 0.04f, float(h) * 0.28f, px + float(w) * 0.04f, float(h) * 0.32f, t.band);
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const int32_t tx = x0 + int32_t(x), ty = y0 + int32_t(y);
            // Clips pixel by pixel. Without the width test a pixel past the right edge would land
            // at the start of the next row; the height is not passed in, so the buffer's size
            // bounds the rows.
            if (tx >= 0 && ty >= 0 && uint32_t(tx) < width && size_t(ty) * width + size_t(tx) < pixels.size())
                pixels[size_t(ty) * width + size_t(tx)] = view.pixels[size_t(y) * w + x];
        }
}

std::vector<uint8_t> StageWallModel(const std::string& name) {
    FigureMesh m({"Root"});
    // The six faces of the box seen from inside, the picture laid 8 times along each.
    Room(m, 1, 1, 1, {0, 0, 8, 4}, {0, 0, 8, 8}, 0, 0);
    // The floor, which Room leaves out; it uses the same single material as the other faces.
    Panel(m, 0, V(-1, -1, -1), V(-1, -1, 1), V(1, -1, 1), V(1, -1, -1), {0, 0, 8, 8});
    m.SetEmissive(0);
    return XWriteBinary(StaticModelData(m.Finish("Wall", {TextureName(name, 0)}, {})));
}

std::vector<uint8_t> StageWallPicture() {
    // A grid of light: bright lines and crossings on black, which adds nothing to the view.
    Paint p(64, 64, 0xFF000000);
    // Lines sit at 0 and 32 with none at 64, because the next copy of the picture begins with its
    // own; the spacing stays even across seams.
    for (int k = 0; k < 2; ++k) {
        p.Rect(float(k * 32), 0, float(k * 32 + 2), 64, 0xFF40C8FF);
        p.Rect(0, float(k * 32), 64, float(k * 32 + 2), 0xFF40C8FF);
    }
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            p.Ellipse(float(k * 32 + 1), float(j * 32 + 1), 4, 4, 0xFFC0F0FF);
    return Dds(p);
}
