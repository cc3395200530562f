/*
 * Exercises the decision helpers of the computer-controlled fighter one at a time. Each case puts
 * `me` and its opponent into a known situation, scripts the random numbers through `ComRolls`,
 * makes one call and then reads the result from the fighter itself. That result is either a state
 * entered at once, such as a shot or a skill, or an `action` value picked while the state stays
 * free. The cases of a table share one fighter, so their loops put back the fields that the
 * previous call may have changed. Ways and sides are blocked by pillars in a `CollisionStage`, and
 * calls that need no obstacle mostly pass a null stage.
 */
#include "battle/com_chara.h"
#include "battle/shot_effects.h"
#include "battle/shot_list.h"
#include "tests/support/collision_stage.h"
#include "tests/support/com_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
// Pillars are only ever added during a test. A test that needs open ground after blocking
// something must therefore pass a null stage or a way that the pillar does not touch.
class ComHelpersTest : public ComTest {
  protected:
    // Goes through the fighter's own motion table, so expectations name a role and do not depend
    // on a character's motion numbers. Two roles that share a motion cannot be told apart this
    // way.
    bool Plays(uint8_t role) const { return me->motion == me->motionTable[role]; }
    // A pillar across the way to the opponent (straight ahead along -z).
    void BlockTheWayAhead() { stage.AddPillar(V3(-6, -100, -16), V3(6, 100, -12)); }
    // A pillar at the side the 270-degree moves go to (+x, away from points at positive signed
    // angles), or at the other.
    void BlockSide270() { stage.AddPillar(V3(20, -100, -6), V3(25, 100, 6)); }
    void BlockSide90() { stage.AddPillar(V3(-25, -100, -6), V3(-20, 100, 6)); }
    static CkldVector3 V3(float x, float y, float z) { return CkldVector3::Make(x, y, z); }
    // The vector keeps its full length, because the callers pass it as the way to be tested. It is
    // computed from the current positions, so take it after the fighters have been placed.
    CkldVector3 ToFoe() const { return foe->position - me->position; }

    CollisionStage stage;
};

// One roll splits into three bands: 0 to 40 gives charge A, 41 to 70 charge C and 71 to 99 charge
// B. The rows sit on both ends of each band, so moving a limit by one breaks a row. Only the
// action is chosen here; the state stays free.
TEST_F(ComHelpersTest, MeleeApproachByRoll) {
    struct Case {
        int roll;
        uint32_t action;
    };
    const Case cases[] = {{0, COM_MELEE_CHARGE_A},  {40, COM_MELEE_CHARGE_A}, {41, COM_MELEE_CHARGE_C},
                          {70, COM_MELEE_CHARGE_C}, {71, COM_MELEE_CHARGE_B}, {99, COM_MELEE_CHARGE_B}};
    for (const Case& c : cases) {
        // A non-zero value is put in before each call so that the zero found afterwards must come
        // from the call.
        me->finisherHoldTime = 0.3f;
        ComRolls rolls({c.roll});
        me->ComPickMeleeApproach();
        EXPECT_EQ(me->action, c.action) << c.roll;
        EXPECT_EQ(me->finisherHoldTime, 0.0f) << c.roll;
        EXPECT_EQ(me->state, CHARA_FREE) << c.roll;
    }
    // A character without special attacks goes into its combo at once, without a roll.
    me->charaType = 4;
    // The loop ended with a charge action set. Going back to idle first lets the later check show
    // that the combo start picks no action.
    me->action = COM_IDLE;
    ComRolls rolls({});
    me->ComPickMeleeApproach();
    EXPECT_EQ(me->state, CHARA_MELEE);
    EXPECT_EQ(me->action, COM_IDLE);
    EXPECT_EQ(rolls.Used(), 0u);
}

// Rolls up to 50 step to the 90-degree side and higher ones to the 270-degree side. The step
// begins inside the call, so the state must be set free again for each roll.
TEST_F(ComHelpersTest, SideStepByRoll) {
    for (int roll : {0, 50, 51, 99}) {
        me->state = CHARA_FREE;
        ComRolls rolls({roll});
        me->ComStepSideways();
        EXPECT_EQ(me->state, CHARA_STEP) << roll;
        EXPECT_EQ(me->stepAngle, roll > 50 ? 270.0f : 90.0f) << roll;
    }
}

