/*
 * Generates the figures, weapons, shields, staves and summoned creatures in code, as binary X
 * models and DXT-compressed pictures. An animated model starts as one root frame, gains the
 * battle's bones as frames under it, gets its mesh from lofts, boxes, cones and plates bound to
 * those bones, then its animation sets, and is serialized last. Pictures are painted as ARGB
 * pixels from a figure's look and encoded at the end. Two numberings hold the parts together: a
 * bone's index is the same in the name list, the rest positions and the mesh pieces, and a
 * material's number is the same in the mesh, the texture name and the picture request. The entry
 * points share constant tables but no changing state, so they can be called in any order.
 */
#include "tools/sample_content/figure_model.h"
#include "engine/math/vector.h"
#include "tools/sample_content/dxt_encoder.h"
#include "tools/sample_content/figure_look.h"
#include "tools/sample_content/figure_mesh.h"
#include "tools/writers/xfile_writer.h"

#include <algorithm>
#include <cmath>

namespace {
// One animation set of the battle's bones: over `seconds` it turns one bone about one axis by
// `degrees` and back. The battle measures these bones, so their keys stay as they are.
struct BattleSet {
    const char* name;
    // Turned into whole ticks at 30 a second, so 0.5 becomes 15 ticks.
    float seconds;
    // Index into the bone table handed to BattleAnimation along with the set, so the same number
    // means another bone for a character, a weapon or a summon.
    uint32_t bone;
    uint32_t axis; // 0 x, 1 y, 2 z
    // The full turn, reached halfway through the set; a negative value turns the other way.
    float degrees;
};

// Every motion role of the character plays one of these, so every state that waits for its
// motion ends; only the standing set loops. A combo hit swings the right arm level, so the
// blade's trail sweeps out a fan; the three finisher holds raise the arm each its own way; the
// slash run is a long swing that skills with many timed cuts play.
const BattleSet kCharaSets[FIGURE_MOTIONS] = {
    {"Stand", 1.0f, 0, 1, 11.459156f},  {"Walk", 0.8f, 5, 0, 30},         {"Run", 0.6f, 5, 0, 50},
    {"Step", 0.5f, 0, 0, 20},           {"Dash", 0.7f, 1, 0, 40},         {"Guard", 0.5f, 3, 1, 60},
    {"Charge", 0.8f, 1, 1, 30},         {"Hit", 0.5f, 1, 0, -30},         {"Tumble", 1.0f, 0, 0, 180},
    {"Down", 1.2f, 0, 0, 90},           {"Shot", 0.5f, 4, 0, 80},         {"Melee", 0.4f, 4, 1, 90},
    {"Finisher", 0.8f, 4, 2, 180},      {"Skill", 1.2f, 1, 1, 180},       {"Win", 1.5f, 2, 0, 30},
    {"Lose", 1.5f, 2, 0, -40},          {"Burst", 1.0f, 1, 2, 30},        {"Recover", 0.6f, 1, 0, 20},
    {"Blown", 0.8f, 0, 0, -60},         {"TumbleBack", 1.0f, 0, 0, -150}, {"Recoil", 0.5f, 1, 0, -20},
    {"RunStop", 0.4f, 5, 0, -20},       {"DashEnd", 0.4f, 1, 0, -30},     {"ShotFollow", 0.4f, 4, 0, 40},
    {"MoveShot", 0.4f, 4, 0, 60},       {"DashWindUp", 0.5f, 4, 2, -60},  {"DashAttack", 0.6f, 4, 2, 120},
    {"FinisherHigh", 0.8f, 4, 0, -120}, {"FinisherLow", 0.8f, 4, 0, 120}, {"Rush", 3.2f, 4, 0, 90},
    {"Raised", 1.0f, 4, 2, -150},       {"SlashRun", 2.4f, 4, 1, 150}};

// The weapon's own animations: at rest, then four swings.
const BattleSet kWeaponSets[] = {{"Rest", 1.0f, 0, 1, 0},
                                 {"Swing", 0.5f, 1, 0, 60},
                                 {"Raise", 0.6f, 1, 0, -45},
                                 {"Spin", 0.8f, 0, 2, 180},
                                 {"Hold", 1.0f, 1, 0, 10}};

// The summoned figures' animation sets, by skin slot: each plays its part of a summon (an
// entrance, its loops, an attack), a second or so long.
std::vector<BattleSet> SummonSets(uint16_t slot) {
    // Bones 0 and 1 exist in both summon skeletons, so these rows don't depend on which table is
    // used.
    if (slot == 0) return {{"Dance", 1.0f, 1, 1, 30}, {"Appear", 1.0f, 0, 0, 20}};
    // The walk turns bone 5, which exists in the golem's nine-bone table but not in the three-bone
    // one, where BattleAnimation would fall back to bone 0.
    if (slot == 1)
        return {{"Fall", 1.2f, 0, 0, 80},
                {"Walk", 1.0f, 5, 0, 30},
                {"Rise", 1.5f, 0, 0, -30},
                {"Appear", 2.0f, 1, 1, 45}};
    // Slots other than 0 and 1 end here. These rows stay within bones 0 to 2 because such slots
    // use the three-bone table.
    return {{"Appear", 1.0f, 0, 1, 20}, {"Rise", 0.8f, 1, 0, 20},       {"Idle", 1.0f, 1, 1, 15},
            {"Attack", 0.8f, 2, 0, 40}, {"AttackLoop", 1.0f, 2, 1, 15}, {"Turn", 0.6f, 0, 1, 90},
            {"Ready", 1.0f, 1, 0, 10},  {"Run", 0.5f, 0, 0, 20},        {"RunLoop", 0.5f, 0, 0, 20},
            {"Strike", 0.8f, 2, 0, 60}, {"StrikeLoop", 1.0f, 2, 1, 15}};
}

// The golem's skeleton carries the nine bones its hit spheres hang on; the other figures three.
const std::vector<FigureBoneRow> kGolemBones = {
    {"kosi", -1, {0, 40, 0}},    {"mune", 0, {0, 20, 0}},       {"atama", 1, {0, 20, 0}},
    {"l_ude02", 1, {20, 0, 0}},  {"r_ude02", 1, {-20, 0, 0}},   {"l_asi02", 0, {10, -20, 0}},
    {"l_asi03", 5, {0, -20, 0}}, {"r_asi02", 0, {-10, -20, 0}}, {"r_asi03", 7, {0, -20, 0}}};
// A row is name, parent index in the same table (-1 for none) and offset from the parent. Parents
// come before their children, as AddBattleFrames requires.
const std::vector<FigureBoneRow> kFigureBones = {
    {"Hips", -1, {0, 40, 0}}, {"Chest", 0, {0, 20, 0}}, {"Head", 1, {0, 20, 0}}};

// Indexed by VisualBone, so the order has to follow that enum. The names serve as frame names, as
// the targets of the animations and as the tail of the mesh's bone list; a name changed here
// changes in all three.
const char* const kVisualNames[VISUAL_BONES] = {"Pelvis", "Spine",     "atama",    "UpperArmL", "ForearmL",
                                                "HandL",  "UpperArmR", "ForearmR", "HandR",     "ThighL",
                                                "ShinL",  "FootL",     "ThighR",   "ShinR",     "FootR"};

// The X matrix keeps its translation in the last row, elements 12 to 14, as Direct3D's row-vector
// matrices do.
XMatrix Translation(const float t[3]) {
    XMatrix m = XMatrixIdentity();
    m.m[12] = t[0], m.m[13] = t[1], m.m[14] = t[2];
    return m;
}

// A model whose one top-level frame holds mesh 0.
XFileData OneFrameModel(const char* frameName) {
    // The frame already refers to mesh 0 although no mesh exists yet, so the caller has to push
    // its mesh before writing. The root takes frame index 0, and frames added later count from 1.
    XFileData d;
    XFrame f;
    f.name = frameName;
    f.transform = XMatrixIdentity();
    f.meshes.push_back(0);
    d.frames.push_back(f);
    d.rootFrame = 0;
    return d;
}

// A frame under `parent` (a frame index), linked as its last child; its index.
int AddFrame(XFileData& d, const std::string& name, int parent, const float offset[3]) {
    // Frames form a tree through indices: a parent knows its first child, and children are chained
    // through their sibling field, with a negative index ending the chain. The parent must already
    // be in the list.
    XFrame f;
    f.name = name;
    f.transform = Translation(offset);
    f.parent = parent;
    // The index the new frame will get, taken before it is appended so that the links can be set
    // first.
    const int self = int(d.frames.size());
    // This reference points into the vector, so it may be used only until the push_back below,
    // which can move the storage.
    XFrame& p = d.frames[size_t(parent)];
    if (p.firstChild < 0) {
        p.firstChild = self;
    } else {
        // Walks to the end of the chain, which keeps the children in the order in which they were
        // added.
        int c = p.firstChild;
        while (d.frames[size_t(c)].sibling >= 0)
            c = d.frames[size_t(c)].sibling;
        d.frames[size_t(c)].sibling = self;
    }
    d.frames.push_back(f);
    return self;
}

// The battle bones as frames under the root; their rest positions in model space.
std::vector<Vec3> AddBattleFrames(XFileData& d, const std::vector<FigureBoneRow>& bones) {
    // Works in one pass, so a bone's parent must stand earlier in the table. It also expects that
    // the model holds nothing but the root frame, because it derives frame numbers from bone
    // numbers. The result is in table order, ready to serve as the mesh's rest positions.
    std::vector<Vec3> world(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const FigureBoneRow& b = bones[i];
        // Bone i becomes frame i + 1 because the root is frame 0. The character's Head has parent
        // bone 1, so it hangs under frame 2, the Chest; a bone with no parent goes under the root.
        AddFrame(d, b.name, b.parent < 0 ? 0 : b.parent + 1, b.offset);
        const Vec3 o{b.offset[0], b.offset[1], b.offset[2]};
        // Rest poses have no turns, so a position is just the sum of offsets: the character's Hips
        // at y 4, Chest at 6 and Head at 8.
        world[i] = b.parent < 0 ? o : world[size_t(b.parent)] + o;
    }
    return world;
}

// The battle bone's keys of a set: the turn at the middle and back, its place kept.
XAnimation BattleAnimation(const BattleSet& s, const std::vector<FigureBoneRow>& bones) {
    // A bone number beyond the table falls back to bone 0 instead of reading outside it. The table
    // itself must not be empty.
    const FigureBoneRow& b = bones[s.bone < bones.size() ? s.bone : 0];
    XAnimation a;
    a.frameName = b.name;
    // Rounded in the same way as Ticks, so the last key falls exactly on the lastKeyTime that the
    // callers store.
    const uint32_t ticks = uint32_t(std::lround(s.seconds * 30.0f));
    // A unit quaternion takes the half angle. The standing set's 11.459156 degrees are 0.2
    // radians, which gives cos 0.1 and sin 0.1; a turn of 180 degrees gives about 0 and 1.
    const float c = std::cos(s.degrees * 0.5f * kDegToRad), n = std::sin(s.degrees * 0.5f * kDegToRad);
    // The quaternion is stored with w first, so x, y and z sit at 1 to 3 and the axis number needs
    // 1 added. An odd tick count rounds the middle down: 15 ticks put it at 7.
    XRotationKey turned{ticks / 2, {c, 0, 0, 0}};
    turned.q[1 + s.axis] = n;
    // Starting and ending on the identity lets the set loop or blend out without a jump. The three
    // key times rise strictly as long as the set has at least 2 ticks; the shortest set here has
    // 12.
    a.rotation = {{0, {1, 0, 0, 0}}, turned, {ticks, {1, 0, 0, 0}}};
    // Two equal position keys hold the bone at its rest offset for the whole set, so nothing but
    // the turn is seen.
    a.position = {{0, {b.offset[0], b.offset[1], b.offset[2]}},
                  {ticks, {b.offset[0], b.offset[1], b.offset[2]}}};
    return a;
}

// The 30 here has to agree with the ticksPerSecond that the animated models set; changing one
// alone would change the speed of the motions.
uint32_t Ticks(float seconds) {
    return uint32_t(std::lround(seconds * 30.0f));
}

// Takes w times h pixels as 0xAARRGGBB, row by row. The sizes used in this file are multiples of
// four, which fits the 4 by 4 blocks of DXT.
std::vector<uint8_t> Dds(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    return EncodeDxtDds(w, h, argb);
}

Vec3 V(float x, float y, float z) {
    return {x, y, z};
}

// Texture areas of the clothes picture: the torso's front, its back and sides, the sleeves
// and legs, the skirt and coat.
const UvRect kTorsoFront{0, 0, 0.5f, 0.5f}, kTorsoBack{0.5f, 0, 1, 0.5f}, kLimbCloth{0, 0.5f, 0.5f, 1},
    kPlainCloth{0, 0.58f, 0.5f, 0.86f}, kSkirt{0.5f, 0.5f, 1, 1}, kHipCloth{0.53f, 0.06f, 0.72f, 0.3f};
// Of the weapon picture: metal, grip, ornament.
const UvRect kMetal{0, 0, 1, 0.5f}, kGrip{0, 0.5f, 0.5f, 1}, kOrnament{0.5f, 0.5f, 1, 1};

// The values are used directly as material numbers in the mesh, as the k of TextureName and as the
// cases of CharacterPicture. CharacterModel asks for six texture names, so a new entry needs a
// change there and in the picture switch too.
enum Material : uint32_t { MAT_CLOTHES, MAT_FACE, MAT_HAIR, MAT_SKIN, MAT_GEAR, MAT_ACCENT };

// The visible skeleton's rest layout for a look: each bone's parent (-1 the root frame) and
// its offset from it.
struct VisualLayout {
    // Indexed by VisualBone, like the two arrays below.
    int parent[VISUAL_BONES];
    Vec3 offset[VISUAL_BONES];
    // Rest position in model space. The mesh is modelled in this space, so body parts are placed
    // from here, while the frames take the local offsets.
    Vec3 world[VISUAL_BONES];
};

// Places the skeleton in units where the figure stands about 8 high with its soles at y 0. The
// look changes the widths of shoulders and hips but no bone's height, which is why the body parts
// can use fixed heights.
VisualLayout Layout(const FigureLook& look) {
    VisualLayout l{};
    // With shoulders at 1 the arm joint sits at x 1.0. The constant 0.22 keeps some room for the
    // arm beside the torso even when the shoulder factor is small.
    const float sx = 0.78f * look.shoulders + 0.22f, hx = 0.36f * look.hips;
    const struct {
        VisualBone b;
        int parent;
        Vec3 offset;
    } rows[] = {
        {VB_PELVIS, -1, V(0, 3.9f, 0)},
        {VB_SPINE, VB_PELVIS, V(0, 0.7f, 0)},
        {VB_NECK, VB_SPINE, V(0, 2.1f, 0)},
        {VB_UPPER_ARM_L, VB_SPINE, V(sx, 1.75f, 0)},
        {VB_FOREARM_L, VB_UPPER_ARM_L, V(0, -1.4f, 0)},
        {VB_HAND_L, VB_FOREARM_L, V(0, -1.25f, 0)},
        {VB_UPPER_ARM_R, VB_SPINE, V(-sx, 1.75f, 0)},
        {VB_FOREARM_R, VB_UPPER_ARM_R, V(0, -1.4f, 0)},
        {VB_HAND_R, VB_FOREARM_R, V(0, -1.25f, 0)},
        {VB_THIGH_L, VB_PELVIS, V(hx, -0.15f, 0)},
        {VB_SHIN_L, VB_THIGH_L, V(0, -1.75f, 0)},
        {VB_FOOT_L, VB_SHIN_L, V(0, -1.6f, 0)},
        {VB_THIGH_R, VB_PELVIS, V(-hx, -0.15f, 0)},
        {VB_SHIN_R, VB_THIGH_R, V(0, -1.75f, 0)},
        {VB_FOOT_R, VB_SHIN_R, V(0, -1.6f, 0)},
    };
    // Relies on the rows listing parents first, since a child reads its parent's finished world
    // position. The left hand comes to 3.9 + 0.7 + 1.75 - 1.4 - 1.25 = 3.7 in y.
    for (const auto& r : rows) {
        l.parent[r.b] = r.parent;
        l.offset[r.b] = r.offset;
        l.world[r.b] = r.parent < 0 ? r.offset : l.world[r.parent] + r.offset;
    }
    return l;
}

// Visible bones follow the battle's bones in CharaBoneNames, so a mesh piece needs this shift to
// reach them. Passing a bare VisualBone would tie the piece to a battle bone.
uint32_t Bone(VisualBone b) {
    return uint32_t(CB_VISIBLE) + uint32_t(b);
}

// A limb between two points along y: a six-sided loft from radius r0 at the top to r1.
void Limb(FigureMesh& m, VisualBone b, uint32_t material, Vec3 top, float length, float r0, float r1,
          UvRect uv = {}) {
    // The top point is in model space and the length runs downwards from it, so it is given as a
    // positive number. Rings are listed from the bottom up, as in the other lofts here.
    m.Loft(Bone(b), material, {{top + V(0, -length, 0), r1, r1}, {top, r0, r0}}, 6, uv);
}

// A diamond of two pyramids.
void Diamond(FigureMesh& m, uint32_t bone, uint32_t material, Vec3 c, float r, float h) {
    // Both pyramids share the square ring at the centre, so h is half the total height.
    m.Cone(bone, material, {c, r, r}, c + V(0, h, 0), 4);
    m.Cone(bone, material, {c, r, r}, c + V(0, -h, 0), 4);
}

// Shapes are given relative to the neck joint in units of the head's size, then scaled and moved
// by the lambda below, so one set of numbers fits large and small heads. The face looks towards
// -z; positive z is the back of the head.
void HairPieces(FigureMesh& m, const FigureLook& look, Vec3 n, float s) {
    const uint32_t bone = Bone(VB_NECK);
    const auto at = [&](float x, float y, float z) { return n + V(x * s, y * s, z * s); };
    // The cap of hair is left out under a helmet or hood, which cover the same part of the skull.
    // The hairstyle's own pieces further down are added whatever the headwear.
    if (look.headwear != HEAD_HELMET && look.headwear != HEAD_HOOD)
        m.Loft(bone, MAT_HAIR,
               {{at(0, 1.2f, 0.06f), 0.67f * s, 0.66f * s},
                {at(0, 1.58f, 0.04f), 0.65f * s, 0.64f * s},
                {at(0, 1.86f, 0.04f), 0.47f * s, 0.49f * s},
                {at(0, 2.02f, 0.04f), 0.16f * s, 0.17f * s}},
               8);
    // Adds to the cap rather than replacing it; a style without a case keeps the cap alone.
    switch (look.hairStyle) {
    case HAIR_SPIKY:
        for (int k = 0; k < 7; ++k) {
            // Seven angles from -1.3 to 1.28 radians around the back of the head. Sine spreads the
            // spikes sideways and the positive cosine pushes them backwards, so none grows out of
            // the face.
            const float a = -1.3f + 0.43f * float(k);
            m.Cone(bone, MAT_HAIR,
                   {at(0.45f * std::sin(a), 1.72f, 0.2f + 0.3f * std::cos(a)), 0.2f * s, 0.2f * s},
                   at(0.9f * std::sin(a), 2.45f, 0.45f + 0.5f * std::cos(a)), 4);
        }
        break;
    case HAIR_LONG:
        // One slab behind the head, bound to the neck bone like the other hair, so it turns with
        // the head and not with the back.
        m.Box(bone, MAT_HAIR, at(0, 0.6f, 0.55f), V(0.62f * s, 1.1f * s, 0.14f * s));
        break;
    case HAIR_PONYTAIL:
        m.Loft(bone, MAT_HAIR,
               {{at(0, -0.6f, 1.2f), 0.08f * s, 0.08f * s},
                {at(0, 0.4f, 1.0f), 0.2f * s, 0.2f * s},
                {at(0, 1.4f, 0.72f), 0.16f * s, 0.16f * s}},
               6);
        break;
    case HAIR_TWINTAILS:
        for (int side = -1; side <= 1; side += 2)
            m.Loft(bone, MAT_HAIR,
                   {{at(0.95f * float(side), -0.9f, 0.3f), 0.08f * s, 0.08f * s},
                    {at(0.85f * float(side), 0.4f, 0.25f), 0.22f * s, 0.22f * s},
                    {at(0.62f * float(side), 1.5f, 0.2f), 0.15f * s, 0.15f * s}},
                   6);
        break;
    case HAIR_BUN:
        m.Loft(bone, MAT_HAIR,
               {{at(0, 1.75f, 0.45f), 0.1f * s, 0.1f * s},
                {at(0, 1.95f, 0.5f), 0.3f * s, 0.3f * s},
                {at(0, 2.25f, 0.5f), 0.1f * s, 0.1f * s}},
               6);
        break;
    case HAIR_BOB:
        m.Loft(bone, MAT_HAIR,
               {{at(0, 0.55f, 0.22f), 0.72f * s, 0.55f * s}, {at(0, 1.3f, 0.1f), 0.72f * s, 0.68f * s}}, 8);
        break;
    case HAIR_CREST:
        // The outline lies in the plane x = 0, so its thickness has to go along x.
        m.Plate(bone, MAT_HAIR, {at(0, 1.9f, -0.3f), at(0, 2.7f, 0.1f), at(0, 2.2f, 0.9f), at(0, 1.7f, 0.6f)},
                V(1, 0, 0), 0.16f * s);
        break;
    default:
        break;
    }
    switch (look.headwear) {
    case HEAD_HAT:
        // A wide flat ring makes the brim, and the cone's point is moved back to z 0.55 so that
        // the hat leans.
        m.Loft(bone, MAT_GEAR,
               {{at(0, 1.72f, 0.04f), 1.2f * s, 1.2f * s}, {at(0, 1.8f, 0.04f), 1.15f * s, 1.15f * s}}, 10);
        m.Cone(bone, MAT_GEAR, {at(0, 1.78f, 0.06f), 0.66f * s, 0.66f * s}, at(0, 3.2f, 0.55f), 8);
        break;
    case HEAD_HELMET:
        m.Loft(bone, MAT_GEAR,
               {{at(0, 1.25f, 0.06f), 0.72f * s, 0.7f * s},
                {at(0, 1.65f, 0.05f), 0.7f * s, 0.68f * s},
                {at(0, 2.0f, 0.05f), 0.46f * s, 0.47f * s},
                {at(0, 2.14f, 0.05f), 0.12f * s, 0.12f * s}},
               8);
        for (int side = -1; side <= 1; side += 2)
            m.Box(bone, MAT_GEAR, at(0.66f * float(side), 0.95f, 0.1f), V(0.08f * s, 0.4f * s, 0.32f * s));
        break;
    case HEAD_HOOD:
        m.Loft(bone, MAT_CLOTHES,
               {{at(0, 0.1f, 0.38f), 0.72f * s, 0.58f * s},
                {at(0, 1.2f, 0.22f), 0.8f * s, 0.78f * s},
                {at(0, 1.9f, 0.18f), 0.56f * s, 0.58f * s},
                {at(0, 2.25f, 0.2f), 0.12f * s, 0.12f * s}},
               8, kTorsoBack);
        break;
    case HEAD_HORNS:
        for (int side = -1; side <= 1; side += 2)
            m.Cone(bone, MAT_GEAR, {at(0.45f * float(side), 1.5f, 0.05f), 0.14f * s, 0.14f * s},
                   at(1.05f * float(side), 2.55f, 0.35f), 5);
        break;
    case HEAD_BAND:
        // The band is centred a little ahead of the hair. Its front reaches -0.65 of the head's
        // scale, while the cap at that height stops near -0.60, so the band shows across the brow
        // instead of sinking into the hair.
        m.Loft(bone, MAT_ACCENT,
               {{at(0, 1.3f, 0), 0.665f * s, 0.65f * s}, {at(0, 1.46f, 0), 0.665f * s, 0.65f * s}}, 8);
        break;
    case HEAD_CROWN:
        m.Loft(bone, MAT_ACCENT,
               {{at(0, 1.8f, 0.05f), 0.42f * s, 0.42f * s}, {at(0, 1.95f, 0.05f), 0.44f * s, 0.44f * s}}, 8);
        for (int k = 0; k < 5; ++k) {
            // Five points from -1 to 1 radian. The cosine is subtracted, unlike for the spiky
            // hair, so they stand over the forehead: the middle one has its base at z 0.05 - 0.42
            // = -0.37.
            const float a = -1.0f + 0.5f * float(k);
            m.Cone(bone, MAT_ACCENT,
                   {at(0.42f * std::sin(a), 1.94f, 0.05f - 0.42f * std::cos(a)), 0.07f * s, 0.07f * s},
                   at(0.45f * std::sin(a), 2.2f, 0.05f - 0.45f * std::cos(a)), 4);
        }
        break;
    default:
        break;
    }
}

// Unlike the hair, these pieces use model-space coordinates. That works because Layout gives the
// spine a fixed height; a change to the heights there has to be carried over by hand.
void BackPieces(FigureMesh& m, const FigureLook& look) {
    const uint32_t spine = Bone(VB_SPINE);
    const float w = 0.78f * look.shoulders;
    switch (look.back) {
    case BACK_CAPE:
        // The hem is 1.3 times as wide as the shoulders and lies further back, so the cape flares
        // away from the legs.
        m.Plate(spine, MAT_ACCENT,
                {V(-w, 6.7f, 0.55f), V(w, 6.7f, 0.55f), V(w * 1.3f, 2.3f, 1.05f), V(-w * 1.3f, 2.3f, 1.05f)},
                V(0, 0.1f, 1), 0.06f);
        break;
    case BACK_WINGS:
        for (int side = -1; side <= 1; side += 2) {
            // Mirrors the x coordinates, which lets one outline describe both wings.
            const float s = float(side);
            m.Plate(spine, MAT_ACCENT,
                    {V(0.3f * s, 6.3f, 0.6f), V(1.2f * s, 7.6f, 0.8f), V(2.6f * s, 8.6f, 1.1f),
                     V(2.9f * s, 6.6f, 1.15f), V(1.9f * s, 4.7f, 0.95f), V(0.4f * s, 5.3f, 0.6f)},
                    V(0, 0, 1), 0.06f);
        }
        break;
    case BACK_PACK:
        m.Box(spine, MAT_ACCENT, V(0, 5.8f, 0.78f), V(0.6f, 0.75f, 0.28f));
        for (int side = -1; side <= 1; side += 2)
            m.Loft(spine, MAT_GEAR,
                   {{V(0.38f * float(side), 4.6f, 0.85f), 0.2f, 0.2f},
                    {V(0.38f * float(side), 5.2f, 0.85f), 0.16f, 0.16f}},
                   6);
        break;
    case BACK_SCARF:
        m.Loft(spine, MAT_ACCENT, {{V(0, 6.65f, 0), 0.5f, 0.45f}, {V(0, 7.0f, 0.02f), 0.42f, 0.38f}}, 8);
        m.Plate(spine, MAT_ACCENT,
                {V(0.1f, 6.9f, 0.38f), V(0.55f, 6.9f, 0.4f), V(1.0f, 4.9f, 1.4f), V(0.6f, 4.8f, 1.35f)},
                V(0, 0.4f, 1), 0.06f);
        break;
    case BACK_TAIL:
        // Bound to the pelvis, not the spine like the other back pieces, so the tail stays put
        // when the upper body bends; it uses the hair's material to match its colour.
        m.Loft(Bone(VB_PELVIS), MAT_HAIR,
               {{V(0, 1.3f, 2.4f), 0.06f, 0.06f},
                {V(0, 2.3f, 1.6f), 0.22f, 0.22f},
                {V(0, 3.5f, 0.55f), 0.28f, 0.28f}},
               6);
        break;
    default:
        break;
    }
}

// The figure: a loft for each part of the body on its bone, the head with the face in front,
// the character's hair, headwear and back piece, the bits it carries.
void BuildFigure(FigureMesh& m, int record, const FigureLook& look, const VisualLayout& l) {
    // Parts are modelled at their rest position and each piece is given a single bone.
    // Neighbouring parts therefore overlap at the joints, or a bend would open a gap. Bulk scales
    // thickness, and the head's factor scales the head but not the neck.
    const float b = look.bulk, s = look.head;
    // Pelvis and torso.
    m.Loft(Bone(VB_PELVIS), MAT_CLOTHES,
           {{V(0, 3.3f, 0), 0.5f * look.hips, 0.38f * b},
            {V(0, 3.8f, 0), 0.64f * look.hips, 0.45f * b},
            {V(0, 4.45f, 0), 0.6f * b, 0.42f * b}},
           8, kHipCloth);
    // One material, but two areas of its picture: the front takes kTorsoFront, and the sides and
    // back take kTorsoBack.
    m.Loft(Bone(VB_SPINE), MAT_CLOTHES,
           {{V(0, 4.3f, 0), 0.58f * b, 0.42f * b},
            {V(0, 5.05f, 0), 0.62f * b, 0.44f * b},
            {V(0, 5.85f, 0), 0.78f * look.shoulders, 0.5f * b},
            {V(0, 6.45f, 0), 0.8f * look.shoulders, 0.46f * b},
            {V(0, 6.82f, 0.02f), 0.46f * look.shoulders, 0.34f * b}},
           8, kTorsoBack, MAT_CLOTHES, kTorsoFront, 0.5f);
    // Neck and head: the face on the front of the head.
    const Vec3 neck = l.world[VB_NECK];
    // Runs from y 6.5 to 7.1, from inside the torso's top ring at 6.82 to inside the head, so the
    // skin stays closed when the head turns.
    m.Loft(Bone(VB_NECK), MAT_SKIN,
           {{neck + V(0, -0.2f, 0.02f), 0.22f, 0.22f}, {neck + V(0, 0.4f, 0.02f), 0.2f, 0.2f}}, 6);
    // Builds a ring of the head from a height and two radii in head units, in the same scale
    // HairPieces uses; the two must stay alike for the hair to fit.
    const auto head = [&](float y, float rx, float rz) {
        return LoftRing{neck + V(0, y * s, 0.03f * s), rx * s, rz * s};
    };
    // A single loft with hair as its main material, the face picture on the front and skin as a
    // third material, so the parts of the head meet without seams between separate pieces.
    m.Loft(Bone(VB_NECK), MAT_HAIR,
           {head(0.22f, 0.4f, 0.46f), head(0.5f, 0.55f, 0.58f), head(1.0f, 0.61f, 0.62f),
            head(1.45f, 0.59f, 0.6f), head(1.75f, 0.41f, 0.43f), head(1.9f, 0.12f, 0.14f)},
           8, {}, MAT_FACE, {}, 0.45f, 2, MAT_SKIN);
    HairPieces(m, look, neck, s);
    // Arms: sleeves, bare forearms, gloves; shoulder pads.
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the left arm at positive x and side 1 the right arm at negative x.
        const VisualBone ua = side ? VB_UPPER_ARM_R : VB_UPPER_ARM_L, fa = side ? VB_FOREARM_R : VB_FOREARM_L,
                         hd = side ? VB_HAND_R : VB_HAND_L;
        // Starts 0.18 above the shoulder joint and reaches y 4.93, just past the elbow at 4.95.
        // The forearm below starts at 5.03, so the two overlap by about 0.1.
        Limb(m, ua, MAT_CLOTHES, l.world[ua] + V(0, 0.18f, 0), 1.6f, 0.31f * b, 0.24f * b, kLimbCloth);
        Limb(m, fa, MAT_SKIN, l.world[fa] + V(0, 0.08f, 0), 1.3f, 0.22f * b, 0.18f * b);
        m.Box(Bone(hd), MAT_GEAR, l.world[hd] + V(0, -0.24f, -0.02f), V(0.15f * b, 0.25f, 0.19f * b));
        // The glove's cuff is placed from the hand's position but bound to the forearm, so it
        // stays on the arm when the wrist turns.
        m.Loft(Bone(fa), MAT_GEAR,
               {{l.world[hd] + V(0, 0.02f, 0), 0.21f * b, 0.21f * b},
                {l.world[hd] + V(0, 0.42f, 0), 0.23f * b, 0.23f * b}},
               6);
        if (look.pads) {
            // Moves the pad away from the body on both sides.
            const float out = side ? -1.0f : 1.0f;
            m.Taper(Bone(ua), MAT_GEAR, l.world[ua] + V(0.12f * out, 0.18f, 0), V(0.42f * b, 0.2f, 0.42f * b),
                    0.75f, 0.75f);
        }
    }
    // Legs: trousers to the knee, boots below, feet.
    for (int side = 0; side < 2; ++side) {
        const VisualBone th = side ? VB_THIGH_R : VB_THIGH_L, sh = side ? VB_SHIN_R : VB_SHIN_L,
                         ft = side ? VB_FOOT_R : VB_FOOT_L;
        // The thigh ends at y 1.95 with the knee at 2.0, and the shin's cloth starts at 2.1, so a
        // bent knee stays covered.
        Limb(m, th, MAT_CLOTHES, l.world[th] + V(0, 0.15f, 0), 1.95f, 0.36f * b, 0.28f * b, kPlainCloth);
        Limb(m, sh, MAT_CLOTHES, l.world[sh] + V(0, 0.1f, 0), 0.9f, 0.27f * b, 0.24f * b, kPlainCloth);
        // The boot's top at y 1.3 is slightly wider than the trouser leg, which ends at 1.2, so
        // the cloth appears tucked in.
        Limb(m, sh, MAT_GEAR, l.world[sh] + V(0, -0.7f, 0), 1.0f, 0.28f * b, 0.25f * b);
        // Centred 0.2 below the ankle, which rests at y 0.4, with a half height of 0.2: the sole
        // lands at y 0. The shift towards -z makes the toes point forwards.
        m.Box(Bone(ft), MAT_GEAR, l.world[ft] + V(0, -0.2f, -0.2f), V(0.22f * b, 0.2f, 0.44f));
    }
    // The skirt or the coat's skirts, on the pelvis.
    if (look.lower == LOWER_SKIRT)
        m.Loft(Bone(VB_PELVIS), MAT_CLOTHES,
               {{V(0, 2.85f, 0.02f), 1.0f * look.hips, 0.82f * b},
                {V(0, 4.2f, 0), 0.64f * look.hips, 0.47f * b}},
               8, kSkirt);
    // The coat adds a second piece to its flared loft: a tail behind the legs that reaches from y
    // 3.2 down to 1.4.
    if (look.lower == LOWER_COAT) {
        m.Loft(Bone(VB_PELVIS), MAT_CLOTHES,
               {{V(0, 2.9f, 0.06f), 0.86f * look.hips, 0.66f * b},
                {V(0, 4.4f, 0), 0.66f * look.hips, 0.48f * b}},
               8, kSkirt);
        m.Plate(Bone(VB_PELVIS), MAT_CLOTHES,
                {V(-0.75f * look.hips, 3.2f, 0.62f), V(0.75f * look.hips, 3.2f, 0.62f), V(0.6f, 1.4f, 1.0f),
                 V(-0.6f, 1.4f, 1.0f)},
                V(0, 0.2f, 1), 0.06f, kSkirt);
    }
    BackPieces(m, look);
    // The bit it sends out: a small crystal over its head; and the shoulder pods of those
    // whose arms carry bits.
    Diamond(m, CB_BIT, MAT_ACCENT, V(0, 9.6f, -0.8f), 0.28f, 0.42f);
    if (record == 4 || record == 13)
        for (int side = 0; side < 2; ++side)
            Diamond(m, side ? CB_ARM_R : CB_ARM_L, MAT_ACCENT, V(side ? -1.75f : 1.75f, 7.3f, 0.45f), 0.3f,
                    0.45f);
}

