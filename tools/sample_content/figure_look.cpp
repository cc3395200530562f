#include "tools/sample_content/figure_look.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint32_t C(uint32_t rgb) {
    return 0xFF000000u | rgb;
}

// skin, hair, eyes; cloth, cloth2, trim; gear, accent, metal; shoulders, hips, bulk, head; hair,
// headwear, lower body, back, pads, eye shape, weapon.
const FigureLook kLooks[] = {
    // 0: a mage in white and pink with twin tails and a wand.
    {C(0xF6D2B8), C(0xE8709A), C(0x3878E0), C(0xF2F0F8), C(0xD04A80), C(0xE8B840), C(0x504058),
     C(0xFF8CC0), C(0xD8DCE8), 0.92f,       1.0f,        0.92f,       1.05f,       HAIR_TWINTAILS,
     HEAD_NONE,   LOWER_SKIRT, BACK_NONE,   false,       0,           WEAPON_WAND},
    // 1: a gunner in black and red, long fair hair, a long coat and a rifle.
    {C(0xF2CDB0), C(0xF0D060), C(0xC02828), C(0x2C2C34), C(0xB82C2C), C(0xF0D040), C(0x202024),
     C(0xE04040), C(0x9098A8), 1.0f,        0.95f,       1.0f,        1.0f,        HAIR_LONG,
     HEAD_NONE,   LOWER_COAT,  BACK_NONE,   false,       0,           WEAPON_RIFLE},
    // 2: a sealer in green robes, a pointed hat, a cape and a staff.
    {C(0xE8C09C), C(0x2E4A30), C(0x40A060), C(0x3A7A50), C(0x7A5A38), C(0xE0D070), C(0x4A3A28),
     C(0x2C6040), C(0xB8A070), 1.05f,       1.0f,        1.0f,        1.0f,        HAIR_SHORT,
     HEAD_HAT,    LOWER_COAT,  BACK_CAPE,   false,       1,           WEAPON_STAFF},
    // 3: a broad brawler in orange with red spiky hair, a headband, a scarf and gauntlets.
    {C(0xD89C70), C(0xC83020), C(0x803010), C(0xE08020), C(0x283C70), C(0xF8F0E0), C(0x383838),
     C(0xF04030), C(0x707880), 1.3f,        1.05f,       1.25f,       0.95f,       HAIR_SPIKY,
     HEAD_BAND,   LOWER_PANTS, BACK_SCARF,  true,        1,           WEAPON_CLAW},
    // 4: a bit pilot in teal and white under a visor, with a pack of bits and a cannon.
    {C(0xF0D0B8), C(0x80C8F0), C(0x20C0E0), C(0xE8F4F4), C(0x208888), C(0x30E0D0),  C(0x304850),
     C(0x40D8C8), C(0xC8D0D8), 0.95f,       0.95f,       0.95f,       1.0f,         HAIR_BOB,
     HEAD_VISOR,  LOWER_PANTS, BACK_PACK,   false,       2,           WEAPON_CANNON},
    // 5: a witch in purple and black, a wide hat, long violet hair and a book.
    {C(0xF4DCCC), C(0x8040C0), C(0xA020A0), C(0x40205A), C(0x181820), C(0xC090F0), C(0x282030),
     C(0x9050D0), C(0xB0A0C0), 0.9f,        1.05f,       0.9f,        1.0f,        HAIR_LONG,
     HEAD_HAT,    LOWER_SKIRT, BACK_NONE,   false,       1,           WEAPON_BOOK},
    // 6: a knight in steel blue with a helmet, pads, a red cape and a sword.
    {C(0xE8C4A4), C(0x604030), C(0x405070), C(0x3C5A8C), C(0x9AA4B4), C(0xE8D8A0), C(0x5A606C),
     C(0xB82828), C(0xD0D8E0), 1.2f,        1.0f,        1.1f,        1.0f,        HAIR_SHORT,
     HEAD_HELMET, LOWER_PANTS, BACK_CAPE,   true,        0,           WEAPON_SWORD},
    // 7: an archer in forest green and brown with a ponytail, a cloak and a bow.
    {C(0xF0C8A0), C(0x8A5030), C(0x308040), C(0x4A6A30), C(0x8A6A40), C(0xD8C890), C(0x5A4028),
     C(0x3A5A28), C(0xA08860), 0.95f,       1.0f,        0.95f,       1.0f,        HAIR_PONYTAIL,
     HEAD_NONE,   LOWER_PANTS, BACK_CAPE,   false,       1,           WEAPON_BOW},
    // 8: a fist fighter in red with a black bun and a war fan.
    {C(0xF4D4BC), C(0x202028), C(0x603020), C(0xC82838), C(0xF0E8D8), C(0xF0C040), C(0x302828),
     C(0xF0B030), C(0xC0A040), 0.9f,        1.0f,        0.9f,        1.0f,        HAIR_BUN,
     HEAD_NONE,   LOWER_PANTS, BACK_NONE,   false,       1,           WEAPON_FAN},
    // 9: a swordsman in navy and white, a white crest of hair, a horned helm and a long blade.
    {C(0xE0B894), C(0xF0F0F0), C(0x802020), C(0x202848), C(0xE8E8F0), C(0xC83030),  C(0x181C28),
     C(0xC83030), C(0xE0E4EC), 1.1f,        1.0f,        1.0f,        1.0f,         HAIR_CREST,
     HEAD_HORNS,  LOWER_COAT,  BACK_NONE,   true,        1,           WEAPON_KATANA},
    // 10: a horned beast of a fighter, grey and tan, with a tail and a hammer.
    {C(0xB08050), C(0x707070), C(0xF0C020), C(0x6A5A48), C(0x403830), C(0xD0A040),  C(0x302820),
     C(0x807060), C(0x8890A0), 1.4f,        1.15f,       1.35f,       0.95f,        HAIR_SPIKY,
     HEAD_HORNS,  LOWER_PANTS, BACK_TAIL,   true,        1,           WEAPON_HAMMER},
    // 11: a gunslinger in a navy coat with silver hair, a cap and a pistol.
    {C(0xF0D0B4), C(0xC8CCD8), C(0x2060C0), C(0x283870), C(0xE0E0E0), C(0x50A0F0),  C(0x202430),
     C(0x3070D0), C(0xA8B0C0), 1.0f,        0.95f,       1.0f,        1.0f,         HAIR_SHORT,
     HEAD_VISOR,  LOWER_COAT,  BACK_NONE,   false,       1,           WEAPON_PISTOL},
    // 12: a lancer in silver and blue with a helmet, pads, a blue cape and a lance.
    {C(0xF0CCA8), C(0xD0A040), C(0x2040A0), C(0xC0C8D4), C(0x2848A0), C(0xF0D060), C(0x606878),
     C(0x2850B8), C(0xE0E6F0), 1.2f,        1.0f,        1.1f,        1.0f,        HAIR_SHORT,
     HEAD_HELMET, LOWER_PANTS, BACK_CAPE,   true,        0,           WEAPON_LANCE},
    // 13: the mage armoured: dark violet and silver, a tiara, wings of bits and a gun blade.
    {C(0xF6D2B8), C(0xE8709A), C(0x8030E0), C(0x482858), C(0xC0C4D0), C(0xF0C850),    C(0x303040),
     C(0xC060FF), C(0xD8DCE8), 1.0f,        1.0f,        1.0f,        1.05f,          HAIR_TWINTAILS,
     HEAD_CROWN,  LOWER_SKIRT, BACK_WINGS,  true,        0,           WEAPON_GUNBLADE},
    // 14: a summoner in a white and gold hooded robe with a scythe.
    {C(0xE8C8B0), C(0x905030), C(0x906020), C(0xF0ECE0), C(0xC8A040), C(0x8A2030),  C(0x6A5030),
     C(0xD0B050), C(0xB8B0A0), 1.0f,        1.1f,        1.05f,       1.0f,         HAIR_SHORT,
     HEAD_HOOD,   LOWER_COAT,  BACK_NONE,   false,       1,           WEAPON_SCYTHE},
    // 15: a spear fighter in yellow and orange with a ponytail and a headband.
    {C(0xF4D0B0), C(0xB05A20), C(0x40A040), C(0xF0B820), C(0xE06020), C(0x3050A0), C(0x503820),
     C(0xF08030), C(0xC0C0C8), 0.95f,       1.0f,        0.95f,       1.0f,        HAIR_PONYTAIL,
     HEAD_BAND,   LOWER_SKIRT, BACK_NONE,   false,       0,           WEAPON_SPEAR},
    // 16: the gunner armoured: black and crimson plates, a visor, a pack and a great sword.
    {C(0xF2CDB0), C(0xF0D060), C(0xF04040), C(0x383840), C(0x901C28),
     C(0xF0A030), C(0x202024), C(0xE04040), C(0xB0B8C8), 1.25f,
     1.0f,        1.2f,        1.0f,        HAIR_LONG,   HEAD_VISOR,
     LOWER_PANTS, BACK_PACK,   true,        2,           WEAPON_GREATSWORD},
    // 17: a small fairy in leaf green with wings and a wand.
    {C(0xF8E0CC), C(0x60C040), C(0x209060), C(0x90D060), C(0xF8F0A0), C(0xF080C0), C(0x507030),
     C(0xC0F0FF), C(0xE0E8F0), 0.85f,       0.9f,        0.85f,       1.1f,        HAIR_BOB,
     HEAD_CROWN,  LOWER_SKIRT, BACK_WINGS,  false,       0,           WEAPON_WAND},
    // 18: a dancer in orange and teal with long hair, a scarf and a ring blade.
    {C(0xD8A880), C(0xE86020), C(0x208080), C(0x20A0A0), C(0xF08040), C(0xF8E060),   C(0x603020),
     C(0xF06040), C(0xF0D060), 0.9f,        1.0f,        0.9f,        1.0f,          HAIR_LONG,
     HEAD_BAND,   LOWER_SKIRT, BACK_SCARF,  false,       1,           WEAPON_CHAKRAM},
    // 19: a northern axe fighter in brown and fur with a helmet.
    {C(0xE8B890), C(0xC08040), C(0x4060A0), C(0x6A4A30), C(0xA09070), C(0xE0E0E0), C(0x3A2A20),
     C(0x905030), C(0x909098), 1.3f,        1.1f,        1.3f,        1.0f,        HAIR_LONG,
     HEAD_HORNS,  LOWER_PANTS, BACK_CAPE,   true,        1,           WEAPON_AXE},
    // 20: the mage transformed: white and gold, winged, a crown and a great cannon.
    {C(0xF8DCC8), C(0xFFB0D0), C(0xF0C020), C(0xF8F4FF), C(0xE8C040), C(0xFF60B0),  C(0xB0A080),
     C(0xFFE080), C(0xF0F0F8), 1.05f,       1.0f,        1.0f,        1.05f,        HAIR_LONG,
     HEAD_CROWN,  LOWER_SKIRT, BACK_WINGS,  true,        0,           WEAPON_CANNON},
    // 21: the summoner's spirit, pale blue in a dark teal hood, with a book.
    {C(0xB0D8F0), C(0x406080), C(0x60F0F0), C(0x1C4850), C(0x3890A0), C(0x90F0E0), C(0x203038),
     C(0x60E0E0), C(0xA0C8D0), 1.0f,        1.05f,       1.0f,        1.0f,        HAIR_SHORT,
     HEAD_HOOD,   LOWER_COAT,  BACK_NONE,   false,       1,           WEAPON_BOOK},
};