// `useHigh` selects which MP limit applies, and the limit itself is enough: 30 MP shoots against
// the low limit, while 49 MP charges against the high limit of 50. Reach is inclusive too, as 450
// shoots and 451 does not. Shooting shows up as a state with the action left idle; the other
// outcomes are actions with the state left free.
TEST_F(ComHelpersTest, ShootOrAdvance) {
    struct Case {
        const char* name;
        float mp;
        uint8_t useHigh;
        float distance;
        bool blocked;
        uint32_t action;
        uint8_t state;
    };
    // P3: MP high 50, low 30; the kit's normal shot reaches 450.
    const Case cases[] = {
        {"MP below low", 29, 0, 100, false, COM_CHARGE_MP, CHARA_FREE},
        {"MP at low", 30, 0, 100, false, COM_IDLE, CHARA_SHOT},
        {"MP below high", 49, 1, 100, false, COM_CHARGE_MP, CHARA_FREE},
        {"path blocked", 100, 0, 100, true, COM_RISE, CHARA_FREE},
        {"out of reach", 100, 0, 451, false, COM_KEEP_DISTANCE, CHARA_FREE},
        {"at reach", 100, 0, 450, false, COM_IDLE, CHARA_SHOT},
    };
    // The rows for 450 and 451 mean something only while the kit's shot has this reach, so the
    // test stops here if that changes.
    ASSERT_EQ(GetShotReach(me->shotType), 450.0f);
    BlockTheWayAhead();
    for (const Case& c : cases) {
        me->state = CHARA_FREE;
        me->action = COM_IDLE;
        me->mp = c.mp;
        const CkldVector3 way = c.blocked ? ToFoe() : V3(0, 0, 10); // 10 ahead stops short of the pillar
        me->ComShootOrAdvance(&way, c.distance, c.useHigh, stage.Get());
        EXPECT_EQ(me->action, c.action) << c.name;
        EXPECT_EQ(me->state, c.state) << c.name;
    }
}

// Rolls up to 50 choose the 270 side and the rest the 90 side. Within each half the lowest rolls
// fire while strafing: 25 points' worth at level 1 and 35 at level 3. Level 1 thus fires on 51 to
// 75 as well, and roll 76, being 26 into the second half, gives the plain strafe. At level 0, or
// beyond the shot's reach of 450, the strafe is plain whatever the roll.
TEST_F(ComHelpersTest, StrafeChoiceByLevelRollAndClearWay) {
    struct Case {
        uint32_t level;
        int roll;
        float distance;
        uint32_t action;
    };
    const Case cases[] = {
        {0, 0, 100, COM_STRAFE_270},        {1, 25, 100, COM_STRAFE_FIRE_270}, {1, 26, 100, COM_STRAFE_270},
        {3, 35, 100, COM_STRAFE_FIRE_270},  {3, 36, 100, COM_STRAFE_270},      {1, 25, 451, COM_STRAFE_270},
        {1, 50, 100, COM_STRAFE_270},       {1, 51, 100, COM_STRAFE_FIRE_90},  {1, 75, 100, COM_STRAFE_FIRE_90},
        {1, 76, 100, COM_STRAFE_90},        {3, 85, 100, COM_STRAFE_FIRE_90},  {3, 86, 100, COM_STRAFE_90},
        {0, 60, 100, COM_STRAFE_90},        {4, 60, 451, COM_STRAFE_90},
    };
    for (const Case& c : cases) {
        me->level = c.level;
        me->action = COM_IDLE;
        ComRolls rolls({c.roll});
        const CkldVector3 way = ToFoe();
        me->ComPickStrafe(&way, c.distance, nullptr);
        EXPECT_EQ(me->action, c.action) << "level " << c.level << " roll " << c.roll << " d " << c.distance;
    }
    // A blocked way counts as not clear.
    BlockTheWayAhead();
    me->action = COM_IDLE;
    {
        // Roll 0 and distance 30 rule out a high roll or a lack of reach as the cause, so the
        // plain strafe here comes from the pillar.
        ComRolls rolls({0});
        const CkldVector3 way = ToFoe();
        me->ComPickStrafe(&way, 30, stage.Get());
        EXPECT_EQ(me->action, COM_STRAFE_270);
    }
    // A strafe under way is kept, without a roll.
    for (uint32_t a : {COM_STRAFE_270, COM_STRAFE_90, COM_STRAFE_FIRE_270, COM_STRAFE_FIRE_90}) {
        me->action = a;
        // A new choice with roll 60 would go to the 90 side, so a strafe to the 270 side would
        // visibly change if it were picked again.
        ComRolls rolls({60});
        const CkldVector3 way = ToFoe();
        me->ComPickStrafe(&way, 30, nullptr);
        EXPECT_EQ(me->action, a);
        EXPECT_EQ(rolls.Used(), 0u);
    }
}