// Keys of one visible bone through a set.
XAnimation VisualAnimation(VisualBone b, const VisualLayout& l, const std::vector<FigurePoseKey>& keys,
                           uint32_t ticks) {
    // Pose keys give their time as a fraction of the set, which is scaled to ticks here. Rounding
    // can bring two keys to the same tick in a short set, and the loop keeps the key times
    // strictly rising.
    XAnimation a;
    a.frameName = kVisualNames[b];
    uint32_t last = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        uint32_t t = uint32_t(std::lround(keys[i].at * float(ticks)));
        if (i == 0) t = 0;
        // Pins the final key to the set's end, so rounding can't leave it short of lastKeyTime.
        if (i + 1 == keys.size()) t = ticks;
        // With 12 ticks, keys at 0.5 and 0.52 both round to tick 6, and the second is skipped. The
        // last key is not skipped: a key at 0.98 would round to 12 as well, so it is removed and
        // the final pose takes its place.
        if (i > 0 && t <= last) {
            if (i + 1 < keys.size()) continue;
            a.rotation.pop_back();
            // The pelvis has one position key for each rotation key, so both lists have to shrink
            // together.
            if (b == VB_PELVIS) a.position.pop_back();
        }
        XRotationKey r{t, {1, 0, 0, 0}};
        FigureTurnQuaternion(keys[i].pose.turn[b], r.q);
        a.rotation.push_back(r);
        // The pelvis alone carries the body's movement. The other bones get no position keys,
        // since they turn about joints at fixed offsets.
        if (b == VB_PELVIS) {
            const float* lift = keys[i].pose.lift;
            // A key holds the bone's full local position, so the rest offset is added to the lift;
            // the lift alone would drop the hips to the floor.
            a.position.push_back(
                {t, {l.offset[b].x + lift[0], l.offset[b].y + lift[1], l.offset[b].z + lift[2]}});
        }
        last = t;
    }
    return a;
}