// The spear fighter's other forms (records 22 to 26): other colours and weapons; the last
// three are the first three in the glow of a burst, winged.
struct FormLook {
    int record, base;
    uint32_t cloth, cloth2, hair, accent;
    WeaponKind weapon;
    bool burst;
};
const FormLook kForms[] = {
    {22, 15, C(0x3A8A40), C(0x88C048), C(0x2E5A20), C(0x60D040), WEAPON_AXE, false},
    {23, 15, C(0x3050B0), C(0x70A0F0), C(0x203870), C(0x60B0FF), WEAPON_WAND, false},
    {24, 15, C(0xFFD840), C(0xFF8040), C(0xF07030), C(0xFFF080), WEAPON_SPEAR, true},
    {25, 22, C(0x60D060), C(0xC0F080), C(0x60A040), C(0xC0FF80), WEAPON_AXE, true},
    {26, 23, C(0x6080FF), C(0xA0D0FF), C(0x4060C0), C(0xC0E0FF), WEAPON_WAND, true},
};

FigureLook MakeForm(const FormLook& f) {
    FigureLook l = kLooks[f.base == 15 ? 15 : 15];
    l.cloth = f.cloth, l.cloth2 = f.cloth2, l.hair = f.hair, l.accent = f.accent, l.weapon = f.weapon;
    if (f.record == 22 || f.record == 25) l.hairStyle = HAIR_SPIKY, l.shoulders = 1.1f, l.bulk = 1.1f;
    if (f.record == 23 || f.record == 26) l.hairStyle = HAIR_BOB, l.headwear = HEAD_HAT;
    if (f.burst) l.back = BACK_WINGS, l.trim = C(0xFFFFFF), l.pads = true;
    return l;
}

