// The computer opponent's record: its level table and the personalities its character draws.
#include "battle/com_chara.h"


namespace {
// Indexed by level, with the passive level's row last. A new level needs its row at the matching
// place.
const CComLevel kLevels[COM_PASSIVE_LEVEL + 1] = {
    {1.8f, 0.6f, 0, 0, 8, -0.35f},   {1.35f, 0.48f, 15, 10, 10, -0.15f}, {1.0f, 0.26f, 40, 25, 12, 0.0f},
    {0.85f, 0.14f, 70, 45, 14, 0.2f}, {0.6f, 0.05f, 100, 80, 16, 0.6f},  {1.0f, 1.0f, 0, 0, 16, 0.0f},
};

// MP regeneration by the rule's index 0 to 3 (4 regenerates nothing).
const float kMpRegen[4] = {0.5f, 1.0f, 1.5f, 2.0f};

struct Personality {
    uint8_t keepDistance;
    uint8_t variant;
    float preferredDistance;
    float shotAlertDistance;
    float mpHigh;
    float mpLow;
    float healthWeight;
};
// The order must match P1 to P5, which serve as indices. In each row mpHigh lies above mpLow.
const Personality kPersonalities[5] = {
    {1, 1, 160, 100, 80, 50, 0.4f}, {1, 0, 150, 80, 45, 25, 0.1f}, {0, 0, 10, 40, 50, 30, 1.0f},
    {0, 1, 10, 60, 60, 35, 0.4f},   {1, 1, 150, 100, 80, 50, 0.7f},
};
enum : uint8_t { P1, P2, P3, P4, P5 };

// Character groups: a roll at or below `last` of a row takes its personality.
struct PersonalityBand {
    // Inclusive, and rising within a group, since the first band that holds the roll wins.
    int32_t last;
    uint8_t personality;
};
struct CharacterGroup {
    PersonalityBand bands[4];
    // Groups with fewer than four bands leave zeroed entries behind, which the count keeps out of
    // the search.
    uint8_t bandCount;
};
const CharacterGroup kRanged = {{{65, P1}, {99, P2}}, 2};
// Rolls 0-20 give P3, 21-45 P4, 46-85 P2 and 86-99 P5: 21, 25, 40 and 14 in a hundred.
const CharacterGroup kMixed = {{{20, P3}, {45, P4}, {85, P2}, {99, P5}}, 4};
const CharacterGroup kClose = {{{70, P3}, {99, P4}}, 2};
// By character id 0 to 17.
const CharacterGroup* const kGroups[18] = {
    &kRanged, &kMixed, &kClose, &kMixed,  &kClose, &kClose,  &kRanged, &kRanged, &kRanged,
    &kMixed,  &kRanged, &kRanged, &kClose, &kRanged, &kClose, &kRanged, &kMixed,  &kMixed,
};

const float kDistanceWeight = 1.0f;
} // namespace

const CComLevel& CComChara::LevelRow() const {
    // Levels past the table read the passive row instead of running off its end.
    return kLevels[level <= COM_PASSIVE_LEVEL ? level : COM_PASSIVE_LEVEL];
}

void CComChara::InitLevel(uint32_t newLevel, uint8_t isTraining, uint8_t damageLevel, uint8_t mpLevel,
                          uint8_t burstLevel, uint8_t rule1, uint8_t rule2, uint8_t rule3) {
    ApplyBattleRules(isTraining, damageLevel, mpLevel, burstLevel, rule1, rule2, rule3, 0);
    level = newLevel <= COM_PASSIVE_LEVEL ? newLevel : COM_PASSIVE_LEVEL;
    // Must follow the level assignment, because LevelRow reads it. In training, or at MP rule 4,
    // the factor stays as ApplyBattleRules left it.
    if (!isTraining && mpLevel < 4) mpRegenFactor = LevelRow().mpRegenOffset + kMpRegen[mpLevel];
}

void CComChara::ChoosePersonality() {
    const int32_t r = ComRand() % 100;
    // Other ids keep their present values, though the roll is already drawn.
    if (rosterIndex >= 18) return;
    const CharacterGroup& g = *kGroups[rosterIndex];
    // The last band is the default should no band hold the roll.
    uint8_t chosen = g.bands[g.bandCount - 1].personality;
    for (uint8_t i = 0; i < g.bandCount; ++i) {
        if (r <= g.bands[i].last) {
            chosen = g.bands[i].personality;
            break;
        }
    }
    const Personality& p = kPersonalities[chosen];
    keepDistance = p.keepDistance;
    variant = p.variant;
    preferredDistance = p.preferredDistance;
    shotAlertDistance = p.shotAlertDistance;
    mpHigh = p.mpHigh;
    mpLow = p.mpLow;
    healthWeight = p.healthWeight;
    healthScore = 0;
    distanceWeight = kDistanceWeight;
    retargetIndex = 0;
}