// The place in this list is the material number, so the count has to cover the highest material
// that the mesh uses.
std::vector<std::string> TextureNames(const std::string& model, uint32_t count) {
    std::vector<std::string> t;
    for (uint32_t k = 0; k < count; ++k)
        t.push_back(TextureName(model, k));
    return t;
}

// A static model: its one frame holds the mesh.
std::vector<uint8_t> StaticModel(FigureMesh& m, const std::string& name, uint32_t materials) {
    // Passes no rest positions and adds no animation sets, so it suits meshes with a single bone
    // that is never animated.
    return XWriteBinary(StaticModelData(m.Finish("Body", TextureNames(name, materials), {})));
}

// The weapon of a kind along y from its grip (y 0), the blade's flat facing z: parts on the
// grip, the blade (from y 1.2) and the bit (at y 2.4).
void BuildWeapon(FigureMesh& m, WeaponKind kind) {
    // These match the order of WeaponBones: Grip, Blade, BitB. The weapon's own swings turn the
    // blade bone while parts on the grip stay in the hand. All pieces share material 0, so the
    // picture's areas alone tell metal, grip and ornament apart.
    const uint32_t grip = 0, blade = 1, bit = 2, mat = 0;
    const auto shaft = [&](float y0, float y1, float r) {
        m.Loft(grip, mat, {{V(0, y0, 0), r, r}, {V(0, y1, 0), r, r}}, 6, kGrip);
    };
    // Called with y 2.4, where BitB rests: two steps of 1.2 along the weapon's length.
    const auto gem = [&](float y, float r) { Diamond(m, bit, mat, V(0, y, 0), r, r * 1.4f); };
    // Each kind puts its striking or firing part on the blade bone where it has one; a kind
    // without a case leaves the mesh empty.
    switch (kind) {
    case WEAPON_SWORD:
    case WEAPON_GREATSWORD:
    case WEAPON_GUNBLADE: {
        // The three blades share one recipe. A greatsword spans y 0.4 to 5.8 and the other two 0.4
        // to 4.4.
        const float w = kind == WEAPON_GREATSWORD ? 0.4f : 0.22f,
                    len = kind == WEAPON_GREATSWORD ? 5.4f : 4.0f;
        shaft(-0.6f, 0.3f, 0.09f);
        m.Box(grip, mat, V(0, -0.65f, 0), V(0.12f, 0.08f, 0.12f), kOrnament);
        m.Box(grip, mat, V(0, 0.32f, 0), V(w + 0.3f, 0.07f, 0.12f), kOrnament);
        m.Taper(blade, mat, V(0, 0.4f + len / 2, 0), V(w, len / 2, 0.05f), 0.7f, 0.6f, kMetal);
        // The point starts on the blade's own end section: the taper leaves 0.7 of the width and
        // 0.6 of the 0.05 half thickness, which is the 0.03 used here. A change to the taper's
        // factors has to be repeated in this line.
        m.Cone(blade, mat, {V(0, 0.4f + len, 0), w * 0.7f, 0.03f}, V(0, 0.9f + len, 0), 4, kMetal);
        if (kind == WEAPON_GUNBLADE) {
            m.Loft(blade, mat, {{V(0, 0.4f, 0.16f), 0.1f, 0.1f}, {V(0, 3.0f, 0.16f), 0.08f, 0.08f}}, 6,
                   kMetal);
            m.Loft(grip, mat, {{V(0, 0.42f, 0.12f), 0.2f, 0.2f}, {V(0, 0.9f, 0.12f), 0.2f, 0.2f}}, 6,
                   kOrnament);
        }
        gem(2.4f, 0.1f);
        break;
    }
    case WEAPON_KATANA:
        shaft(-0.9f, 0.3f, 0.08f);
        m.Loft(grip, mat, {{V(0, 0.28f, 0), 0.3f, 0.3f}, {V(0, 0.34f, 0), 0.3f, 0.3f}}, 8, kOrnament);
        for (int k = 0; k < 3; ++k) {
            // The sideways shift grows with the square of k, 0, 0.06 and 0.24, which makes the
            // straight pieces read as a curve. They are 1.5 apart but 1.52 long, so they overlap
            // slightly.
            const float y0 = 0.35f + 1.5f * float(k), bend = 0.06f * float(k * k);
            m.Taper(blade, mat, V(bend, y0 + 0.75f, 0), V(0.12f, 0.76f, 0.035f), 0.92f, 1, kMetal);
        }
        m.Cone(blade, mat, {V(0.54f, 4.85f, 0), 0.1f, 0.03f}, V(0.75f, 5.35f, 0), 4, kMetal);
        gem(2.4f, 0.07f);
        break;
    case WEAPON_SPEAR:
    case WEAPON_LANCE:
        if (kind == WEAPON_SPEAR) {
            shaft(-2.2f, 4.3f, 0.08f);
            m.Cone(blade, mat, {V(0, 4.2f, 0), 0.24f, 0.07f}, V(0, 5.5f, 0), 4, kMetal);
            m.Box(blade, mat, V(0, 4.15f, 0), V(0.3f, 0.06f, 0.08f), kOrnament);
        } else {
            shaft(-0.9f, 0.3f, 0.1f);
            m.Loft(grip, mat, {{V(0, 0.2f, 0), 0.75f, 0.75f}, {V(0, 0.35f, 0), 0.6f, 0.6f}}, 8, kOrnament);
            m.Cone(blade, mat, {V(0, 0.35f, 0), 0.55f, 0.55f}, V(0, 5.6f, 0), 8, kMetal);
        }
        // A ring around the shaft instead of a gem, centred on y 2.4 where the bit's bone rests.
        m.Loft(bit, mat, {{V(0, 2.3f, 0), 0.34f, 0.34f}, {V(0, 2.5f, 0), 0.34f, 0.34f}}, 8, kOrnament);
        break;
    case WEAPON_STAFF:
        shaft(-2.2f, 3.7f, 0.09f);
        for (int k = 0; k < 6; ++k) {
            // Steps of 60 degrees. Sine on x and cosine on y put the first block at the top of the
            // ring, at y 4.65.
            const float a = 6.2831853f * float(k) / 6;
            m.Box(blade, mat, V(0.45f * std::sin(a), 4.2f + 0.45f * std::cos(a), 0), V(0.12f, 0.12f, 0.06f),
                  kMetal);
        }
        Diamond(m, blade, mat, V(0, 4.2f, 0), 0.2f, 0.3f);
        gem(2.4f, 0.16f);
        break;
    case WEAPON_WAND:
        shaft(-0.4f, 1.6f, 0.07f);
        for (int k = 0; k < 5; ++k) {
            const float a = 6.2831853f * float(k) / 5;
            m.Cone(blade, mat, {V(0, 1.85f, 0), 0.12f, 0.06f},
                   V(0.5f * std::sin(a), 1.85f + 0.5f * std::cos(a), 0), 4, kOrnament);
        }
        gem(2.4f, 0.13f);
        break;
    case WEAPON_RIFLE:
        m.Box(grip, mat, V(0, -0.75f, -0.05f), V(0.13f, 0.55f, 0.22f), kGrip);
        m.Box(grip, mat, V(0, 0.6f, 0), V(0.14f, 0.8f, 0.2f), kMetal);
        m.Box(grip, mat, V(0, 0.6f, 0.32f), V(0.09f, 0.35f, 0.09f), kOrnament);
        m.Box(grip, mat, V(0, 0.5f, -0.36f), V(0.08f, 0.2f, 0.18f), kGrip);
        m.Loft(blade, mat, {{V(0, 1.4f, 0), 0.08f, 0.08f}, {V(0, 3.9f, 0), 0.07f, 0.07f}}, 6, kMetal);
        // A collar around the barrel, centred on the bit's rest height of 2.4.
        m.Loft(bit, mat, {{V(0, 2.3f, 0), 0.14f, 0.14f}, {V(0, 2.5f, 0), 0.14f, 0.14f}}, 6, kOrnament);
        break;
    case WEAPON_PISTOL:
        m.Box(grip, mat, V(0, 0.55f, 0.05f), V(0.11f, 0.7f, 0.18f), kMetal);
        m.Box(grip, mat, V(0, -0.05f, -0.4f), V(0.09f, 0.16f, 0.34f), kGrip);
        m.Loft(blade, mat, {{V(0, 1.2f, 0.08f), 0.08f, 0.08f}, {V(0, 1.8f, 0.08f), 0.08f, 0.08f}}, 6, kMetal);
        m.Loft(bit, mat, {{V(0, 2.35f, 0.08f), 0.16f, 0.16f}, {V(0, 2.45f, 0.08f), 0.16f, 0.16f}}, 8,
               kOrnament);
        break;
    case WEAPON_CANNON:
        m.Box(grip, mat, V(0, -0.2f, -0.45f), V(0.1f, 0.16f, 0.3f), kGrip);
        m.Loft(grip, mat, {{V(0, -0.9f, 0), 0.3f, 0.3f}, {V(0, 1.2f, 0), 0.34f, 0.34f}}, 8, kMetal);
        m.Loft(blade, mat,
               {{V(0, 1.2f, 0), 0.34f, 0.34f}, {V(0, 3.3f, 0), 0.3f, 0.3f}, {V(0, 3.6f, 0), 0.42f, 0.42f}}, 8,
               kMetal);
        m.Box(grip, mat, V(0, 0.2f, 0.42f), V(0.12f, 0.5f, 0.1f), kOrnament);
        Diamond(m, bit, mat, V(0, 2.4f, 0.45f), 0.13f, 0.2f);
        break;
    case WEAPON_HAMMER:
        shaft(-1.2f, 3.3f, 0.1f);
        m.Box(blade, mat, V(0, 3.65f, 0), V(0.8f, 0.42f, 0.42f), kMetal);
        m.Cone(blade, mat, {V(0, 4.05f, 0), 0.2f, 0.2f}, V(0, 4.6f, 0), 4, kMetal);
        gem(2.4f, 0.15f);
        break;
    case WEAPON_AXE:
        shaft(-1.5f, 4.2f, 0.09f);
        // The outline lies flat in the plane z = 0 and gets its thickness along z, which is the
        // way the blade's flat faces.
        m.Plate(
            blade, mat,
            {V(0.08f, 3.0f, 0), V(1.25f, 2.55f, 0), V(1.55f, 3.6f, 0), V(1.25f, 4.6f, 0), V(0.08f, 4.2f, 0)},
            V(0, 0, 1), 0.09f, kMetal);
        m.Cone(blade, mat, {V(-0.05f, 3.6f, 0), 0.12f, 0.1f}, V(-0.8f, 3.6f, 0), 4, kMetal);
        gem(2.4f, 0.12f);
        break;
    case WEAPON_SCYTHE:
        shaft(-2.2f, 4.2f, 0.09f);
        m.Plate(blade, mat, {V(0.05f, 3.8f, 0), V(0.05f, 4.25f, 0), V(-1.6f, 4.1f, 0), V(-1.4f, 3.6f, 0)},
                V(0, 0, 1), 0.07f, kMetal);
        // Continues the plate above along their shared edge from (-1.4, 3.6) to (-1.6, 4.1), so
        // the blade hooks downwards while each outline stays convex.
        m.Plate(blade, mat, {V(-1.4f, 3.6f, 0), V(-1.6f, 4.1f, 0), V(-3.0f, 3.4f, 0), V(-3.3f, 2.6f, 0)},
                V(0, 0, 1), 0.07f, kMetal);
        gem(2.4f, 0.14f);
        break;
    case WEAPON_CLAW:
        m.Box(grip, mat, V(0, 0, 0), V(0.22f, 0.3f, 0.26f), kOrnament);
        for (int k = -1; k <= 1; ++k)
            m.Cone(blade, mat, {V(0.12f * float(k), 0.3f, 0.05f), 0.05f, 0.03f},
                   V(0.16f * float(k), 2.0f, 0.1f), 4, kMetal);
        gem(2.4f, 0.08f);
        break;
    case WEAPON_BOW: {
        // Four points of one bow arm, from the grip outwards; the sign of side mirrors them along
        // z.
        const float ys[4] = {0, 0.3f, 0.55f, 0.5f}, zs[4] = {0, 1.0f, 2.0f, 2.8f};
        for (int side = -1; side <= 1; side += 2)
            for (int k = 0; k < 3; ++k) {
                const Vec3 a = V(0, ys[k], zs[k] * float(side)), c = V(0, ys[k + 1], zs[k + 1] * float(side));
                const Vec3 mid = (a + c) * 0.5f;
                // The innermost piece stays on the grip's bone so that the hand holds something
                // still, and the outer two bend with the blade. Half of the z span plus 0.05 makes
                // neighbouring pieces overlap: the first spans 0 to 1 and gets 0.55.
                m.Box(k == 0 ? grip : blade, mat, mid, V(0.08f, 0.12f, std::fabs(c.z - a.z) / 2 + 0.05f),
                      k == 0 ? kGrip : kMetal);
            }
        // The string lies at y -0.45 and reaches z 2.75 on either side, close to the arms' ends at
        // 2.8.
        m.Box(grip, mat, V(0, -0.45f, 0), V(0.02f, 0.02f, 2.75f), kOrnament);
        m.Loft(grip, mat, {{V(0, -0.5f, 0), 0.03f, 0.03f}, {V(0, 2.1f, 0), 0.03f, 0.03f}}, 4, kGrip);
        Diamond(m, bit, mat, V(0, 2.35f, 0), 0.08f, 0.22f);
        break;
    }
    case WEAPON_BOOK:
        m.Box(grip, mat, V(0, 0.5f, 0), V(0.55f, 0.72f, 0.16f), kOrnament);
        m.Box(grip, mat, V(0.02f, 0.5f, 0), V(0.5f, 0.66f, 0.18f), kMetal);
        gem(2.4f, 0.2f);
        break;
    case WEAPON_FAN: {
        std::vector<Vec3> outline = {V(0, 0, 0)};
        // Eight points on an arc from -1.2 to 1.2 radians; with the pivot pushed first they close
        // into a slice, like an opened fan.
        for (int k = 0; k <= 7; ++k) {
            const float a = -1.2f + 2.4f * float(k) / 7;
            outline.push_back(V(2.2f * std::sin(a), 0.2f + 2.2f * std::cos(a), 0));
        }
        m.Plate(blade, mat, outline, V(0, 0, 1), 0.05f, kOrnament);
        shaft(-0.5f, 0.2f, 0.08f);
        gem(2.4f, 0.1f);
        break;
    }
    case WEAPON_CHAKRAM:
        for (int k = 0; k < 10; ++k) {
            // Ten blocks on a circle of radius 1.3 around y 1.4, so the ring's lowest part comes
            // down to the grip near y 0.
            const float a = 6.2831853f * float(k) / 10;
            m.Taper(blade, mat, V(1.3f * std::sin(a), 1.4f + 1.3f * std::cos(a), 0), V(0.22f, 0.22f, 0.05f),
                    0.4f, 1, kMetal);
        }
        shaft(-0.2f, 0.2f, 0.1f);
        gem(2.4f, 0.12f);
        break;
    default:
        break;
    }
}