// A colour turned round the hue wheel by a third (k = 1), two thirds (2), or darkened (3).
uint32_t Rescheme(uint32_t argb, int k) {
    const uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    if (k == 1) return 0xFF000000u | g << 16 | b << 8 | r;
    if (k == 2) return 0xFF000000u | b << 16 | r << 8 | g;
    if (k == 3) return Shade(argb, 0.55f);
    return argb;
}

void EyePair(Paint& p, float x0, float y0, float x1, float y1, const FigureLook& look, int eyes) {
    const float w = x1 - x0, h = y1 - y0;
    const float ey = y0 + 0.56f * h, ew = 0.12f * w, eh = (look.eyeShape == 1 ? 0.05f : 0.08f) * h;
    const uint32_t line = Shade(look.hair, 0.35f);
    // Brows.
    for (int s = -1; s <= 1; s += 2) {
        const float cx = x0 + (0.5f + 0.2f * float(s)) * w;
        p.Line(cx - ew * 0.9f, ey - eh - 0.07f * h - (s < 0 ? 0 : 0.01f * h), cx + ew * 0.9f,
               ey - eh - 0.08f * h + (s < 0 ? 0.01f * h : 0), std::fmax(1.0f, 0.025f * h),
               Shade(look.hair, 0.6f));
    }
    if (look.eyeShape == 2) {
        // A visor band across both eyes with a glowing slit.
        p.Rect(x0 + 0.08f * w, ey - 1.6f * eh, x1 - 0.08f * w, ey + 1.3f * eh, Shade(look.trim, 0.45f));
        p.Rect(x0 + 0.12f * w, ey - 0.35f * eh, x1 - 0.12f * w, ey + 0.35f * eh, Shade(look.eyes, 1.5f));
        return;
    }
    for (int s = -1; s <= 1; s += 2) {
        const float cx = x0 + (0.5f + 0.2f * float(s)) * w;
        if (eyes == 2) {
            p.Line(cx - ew, ey, cx + ew, ey, std::fmax(1.0f, 0.03f * h), line);
            continue;
        }
        p.Ellipse(cx, ey, ew, eh, 0xFFFFFFFF);
        p.Ellipse(cx + 0.01f * w * float(-s), ey + 0.1f * eh, ew * 0.62f, eh * 0.95f, look.eyes);
        p.Ellipse(cx + 0.01f * w * float(-s), ey + 0.1f * eh, ew * 0.3f, eh * 0.5f, 0xFF101018);
        p.Ellipse(cx - ew * 0.25f, ey - eh * 0.35f, std::fmax(0.6f, ew * 0.16f), std::fmax(0.6f, eh * 0.22f),
                  0xFFFFFFFF);
        if (eyes == 1) p.Rect(cx - ew * 1.1f, ey - eh * 1.2f, cx + ew * 1.1f, ey, look.skin);
        p.Line(cx - ew * 1.05f, eyes == 1 ? ey : ey - eh * 0.8f, cx + ew * 1.05f,
               eyes == 1 ? ey : ey - eh * 0.8f, std::fmax(1.0f, 0.028f * h), line);
    }
}