// A level-dependent roll decides first whether a skill is tried at all, and then the slots are
// searched for a ready entry of the wanted use kind whose range covers the distance. At level 1
// only rolls below 15 pass, while level 4 passes even 99. The return value is 1 exactly when the
// skill state was entered.
TEST_F(ComHelpersTest, UseSkillPicksTheFirstReadyEntryOfTheKind) {
    struct Case {
        const char* name;
        uint32_t level;
        int roll;
        uint8_t useKind;
        float distance;
        bool started;
        uint8_t slot;
    };
    // Slot 0 empty, slot 1 of kind 0, slot 2 of kind 1 with range 100.
    const Case cases[] = {
        {"level 4, slot 1", 4, 99, 0, 30, true, 1},
        {"level 0 never", 0, 0, 0, 30, false, 0},
        {"level 1 passes below 15", 1, 14, 0, 30, true, 1},
        {"level 1 fails at 15", 1, 15, 0, 30, false, 0},
        {"ranged at its range", 4, 0, 1, 100, true, 2},
        {"ranged beyond its range", 4, 0, 1, 101, false, 0},
        {"no entry of the kind", 4, 0, 3, 30, false, 0},
    };
    for (const Case& c : cases) {
        ClearSkills();
        // The arguments are slot, start kind, use kind and, where given, range.
        GiveSkill(1, 0, 0);
        GiveSkill(2, 0, 1, 100);
        me->skillGauges[0] = 1.0f; // an empty slot, even full, is not used
        me->state = CHARA_FREE;
        me->level = c.level;
        ComRolls rolls({c.roll});
        EXPECT_EQ(me->ComTryUseSkill(c.useKind, c.distance, 0, nullptr), c.started ? 1u : 0u) << c.name;
        EXPECT_EQ(me->state, c.started ? CHARA_SKILL : CHARA_FREE) << c.name;
        // The slot is compared only after a start. In the other rows `skillSlot` can still hold an
        // earlier row's value, and the 0 in the table is just a filler.
        if (c.started) {
            EXPECT_EQ(me->skillSlot, c.slot) << c.name;
        }
        // Rows that find no usable entry still consume their roll, so the roll comes before the
        // search. Anyone scripting rolls for a caller of this method has to count it even when no
        // skill can start.
        EXPECT_EQ(rolls.Used(), c.level == 0 ? 0u : 1u) << c.name;
    }
}

TEST_F(ComHelpersTest, UseSkillSkipsUnreadyAndLockedEntriesAndHoldsChargedOnes) {
    GiveSkill(0, 0, 0);
    GiveSkill(1, 0, 0);
    // Slot 0 would win as the earlier entry, so a gauge just short of 1 is the only thing that
    // sends the choice to slot 1.
    me->skillGauges[0] = 0.99f;
    {
        ComRolls rolls({0});
        EXPECT_EQ(me->ComTryUseSkill(0, 30, 0, nullptr), 1u);
        EXPECT_EQ(me->skillSlot, 1);
        EXPECT_EQ(me->action, COM_IDLE);
    }
    me->state = CHARA_FREE;
    // Both gauges are full this time, which leaves the lock on slot 0 as the only reason for slot
    // 1 to be picked.
    me->skillGauges[0] = 1.0f;
    me->actionLocks = LOCK_SKILL_A0;
    me->skillGauges[1] = 1.0f;
    {
        ComRolls rolls({0});
        EXPECT_EQ(me->ComTryUseSkill(0, 30, 0, nullptr), 1u);
        EXPECT_EQ(me->skillSlot, 1);
    }
    // Held when asked, or when the entry charges (start kinds 2 and 4).
    me->actionLocks = 0;
    struct Case {
        uint8_t startKind;
        uint8_t hold;
        uint32_t action;
    };
    const Case cases[] = {{0, 0, COM_IDLE}, {0, 1, COM_HOLD_SKILL}, {2, 0, COM_HOLD_SKILL},
                          {4, 0, COM_HOLD_SKILL}, {1, 0, COM_IDLE}, {3, 0, COM_IDLE}};
    for (const Case& c : cases) {
        ClearSkills();
        GiveSkill(0, c.startKind, 0);
        me->state = CHARA_FREE;
        me->skillStateFlag = 0;
        me->action = COM_IDLE;
        ComRolls rolls({0});
        EXPECT_EQ(me->ComTryUseSkill(0, 30, c.hold, nullptr), 1u) << int(c.startKind) << " " << int(c.hold);
        EXPECT_EQ(me->action, c.action) << int(c.startKind) << " " << int(c.hold);
    }
}