// Kinds that are held with their length down the arm instead of across the hand. WeaponGrip turns
// these, and WeaponTrail follows through the angle it returns.
bool AimedAlongArm(WeaponKind k) {
    return k == WEAPON_RIFLE || k == WEAPON_PISTOL || k == WEAPON_CANNON || k == WEAPON_CLAW ||
           k == WEAPON_BOW;
}

// The local frame of weapons: their length (local y) along the model's -z, their up (local z)
// along the model's y.
void WeaponFrame(FigureMesh& m) {
    // Has to be set before pieces are added. A point modelled at (0, 2.4, 0) lands at (0, 0, -2.4)
    // in the model, which is where BitB rests.
    m.SetFrame(V(1, 0, 0), V(0, 0, -1), V(0, 1, 0), V(0, 0, 0));
}
} // namespace

// Built once on first use, so the returned reference stays valid. The order is a contract:
// kCharaSets addresses these rows by number, 4 for ArmR and 5 for Legs, and the mesh's bone list
// begins with them.
const std::vector<FigureBoneRow>& CharaBattleBones() {
    // The figure, 8 units tall, and the bone that carries its first bit.
    static const std::vector<FigureBoneRow> bones = {{"Hips", -1, {0, 4, 0}},      {"Chest", 0, {0, 2, 0}},
                                                     {"Head", 1, {0, 2, 0}},       {"ArmL", 1, {1.6f, 0, 0}},
                                                     {"ArmR", 1, {-1.6f, 0, 0}},   {"Legs", 0, {0, -2.4f, 0}},
                                                     {"BitA", 2, {0, 1.6f, -0.8f}}};
    return bones;
}