// Eyes, brows, nose, mouth and cheeks in the face box (its top is the hairline).
void FaceFeatures(Paint& p, float x0, float y0, float x1, float y1, const FigureLook& look, int eyes) {
    const float w = x1 - x0, h = y1 - y0;
    p.Ellipse(x0 + 0.24f * w, y0 + 0.72f * h, 0.07f * w, 0.035f * h, Mix(look.skin, C(0xF08080), 0.35f));
    p.Ellipse(x0 + 0.76f * w, y0 + 0.72f * h, 0.07f * w, 0.035f * h, Mix(look.skin, C(0xF08080), 0.35f));
    EyePair(p, x0, y0, x1, y1, look, eyes);
    p.Line(x0 + 0.5f * w, y0 + 0.66f * h, x0 + 0.52f * w, y0 + 0.72f * h, std::fmax(1.0f, 0.02f * h),
           Shade(look.skin, 0.78f));
    p.Line(x0 + 0.43f * w, y0 + 0.83f * h, x0 + 0.57f * w, y0 + 0.83f * h, std::fmax(1.0f, 0.03f * h),
           Mix(Shade(look.skin, 0.5f), C(0xA02030), 0.5f));
}

// The fringe over the forehead, its lower edge by the hair style, over the top `depth` of the
// box.
void Fringe(Paint& p, float x0, float y0, float x1, float depth, const FigureLook& look) {
    const float w = x1 - x0;
    std::vector<PaintPoint> pts = {{x0, y0}, {x1, y0}, {x1, y0 + depth * 1.2f}};
    const int teeth = look.hairStyle == HAIR_SPIKY ? 5 : look.hairStyle == HAIR_BOB ? 1 : 3;
    for (int k = teeth; k >= 0; --k) {
        const float x = x0 + w * float(k) / float(teeth);
        const float low = look.hairStyle == HAIR_CREST ? 0.45f : look.hairStyle == HAIR_BOB ? 0.95f : 0.7f;
        pts.push_back({x, y0 + depth * (k % 2 == 0 ? low : 1.05f)});
    }
    pts.push_back({x0, y0 + depth * 1.2f});
    p.Polygon(pts, look.hair);
    p.Line(x0 + 0.3f * w, y0 + depth * 0.25f, x0 + 0.45f * w, y0 + depth * 0.35f,
           std::fmax(1.0f, depth * 0.08f), Shade(look.hair, 1.35f));
}