// While the burst is on, table B is looked at before table A. Its second entry is the last resort
// and is preferred only below a sixth of maximum HP: 99 of 600 picks it, while 100 picks the first
// entry. An entry of another use kind is passed over, and when neither fits, the table A skill is
// used. With HP 50 and kinds 3 and 0, for example, the result is 71, and with 3 and 3 it is 30.
TEST_F(ComHelpersTest, BurstSkillsComeFirstWhileTheBurstIsOn) {
    struct Case {
        const char* name;
        float hp;
        uint8_t kind0, kind1;
        uint8_t routine; // 0: the table-A skill
    };
    // Max HP 600: a sixth is 100, and the last-resort skill itself starts only below it.
    const Case cases[] = {
        {"last resort at low HP", 99, 0, 0, 71},
        {"at a sixth the first burst skill", 100, 0, 0, 70},
        {"healthy: the first burst skill", 600, 0, 0, 70},
        {"first of another kind: last resort", 50, 3, 0, 71},
        {"neither of the kind: table A", 50, 3, 3, 30},
    };
    for (const Case& c : cases) {
        ClearSkills();
        GiveSkill(0, 0, 0);
        // The first member is the skill id that ends up in `skillId`, and the third is the use
        // kind compared with the request.
        me->skillTableB[0] = tag_KLDSKILLSLOT{70, 0, c.kind0, 0, 0, 0};
        me->skillTableB[1] = tag_KLDSKILLSLOT{71, 0, c.kind1, 0, 0, 0};
        me->burst = 1;
        me->burstGainFactor = -1; // the burst stays on through the skill
        me->hp = c.hp;
        me->state = CHARA_FREE;
        ComRolls rolls({0});
        EXPECT_EQ(me->ComTryUseSkill(0, 30, 0, nullptr), 1u) << c.name;
        EXPECT_EQ(me->skillId, c.routine) << c.name;
    }
}

// Use kind 2 answers shots and use kind 3 answers melee, and neither method takes an entry of the
// other kind. Start kinds 2 and 4, the charging ones, are refused even when the use kind fits,
// while 0, 1 and 3 start at once.
TEST_F(ComHelpersTest, DefenceSkillsStartOnlyUnheldEntriesOfTheirKind) {
    struct Case {
        uint8_t startKind;
        uint8_t useKind;
        bool shots; // against shots, else against melee
        bool started;
    };
    const Case cases[] = {{0, 2, true, true},   {1, 2, true, true},   {3, 2, true, true},   {2, 2, true, false},
                          {4, 2, true, false},  {0, 3, true, false},  {0, 3, false, true},  {3, 3, false, true},
                          {4, 3, false, false}, {0, 2, false, false}};
    for (const Case& c : cases) {
        ClearSkills();
        GiveSkill(2, c.startKind, c.useKind);
        me->state = CHARA_FREE;
        ComRolls rolls({0});
        const uint32_t got = c.shots ? me->ComTryShotDefenceSkill() : me->ComTryMeleeDefenceSkill();
        const std::string row = "start kind " + std::to_string(c.startKind) + " use kind " +
                                std::to_string(c.useKind) + (c.shots ? " shots" : " melee");
        EXPECT_EQ(got, c.started ? 1u : 0u) << row;
        EXPECT_EQ(me->state, c.started ? CHARA_SKILL : CHARA_FREE) << row;
        if (c.started) {
            EXPECT_EQ(me->skillStateFlag, 0) << row;
        }
    }
    // Level 0 never, without a roll.
    ClearSkills();
    // This entry has the same kinds as the first row, which did start, so the refusal that follows
    // is due to the level.
    GiveSkill(0, 0, 2);
    me->state = CHARA_FREE;
    me->level = 0;
    ComRolls rolls({});
    EXPECT_EQ(me->ComTryShotDefenceSkill(), 0u);
    EXPECT_EQ(rolls.Used(), 0u);
}