// The offsets are in the model's own axes, where the weapon's length runs along -z, so they are
// not turned by WeaponFrame. Blade rests at z -1.2 and BitB at -2.4.
const std::vector<FigureBoneRow>& WeaponBones() {
    static const std::vector<FigureBoneRow> bones = {
        {"Grip", -1, {0, 0, 0}}, {"Blade", 0, {0, 0, -1.2f}}, {"BitB", 1, {0, 0, -1.2f}}};
    return bones;
}

// Battle bones first, visible bones after them. CharacterModel collects its rest positions in the
// same order and Bone shifts by the first group, so the order can't change in one place alone.
std::vector<std::string> CharaBoneNames() {
    std::vector<std::string> names;
    for (const FigureBoneRow& b : CharaBattleBones())
        names.push_back(b.name);
    for (const char* n : kVisualNames)
        names.push_back(n);
    return names;
}

// Drops a trailing .x or .X and appends the material number: hero.x with 1 gives hero_1.dds. A
// name that consists of nothing but the extension is kept whole, so the base is never empty
// because of the cut.
std::string TextureName(const std::string& model, uint32_t k) {
    std::string base = model;
    if (base.size() > 2 &&
        (base.compare(base.size() - 2, 2, ".x") == 0 || base.compare(base.size() - 2, 2, ".X") == 0))
        base.resize(base.size() - 2);
    return base + "_" + std::to_string(k) + ".dds";
}

