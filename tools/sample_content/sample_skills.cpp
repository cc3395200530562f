#include "tools/sample_content/sample_skills.h"

#include <utility>
#include <vector>

namespace {
// Offsets of the two skill slot tables in the fixed block: three and two entries of 16 bytes
// (routine id, start kind, parameter byte, -, computer range, charge rate, guard points, -).
const size_t kSkillTableA = 1128, kSkillTableB = 1176, kSkillSlotBytes = 16;
const int kCommonVoiceLines = 26;

struct SampleSlot {
    uint8_t routine;
    uint8_t startKind; // 1: charged while the button is held
    uint8_t param;     // 0: the skill's strikes land; 2: the skill guards
    float chargeRate;
    uint16_t guardPoints = 0;
};

struct SampleSkillChara {
    int record;
    SampleSlot slots[5]; // table A 0 to 2 (the skills 0 to 2), table B 0 and 1 (skills 3 and 4)
    int voiceLines;
    std::vector<TestCharaAttachPoint> points; // added after the two muzzles
    std::vector<TestCharaHitSphere> spheres;  // added after the common seven
    std::vector<TestCharaBit> bits;           // added after the common two
    // Motion entries that play another animation set than the common table gives them (so
    // that a skill's next motion starts afresh): entry, set.
    std::vector<std::pair<uint8_t, uint8_t>> motions = {};
    // Weapon rows added after the common three (the forms a skill switches to); the builder
    // gives each a weapon of its own.
    uint8_t extraWeapons = 0;
};

const float kRate = 0.8f; // a full charge in 1.25 s
const uint16_t kWallPoints = 400;
const SampleSlot kNoSkill = {255, 0, 1, 0};

// Bones of the sample figure: 0 Hips, 1 Chest, 2 Head, 3 ArmL, 4 ArmR, 5 Legs.
const SampleSkillChara kCharas[] = {
    // orvela: ring, beam, barrier (a guard skill), big beam, final skill (its weapon forms 3
    // and 4).
    {0,
     {{0, 1, 1, kRate}, {1, 1, 1, kRate}, {2, 1, 2, kRate}, {3, 0, 1, 0, kWallPoints}, {4, 0, 1, 0}},
     39,
     {},
     {},
     {},
     {},
     2},
    // bryn: bullets, charged shot, form change, beam, final skill; the cartridge port and the
    // beam muzzle as points 2 and 3; the final skill's last strike on an animation of its own.
    {1,
     {{25, 1, 1, kRate}, {26, 1, 1, kRate}, {27, 0, 1, 0}, {28, 0, 1, 0, kWallPoints}, {29, 0, 1, 0}},
     31,
     {TestCharaAttachPoint{4, {0, 0, -2}}, TestCharaAttachPoint{1, {0, 0, -3}}},
     {},
     {},
     {{89, 16}}},
    // dulvey: the catching lunge (its grab lands on the left arm, mask 16), the charged shot,
    // the counter stance (charged; a catching guard while it holds nobody), the summoning, and
    // the final skill with its partner (a magic wall); 39 voice lines.
    {3,
     {{30, 0, 0, 0}, {31, 1, 1, kRate}, {32, 1, 3, kRate}, {33, 0, 1, 0}, {34, 0, 1, 0, kWallPoints}},
     39,
     {},
     {},
     {}},
    // sesi: the catching lunge (its grab lands), the charged scatter, the counter stance (a
    // catching guard while it holds nobody), the ring of held shots, final skill; the catching
    // and striking fist as sphere 7 (mask 0x40), points on the body as spheres 8 to 11 and the
    // point overhead the spin holds its catch at as sphere 12 (mask 0x80: never armed).
    {8,
     {{5, 0, 0, 0}, {6, 1, 1, kRate}, {7, 1, 3, kRate}, {8, 0, 1, 0, kWallPoints}, {9, 0, 1, 0, kWallPoints}},
     34,
     {},
     {TestCharaHitSphere{"ArmR", 1.5f, 0x40, {0, 0, -1.5f}}, TestCharaHitSphere{"Hips", 1, 0x80, {0, 0, 0}},
      TestCharaHitSphere{"Chest", 1, 0x80, {0, 0, 0}}, TestCharaHitSphere{"Head", 1, 0x80, {0, 0, 0}},
      TestCharaHitSphere{"Legs", 1, 0x80, {0, 0, 0}}, TestCharaHitSphere{"Head", 1, 0x80, {0, 6, 0}}},
     {}},
    // yrsa: the charged shot, the charged blast, the charged close strike (its strikes land),
    // the incantation, final skill; the point the incantation gathers at as point 2, the close
    // strike's sweep before the chest as sphere 7 (mask 4); the final skill's turn behind and last strike on
    // animations of their own.
    {5,
     {{10, 1, 1, kRate},
      {11, 1, 1, kRate},
      {12, 1, 0, kRate},
      {13, 0, 1, 0, kWallPoints},
      {14, 0, 1, 0, kWallPoints}},
     37,
     {TestCharaAttachPoint{2, {0, 2, -1}}},
     {TestCharaHitSphere{"Chest", 3, 4, {0, 0, -2.5f}}},
     {},
     {{91, 12}, {88, 16}}},
    // garro: the ring and the beam (both charged), the bind (charged), the pillars, final skill;
    // 33 voice lines; the final skill draws its sword in a swing of its own and slashes through
    // a long run (the slash run set).
    {9,
     {{15, 1, 1, kRate},
      {16, 1, 1, kRate},
      {17, 1, 1, kRate},
      {18, 0, 1, 0, kWallPoints},
      {19, 0, 1, 0, kWallPoints}},
     33,
     {},
     {},
     {},
     {{87, 12}, {91, 31}}},
    // hopsin: the shot pose, the charged beam, the shield (charged, a guard skill), the bit
    // barrage and the final skill with its partner; 37 voice lines; four bits; the circle behind
    // the back as sphere 9 (spheres 7 to 9 of mask 0x80: never armed).
    {4,
     {{35, 0, 1, 0}, {36, 1, 1, kRate}, {37, 1, 2, kRate}, {38, 0, 1, 0}, {39, 0, 1, 0, kWallPoints}},
     37,
     {},
     {TestCharaHitSphere{"Hips", 1, 0x80, {0, 0, 0}}, TestCharaHitSphere{"Head", 1, 0x80, {0, 0, 0}},
      TestCharaHitSphere{"Chest", 1.5f, 0x80, {0, 0, 2}}},
     {TestCharaBit{"ArmL"}, TestCharaBit{"ArmR"}}},
    // torven: the grab rush (its grab lands), the staff shot (charged), the form copy, the circle
    // and rain, final skill; 31 voice lines; the staff's head before the right hand as sphere 7
    // (mask 2); the rush (long enough for its sixteen blows), the raised staff and the sealing
    // spell's poses on animations of their own.
    {2,
     {{20, 0, 0, 0},
      {21, 1, 1, kRate},
      {22, 0, 1, 0},
      {23, 0, 1, 0, kWallPoints},
      {24, 0, 1, 0, kWallPoints}},
     31,
     {},
     {TestCharaHitSphere{"ArmR", 1.5f, 2, {0, 0, -2.5f}}},
     {},
     {{67, 29}, {78, 30}, {94, 6}, {95, 30}}},
    // vorpe1: the grab (its strikes land) and the wind blast (charged); the other slots empty;
    // the grabbing fist as sphere 7 (mask 4).
    {10,
     {{51, 0, 0, 0}, {52, 1, 1, kRate}, kNoSkill, kNoSkill, kNoSkill},
     kCommonVoiceLines,
     {},
     {TestCharaHitSphere{"ArmR", 1.5f, 4, {0, 0, -2}}},
     {}},
    // colmar: four circles, the muzzles, the rain, the big shot, final skill.
    {11,
     {{53, 1, 1, kRate}, {54, 1, 1, kRate}, {55, 1, 1, kRate}, {56, 0, 1, 0, kWallPoints}, {57, 0, 1, 0}},
     38,
     {},
     {},
     {}},
    // quex: first skill, ring shots, burst, the weapon combo (its strikes land), final skill; the
    // weapon's spheres (masks 1 and 2 on the right arm, 4 on the left: sphere 8), the lunge's
    // catching sphere (mask 0x40) and the weapon's tip (sphere 10, where its trail follows) and
    // point 2; the strike and the final skill's swing play swings of their own.
    {12,
     {{58, 0, 0, 0}, {59, 1, 1, kRate}, {60, 0, 1, 0}, {61, 0, 0, 0, kWallPoints}, {62, 0, 1, 0}},
     37,
     {TestCharaAttachPoint{4, {0, 0, -2}}},
     {TestCharaHitSphere{"ArmR", 1.5f, 3, {0, 0, -1.5f}}, TestCharaHitSphere{"ArmL", 1.5f, 4, {0, 0, -1.5f}},
      TestCharaHitSphere{"ArmR", 2, 0x40, {0, 0, -2.5f}},
      TestCharaHitSphere{"ArmR", 0.8f, 0x80, {0, 0, -3.5f}}},
     {},
     {{69, 12}, {93, 12}}},
    // orvelakesh: the dash strike (its strikes land), beam, cartridge bit, the bits' big beam,
    // final skill; a body-wide strike sphere (masks 1, 2 and 4) and four bits; 42 voice lines.
    {13,
     {{63, 0, 0, 0}, {64, 0, 1, 0}, {65, 0, 1, 0}, {66, 0, 1, 0, kWallPoints}, {67, 0, 1, 0}},
     42,
     {},
     {TestCharaHitSphere{"Chest", 2.5f, 7, {0, 0, -1}}},
     {TestCharaBit{"ArmL"}, TestCharaBit{"ArmR"}}},
    // orvelakesh's second model, which its final skill changes into and speaks from: no skills
    // of its own, the voice lines of the base model.
    {20, {kNoSkill, kNoSkill, kNoSkill, kNoSkill, kNoSkill}, 42, {}, {}, {}},
    // quillan: the two-stage shot, the rain, the vanish, the great shot, final skill; 29 voice
    // lines; the great shot's release and the second shot's throw play animation sets of their
    // own, so that their ends come after the wind-up's.
    {7,
     {{68, 0, 1, 0}, {69, 0, 1, 0}, {70, 0, 1, 0}, {71, 0, 1, 0, kWallPoints}, {72, 0, 1, 0, kWallPoints}},
     29,
     {},
     {},
     {},
     {{70, 16}, {89, 12}}},
    // mardo: the summoning, the volley (charged), the heal, the larger summoning, final skill.
    {14,
     {{73, 0, 1, 0}, {74, 1, 1, kRate}, {75, 0, 1, 0}, {76, 0, 1, 0}, {77, 0, 1, 0, kWallPoints}},
     kCommonVoiceLines,
     {},
     {},
     {}},
    // brynkesh: the volley, the triple shot (both charged), the counter (a catching guard, its
    // grab lands), the dash strike and the final skill (their strikes land); the cartridge port,
    // the triple shot's casting point and the shield's centre as points 2 to 4; the weapon
    // strike's spheres (masks 1, 4 and 0x40) and the weapon tip as sphere 10.
    {16,
     {{78, 1, 1, kRate}, {79, 1, 1, kRate}, {80, 0, 3, 0}, {81, 0, 0, 0, kWallPoints}, {82, 0, 0, 0}},
     33,
     {TestCharaAttachPoint{4, {0, 0, -2}}, TestCharaAttachPoint{1, {0, 1, -3}},
      TestCharaAttachPoint{1, {0, 0, -4}}},
     {TestCharaHitSphere{"ArmR", 1.5f, 1, {0, 0, -1.5f}}, TestCharaHitSphere{"ArmL", 1.5f, 4, {0, 0, -1.5f}},
      TestCharaHitSphere{"Legs", 1.5f, 0x40, {0, -1, -1}},
      TestCharaHitSphere{"ArmR", 0.8f, 0x80, {0, 0, -3}}},
     {},
     {{88, 12}}}, // the dash strike's blow: the finisher swing
    // pwyn: the shot, the beam, the strike on the target (all three charged), the summoning and
    // the final skill; 35 voice lines; the barrage's motion plays its own animation set.
    {17,
     {{46, 1, 1, kRate}, {47, 1, 1, kRate}, {48, 1, 1, kRate}, {49, 0, 1, 0}, {50, 0, 1, 0, kWallPoints}},
     35,
     {},
     {},
     {},
     {{89, 14}}},
    // zamiro: the companion, the two shots, the rise over the ring, final skill; 29 voice lines.
    {18,
     {{40, 0, 1, 0}, {41, 0, 1, 0}, {42, 0, 1, 0}, {43, 0, 1, 0}, {44, 0, 1, 0, kWallPoints}},
     29,
     {},
     {},
     {}},
    // ty (brenna): brenna's charged shot, oss's charged shot, kee's charged bind, the summoned
    // figure, final skill; 29 voice lines; the summoning plays a motion of its own.
    {15,
     {{83, 1, 1, kRate}, {84, 1, 1, kRate}, {85, 1, 1, kRate}, {86, 0, 1, 0, kWallPoints}, {87, 0, 1, 0}},
     29,
     {},
     {},
     {},
     {{94, 14}}},
};

// Records that carry another record's skills: ty's other forms (oss, kee and the three under a
// magic burst) are the same roster entry.
const struct { int record, sameAs; } kSameSkills[] = {{22, 15}, {23, 15}, {24, 15}, {25, 15}, {26, 15}};

const SampleSkillChara* Find(int record) {
    for (const auto& same : kSameSkills)
        if (same.record == record) record = same.sameAs;
    for (const SampleSkillChara& c : kCharas)
        if (c.record == record) return &c;
    return nullptr;
}

void SetSlot(TestChara* c, size_t at, const SampleSlot& s) {
    SetCharaU8(c, at, s.routine);
    SetCharaU8(c, at + 1, s.startKind);
    SetCharaU8(c, at + 2, s.param);
    SetCharaF32(c, at + 4, 60); // the computer's range
    SetCharaF32(c, at + 8, s.chargeRate);
    SetCharaU16(c, at + 12, s.guardPoints);
}
} // namespace

void AddSampleSkills(int record, TestChara* c) {
    const SampleSkillChara* s = Find(record);
    if (!s) return;
    for (size_t k = 0; k < 3; ++k)
        SetSlot(c, kSkillTableA + kSkillSlotBytes * k, s->slots[k]);
    for (size_t k = 0; k < 2; ++k)
        SetSlot(c, kSkillTableB + kSkillSlotBytes * k, s->slots[3 + k]);
    c->attachPoints.insert(c->attachPoints.end(), s->points.begin(), s->points.end());
    c->hitSpheres.insert(c->hitSpheres.end(), s->spheres.begin(), s->spheres.end());
    c->bits.insert(c->bits.end(), s->bits.begin(), s->bits.end());
    for (uint8_t k = 0; k < s->extraWeapons && !c->weapons.empty(); ++k)
        c->weapons.push_back(c->weapons[0]);
    for (const auto& [entry, set] : s->motions)
        c->motionTable[entry] = set;
}

int SampleVoiceLines(int record) {
    const SampleSkillChara* s = Find(record);
    return s ? s->voiceLines : kCommonVoiceLines;
}