// Level 2 bursts on rolls below 40, and level 1 does not burst even on 0. The gauge has to be at
// 100, so 99.9 is refused. The last three rows use level 4, which passes even roll 99, together
// with roll 0, so the refusal comes from the condition each one names and not from chance.
TEST_F(ComHelpersTest, BurstOnlyFromLevelTwoWithAFullGauge) {
    struct Case {
        const char* name;
        uint32_t level;
        float gauge;
        uint8_t burstOn;
        uint32_t locks;
        int roll;
        bool started;
    };
    const Case cases[] = {
        {"level 1 never", 1, 100, 0, 0, 0, false},
        {"level 2 below its chance", 2, 100, 0, 0, 39, true},
        {"level 2 at its chance", 2, 100, 0, 0, 40, false},
        {"level 4", 4, 100, 0, 0, 99, true},
        {"gauge short", 4, 99.9f, 0, 0, 0, false},
        {"burst already on", 4, 100, 1, 0, 0, false},
        {"burst locked", 4, 100, 0, LOCK_MAGIC_BURST, 0, false},
    };
    for (const Case& c : cases) {
        me->state = CHARA_FREE;
        me->level = c.level;
        me->burstGauge = c.gauge;
        me->burst = c.burstOn;
        me->actionLocks = c.locks;
        ComRolls rolls({c.roll});
        EXPECT_EQ(me->ComTryBurst(), c.started ? 1u : 0u) << c.name;
        EXPECT_EQ(me->state, c.started ? CHARA_MAGIC_BURST : CHARA_FREE) << c.name;
    }
}

// The distance counts as kept within one unit either side of the preferred one. P3 prefers 10, so
// 9.0 and 10.5 return 1 and leave the standing motion alone, while 8.9 and 11.1 return 0 and start
// a move. P1 needs its high MP of 80 to run and walks at 79, but P3 runs in from afar even at 40
// MP, which is below its own high limit.
TEST_F(ComHelpersTest, KeepDistance) {
    struct Case {
        const char* name;
        ComPersonality p;
        float distance;
        float mp;
        uint32_t kept;
        uint8_t role; // the motion after it
    };
    // Near the target (within 40) moves strafe about it: 180 walks back (role 4), 0 forward
    // (role 1); far from it the fighter walks (role 1) or runs (role 7).
    const Case cases[] = {
        {"within a unit above", ComPersonality::P3, 10.5f, 100, 1, 0},
        {"within a unit below", ComPersonality::P3, 9.0f, 100, 1, 0},
        {"too near, low MP", ComPersonality::P3, 8.9f, 40, 0, 4},
        {"too near", ComPersonality::P3, 8.9f, 100, 0, 4},
        {"too far, near range", ComPersonality::P3, 11.1f, 100, 0, 1},
        {"rusher far: runs", ComPersonality::P3, 300, 40, 0, 7},
        {"keeper far, MP high: runs", ComPersonality::P1, 300, 80, 0, 7},
        {"keeper far, MP short: walks", ComPersonality::P1, 300, 79, 0, 1},
        {"keeper too near, MP high: runs off", ComPersonality::P1, 100, 80, 0, 7},
        {"keeper too near, MP short: walks off", ComPersonality::P1, 100, 79, 0, 1},
    };
    for (const Case& c : cases) {
        SetPersonality(me, c.p);
        Place(c.distance);
        me->mp = c.mp;
        // Starting each row from role 0 keeps the previous row's motion from passing for this
        // one's, and lets the kept rows show that no move began.
        me->SetMotion(me->motionTable[0], 1, 1);
        EXPECT_EQ(me->ComKeepDistance(nullptr), c.kept) << c.name;
        EXPECT_TRUE(Plays(c.role)) << c.name << ": motion " << int(me->motion);
    }
    // With the way blocked the fighter does not close in.
    SetPersonality(me, ComPersonality::P3);
    // At 30 units P3 is far outside its preferred 10 and would normally close in. The return value
    // 0 says that the distance is not kept, and role 0 says that the fighter stood still.
    Place(30);
    me->SetMotion(me->motionTable[0], 1, 1);
    BlockTheWayAhead();
    EXPECT_EQ(me->ComKeepDistance(stage.Get()), 0u);
    EXPECT_TRUE(Plays(0));
}

