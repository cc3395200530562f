/*
 * Paints a square picture for an effect, shot or obstacle entry from nothing but the words in its
 * name. EffectPicture lowers the name once, then ColourOf and ShapeOf search it separately, so the
 * colour of one word can meet the shape of another. The chosen shape is painted over an opaque
 * canvas, dimmed unless it is plating, and handed to the DXT encoder. No state is kept between
 * calls, so the same name and size give the same picture.
 */
#include "tools/sample_content/effect_art.h"
#include "tools/sample_content/dxt_encoder.h"
#include "tools/sample_content/figure_paint.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
bool StartsWith(const std::string& s, const char* head) {
    return s.rfind(head, 0) == 0;
}

// The cast matters: tolower is undefined for a negative char other than EOF, which a byte above
// 127 may be.
std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Has(const std::string& lower, const char* word) {
    return lower.find(word) != std::string::npos;
}

enum Shape { SHAPE_GLOW, SHAPE_RING, SHAPE_SPARK, SHAPE_SMOKE, SHAPE_BEAM, SHAPE_PLATING };

// The first match wins, so a name with both "ring" and "damage" is a ring. The words are sought in
// the whole path: an entry in a Shot folder holds "shot" and becomes a beam at the latest, never a
// glow.
Shape ShapeOf(const std::string& n) {
    if (Has(n, "stage_obstacle")) return SHAPE_PLATING;
    if (Has(n, "smoke") || Has(n, "dust") || Has(n, "move")) return SHAPE_SMOKE;
    if (Has(n, "sonicboom") || Has(n, "circle") || Has(n, "ring") || Has(n, "wall") || Has(n, "guard") ||
        Has(n, "maho") || Has(n, "settling"))
        return SHAPE_RING;
    if (Has(n, "spark") || Has(n, "damage") || Has(n, "flash") || Has(n, "splinter") || Has(n, "kiseki"))
        return SHAPE_SPARK;
    if (Has(n, "beem") || Has(n, "beam") || Has(n, "trace") || Has(n, "wind") || Has(n, "dash") ||
        Has(n, "spiral") || Has(n, "shot"))
        return SHAPE_BEAM;
    return SHAPE_GLOW;
}

// The colour an effect's name calls for; otherwise one of a few bright colours by the name.
uint32_t ColourOf(const std::string& n) {
    if (Has(n, "fire") || Has(n, "exprojion") || Has(n, "explo") || Has(n, "damage")) return 0xFFFF8030;
    if (Has(n, "ice") || Has(n, "aqua") || Has(n, "water")) return 0xFF60D8FF;
    if (Has(n, "dark") || Has(n, "morvanth")) return 0xFFB050FF;
    if (Has(n, "guard") || Has(n, "wall")) return 0xFF60A0FF;
    if (Has(n, "charge") || Has(n, "aura") || Has(n, "flash")) return 0xFFFFF0A0;
    if (Has(n, "smoke") || Has(n, "dust") || Has(n, "move")) return 0xFFB0A898;
    if (Has(n, "wind") || Has(n, "glendy")) return 0xFFA0FFC0;
    static const uint32_t bright[] = {0xFFFF70B0, 0xFF70C0FF, 0xFFFFD050, 0xFF80FF90, 0xFFC080FF, 0xFFFF9050};
    // An FNV-1a hash of the lowered path, wrapping at 32 bits, keeps a name's colour the same from
    // run to run.
    uint32_t h = 2166136261u;
    for (unsigned char c : n)
        h = (h ^ c) * 16777619u;
    return bright[h % 6];
}

uint32_t Scaled(uint32_t rgb, float k) {
    return Mix(0xFF000000, rgb, std::clamp(k, 0.0f, 1.0f));
}
} // namespace

// The prefixes are matched with their capitals and backslashes, before any lowering. EffectPicture
// does not repeat this test and paints whatever name it gets.
bool IsEffectPicture(const std::string& entry) {
    return StartsWith(entry, "Effect\\") || StartsWith(entry, "Texture\\Shot\\") ||
           StartsWith(entry, "Model\\Shot\\") || StartsWith(entry, "Model\\Stage\\Stage_Obstacle");
}

