/*
 * Tests how the computer-controlled fighter reads the battle around it: whom it targets, whether
 * that target is open, turned away or using a dangerous skill, and at what signed angle a point
 * lies. Target choice takes shortcuts first and otherwise scores each candidate and adds one
 * random draw, so the scripted rolls both settle ties and show how many candidates were scored.
 * The other queries draw on positions, facings and states, which the tables set directly before
 * each call.
 */
#include "battle/com_chara.h"
#include "tests/support/com_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
class ComSensingTest : public ComTest {
  protected:
    // Candidates 2, 3 and 4 out of near range, straight ahead at these distances.
    void Candidates(float a, float b, float c) {
        const float d[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            // The shift hands out 2, 4 and 8, so each candidate gets a bit of its own.
            cand[i] = kit.ComFighter(2u << i, 1);
            cand[i]->position = CkldVector3::Make(0, 0, -d[i]);
        }
        // Clearing both pointers ensures that a target found afterwards was set by the choice and
        // is not left over.
        me->target = nullptr;
        me->nearTarget = nullptr;
    }
    CChara* Choose() {
        CChara* list[3] = {cand[0], cand[1], cand[2]};
        me->ComChooseTarget(list, 3, nullptr);
        return me->target;
    }
    CComChara* cand[3] = {};
};

// A later candidate replaces the best one only with a strictly higher score. With two candidates
// at 45 and equal rolls the first stays, and a roll of 4 against 3 is enough to switch. The one at
// 300 still draws a roll although its distance earns nothing.
TEST_F(ComSensingTest, EqualScoresKeepTheEarlierCandidate) {
    Candidates(45, 45, 300);
    {
        ComRolls rolls({3, 3, 3});
        EXPECT_EQ(Choose(), cand[0]);
        EXPECT_EQ(rolls.Used(), 3u); // one draw per scored candidate
    }
    ComRolls rolls({3, 4, 3});
    EXPECT_EQ(Choose(), cand[1]);
}

TEST_F(ComSensingTest, KeeperScoresTheDeviationFromItsDistance) {
    SetPersonality(me, ComPersonality::P1); // keeps 160
    me->healthWeight = 0;
    // 260 and 60 are both 100 off: the tie keeps the earlier one.
    Candidates(161, 260, 60);
    {
        ComRolls rolls({0, 0, 0});
        EXPECT_EQ(Choose(), cand[1]);
    }
    {
        ComRolls rolls({0, 0, 1});
        EXPECT_EQ(Choose(), cand[2]);
    }
    // One unit off scores one: with the best roll it stays below a candidate 3 off with 8.
    ComRolls rolls({9, 8, 0});
    cand[1]->position = CkldVector3::Make(0, 0, -163);
    cand[2]->position = CkldVector3::Make(0, 0, -400); // beyond the band: nothing
    EXPECT_EQ(Choose(), cand[1]);
}

TEST_F(ComSensingTest, RusherScoresNearnessHealthLostAndBeingTargeted) {
    // Preferred distance 10: candidates up to 50 score 50 - d.
    Candidates(42, 48, 300);
    me->healthWeight = 0;
    {
        ComRolls rolls({0, 0, 0});
        EXPECT_EQ(Choose(), cand[0]); // 8 against 2
    }
    // The farthest has lost half its health: 100 x 1.0 x 0.5.
    me->healthWeight = 1.0f;
    // At 300 this candidate earns nothing for nearness, so its 50 points for lost health beat the
    // 8 and 2 of the others on their own.
    cand[2]->hp = cand[2]->maxHp / 2.0f;
    {
        ComRolls rolls({0, 0, 0});
        EXPECT_EQ(Choose(), cand[2]);
    }
    // Targeting this fighter is worth 10.
    cand[2]->hp = cand[2]->maxHp;
    cand[1]->target = me;
    ComRolls rolls({0, 0, 0});
    EXPECT_EQ(Choose(), cand[1]); // 2 + 10 against 8
}