// Walks down the order of choices. A blocked way gives the rise action before any roll is drawn,
// then a ranged skill is tried, then the normal shot, and if neither reaches, the fighter turns to
// keeping its distance.
TEST_F(ComHelpersTest, ShootOrSkill) {
    BlockTheWayAhead();
    const CkldVector3 way = ToFoe(), clearWay = V3(0, 0, 10);
    {
        ComRolls rolls({});
        me->ComShootOrSkill(&way, 30, 0, stage.Get());
        EXPECT_EQ(me->action, COM_RISE);
        EXPECT_EQ(rolls.Used(), 0u);
    }
    me->action = COM_IDLE;
    // At distance 150 both this skill, with range 200, and the normal shot, with reach 450, would
    // do. Ending in the skill state shows that the skill is preferred.
    GiveSkill(1, 0, 1, 200);
    {
        ComRolls rolls({0});
        me->ComShootOrSkill(&clearWay, 150, 0, stage.Get());
        EXPECT_EQ(me->state, CHARA_SKILL);
    }
    ClearSkills();
    me->state = CHARA_FREE;
    {
        ComRolls rolls({0});
        me->ComShootOrSkill(&clearWay, 450, 0, stage.Get());
        EXPECT_EQ(me->state, CHARA_SHOT);
    }
    me->state = CHARA_FREE;
    ComRolls rolls({0});
    me->ComShootOrSkill(&clearWay, 451, 0, stage.Get());
    EXPECT_EQ(me->state, CHARA_FREE);
    EXPECT_EQ(me->action, COM_KEEP_DISTANCE);
}

// The use kind of the held skill decides the movement. A general skill always closes in and, from
// afar, runs only with MP above the low limit: 31 runs and 30 walks. A ranged skill compares with
// the high limit instead, where 50 is already enough. It moves aside once within its range, closes
// in while beyond it, and backs away when the target is near.
TEST_F(ComHelpersTest, MoveWhileHolding) {
    struct Case {
        const char* name;
        uint8_t useKind;
        float distance;
        float range;
        float mp;
        uint8_t role;
        bool turns; // toward a side (the 90-degree move), else straight at the target
    };
    // P3: MP high 50, low 30.
    const Case cases[] = {
        {"general, far, MP above low: runs in", 0, 100, 0, 31, 7, false},
        {"general, far, MP at low: walks in", 0, 100, 0, 30, 1, false},
        {"general, near: walks in", 0, 30, 0, 100, 1, false},
        {"ranged, far, within range: runs aside", 1, 100, 100, 100, 7, true},
        {"ranged, far, within range, MP short: walks aside", 1, 100, 100, 49, 1, true},
        {"ranged, far, beyond range, MP high", 1, 101, 100, 50, 7, false},
        {"ranged, far, beyond range, MP short", 1, 101, 100, 49, 1, false},
        {"ranged, near: away", 1, 30, 1000, 30, 4, false},
    };
    for (const Case& c : cases) {
        ClearSkills();
        GiveSkill(0, 3, c.useKind, c.range);
        // The method finds the held entry through `skillSlot`, so the rows can point it at a slot
        // without starting a skill.
        me->skillSlot = 0;
        Place(c.distance);
        me->mp = c.mp;
        me->SetMotion(me->motionTable[0], 1, 1);
        me->ComMoveWhileHolding();
        EXPECT_TRUE(Plays(c.role)) << c.name << ": motion " << int(me->motion);
        // The target stands straight ahead at yaw 0, so moving toward it or backing off leaves the
        // yaw at zero and only a move aside changes it.
        EXPECT_EQ(me->facing.y != 0, c.turns) << c.name << ": yaw " << me->facing.y;
    }
}