// The battle's frames must be added before the visible ones, because AddBattleFrames counts on an
// otherwise empty tree. Both skeletons hang side by side under the root, and the one mesh uses
// bones from both.
std::vector<uint8_t> CharacterModel(int record, const std::string& name) {
    const FigureLook& look = CharacterLook(record);
    const VisualLayout layout = Layout(look);
    XFileData d = OneFrameModel("Scene");
    d.ticksPerSecond = 30.0;
    std::vector<Vec3> rest = AddBattleFrames(d, CharaBattleBones());
    // Maps a visible bone to its frame index, which starts after the root and the battle's bones.
    // A parent has to come earlier in the enum than its child, or its entry would be read before
    // it is set.
    int frameOf[VISUAL_BONES];
    for (int b = 0; b < VISUAL_BONES; ++b) {
        const float o[3] = {layout.offset[b].x, layout.offset[b].y, layout.offset[b].z};
        frameOf[b] = AddFrame(d, kVisualNames[b], layout.parent[b] < 0 ? 0 : frameOf[layout.parent[b]], o);
        // Appended after the battle bones' positions, so that entry i belongs to name i of
        // CharaBoneNames.
        rest.push_back(layout.world[b]);
    }
    FigureMesh m(CharaBoneNames());
    BuildFigure(m, record, look, layout);
    d.meshes.push_back(m.Finish("Body", TextureNames(name, 6), rest));
    // Sets are written in motion order, so a set's index equals the motion's number. Each moves
    // one battle bone and all the visible bones over the same length.
    for (uint32_t s = 0; s < FIGURE_MOTIONS; ++s) {
        XAnimationSet set;
        set.name = kCharaSets[s].name;
        set.animations.push_back(BattleAnimation(kCharaSets[s], CharaBattleBones()));
        const uint32_t ticks = Ticks(kCharaSets[s].seconds);
        const std::vector<FigurePoseKey> keys = FigureMotionKeys(uint8_t(s));
        for (int b = 0; b < VISUAL_BONES; ++b)
            set.animations.push_back(VisualAnimation(VisualBone(b), layout, keys, ticks));
        set.lastKeyTime = ticks;
        d.animationSets.push_back(set);
    }
    // The part track's set: the standing sway of the battle's bones alone, so that the visible
    // skeleton follows the body's own set.
    XAnimationSet parts;
    parts.name = "StandParts";
    parts.animations.push_back(BattleAnimation(kCharaSets[FM_STAND], CharaBattleBones()));
    parts.lastKeyTime = Ticks(kCharaSets[FM_STAND].seconds);
    // Comes after the motions, so their indices stay equal to their numbers; this set's index is
    // FIGURE_MOTIONS.
    d.animationSets.push_back(parts);
    return XWriteBinary(d);
}