std::vector<uint32_t> Finish(Paint& p) {
    return std::move(p.pixels);
}
} // namespace

const FigureLook& CharacterLook(int record) {
    static std::vector<FigureLook> all;
    if (all.empty()) {
        all.assign(std::begin(kLooks), std::end(kLooks));
        for (const FormLook& f : kForms)
            all.push_back(MakeForm(f));
    }
    return all[record >= 0 && size_t(record) < all.size() ? size_t(record) : 0];
}

WeaponKind FormWeapon(int record, int row) {
    const WeaponKind own = CharacterLook(record).weapon;
    if (row < 3) return own;
    static const WeaponKind others[] = {WEAPON_SPEAR, WEAPON_CANNON, WEAPON_GREATSWORD, WEAPON_BOW};
    WeaponKind k = others[size_t(row - 3) % 4];
    return k == own ? WEAPON_SCYTHE : k;
}

FigureLook SchemeColours(const FigureLook& look, int scheme) {
    // The other schemes: the two cloths swapped; both turned round the hue wheel; a dark suit.
    FigureLook l = look;
    if (scheme == 1) {
        l.cloth = look.cloth2, l.cloth2 = look.cloth;
    } else if (scheme == 2) {
        l.cloth = Rescheme(look.cloth2, 1), l.cloth2 = Rescheme(look.cloth, 1),
        l.trim = Rescheme(look.trim, 1);
    } else if (scheme == 3) {
        l.cloth = Shade(look.cloth, 0.45f), l.cloth2 = Shade(look.cloth2, 0.6f),
        l.trim = Shade(look.trim, 1.3f);
    }
    if (scheme > 0) l.accent = Rescheme(look.accent, scheme);
    return l;
}

std::vector<uint32_t> PaintClothes(const FigureLook& look, uint32_t size) {
    Paint p(size, size, look.cloth);
    const float s = float(size), q = s / 2;
    // Torso front: a collar, an emblem on the chest, a belt with its buckle.
    p.Polygon({{q * 0.3f, 0}, {q * 0.5f, q * 0.32f}, {q * 0.7f, 0}}, look.skin);
    p.Line(q * 0.3f, 0, q * 0.5f, q * 0.32f, q * 0.05f, look.trim);
    p.Line(q * 0.7f, 0, q * 0.5f, q * 0.32f, q * 0.05f, look.trim);
    p.Polygon({{q * 0.5f, q * 0.4f}, {q * 0.6f, q * 0.52f}, {q * 0.5f, q * 0.64f}, {q * 0.4f, q * 0.52f}},
              look.trim);
    p.Rect(0, q * 0.84f, q, q, look.gear);
    p.Rect(q * 0.42f, q * 0.84f, q * 0.58f, q, look.metal);
    p.Rect(0, q * 0.7f, q, q * 0.74f, Shade(look.cloth, 0.8f));
    // Back and sides: a seam and the belt.
    p.Rect(q, 0, s, q, look.cloth);
    p.Rect(q * 1.48f, 0, q * 1.52f, q * 0.84f, Shade(look.cloth, 0.7f));
    p.Rect(q, q * 0.84f, s, q, look.gear);
    // Sleeves and legs: the second cloth, cuffs at their ends.
    p.Rect(0, q, q, s, look.cloth2);
    p.Rect(0, s - q * 0.16f, q, s, look.trim);
    p.Rect(0, q, q, q * 1.06f, Shade(look.cloth2, 0.8f));
    // Skirt and coat: the cloth with pleats and a hem.
    p.Rect(q, q, s, s, look.cloth);
    for (int k = 1; k < 4; ++k)
        p.Rect(q + q * float(k) / 4 - 0.5f, q, q + q * float(k) / 4 + 0.5f, s, Shade(look.cloth, 0.78f));
    p.Rect(q, s - q * 0.18f, s, s, look.trim);
    p.Grain(0.04f, look.cloth);
    return Finish(p);
}