// Adds incoming shots to the helpers' fixture. The shot types are looked up by their properties,
// so the tests do not depend on particular type numbers.
class ComEvadeTest : public ComHelpersTest {
  protected:
    void SetUp() override {
        ComHelpersTest::SetUp();
        // Keeps the first type found for each of three sorts: an area shot, a non-area shot of
        // attack level 0 and a non-area shot of a higher level. The value 255 stands for not found
        // yet, so no real type may use that number.
        for (uint8_t t = 0; t < SHOT_TYPE_COUNT; ++t) {
            const tag_KLDSHOTPARAM* p = GetShotParam(t);
            if (p->category == SHOT_CAT_AREA && blast == 255) blast = t;
            if (p->category != SHOT_CAT_AREA && p->attackLevel == 0 && weak == 255) weak = t;
            if (p->category != SHOT_CAT_AREA && p->attackLevel > 0 && strong == 255) strong = t;
        }
        ASSERT_NE(blast, 255);
        ASSERT_NE(weak, 255);
        ASSERT_NE(strong, 255);
        // This is above P3's high limit of 50, so side moves are dashes unless a row lowers the
        // MP.
        me->mp = 100;
    }
    // A shot of the type 50 units away at the signed angle from the fighter's facing.
    CShot ShotAt(uint8_t type, float angle) {
        CShot s;
        s.param = *GetShotParam(type);
        const float a = angle * kDegToRad;
        // Ahead is -z and positive angles lie toward -x: at 90 degrees the sine is 1 and the shot
        // sits at x = -50, z = 0. The offset is taken from the origin, so the angle holds only
        // while the fighter stands there facing along yaw 0.
        s.position = V3(-std::sin(a) * 50, 4, -std::cos(a) * 50);
        return s;
    }
    uint8_t blast = 255, weak = 255, strong = 255;
};

TEST_F(ComEvadeTest, DefenceSkillWithinSixtyDegreesSigned) {
    struct Case {
        float angle;
        bool skill;
    };
    // The limit applies to the signed angle, not to its size. A shot at -170, almost behind the
    // fighter, still triggers the skill, while one at 61 does not.
    const Case cases[] = {{70, false}, {61, false}, {60, true}, {30, true}, {0, true}, {-70, true}, {-170, true}};
    for (const Case& c : cases) {
        ClearSkills();
        GiveSkill(0, 0, 2);
        me->state = CHARA_FREE;
        me->action = COM_IDLE;
        CShot s = ShotAt(strong, c.angle);
        // The first roll lets the skill attempt pass. For 70 and 61 no attempt is made, so that
        // same 0 goes to the choice of evasion instead.
        ComRolls rolls({0, 99});
        // Confirms that the placement in `ShotAt` and the fighter's own angle agree in sign and
        // size before the row relies on them.
        EXPECT_NEAR(me->ComSignedAngleTo(&s.position), c.angle, 0.01f);
        me->ComEvadeShot(nullptr, &s);
        EXPECT_EQ(me->state == CHARA_SKILL, c.skill) << c.angle;
    }
}

