/*
 * Checks how a computer-controlled fighter is set up before it makes any decision. Construction
 * must leave the decision fields at zero, `ChoosePersonality` then fills them from the roster
 * index and one roll, and `InitLevel` applies the level and the battle rules. Expected
 * personalities are built with `SetPersonality` on a second fighter and compared field by field.
 */
#include "battle/com_chara.h"
#include "tests/support/com_kit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
class ComLevelTest : public ComTest {};

TEST_F(ComLevelTest, ConstructionLeavesTheWholeDecisionBlockZero) {
    // Built over memory that held something else, every field of the block still reads zero.
    alignas(CComChara) unsigned char storage[sizeof(CComChara)];
    // A non-zero pattern makes a field that the constructor forgets show up; fresh memory might
    // happen to be zero.
    std::memset(storage, 0xA5, sizeof storage);
    CComChara* f = new (storage) CComChara();
    EXPECT_EQ(f->level, 0u);
    EXPECT_EQ(f->keepDistance, 0);
    EXPECT_EQ(f->variant, 0);
    EXPECT_EQ(f->preferredDistance, 0.0f);
    EXPECT_EQ(f->mpHigh, 0.0f);
    EXPECT_EQ(f->thinkTimer, 0.0f);
    EXPECT_EQ(f->retargetTimer, 0.0f);
    EXPECT_EQ(f->counter, 0u);
    EXPECT_EQ(f->action, 0u);
    EXPECT_EQ(f->escapeDirection.LengthSq(), 0.0f);
    EXPECT_EQ(f->wanderGoal.LengthSq(), 0.0f);
    // The object lives in the local buffer, so it is destroyed by an explicit call and must not be
    // deleted.
    f->~CComChara();
}

TEST_F(ComLevelTest, PersonalityByCharacterGroupAtEachBoundary) {
    struct Case {
        uint8_t character;
        int roll;
        ComPersonality expected;
    };
    // The rows cover three groups of characters. In the first (0, 13, 15) rolls up to 65 give P1
    // and the rest P2. In the second (1, 3, 9, 16, 17) the limits are 20 for P3, 45 for P4 and 85
    // for P2, with P5 above. In the third (2, 4, 12, 14) rolls up to 70 give P3 and the rest P4.
    const Case cases[] = {
        {0, 65, ComPersonality::P1},  {0, 66, ComPersonality::P2},  {15, 0, ComPersonality::P1},
        {13, 99, ComPersonality::P2}, {1, 20, ComPersonality::P3},  {1, 21, ComPersonality::P4},
        {3, 45, ComPersonality::P4},  {9, 46, ComPersonality::P2},  {16, 85, ComPersonality::P2},
        {17, 86, ComPersonality::P5}, {2, 70, ComPersonality::P3},  {4, 71, ComPersonality::P4},
        {14, 0, ComPersonality::P3},  {12, 99, ComPersonality::P4},
    };
    for (const Case& c : cases) {
        CComChara* f = kit.ComFighter(4, 1);
        f->rosterIndex = c.character;
        ComRolls rolls({c.roll});
        f->ChoosePersonality();
        CComChara want;
        SetPersonality(&want, c.expected);
        const std::string row = "character " + std::to_string(c.character) + " roll " + std::to_string(c.roll);
        EXPECT_EQ(f->keepDistance, want.keepDistance) << row;
        EXPECT_EQ(f->variant, want.variant) << row;
        EXPECT_EQ(f->preferredDistance, want.preferredDistance) << row;
        EXPECT_EQ(f->shotAlertDistance, want.shotAlertDistance) << row;
        EXPECT_EQ(f->mpHigh, want.mpHigh) << row;
        EXPECT_EQ(f->mpLow, want.mpLow) << row;
        EXPECT_EQ(f->healthWeight, want.healthWeight) << row;
        EXPECT_EQ(f->distanceWeight, 1.0f) << row;
        EXPECT_EQ(f->healthScore, 0) << row;
        EXPECT_EQ(rolls.Used(), 1u) << row;
    }
}

TEST_F(ComLevelTest, CharacterOutsideTheGroupsKeepsTheBlockZero) {
    CComChara* f = kit.ComFighter(4, 1);
    // Each personality above sets `distanceWeight` to 1, so a weight of 0 shows that none was
    // applied to this index.
    f->rosterIndex = 18;
    ComRolls rolls({0});
    f->ChoosePersonality();
    EXPECT_EQ(f->keepDistance, 0);
    EXPECT_EQ(f->preferredDistance, 0.0f);
    EXPECT_EQ(f->mpHigh, 0.0f);
    EXPECT_EQ(f->distanceWeight, 0.0f);
}

TEST_F(ComLevelTest, MpRegenerationFollowsTheLevel) {
    struct Case {
        uint32_t level;
        uint8_t mpIndex;
        uint8_t training;
        float expected;
    };
    // The rules alone give 0.5, 1.0, 1.5, 2.0 for indexes 0 to 3 and 0 for 4.
    const Case cases[] = {
        {0, 1, 0, 0.65f}, {1, 1, 0, 0.85f}, {2, 1, 0, 1.0f}, {3, 1, 0, 1.2f}, {4, 1, 0, 1.6f},
        {5, 1, 0, 1.0f},  {0, 0, 0, 0.15f}, {4, 3, 0, 2.6f}, {4, 4, 0, 0.0f}, {4, 2, 1, 0.0f},
        {9, 1, 0, 1.0f}, // taken as the passive level
    };
    for (const Case& c : cases) {
        CComChara* f = kit.ComFighter(4, 1);
        // Training is the second argument and the MP index the fourth, the reverse of their order
        // in `Case`.
        f->InitLevel(c.level, c.training, 5, c.mpIndex, 1, 0, 0, 0);
        const std::string row = "level " + std::to_string(c.level) + " index " + std::to_string(c.mpIndex) +
                                " training " + std::to_string(c.training);
        EXPECT_NEAR(f->mpRegenFactor, c.expected, 1e-6f) << row;
        EXPECT_LE(f->level, COM_PASSIVE_LEVEL) << row;
    }
}

TEST_F(ComLevelTest, InitLevelAppliesTheBattleRules) {
    CComChara* f = kit.ComFighter(4, 1);
    // The last three arguments land in the first three rule bytes in order, and the fourth byte
    // stays 0.
    f->InitLevel(2, 0, 0, 1, 1, 7, 8, 9);
    EXPECT_EQ(f->damageFactor, 4.0f);
    EXPECT_EQ(f->ruleBytes[0], 7);
    EXPECT_EQ(f->ruleBytes[1], 8);
    EXPECT_EQ(f->ruleBytes[2], 9);
    EXPECT_EQ(f->ruleBytes[3], 0);
    f->InitLevel(2, 1, 5, 1, 1, 0, 0, 0);
    EXPECT_EQ(f->mp, 100.0f);
}

} // namespace