std::vector<uint32_t> PaintFace(const FigureLook& look, uint32_t width, uint32_t height, int eyes) {
    Paint p(width, height, look.skin);
    const float w = float(width), h = float(height);
    Fringe(p, 0, 0, w, h * 0.3f, look);
    FaceFeatures(p, 0, h * 0.12f, w, h, look, eyes);
    if (look.headwear == HEAD_BAND) {
        p.Rect(0, h * 0.14f, w, h * 0.22f, look.trim);
        p.Ellipse(w * 0.5f, h * 0.18f, w * 0.06f, h * 0.04f, look.metal);
    }
    return Finish(p);
}

std::vector<uint32_t> PaintHair(const FigureLook& look, uint32_t size) {
    Paint p(size, size, look.hair);
    const float s = float(size);
    for (int k = 0; k < 8; ++k) {
        const float x = s * (float(k) + 0.5f) / 8;
        p.Line(x, 0, x + s * 0.04f, s, std::fmax(1.0f, s / 40), Shade(look.hair, 0.8f));
    }
    p.Rect(0, s * 0.2f, s, s * 0.26f, Shade(look.hair, 1.25f));
    return Finish(p);
}

std::vector<uint32_t> PaintSkin(const FigureLook& look, uint32_t size) {
    Paint p(size, size, look.skin);
    p.Grain(0.04f, 7);
    return Finish(p);
}

std::vector<uint32_t> PaintGear(const FigureLook& look, uint32_t size) {
    Paint p(size, size, look.gear);
    const float s = float(size);
    p.Rect(0, s * 0.1f, s, s * 0.22f, Shade(look.gear, 1.5f));
    p.Rect(0, s * 0.78f, s, s * 0.9f, Shade(look.gear, 1.5f));
    for (int k = 0; k < 4; ++k)
        p.Ellipse(s * (float(k) + 0.5f) / 4, s * 0.5f, s * 0.04f, s * 0.04f, look.metal);
    return Finish(p);
}

std::vector<uint32_t> PaintAccent(const FigureLook& look, uint32_t size) {
    Paint p(size, size, look.accent);
    const float s = float(size);
    for (int k = 0; k < 4; ++k) {
        const float y = s * float(k) / 4;
        p.Polygon({{0, y},
                   {s / 2, y + s * 0.12f},
                   {s, y},
                   {s, y + s * 0.06f},
                   {s / 2, y + s * 0.18f},
                   {0, y + s * 0.06f}},
                  Shade(look.accent, 0.75f));
    }
    p.Rect(0, s * 0.94f, s, s, look.trim);
    return Finish(p);
}

std::vector<uint32_t> PaintWeapon(const FigureLook& look, uint32_t size, int scheme) {
    const FigureLook l = SchemeColours(look, scheme);
    Paint p(size, size, l.metal);
    const float s = float(size), q = s / 2;
    // Top half: the metal of blades and barrels, bright along an edge.
    p.VerticalBlend(0, q, Shade(l.metal, 1.3f), Shade(l.metal, 0.7f));
    p.Rect(0, q * 0.1f, s, q * 0.2f, 0xFFFFFFFF);
    // Bottom left: the grip, wrapped; bottom right: the ornament in the accent colour.
    p.Rect(0, q, q, s, l.gear);
    for (int k = 0; k < 6; ++k)
        p.Line(0, q + q * float(k) / 6, q, q + q * float(k + 1) / 6, std::fmax(1.0f, s / 48),
               Shade(l.gear, 1.6f));
    p.Rect(q, q, s, s, l.accent);
    p.Ellipse(q * 1.5f, q * 1.5f, q * 0.3f, q * 0.3f, Shade(l.accent, 1.5f));
    p.Rect(q, q, s, q * 1.08f, l.trim);
    return Finish(p);
}