// A single roll serves both the guard check and the choice of evasion. For a weak shot at level 4
// and 70 degrees, roll 81 misses the guard limit of 80, lies above 60 and so looks at the 90 side
// first; that side is not for positive angles, so the fighter dashes to 270. Strong shots skip the
// guard, which is why roll 0 makes them an escape. An angle of 0 allows either side, so there the
// roll alone decides.
TEST_F(ComEvadeTest, GuardEscapeOrSideByRollLevelAndShot) {
    struct Case {
        const char* name;
        uint32_t level;
        bool weakShot;
        float angle;
        int roll;
        float mp;
        uint32_t action;
    };
    // Level 4 guards for rolls up to 80, level 0 only on 0; rolls up to 20 escape, up to 60
    // try the 270-degree side first when the shot is at a positive angle, above 60 the 90-degree
    // side first when it is at a negative one; dashes with MP high (50), else strafes.
    const Case cases[] = {
        {"weak shot, level 4, roll 80: guard", 4, true, 70, 80, 100, COM_GUARD},
        {"weak shot, level 4, roll 81: side", 4, true, 70, 81, 100, COM_DASH_270},
        {"weak shot, level 0, roll 0: guard", 0, true, 70, 0, 100, COM_GUARD},
        {"weak shot, level 0, roll 1: escape", 0, true, 70, 1, 100, COM_DASH_ESCAPE},
        {"strong shot, roll 0: escape", 4, false, 70, 0, 100, COM_DASH_ESCAPE},
        {"roll 20: escape", 4, false, 70, 20, 100, COM_DASH_ESCAPE},
        {"roll 21, positive: dash 270", 4, false, 70, 21, 100, COM_DASH_270},
        {"roll 60, positive, MP short: strafe 270", 4, false, 70, 60, 49, COM_STRAFE_270},
        {"roll 21, negative: dash 90", 4, false, -70, 21, 100, COM_DASH_90},
        {"roll 61, negative: dash 90", 4, false, -70, 61, 50, COM_DASH_90},
        {"roll 61, negative, MP short: strafe 90", 4, false, -70, 61, 10, COM_STRAFE_90},
        {"roll 61, positive: dash 270", 4, false, 70, 61, 100, COM_DASH_270},
        {"roll 61, straight ahead: 90 first", 4, false, 0, 61, 100, COM_DASH_90},
        {"roll 40, straight ahead: 270 first", 4, false, 0, 40, 100, COM_DASH_270},
    };
    for (const Case& c : cases) {
        me->level = c.level;
        me->mp = c.mp;
        me->state = CHARA_FREE;
        me->action = COM_IDLE;
        CShot s = ShotAt(c.weakShot ? weak : strong, c.angle);
        // Within 60 degrees the defence skill's roll comes first (no skill is ready here).
        std::vector<int> script;
        // This condition must match the one under which the method draws for the skill. Otherwise
        // the skill attempt would take the row's own roll, and the evasion would be decided by the
        // wrong number.
        if (c.level > 0 && c.angle <= 60) script.push_back(0);
        script.push_back(c.roll);
        ComRolls rolls(script);
        me->ComEvadeShot(nullptr, &s);
        EXPECT_EQ(me->action, c.action) << c.name;
        EXPECT_EQ(rolls.Overrun(), 0u) << c.name;
        if (c.action == COM_GUARD) {
            EXPECT_EQ(me->state, CHARA_GUARD) << c.name;
        }
        if (c.action == COM_DASH_ESCAPE) {
            // The escape runs from the shot through the fighter as a unit vector, height
            // difference included. Comparing the difference of the two vectors checks direction
            // and length together.
            const CkldVector3 away = (me->position - s.position).Normalized();
            EXPECT_NEAR((me->escapeDirection - away).Length(), 0.0f, 1e-5f) << c.name;
        }
    }
}

TEST_F(ComEvadeTest, BlastsAreEscapedAndBlockedSidesAvoided) {
    {
        // At 10 degrees a normal shot would first draw a roll for the defence skill. The empty
        // script shows that a blast goes straight to the escape without one.
        CShot s = ShotAt(blast, 10);
        ComRolls rolls({});
        me->ComEvadeShot(nullptr, &s);
        EXPECT_EQ(me->action, COM_DASH_ESCAPE);
        EXPECT_EQ(rolls.Used(), 0u);
    }
    BlockSide270();
    struct Case {
        float angle;
        int roll;
        uint32_t action;
    };
    // In the last row roll 40 looks at the 270 side first, but a shot at -70 does not allow that
    // side, so the pillar plays no part and the 90 side is taken. At 70 degrees only the 270 side
    // is allowed, and with it blocked no evasion is left.
    const Case cases[] = {
        {70, 40, COM_IDLE},     // its side blocked, the other not its side: nothing
        {0, 40, COM_DASH_90},   // straight ahead: the other side
        {0, 61, COM_DASH_90},   //
        {-70, 40, COM_DASH_90}, //
    };
    for (const Case& c : cases) {
        me->action = COM_IDLE;
        CShot s = ShotAt(strong, c.angle);
        std::vector<int> script;
        if (c.angle <= 60) script.push_back(0);
        script.push_back(c.roll);
        ComRolls rolls(script);
        me->ComEvadeShot(stage.Get(), &s);
        EXPECT_EQ(me->action, c.action) << c.angle << " " << c.roll;
    }
    BlockSide90();
    me->action = COM_IDLE;
    CShot s = ShotAt(strong, 0);
    // With a pillar on each side, the 90 side is tried first for roll 61, then the 270 side, and
    // the action stays idle.
    ComRolls rolls({0, 61});
    me->ComEvadeShot(stage.Get(), &s);
    EXPECT_EQ(me->action, COM_IDLE);
    // A null shot is accepted and leaves the action as it was.
    me->ComEvadeShot(stage.Get(), nullptr);
    EXPECT_EQ(me->action, COM_IDLE);
}
} // namespace