std::vector<uint8_t> EffectPicture(const std::string& entry, uint32_t size) {
    const std::string n = Lower(entry);
    const uint32_t colour = ColourOf(n);
    const float s = float(size), c = s / 2;
    Paint p(size, size, 0xFF000000);
    switch (ShapeOf(n)) {
    case SHAPE_PLATING:
        p = Paint(size, size, 0xFF707880);
        p.Rect(s * 0.06f, s * 0.06f, s * 0.94f, s * 0.94f, 0xFF8A929C);
        p.Line(s * 0.1f, s * 0.1f, s * 0.9f, s * 0.9f, s * 0.08f, 0xFF60666E);
        p.Line(s * 0.9f, s * 0.1f, s * 0.1f, s * 0.9f, s * 0.08f, 0xFF60666E);
        p.Rect(0, 0, s, s * 0.05f, 0xFFE0B030);
        p.Rect(0, s * 0.95f, s, s, 0xFFE0B030);
        break;
    case SHAPE_SMOKE:
        for (int k = 0; k < 5; ++k) {
            // 1.2566 is a fifth of a full turn. The puffs reach 0.16 + 0.26 = 0.42 of the size
            // from the centre, so the border stays black.
            const float a = 1.2566f * float(k);
            p.Ellipse(c + s * 0.16f * std::cos(a), c + s * 0.16f * std::sin(a), s * 0.26f, s * 0.26f,
                      Scaled(colour, 0.35f));
        }
        p.Ellipse(c, c, s * 0.28f, s * 0.28f, Scaled(colour, 0.55f));
        break;
    case SHAPE_RING:
        for (int k = 0; k < 8; ++k) {
            // The radius shrinks from 0.46 to 0.25 of the size while the brightness falls from 1.0
            // to 0.16, so the ring is sharp outside and fades inward.
            const float r = s * (0.46f - 0.03f * float(k));
            p.Ring(c, c, r, r, s * 0.035f, Scaled(colour, 1.0f - 0.12f * float(k)));
        }
        break;
    case SHAPE_SPARK:
        for (int k = 0; k < 8; ++k) {
            // Eighth turns: the even rays, along the axes, are long and the diagonal ones short.
            const float a = 0.7854f * float(k), len = k % 2 ? 0.3f : 0.47f;
            p.Line(c, c, c + s * len * std::cos(a), c + s * len * std::sin(a), s * 0.06f,
                   Scaled(colour, 0.8f));
        }
        p.Ellipse(c, c, s * 0.14f, s * 0.14f, Mix(colour, 0xFFFFFFFF, 0.6f));
        break;
    case SHAPE_BEAM:
        // Bright along the middle of its width, fading to the sides; a lighter core.
        for (uint32_t x = 0; x < size; ++x) {
            const float across = 1.0f - std::fabs(float(x) + 0.5f - c) / c;
            p.Rect(float(x), 0, float(x + 1), s,
                   Scaled(Mix(colour, 0xFFFFFFFF, across * across * 0.6f), across));
        }
        break;
    case SHAPE_GLOW:
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
                // Without the clamp the corners would light up again: there d is about 1.41, and
                // squaring the negative k would give a positive brightness.
                const float k = std::clamp(1.0f - d, 0.0f, 1.0f);
                p.Put(int32_t(x), int32_t(y), Scaled(Mix(colour, 0xFFFFFFFF, k * k * 0.5f), k * k * 0.9f));
            }
        break;
    }
    // Effects add their light, many at a time: none is brighter than a little over half.
    if (ShapeOf(n) != SHAPE_PLATING)
        for (uint32_t& px : p.pixels)
            px = Scaled(px, 0.6f);
    // The size must be a multiple of 4, because the encoder reads whole 4x4 blocks.
    return EncodeDxtDds(size, size, p.pixels);
}