TEST_F(ComSensingTest, BusyCandidatesAreSkippedAndTheOldTargetStays) {
    Candidates(100, 100, 100);
    const uint8_t skipped[3] = {CHARA_PROTECTED_SKILL, CHARA_HELD, CHARA_DOWN};
    for (int i = 0; i < 3; ++i)
        cand[i]->state = skipped[i];
    // `foe` is not in the list, so finding it still set afterwards means that no candidate
    // replaced it. The empty script shows that skipped candidates draw no roll.
    me->target = foe;
    CChara* list[3] = {cand[0], cand[1], cand[2]};
    {
        ComRolls rolls({});
        me->ComChooseTarget(list, 3, nullptr);
        EXPECT_EQ(me->target.Get(), foe);
        EXPECT_EQ(rolls.Used(), 0u);
    }
    cand[2]->state = CHARA_RESPAWN_DROP;
    cand[1]->state = CHARA_SKILL; // a plain skill is no reason to skip
    ComRolls rolls({0, 0});
    me->ComChooseTarget(list, 3, nullptr);
    EXPECT_EQ(me->target.Get(), cand[1]);
}

// Three shortcuts bypass the scoring, and none of them draws a roll: a list with a single
// candidate, the fighter set as `owner`, and a candidate within near range. The candidates start
// at equal distances, so scoring with equal rolls would favour the first one, and a different
// result points to the shortcut.
TEST_F(ComSensingTest, HolderNearTargetAndASingleCandidateComeFirst) {
    Candidates(100, 100, 100);
    CChara* list[3] = {cand[0], cand[1], cand[2]};
    ComRolls rolls({});
    me->ComChooseTarget(list, 1, nullptr);
    EXPECT_EQ(me->target.Get(), cand[0]);

    me->owner = cand[2];
    me->ComChooseTarget(list, 3, nullptr);
    EXPECT_EQ(me->target.Get(), cand[2]);

    // The owner has to be cleared, since it would otherwise go on deciding the target ahead of the
    // near candidate.
    me->owner = nullptr;
    cand[1]->position = CkldVector3::Make(0, 0, -20);
    me->ComChooseTarget(list, 3, nullptr);
    EXPECT_EQ(me->target.Get(), cand[1]);
    EXPECT_EQ(me->nearTarget.Get(), cand[1]);
    EXPECT_EQ(rolls.Used(), 0u);
}

// A target that aims at someone else counts as open, even while guarding. One that aims at this
// fighter is open when stunned, blown away or charging MP, when its melee or finisher hold is too
// far off to matter, or when its plain guard faces away. A boost guard does not open from behind,
// and shots and skills keep the target closed even at 100 units.
TEST_F(ComSensingTest, OpenTargetTruthTable) {
    struct Case {
        const char* name;
        bool targetsMe;
        uint8_t state;
        float distance;
        bool turnedAway;
        uint32_t open;
    };
    const Case cases[] = {
        {"targets another, guarding", false, CHARA_GUARD, 30, false, 1},
        {"targets another, idle", false, CHARA_FREE, 30, false, 1},
        {"melee, near", true, CHARA_MELEE, 30, false, 0},
        {"melee, far", true, CHARA_MELEE, 100, false, 1},
        {"finisher hold, near", true, CHARA_FINISHER_HOLD, 30, false, 0},
        {"finisher hold, far", true, CHARA_FINISHER_HOLD, 100, false, 1},
        {"hit stun", true, CHARA_HIT_STUN, 30, false, 1},
        {"blown away", true, CHARA_BLOWN_AWAY, 30, false, 1},
        {"MP charge", true, CHARA_CHARGE, 30, false, 1},
        {"guard facing", true, CHARA_GUARD, 30, false, 0},
        {"guard turned away", true, CHARA_GUARD, 30, true, 1},
        {"boost guard turned away", true, CHARA_BOOST_GUARD, 30, true, 0},
        {"idle", true, CHARA_FREE, 30, false, 0},
        {"shooting", true, CHARA_SHOT, 100, false, 0},
        {"skill", true, CHARA_SKILL, 100, false, 0},
    };
    for (const Case& c : cases) {
        Place(c.distance, c.turnedAway);
        SetFoeTargetsMe(c.targetsMe);
        foe->state = c.state;
        EXPECT_EQ(me->ComIsTargetOpen(), c.open) << c.name;
    }
    // Without a target the answer is 0, the opposite of `ComIsTargetSkillSafe`, which returns 1 in
    // that case.
    me->target = nullptr;
    EXPECT_EQ(me->ComIsTargetOpen(), 0u);
}

