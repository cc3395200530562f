// How each sample character looks: its colours, build, hair, headwear, clothes, what it
// carries on its back and its weapon forms; and the pictures painted from that look (the
// model's material textures, its face, and the portrait the screens show of it).
#pragma once

#include "tools/sample_content/figure_paint.h"

#include <cstdint>
#include <vector>

enum HairStyle : uint8_t {
    HAIR_SHORT,
    HAIR_SPIKY,
    HAIR_LONG,
    HAIR_PONYTAIL,
    HAIR_TWINTAILS,
    HAIR_BUN,
    HAIR_BOB,
    HAIR_CREST
};
enum Headwear : uint8_t {
    HEAD_NONE,
    HEAD_HAT,
    HEAD_HELMET,
    HEAD_HOOD,
    HEAD_HORNS,
    HEAD_BAND,
    HEAD_VISOR,
    HEAD_CROWN
};
enum LowerBody : uint8_t { LOWER_PANTS, LOWER_SKIRT, LOWER_COAT };
enum BackPiece : uint8_t { BACK_NONE, BACK_CAPE, BACK_WINGS, BACK_PACK, BACK_SCARF, BACK_TAIL };
enum WeaponKind : uint8_t {
    WEAPON_SWORD,
    WEAPON_GREATSWORD,
    WEAPON_SPEAR,
    WEAPON_STAFF,
    WEAPON_RIFLE,
    WEAPON_PISTOL,
    WEAPON_HAMMER,
    WEAPON_AXE,
    WEAPON_SCYTHE,
    WEAPON_CLAW,
    WEAPON_BOW,
    WEAPON_KATANA,
    WEAPON_WAND,
    WEAPON_LANCE,
    WEAPON_BOOK,
    WEAPON_FAN,
    WEAPON_CHAKRAM,
    WEAPON_GUNBLADE,
    WEAPON_CANNON,
    WEAPON_KINDS
};

struct FigureLook {
    uint32_t skin, hair, eyes;
    uint32_t cloth, cloth2, trim;      // main cloth, second cloth (sleeves, legs), trim and emblem
    uint32_t gear, accent, metal;      // boots and gloves, back piece and bits, the weapon's metal
    float shoulders, hips, bulk, head; // widths and sizes against a middling figure (1)
    HairStyle hairStyle;
    Headwear headwear;
    LowerBody lower;
    BackPiece back;
    bool pads;        // shoulder pads
    uint8_t eyeShape; // 0 round, 1 narrow, 2 a visor band
    WeaponKind weapon;
};

// The look of character record 0 to 26 (the others take record 0's).
const FigureLook& CharacterLook(int record);
// The weapon of a character's weapon row: row 0 its own weapon, further rows past the three
// common ones its other forms, each of another kind.
WeaponKind FormWeapon(int record, int row);
// The look with the colours of texture variant `scheme` (0 the look's own, 1 to 3 others).
FigureLook SchemeColours(const FigureLook& look, int scheme);

// The model's material pictures (width = height = size, top row first). The face, width by
// height: `eyes` 0 open, 1 half shut, 2 shut.
std::vector<uint32_t> PaintClothes(const FigureLook& look, uint32_t size);
std::vector<uint32_t> PaintFace(const FigureLook& look, uint32_t width, uint32_t height, int eyes);
std::vector<uint32_t> PaintHair(const FigureLook& look, uint32_t size);
std::vector<uint32_t> PaintSkin(const FigureLook& look, uint32_t size);
std::vector<uint32_t> PaintGear(const FigureLook& look, uint32_t size);
std::vector<uint32_t> PaintAccent(const FigureLook& look, uint32_t size);
std::vector<uint32_t> PaintWeapon(const FigureLook& look, uint32_t size, int scheme);

// The character's head and shoulders over a backdrop in its colours (clear outside the
// backdrop when `round`, a disc for round face cells), filling the rectangle of the canvas.
void PaintPortrait(Paint& canvas, float x0, float y0, float x1, float y1, const FigureLook& look, bool round);