// The material number chooses the painter and the size. The variant changes clothes, face and
// accent, while hair, skin and gear look the same for all variants.
std::vector<uint8_t> CharacterPicture(int record, uint32_t material, uint32_t variant) {
    const FigureLook& look = CharacterLook(record);
    switch (material) {
    case MAT_CLOTHES:
        return Dds(128, 128, PaintClothes(SchemeColours(look, int(variant)), 128));
    case MAT_FACE:
        return Dds(128, 224, PaintFace(look, 128, 224, int(variant)));
    case MAT_HAIR:
        return Dds(64, 64, PaintHair(look, 64));
    case MAT_SKIN:
        return Dds(32, 32, PaintSkin(look, 32));
    case MAT_GEAR:
        return Dds(64, 64, PaintGear(look, 64));
    default: {
        // The second entry lights up while the character speaks: a shade brighter.
        FigureLook lit = look;
        // Variant 0 multiplies by 1.0 and leaves the colour alone; variant 1 gives 1.2. The look
        // is copied first because CharacterLook's result is held by const reference.
        lit.accent = Shade(look.accent, 1.0f + 0.2f * float(variant));
        return Dds(64, 64, PaintAccent(lit, 64));
    }
    }
}

uint32_t FigureHipsColour(int record, uint32_t variant) {
    // Paints the clothes again in the variant's colours, so the answer comes from the same pixels
    // as the picture.
    const FigureLook l = SchemeColours(CharacterLook(record), int(variant));
    // Pixel (80, 20) of 128 is at u 0.625, v 0.156, inside kHipCloth, the area the pelvis is
    // textured with. DXT stores its endpoint colours as 565, so the round trip gives the value
    // with that loss of precision. Moving kHipCloth means moving this sample.
    return From565(To565(PaintClothes(l, 128)[size_t(20) * 128 + 80]));
}

// The weapon's shape depends on the record and the row, but its skeleton and its five sets are the
// same for all of them.
std::vector<uint8_t> WeaponModel(int record, int row, const std::string& name) {
    XFileData d = OneFrameModel("Scene");
    d.ticksPerSecond = 30.0;
    const std::vector<Vec3> rest = AddBattleFrames(d, WeaponBones());
    std::vector<std::string> bones;
    for (const FigureBoneRow& b : WeaponBones())
        bones.push_back(b.name);
    FigureMesh m(bones);
    // Must come before BuildWeapon, which models along y; otherwise the pieces would not lie along
    // the bones.
    WeaponFrame(m);
    BuildWeapon(m, FormWeapon(record, row));
    d.meshes.push_back(m.Finish("Weapon", TextureNames(name, 1), rest));
    for (const BattleSet& s : kWeaponSets) {
        XAnimationSet set;
        set.name = s.name;
        set.animations.push_back(BattleAnimation(s, WeaponBones()));
        set.lastKeyTime = Ticks(s.seconds);
        d.animationSets.push_back(set);
    }
    return XWriteBinary(d);
}

std::vector<uint8_t> WeaponPicture(int record, int row, uint32_t variant) {
    FigureLook look = CharacterLook(record);
    // Rows from 3 on get a brighter accent, by a factor of 1.3. The look is a copy, so the shared
    // one is not changed.
    if (row >= 3) look.accent = Shade(look.accent, 1.3f);
    return Dds(64, 64, PaintWeapon(look, 64, int(variant)));
}

// Gives the turn and the shift that seat a weapon in the hand. Turning -90 degrees about x takes
// the weapon's length from -z to -y, down the arm; the shift of -0.25 brings the grip to the
// glove's centre, which is 0.24 below the wrist.
void WeaponGrip(int record, int row, float angles[3], float offset[3]) {
    angles[0] = AimedAlongArm(FormWeapon(record, row)) ? -90.0f : 0.0f;
    angles[1] = angles[2] = 0;
    offset[0] = 0, offset[1] = -0.25f, offset[2] = 0;
}

// Gives the two ends of the line that the trail sweeps, in the hand's space. It looks at the
// weapon of row 0, so other rows of a record share its trail.
void WeaponTrail(int record, float first[3], float second[3]) {
    // Indexed by WeaponKind, so it needs one entry for each kind in the enum's order. The values
    // are lengths from the grip and have to be adjusted by hand when a shape in BuildWeapon
    // changes.
    static const float reach[WEAPON_KINDS] = {4.4f, 5.8f, 5.5f, 4.4f, 3.9f, 1.8f, 4.3f, 4.5f, 4.2f, 2.0f,
                                              2.5f, 5.3f, 2.3f, 5.6f, 1.3f, 2.4f, 2.7f, 4.4f, 3.6f};
    const WeaponKind kind = FormWeapon(record, 0);
    float angles[3], offset[3];
    WeaponGrip(record, 0, angles, offset);
    // Reads the direction from the grip's angle instead of testing the kind again, so the trail
    // can't disagree with how the weapon is held.
    const bool along = angles[0] != 0;
    for (int e = 0; e < 2; ++e) {
        float* p = e == 0 ? first : second;
        // The inner end lies at 40 percent of the reach. With a reach of 4.4 and no turn, the
        // points are (0, -0.25, -1.76) and (0, -0.25, -4.4); with the turn the distance goes into
        // y instead.
        const float d = reach[kind] * (e == 0 ? 0.4f : 1.0f);
        p[0] = offset[0];
        p[1] = offset[1] - (along ? d : 0);
        p[2] = offset[2] - (along ? 0 : d);
    }
}

std::vector<uint8_t> ShieldModel(int record, const std::string& name) {
    (void)record;
    // The shape is the same for all records; they differ in the picture alone. No weapon frame is
    // set, so the coordinates are already in the model's axes.
    FigureMesh m({"Root"});
    // A kite shield on the outside of the forearm, facing out.
    m.Plate(0, 0,
            {V(0.28f, 1.0f, -0.72f), V(0.28f, 1.0f, 0.72f), V(0.28f, -0.3f, 0.8f), V(0.28f, -1.5f, 0),
             V(0.28f, -0.3f, -0.8f)},
            V(1, 0, 0), 0.14f);
    return StaticModel(m, name, 1);
}