TEST_F(ComSensingTest, BehindTargetByItsFacing) {
    struct Case {
        float yaw;
        uint32_t behind;
    };
    // The target straight ahead: facing back at the fighter or past it, or turned away.
    const Case cases[] = {{180, 0}, {150, 0}, {100, 0}, {80, 1}, {0, 1}, {300, 1}};
    // Yaw 0 looks along -z, away from the fighter, so small yaws mean that the target shows its
    // back. A yaw of 300 is the same as -60 and counts as behind too, so the angle has to be taken
    // around the circle.
    for (const Case& c : cases) {
        foe->facing.y = c.yaw;
        EXPECT_EQ(me->ComIsBehindTarget(), c.behind) << c.yaw;
    }
}

TEST_F(ComSensingTest, DangerousSkills) {
    // The whole id range is walked, so an id added to or dropped from the dangerous set fails here
    // until the list below is changed as well.
    for (uint32_t id = 0; id < 88; ++id) {
        foe->skillId = uint8_t(id);
        const bool dangerous = id == 6 || id == 8 || id == 18 || (id >= 41 && id <= 43) || id == 45 || id == 53 ||
                               id == 56 || id == 60 || id == 61;
        EXPECT_EQ(me->ComIsTargetSkillSafe(), dangerous ? 0u : 1u) << id;
    }
    me->target = nullptr;
    EXPECT_EQ(me->ComIsTargetSkillSafe(), 1u);
}

TEST_F(ComSensingTest, SignedAngleBySideWithADeadZone) {
    struct Case {
        float yaw;
        CkldVector3 point;
        float expected;
    };
    // The result is the direction of the point minus the fighter's yaw. At yaw 90 a point toward
    // -x, itself at 90, gives 0, and a point along -z gives 0 - 90 = -90. The second row is only
    // about 0.006 degrees off the line, well inside the dead zone.
    const Case cases[] = {
        {0, CkldVector3::Make(0, 0, -10), 0},
        {0, CkldVector3::Make(0.01f, 0, -100), 0}, // within a tenth of a degree
        {0, CkldVector3::Make(-10, 0, 0), 90},     // where the yaw turns to
        {0, CkldVector3::Make(10, 0, 0), -90},
        {0, CkldVector3::Make(10, 40, 0), -90}, // height does not count
        {0, CkldVector3::Make(-10, 0, -10), 45},
        {0, CkldVector3::Make(10, 0, -10), -45},
        {90, CkldVector3::Make(-10, 0, 0), 0},
        {90, CkldVector3::Make(0, 0, -10), -90},
    };
    for (const Case& c : cases) {
        me->facing.y = c.yaw;
        EXPECT_NEAR(me->ComSignedAngleTo(&c.point), c.expected, 0.01f)
            << c.yaw << " " << c.point.x << "," << c.point.z;
    }
    me->facing.y = 0;
    const CkldVector3 behind = CkldVector3::Make(0, 0, 10);
    // Straight behind, 180 and -180 are the same direction, so only the size is checked.
    EXPECT_NEAR(std::abs(me->ComSignedAngleTo(&behind)), 180.0f, 0.01f);
}
} // namespace