void PaintPortrait(Paint& c, float x0, float y0, float x1, float y1, const FigureLook& look, bool round) {
    const float w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2;
    // The backdrop: the character's cloth colour, darker toward the bottom.
    Paint back(uint32_t(std::ceil(w)), uint32_t(std::ceil(h)), 0);
    back.VerticalBlend(0, h, Shade(look.accent, 1.25f), Shade(look.cloth2, 0.45f));
    for (int k = 0; k < 5; ++k)
        back.Line(0, h * (0.15f + 0.2f * float(k)), w, h * (0.05f + 0.2f * float(k)), h * 0.04f,
                  Mix(Shade(look.accent, 1.25f), 0xFFFFFFFF, 0.2f));
    if (round) {
        Paint disc(back.width, back.height, 0);
        disc.Ellipse(w / 2, h / 2, w / 2, h / 2, 1);
        for (size_t i = 0; i < disc.pixels.size(); ++i)
            if (!disc.pixels[i]) back.pixels[i] = 0;
    }
    back.CopyInto(c, int32_t(x0), int32_t(y0));
    // Head and shoulders: the head a third of the width, its chin at 62 % of the height.
    const float hw = w * 0.34f * look.head, hh = hw * 1.18f, hy = y0 + h * 0.44f;
    const float sw = w * 0.42f * std::min(1.2f, look.shoulders);
    // The hair behind the head.
    if (look.hairStyle == HAIR_LONG)
        c.Rect(cx - hw * 0.62f, hy - hh * 0.2f, cx + hw * 0.62f, y0 + h * 0.86f, Shade(look.hair, 0.85f));
    if (look.hairStyle == HAIR_TWINTAILS)
        for (int s = -1; s <= 1; s += 2)
            c.Ellipse(cx + float(s) * hw * 0.78f, hy + hh * 0.35f, hw * 0.22f, hh * 0.6f, look.hair);
    if (look.hairStyle == HAIR_PONYTAIL)
        c.Ellipse(cx + hw * 0.62f, hy + hh * 0.1f, hw * 0.2f, hh * 0.45f, look.hair);
    if (look.hairStyle == HAIR_BUN) c.Ellipse(cx, hy - hh * 0.62f, hw * 0.26f, hw * 0.26f, look.hair);
    if (look.back == BACK_WINGS)
        for (int s = -1; s <= 1; s += 2)
            c.Polygon({{cx + float(s) * sw * 0.6f, y0 + h * 0.7f},
                       {cx + float(s) * w * 0.49f, y0 + h * 0.3f},
                       {cx + float(s) * w * 0.46f, y0 + h * 0.75f}},
                      Mix(look.accent, 0xFFFFFFFF, 0.4f));
    // Shoulders, collar and neck.
    c.Polygon(
        {{cx - sw, y1}, {cx - sw * 0.8f, y0 + h * 0.74f}, {cx + sw * 0.8f, y0 + h * 0.74f}, {cx + sw, y1}},
        look.cloth);
    if (look.pads)
        for (int s = -1; s <= 1; s += 2)
            c.Ellipse(cx + float(s) * sw * 0.78f, y0 + h * 0.77f, sw * 0.26f, h * 0.07f, look.gear);
    c.Rect(cx - hw * 0.18f, hy + hh * 0.3f, cx + hw * 0.18f, y0 + h * 0.78f, Shade(look.skin, 0.85f));
    c.Polygon({{cx - sw * 0.35f, y0 + h * 0.74f}, {cx, y0 + h * 0.86f}, {cx + sw * 0.35f, y0 + h * 0.74f}},
              look.trim);
    c.Polygon({{cx - sw * 0.22f, y0 + h * 0.745f}, {cx, y0 + h * 0.82f}, {cx + sw * 0.22f, y0 + h * 0.745f}},
              Shade(look.skin, 0.85f));
    if (look.back == BACK_SCARF)
        c.Rect(cx - sw * 0.45f, y0 + h * 0.7f, cx + sw * 0.45f, y0 + h * 0.78f, look.accent);
    // The head, its hair cap, the face.
    if (look.headwear == HEAD_HOOD) c.Ellipse(cx, hy, hw * 0.68f, hh * 0.68f, Shade(look.cloth, 0.85f));
    c.Ellipse(cx, hy, hw / 2, hh / 2, look.skin);
    const float fx0 = cx - hw * 0.42f, fx1 = cx + hw * 0.42f, top = hy - hh * 0.5f;
    if (look.headwear != HEAD_HOOD && look.headwear != HEAD_HELMET) {
        c.Ellipse(cx, hy - hh * 0.2f, hw * 0.53f, hh * 0.36f, look.hair);
        if (look.hairStyle == HAIR_SPIKY)
            for (int k = -2; k <= 2; ++k)
                c.Polygon({{cx + float(k) * hw * 0.18f - hw * 0.1f, top + hh * 0.15f},
                           {cx + float(k) * hw * 0.24f, top - hh * 0.18f},
                           {cx + float(k) * hw * 0.18f + hw * 0.1f, top + hh * 0.15f}},
                          look.hair);
        if (look.hairStyle == HAIR_CREST)
            c.Polygon({{cx - hw * 0.12f, top + hh * 0.1f},
                       {cx, top - hh * 0.3f},
                       {cx + hw * 0.12f, top + hh * 0.1f}},
                      look.hair);
    }
    Paint face(uint32_t(std::ceil(fx1 - fx0)), uint32_t(std::ceil(hh * 0.8f)), 0);
    FaceFeatures(face, 0, 0, float(face.width), float(face.height), look, 0);
    for (uint32_t& px : face.pixels)
        if (px == look.skin) px = 0;
    face.CopyInto(c, int32_t(fx0), int32_t(hy - hh * 0.32f));
    if (look.headwear != HEAD_HOOD && look.headwear != HEAD_HELMET)
        Fringe(c, cx - hw * 0.46f, top + hh * 0.04f, cx + hw * 0.46f, hh * 0.2f, look);
    // Headwear.
    switch (look.headwear) {
    case HEAD_HAT:
        c.Ellipse(cx, top + hh * 0.12f, hw * 0.85f, hh * 0.1f, Shade(look.cloth, 0.7f));
        c.Polygon({{cx - hw * 0.45f, top + hh * 0.1f},
                   {cx + hw * 0.15f, top - hh * 0.75f},
                   {cx + hw * 0.45f, top + hh * 0.1f}},
                  Shade(look.cloth, 0.7f));
        c.Rect(cx - hw * 0.45f, top + hh * 0.0f, cx + hw * 0.45f, top + hh * 0.08f, look.trim);
        break;
    case HEAD_HELMET:
        c.Ellipse(cx, top + hh * 0.22f, hw * 0.56f, hh * 0.36f, look.metal);
        c.Rect(cx - hw * 0.56f, top + hh * 0.2f, cx - hw * 0.38f, top + hh * 0.75f, look.metal);
        c.Rect(cx + hw * 0.38f, top + hh * 0.2f, cx + hw * 0.56f, top + hh * 0.75f, look.metal);
        c.Rect(cx - hw * 0.5f, top + hh * 0.3f, cx + hw * 0.5f, top + hh * 0.36f, look.trim);
        break;
    case HEAD_HOOD:
        c.Ellipse(cx, top + hh * 0.08f, hw * 0.58f, hh * 0.3f, Shade(look.cloth, 0.85f));
        c.Rect(cx - hw * 0.6f, top + hh * 0.05f, cx - hw * 0.42f, top + hh * 0.95f, Shade(look.cloth, 0.85f));
        c.Rect(cx + hw * 0.42f, top + hh * 0.05f, cx + hw * 0.6f, top + hh * 0.95f, Shade(look.cloth, 0.85f));
        break;
    case HEAD_HORNS:
        for (int s = -1; s <= 1; s += 2)
            c.Polygon({{cx + float(s) * hw * 0.3f, top + hh * 0.12f},
                       {cx + float(s) * hw * 0.75f, top - hh * 0.35f},
                       {cx + float(s) * hw * 0.45f, top + hh * 0.2f}},
                      Mix(look.metal, 0xFFF0E0C0, 0.5f));
        break;
    case HEAD_BAND:
        c.Rect(cx - hw * 0.5f, top + hh * 0.17f, cx + hw * 0.5f, top + hh * 0.25f, look.trim);
        break;
    case HEAD_CROWN:
        c.Polygon({{cx - hw * 0.3f, top + hh * 0.1f},
                   {cx - hw * 0.2f, top - hh * 0.1f},
                   {cx - hw * 0.05f, top + hh * 0.02f},
                   {cx, top - hh * 0.16f},
                   {cx + hw * 0.05f, top + hh * 0.02f},
                   {cx + hw * 0.2f, top - hh * 0.1f},
                   {cx + hw * 0.3f, top + hh * 0.1f}},
                  look.trim);
        break;
    default:
        break;
    }
}