std::vector<uint8_t> ShieldPicture(int record) {
    const FigureLook& look = CharacterLook(record);
    // The picture is filled with the accent first, and each later shape covers what lies beneath
    // it, so the order of the calls matters.
    Paint p(64, 64, look.accent);
    p.Ring(32, 32, 32, 32, 5, look.trim);
    p.Polygon({{32, 14}, {46, 32}, {32, 50}, {18, 32}}, look.metal);
    // Strips five pixels high along the top and bottom edges, drawn last so that they run over the
    // ring.
    p.Rect(0, 0, 64, 5, look.trim);
    p.Rect(0, 59, 64, 64, look.trim);
    return Dds(64, 64, p.pixels);
}

std::vector<uint8_t> StaffModel(const std::string& name) {
    FigureMesh m({"Root"});
    // Uses the weapon's axes, so the staff lies along -z with its head at the far end.
    WeaponFrame(m);
    m.Loft(0, 0, {{V(0, -2.4f, 0), 0.08f, 0.08f}, {V(0, 3.6f, 0), 0.1f, 0.1f}}, 6, kGrip);
    m.Loft(0, 0, {{V(0, 3.6f, 0), 0.1f, 0.1f}, {V(0, 3.9f, 0), 0.3f, 0.3f}, {V(0, 4.4f, 0), 0.05f, 0.05f}}, 6,
           kOrnament);
    Diamond(m, 0, 0, V(0, 4.0f, 0), 0.16f, 0.24f);
    return StaticModel(m, name, 1);
}

std::vector<uint8_t> StaffPicture() {
    FigureLook wood = CharacterLook(2);
    // Overrides three colours in a copy of record 2's look; all are opaque, with alpha in the top
    // byte.
    wood.gear = 0xFF7A5030, wood.accent = 0xFFE0C050, wood.metal = 0xFFE8E0C0;
    return Dds(64, 64, PaintWeapon(wood, 64, 0));
}

uint32_t SummonMaterials(uint16_t slot) {
    (void)slot;
    // Has to equal the number of texture names that SummonModel asks for: 0 is the body, 1 the
    // face.
    return 2;
}

std::vector<uint8_t> SummonModel(uint16_t slot, const std::string& name) {
    // Slot 1 takes the nine-bone skeleton, and the limb numbers used for the golem below are valid
    // for that table alone. Both tables are constants, so binding a reference is enough.
    const std::vector<FigureBoneRow>& bones = slot == 1 ? kGolemBones : kFigureBones;
    XFileData d = OneFrameModel("Scene");
    d.ticksPerSecond = 30.0;
    const std::vector<Vec3> rest = AddBattleFrames(d, bones);
    std::vector<std::string> names;
    for (const FigureBoneRow& b : bones)
        names.push_back(b.name);
    FigureMesh m(names);
    // Material numbers, matching the two pictures SummonPicture paints. Summons are modelled about
    // ten times larger than the characters, with the hips at y 40.
    const uint32_t body = 0, face = 1;
    if (slot == 1) {
        // The golem: stone legs, a broad chest, long arms with great fists, a small head.
        m.Loft(0, body, {{V(0, 34, 0), 14, 10}, {V(0, 46, 0), 15, 11}}, 8);
        m.Loft(1, body, {{V(0, 46, 0), 15, 11}, {V(0, 62, 0), 22, 14}, {V(0, 72, 0), 16, 11}}, 8);
        m.Loft(2, body, {{V(0, 71, -1), 7, 7}, {V(0, 78, -1), 8, 8}, {V(0, 86, -1), 6, 6}}, 6, {},
               int32_t(face), {});
        for (int side = 0; side < 2; ++side) {
            const float s = side ? -1.0f : 1.0f;
            // Row numbers of kGolemBones: 3 and 4 are the arms, 5 and 7 the upper legs, 6 and 8
            // the lower ones. The left side is at positive x, like the offsets in the table.
            const uint32_t arm = side ? 4 : 3, thigh = side ? 7 : 5, shin = side ? 8 : 6;
            m.Loft(arm, body, {{V(24 * s, 30, 0), 6, 6}, {V(25 * s, 64, 0), 8, 8}}, 6);
            m.Box(arm, body, V(25 * s, 24, -1), V(8, 7, 8));
            m.Loft(thigh, body, {{V(10 * s, 20, 0), 7, 7}, {V(10 * s, 40, 0), 9, 9}}, 6);
            m.Loft(shin, body, {{V(10 * s, 2, 0), 8, 8}, {V(10 * s, 20, 0), 7, 7}}, 6);
            // The foot is bound to the lower leg, since the skeleton has no foot bone.
            m.Box(shin, body, V(10 * s, 2, -4), V(8, 2.5f, 10));
        }
    } else if (slot == 0) {
        // The dancer: a long flowing dress, slender arms held out, a crowned head.
        m.Loft(0, body, {{V(0, 2, 0), 22, 22}, {V(0, 24, 0), 12, 12}, {V(0, 44, 0), 8, 7}}, 10);
        m.Loft(1, body, {{V(0, 44, 0), 8, 7}, {V(0, 60, 0), 11, 8}, {V(0, 70, 0), 6, 5}}, 8);
        // The whole head uses the face's material, front and back, and the full picture is mapped
        // to the front.
        m.Loft(2, face,
               {{V(0, 70, 0), 3, 3},
                {V(0, 74, 0), 7, 7},
                {V(0, 82, 0), 8, 8},
                {V(0, 90, 0), 5, 5},
                {V(0, 92, 0), 1, 1}},
               8, {}, int32_t(face), {0, 0, 1, 1});
        for (int side = -1; side <= 1; side += 2)
            m.Plate(1, body,
                    {V(9.0f * float(side), 66, 0), V(30.0f * float(side), 70, 4),
                     V(30.0f * float(side), 62, 4), V(9.0f * float(side), 58, 0)},
                    V(0, 0, 1), 2);
    } else {
        // The great beast: heavy legs, a scaled body, wings and a horned head.
        m.Loft(0, body, {{V(0, 0, 0), 16, 12}, {V(0, 24, 0), 15, 12}, {V(0, 46, 0), 18, 14}}, 8);
        m.Loft(1, body, {{V(0, 46, 0), 18, 14}, {V(0, 64, 0), 20, 14}, {V(0, 72, 0), 10, 8}}, 8);
        m.Loft(2, body, {{V(0, 72, -2), 6, 8}, {V(0, 80, -6), 8, 12}, {V(0, 86, -4), 5, 6}}, 6, {},
               int32_t(face), {});
        for (int side = -1; side <= 1; side += 2) {
            const float s = float(side);
            // The horns go on the head's bone and the wings on the chest's, so the head can turn
            // without moving the wings.
            m.Cone(2, body, {V(4 * s, 84, 0), 2, 2}, V(12 * s, 98, 6), 5);
            m.Plate(1, body, {V(6 * s, 66, 10), V(40 * s, 90, 20), V(46 * s, 60, 22), V(14 * s, 50, 12)},
                    V(0, 0, 1), 1.5f);
        }
    }
    d.meshes.push_back(m.Finish("Body", TextureNames(name, 2), rest));
    // The vector returned by SummonSets is kept alive by the loop itself. The sets name bones by
    // number, so they must fit the table chosen at the top.
    for (const BattleSet& s : SummonSets(slot)) {
        XAnimationSet set;
        set.name = s.name;
        set.animations.push_back(BattleAnimation(s, bones));
        set.lastKeyTime = Ticks(s.seconds);
        d.animationSets.push_back(set);
    }
    return XWriteBinary(d);
}

std::vector<uint8_t> SummonPicture(uint16_t slot, uint32_t material) {
    static const uint32_t colours[3][2] = {
        {0xFFE0B0F0, 0xFFF8E0F0}, {0xFF8A8070, 0xFF605850}, {0xFF6A2838, 0xFF402028}};
    // The slot is checked before it is used as an index because the table has three rows; a
    // nonzero material takes the second colour.
    const uint32_t c = colours[slot < 3 ? slot : 0][material ? 1 : 0];
    Paint p(64, 64, c);
    if (material == 0) {
        // Six stripes ten pixels apart, each falling five pixels across the width: the first runs
        // from y 4 to 9, the last from 54 to 59.
        for (int k = 0; k < 6; ++k)
            p.Line(0, 10.0f * float(k) + 4, 64, 10.0f * float(k) + 9, 2, Shade(c, 0.75f));
        p.Grain(0.2f, slot);
    } else {
        // The face: glowing eyes, for the golem and the beast a stern brow.
        const uint32_t eye = slot == 0 ? 0xFF4060C0 : slot == 1 ? 0xFF60F0FF : 0xFFFFD020;
        // The eyes sit at x 20 and 44, mirrored about the middle of the 64-pixel picture; slot 0
        // gets rounder ones.
        p.Ellipse(20, 34, 7, slot == 0 ? 6 : 4, eye);
        p.Ellipse(44, 34, 7, slot == 0 ? 6 : 4, eye);
        // The brows slope from y 24 at the outside to 28 near the nose, which gives the stern
        // look. For slot 0 both ends are at 24, so they are level.
        p.Line(12, 24, 28, slot == 0 ? 24 : 28, 3, Shade(c, 0.5f));
        p.Line(36, slot == 0 ? 24 : 28, 52, 24, 3, Shade(c, 0.5f));
        p.Line(26, 50, 38, 50, 3, Shade(c, 0.4f));
    }
    return Dds(64, 64, p.pixels);
}
