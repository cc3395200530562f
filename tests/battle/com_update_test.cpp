/*
 * Drives a computer-controlled fighter against one opponent and checks the action, state, timers
 * and requests it ends up with. The tests either run whole frames through Update or call the
 * decision, reaction, steering and shot-release steps directly. Random draws are scripted through
 * ComRolls, so a test can pick the branch it wants and, through Used, count the draws that were
 * made. One frame is worth 0.017 s in the expected values, or 17 on the millisecond counter.
 * Tables of cases reuse the same fighter, so a case has to put back the fields that the one before
 * it changed.
 */
#include "battle/com_chara.h"
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "tests/support/collision_stage.h"
#include "tests/support/com_kit.h"
#include "tests/support/shot_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
class ComUpdateTest : public ComTest {
  protected:
    // Update leaves the frame's movement in displacement, so a test that wants the fighter to
    // travel has to add it to position itself. Without a stage argument the frame runs with a null
    // stage.
    void Frame(CStage* s = nullptr) {
        CChara* list[1] = {foe};
        me->Update(list, 1, s);
    }
    // Compares with the table entry for the role, so two roles that share one entry could not be
    // told apart here.
    bool Plays(uint8_t role) const { return me->motion == me->motionTable[role]; }
};

TEST_F(ComUpdateTest, HitStopHoldsEverythingElse) {
    me->hitStopTime = 0.1f;
    me->action = COM_DASH_IN;
    me->thinkTimer = 0.5f;
    // The counter serves as a witness: if it has not moved after a frame, that frame ended before
    // the status update.
    const uint16_t clock = me->msCounter;
    ComRolls rolls({});
    Frame();
    EXPECT_NEAR(me->hitStopTime, 0.1f - 0.017f, 1e-6f);
    EXPECT_EQ(me->thinkTimer, 0.5f);
    EXPECT_EQ(me->msCounter, clock); // not even the status update ran
    EXPECT_EQ(me->displacement.LengthSq(), 0.0f);
    // Without opponents nothing at all happens, not even the hit stop's count-down.
    me->Update(nullptr, 0, nullptr);
    // Still 0.083 from the first frame; a second count-down would have left 0.066.
    EXPECT_NEAR(me->hitStopTime, 0.1f - 0.017f, 1e-6f);
    EXPECT_EQ(rolls.Used(), 0u);
}

TEST_F(ComUpdateTest, ThinkIntervalsByLevel) {
    struct Case {
        // Both figures are the think timer in seconds right after a decision: one for a fighter
        // that is free, one for a fighter caught in another state.
        uint32_t level;
        float free, busy;
    };
    // From level 0 to 4 the interval shrinks, for example from 1.8 s to 0.6 s when free. Level 5
    // is outside that scale and gets 1.0 s in both situations.
    const Case cases[] = {{0, 1.8f, 0.6f},   {1, 1.35f, 0.48f}, {2, 1.0f, 0.26f},
                          {3, 0.85f, 0.14f}, {4, 0.6f, 0.05f},  {5, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        me->level = c.level;
        me->state = CHARA_FREE;
        me->thinkTimer = 0;
        ComRolls free({10, 0}); // an approach: the fighter stays free
        Frame();
        EXPECT_FLOAT_EQ(me->thinkTimer, c.free) << "free, level " << c.level;
        // A knocked-out fighter stays busy.
        me->state = CHARA_KNOCKED_OUT;
        // The timer counts as run out at 0, as above, and below it. The new interval replaces the
        // leftover instead of being added to it: level 0 gives exactly 0.6, not 0.59, and the
        // deciding frame takes nothing off.
        me->thinkTimer = -0.01f;
        ComRolls busy({99, 99, 99});
        Frame();
        EXPECT_FLOAT_EQ(me->thinkTimer, c.busy) << "busy, level " << c.level;
        // Between decisions the timer runs down by the frame.
        Frame();
        // For level 0 this is 0.6 - 0.017 = 0.583.
        EXPECT_FLOAT_EQ(me->thinkTimer, c.busy - 0.017f) << "busy, level " << c.level;
    }
}

TEST_F(ComUpdateTest, APassiveComputerOnlyIdles) {
    me->level = COM_PASSIVE_LEVEL;
    me->action = COM_DASH_IN;
    // 200 frames are 3.4 s, long enough for several decisions at the intervals of the other
    // levels, so a single idle choice by luck would not pass.
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_EQ(me->action, COM_IDLE);
    EXPECT_TRUE(Plays(0));
    EXPECT_EQ(me->state, CHARA_FREE);
}

TEST_F(ComUpdateTest, TargetUpkeep) {
    me->target = nullptr;
    me->retargetTimer = 0;
    Place(100);
    // Cleared again after Place, so that the search below starts from no target whatever the
    // placing did to it.
    me->target = nullptr;
    {
        ComRolls rolls({});
        Frame();
        EXPECT_EQ(me->target.Get(), foe);
        // The full 2 s are there at the end of the frame that found the target; the count-down
        // begins with a later frame.
        EXPECT_EQ(me->retargetTimer, 2.0f);
    }
    // Busy: only the near target is looked for; without a target one is drawn from the list
    // and the frame ends there.
    me->target = nullptr;
    me->state = CHARA_KNOCKED_OUT;
    const uint16_t clock = me->msCounter;
    // The draw is an index into the opponents passed to Update. With one opponent in the list, 0
    // is the valid index.
    ComRolls rolls({0});
    Frame();
    EXPECT_EQ(me->target.Get(), foe);
    EXPECT_EQ(me->msCounter, clock);
    EXPECT_EQ(rolls.Used(), 1u);
    // With a target the timer runs down.
    me->retargetTimer = 1.0f;
    // Keeps a decision from falling into this frame, so the check sees the count-down alone.
    me->thinkTimer = 1.0f;
    Frame();
    EXPECT_NEAR(me->retargetTimer, 1.0f - 0.017f, 1e-6f);
}

TEST_F(ComUpdateTest, DashesFallBackToAnMpChargeWhenMpIsShort) {
    for (uint32_t a : {COM_DASH_270, COM_DASH_90, COM_DASH_IN, COM_DASH_OUT, COM_DASH_ESCAPE}) {
        me->action = a;
        me->state = CHARA_FREE;
        // With a second left on the think timer no decision is due, so a change of action comes
        // from carrying out the dash and not from a new choice.
        me->thinkTimer = 1.0f;
        me->mp = 29; // below P3's low mark, 30
        Frame();
        EXPECT_EQ(me->action, COM_CHARGE_MP) << a;
        // The mark itself is enough: 29 turns the dash into a charge, 30 lets it go on. The action
        // is set again because the frame before has replaced it.
        me->mp = 30;
        me->action = a;
        Frame();
        EXPECT_EQ(me->action, a) << a;
    }
    // Charging MP puts the fighter in the charge state.
    me->action = COM_CHARGE_MP;
    me->thinkTimer = 1.0f;
    me->mp = 50;
    Frame();
    EXPECT_EQ(me->state, CHARA_CHARGE);
}

TEST_F(ComUpdateTest, DashingNearTheTargetDecidesAgainAtOnce) {
    me->action = COM_DASH_IN;
    me->thinkTimer = 1.0f;
    Frame();
    // A negative timer makes the next frame a deciding one, although a full second was left.
    EXPECT_LT(me->thinkTimer, 0.0f);
    Place(200);
    me->thinkTimer = 1.0f;
    Frame();
    EXPECT_NEAR(me->thinkTimer, 1.0f - 0.017f, 1e-6f);
}

TEST_F(ComUpdateTest, DashAsideGoesWhereTheSideTestLooks) {
    // The 270-degree dash leaves the side of points at positive signed angles (-x here).
    Place(200);
    me->action = COM_DASH_270;
    // Long enough that no decision replaces the dash during the 30 frames, which last about half a
    // second.
    me->thinkTimer = 100;
    CkldVector3 moved;
    for (int i = 0; i < 30; ++i) {
        Frame();
        moved += me->displacement;
        // The position has to follow, because the direction of a dash aside depends on where the
        // target lies from the fighter. Displacement is then cleared so that the next frame's move
        // is counted once.
        me->position += me->displacement;
        me->displacement = CkldVector3();
    }
    // The side at positive angles is -x, so leaving it means a growing x.
    EXPECT_GT(moved.x, 5.0f);
}

TEST_F(ComUpdateTest, BlownAwayRecoversByTheLevel) {
    struct Case {
        uint32_t level;
        float factor;
    };
    // The factor multiplies the frame time and comes on top of the fall's own step. Level 0 goes
    // from 2.0 to 2.0 - 0.136 - 0.017 = 1.847, level 4 to 2.0 - 0.272 - 0.017 = 1.711.
    for (const Case& c : {Case{0, 8}, Case{2, 12}, Case{4, 16}}) {
        me->level = c.level;
        me->state = CHARA_BLOWN_AWAY;
        me->reactionType = 10; // a fall, whose own timer counts down
        me->stateTimer = 2.0f;
        // No decision is due, so the faster recovery is shown to work in the frames between
        // decisions too.
        me->thinkTimer = 1.0f;
        Frame();
        EXPECT_NEAR(me->stateTimer, 2.0f - 0.017f * c.factor - 0.017f, 1e-5f) << c.level;
    }
}

TEST_F(ComUpdateTest, AStateThatEndsBetweenDecisionsBringsTheNextDecision) {
    // An escape whose motion is over.
    me->state = CHARA_ESCAPE;
    me->stateTimer = 1;
    me->thinkTimer = 1.0f;
    me->SetMotion(me->motionTable[13], 1, 1);
    // A time far past the motion's end makes the escape finish within this frame.
    me->motionTime = 100;
    Frame();
    EXPECT_EQ(me->state, CHARA_FREE);
    EXPECT_LT(me->thinkTimer, 0.0f);
    EXPECT_TRUE(Plays(0));
}

TEST_F(ComUpdateTest, AStateThatEndsAtADecisionIdlesAndDecidesSoon) {
    me->state = CHARA_ESCAPE;
    me->stateTimer = 1;
    me->SetMotion(me->motionTable[13], 1, 1);
    me->motionTime = 100;
    // The same finished escape as in the test before, but now the frame is a deciding one. This
    // takes the other path: the old dash is dropped for idling instead of being left to the next
    // decision.
    me->thinkTimer = 0;
    me->action = COM_DASH_IN;
    ComRolls rolls({99});
    Frame();
    EXPECT_EQ(me->state, CHARA_FREE);
    EXPECT_EQ(me->action, COM_IDLE);
    // The busy interval of level 4, 0.05 s, cut to 0.4 of itself: 0.02 s, little more than one
    // frame.
    EXPECT_FLOAT_EQ(me->thinkTimer, 0.05f * 0.4f);
}

TEST_F(ComUpdateTest, MeleeChargeReachesItsAttack) {
    struct Case {
        uint8_t burst;
        float seconds;
    };
    // The charge builds for 0.4 s, holds from there and strikes past 1.0, at 1.8 times the
    // speed while the burst is on.
    for (const Case& c : {Case{0, 1.0f}, Case{1, 1.0f / 1.8f}}) {
        me->state = CHARA_FREE;
        me->burst = c.burst;
        me->burstGauge = 100; // the burst lasts through the charge
        me->action = COM_MELEE_CHARGE_C;
        // The charge builds up in this field, so the second case would start from the first one's
        // total without the reset.
        me->finisherHoldTime = 0;
        me->thinkTimer = 100;
        int frames = 0;
        bool held = false;
        // The frame limit ends the loop if the attack does not come; the checks below then fail
        // instead of the test hanging.
        while (me->action == COM_MELEE_CHARGE_C && frames < 200) {
            Frame();
            // The hold is passed through on the way and the state is already melee at the end, so
            // it has to be noted while the loop runs.
            held = held || me->state == CHARA_FINISHER_HOLD;
            ++frames;
        }
        EXPECT_TRUE(held) << int(c.burst);
        EXPECT_EQ(me->action, COM_IDLE) << int(c.burst);
        EXPECT_EQ(me->state, CHARA_MELEE) << int(c.burst);
        EXPECT_EQ(me->meleeSlot, 11) << int(c.burst); // the hold of role 62
        // Without burst the charge needs about 59 frames (1.0 / 0.017), with burst about 33 (0.556
        // / 0.017). Two frames of slack cover the rounding to whole frames.
        EXPECT_NEAR(frames * 0.017f, c.seconds, 0.017f * 2) << int(c.burst);
    }
}

TEST_F(ComUpdateTest, AFinisherThatCannotStartLeavesTheHold) {
    me->action = COM_MELEE_CHARGE_A;
    // The lock bars the attack at the end of the charge, not the charge itself. 100 frames are 1.7
    // s, well past the 1.0 s after which the strike is due.
    me->actionLocks = LOCK_SPECIAL_MELEE;
    me->thinkTimer = 100;
    for (int i = 0; i < 100 && me->action == COM_MELEE_CHARGE_A; ++i)
        Frame();
    EXPECT_EQ(me->action, COM_IDLE);
    EXPECT_EQ(me->state, CHARA_FREE);
}

TEST_F(ComUpdateTest, WanderGoals) {
    struct Case {
        int x, z, climb;
        float y;
    };
    // The climb follows (roll - 100) / 100: 0 gives -1.0, 120 gives 0.2 and 199 gives 0.99. The
    // horizontal part has length 1 in each case, even with both draws at 100, and the climb is not
    // part of that length.
    const Case cases[] = {{0, 0, 0, -1.0f}, {199, 199, 199, 0.99f}, {150, 30, 100, 0.0f}, {100, 100, 120, 0.2f}};
    for (const Case& c : cases) {
        me->action = COM_WANDER;
        me->counter = 2001; // the old goal is over
        me->thinkTimer = 100;
        ComRolls rolls({c.x, c.z, c.climb});
        Frame();
        const CkldVector3 g = me->wanderGoal;
        EXPECT_NEAR(std::sqrt(g.x * g.x + g.z * g.z), 1.0f, 1e-5f) << c.x << "," << c.z;
        EXPECT_NEAR(g.y, c.y, 1e-6f) << c.x << "," << c.z;
        // The frame that picks a goal also restarts its time, and adds nothing to it yet.
        EXPECT_EQ(me->counter, 0u);
    }
    // Following the goal: the fighter turns to it at once and runs, the climb lifting it.
    me->wanderGoal = CkldVector3::Make(1, 0.5f, 0);
    me->counter = 0;
    me->SetMotion(me->motionTable[7], 1, 1);
    me->motionTime = 10;
    ComRolls rolls({5});
    Frame();
    EXPECT_EQ(me->counter, 17u);
    EXPECT_TRUE(Plays(7));
    EXPECT_GT(me->displacement.x, 0.0f);
    EXPECT_GT(me->displacement.y, 0.0f);
    // No sideways drift in the very first frame: the fighter does not swing round gradually, its
    // run already points along the goal's x.
    EXPECT_NEAR(me->displacement.z, 0.0f, 1e-4f);
}

TEST_F(ComUpdateTest, GuardLeansIntoTheAttackersSpecialSlots) {
    struct Case {
        uint8_t foeState, slot;
        float lean;
    };
    // The lean needs both the melee state and the slot. Slot 12 left over on an opponent that is
    // free gives none, and neither does slot 10 during a melee attack.
    const Case cases[] = {{CHARA_MELEE, 12, -1}, {CHARA_MELEE, 11, 1}, {CHARA_MELEE, 10, 0}, {CHARA_FREE, 12, 0}};
    for (const Case& c : cases) {
        me->action = COM_GUARD;
        me->state = CHARA_FREE;
        me->swingValue = 0;
        me->thinkTimer = 100;
        foe->state = c.foeState;
        foe->meleeSlot = c.slot;
        Frame();
        EXPECT_EQ(me->state, CHARA_GUARD);
        // The swing turns at 180 per second, so one frame moves it by 3.06 to one side or the
        // other.
        EXPECT_NEAR(me->swingValue, c.lean * 180 * 0.017f, 1e-4f) << int(c.foeState) << " " << int(c.slot);
    }
}

TEST_F(ComUpdateTest, RiseStopsAtTheHomePointWhileHovering) {
    me->actionLocks = COM_LOCK_HOVER_LOOP;
    // The home point is so low that one frame of rising would pass it. The fighter must be set
    // exactly on it, with no movement left over that would carry it higher.
    me->homePosition = CkldVector3::Make(0, 0.01f, 0);
    me->action = COM_RISE;
    me->thinkTimer = 100;
    me->SetMotion(me->motionTable[5], 1, 1);
    me->motionTime = 10;
    Frame();
    EXPECT_EQ(me->displacement.y, 0.0f);
    EXPECT_EQ(me->position.y, 0.01f);
    // The same action without the lock shows that the home point is a limit for hovering fighters
    // alone.
    me->actionLocks = 0;
    Frame();
    EXPECT_GT(me->displacement.y, 0.0f);
}

TEST_F(ComUpdateTest, StrafeFireFallsBackWhenNoNormalAttackStarts) {
    me->moveShotEnabled = 1;
    me->action = COM_STRAFE_FIRE_270;
    me->thinkTimer = 100;
    // Near the target the normal attack refuses: the strafe goes on without it.
    me->SetMotion(me->motionTable[50], 1, 1);
    Frame();
    // The fallback keeps the side: the 270 version with fire becomes the 270 version without it.
    EXPECT_EQ(me->action, COM_STRAFE_270);
    // Far off it starts.
    me->shotLimit = 3;
    Place(200);
    me->action = COM_STRAFE_FIRE_90;
    me->state = CHARA_FREE;
    me->SetMotion(me->motionTable[50], 1, 1);
    Frame();
    EXPECT_EQ(me->action, COM_STRAFE_FIRE_90);
    // Here the action stays and the state changes, so the strafe and the attack run together.
    EXPECT_EQ(me->state, CHARA_NORMAL_ATTACK);
}

TEST_F(ComUpdateTest, HoldSkill) {
    struct Case {
        const char* name;
        uint8_t startKind;
        float charge;
        bool targetOpen;
        uint32_t counter;
        float distance;
        // Lists exactly the draws the case should make; the count is compared below, so a row with
        // an empty list also proves that no draw takes place.
        std::vector<int> rolls;
        bool released;
    };
    // The skill has range 0, so the limit for letting go is 200: 150 lies within it, 300 beyond.
    // The counter is in milliseconds, and 4990 plus this frame's 17 gives 5007, past the 5 s
    // limit.
    const Case cases[] = {
        {"kind 2 charging holds on", 2, 0.5f, false, 0, 300, {}, false},
        {"kind 1 charging, target open holds on", 1, 0.5f, true, 0, 300, {}, false},
        {"kind 1 charging, target closed lets go", 1, 0.5f, false, 0, 300, {}, true},
        {"kind 1 charged lets go", 1, 1.0f, false, 0, 300, {}, true},
        {"kind 2 charged, far, roll not 0 holds", 2, 1.0f, false, 0, 300, {7}, false},
        {"kind 2 charged, far, roll 0 lets go", 2, 1.0f, false, 0, 300, {0}, true},
        {"kind 2 charged, within range + 200 lets go", 2, 1.0f, false, 0, 150, {}, true},
        {"kind 2 charged, 5 s held lets go", 2, 1.0f, false, 4990, 300, {}, true},
    };
    for (const Case& c : cases) {
        ClearSkills();
        GiveSkill(0, c.startKind, 0, 0);
        Place(c.distance);
        // A target counts as open while it is not aiming at the fighter, hence the negation.
        SetFoeTargetsMe(!c.targetOpen);
        me->skillSlot = 0;
        me->skillStateFlag = 1;
        me->skillMeter = c.charge;
        me->state = CHARA_FREE;
        me->action = COM_HOLD_SKILL;
        me->counter = c.counter;
        me->thinkTimer = 100;
        ComRolls rolls(c.rolls);
        Frame();
        EXPECT_EQ(me->action, c.released ? COM_IDLE : COM_HOLD_SKILL) << c.name;
        // Letting go has two signs that must agree: the action falls back to idle and the skill's
        // state begins. While holding, neither may show.
        EXPECT_EQ(me->state == CHARA_SKILL, c.released) << c.name;
        EXPECT_EQ(rolls.Used(), c.rolls.size()) << c.name;
    }
    // The held flag gone: idle, and a decision next frame.
    me->state = CHARA_FREE;
    me->action = COM_HOLD_SKILL;
    me->skillStateFlag = 0;
    me->thinkTimer = 100;
    Frame();
    EXPECT_EQ(me->action, COM_IDLE);
    // The 100 s set above are thrown away, so the fighter does not stand idle for the rest of
    // them.
    EXPECT_LT(me->thinkTimer, 0.0f);
}

TEST_F(ComUpdateTest, WaitForSkill) {
    // The first field is the skill routine, which turns up as skillId once the skill starts.
    me->skillTableB[0] = tag_KLDSKILLSLOT{70, 0, 0, 0, 0, 0};
    me->action = COM_WAIT_FOR_SKILL;
    me->counter = 0;
    me->thinkTimer = 100;
    {
        // A draw other than 0 means waiting on, and the frame's 17 ms are added to the time
        // waited.
        ComRolls rolls({5});
        Frame();
        EXPECT_EQ(me->state, CHARA_FREE);
        EXPECT_EQ(me->counter, 17u);
    }
    {
        // The action has not been touched since the last frame, so the wait simply goes on. A draw
        // of 0 starts the skill and clears the time waited.
        ComRolls rolls({0});
        Frame();
        EXPECT_EQ(me->state, CHARA_SKILL);
        EXPECT_EQ(me->skillId, 70);
        EXPECT_EQ(me->counter, 0u);
    }
    // Past two seconds no roll is drawn: the skill comes.
    me->state = CHARA_FREE;
    me->counter = 2000;
    ComRolls rolls({});
    Frame();
    EXPECT_EQ(me->state, CHARA_SKILL);
    EXPECT_EQ(rolls.Used(), 0u);
}

// Tests of the decision alone. Calling ComRunBehaviour directly leaves out what Update does around
// it, such as the hit stop and the think timer, so a decision is made on each call.
class ComBehaviourRulesTest : public ComUpdateTest {
  protected:
    // The state is forced to free first, since an earlier decision may have started an attack.
    // What a test sets as state before calling this is therefore lost.
    void Decide() {
        me->state = CHARA_FREE;
        me->ComRunBehaviour(nullptr);
    }
};

TEST_F(ComBehaviourRulesTest, ApproachesAndHeldSkillsGoOn) {
    for (uint32_t a : {COM_MELEE_CHARGE_A, COM_MELEE_CHARGE_B, COM_MELEE_CHARGE_C}) {
        me->action = a;
        // An empty script together with the count of 0 shows that the approach is kept before the
        // random choice, not picked again by chance.
        ComRolls rolls({});
        Decide();
        EXPECT_EQ(me->action, a);
        EXPECT_EQ(rolls.Used(), 0u);
    }
    // A held skill of the moving kinds moves meanwhile; the others stand.
    for (uint8_t kind : {0, 1, 2, 3, 4}) {
        ClearSkills();
        GiveSkill(0, kind, 0);
        me->skillSlot = 0;
        me->action = COM_HOLD_SKILL;
        // Back to the standing motion for each kind, otherwise a moving motion from one kind could
        // be taken for the next one's.
        me->SetMotion(me->motionTable[0], 1, 1);
        ComRolls rolls({});
        Decide();
        EXPECT_EQ(me->action, COM_HOLD_SKILL);
        // Kinds 3 and 4 must have left the standing motion; kinds 0, 1 and 2 must still play it.
        EXPECT_EQ(!Plays(0), kind == 3 || kind == 4) << int(kind);
    }
}

TEST_F(ComBehaviourRulesTest, TheSetFollowsNearnessAndPersonality) {
    struct Case {
        ComPersonality p;
        float distance;
        int roll;
        uint8_t state;
        uint32_t action;
    };
    // A closed target facing the fighter, doing nothing. Near, roll 80: the rush sets try two
    // skills (A) or a skill and a shot (B); the keepers vanish. Roll 93 tells the keepers
    // apart. Far, roll 70: dash in, a burst failing into a shot, a dash aside, the distance.
    const Case cases[] = {
        {ComPersonality::P3, 30, 80, CHARA_FREE, COM_IDLE},
        {ComPersonality::P4, 30, 80, CHARA_SHOT, COM_IDLE},
        {ComPersonality::P2, 30, 93, CHARA_BANISH_MOVE, COM_IDLE},
        {ComPersonality::P1, 30, 93, CHARA_STEP, COM_IDLE},
        {ComPersonality::P3, 200, 70, CHARA_FREE, COM_DASH_IN},
        {ComPersonality::P4, 200, 70, CHARA_SHOT, COM_IDLE},
        {ComPersonality::P2, 200, 70, CHARA_FREE, COM_DASH_270},
        {ComPersonality::P1, 200, 70, CHARA_FREE, COM_KEEP_DISTANCE},
    };
    for (const Case& c : cases) {
        SetPersonality(me, c.p);
        Place(c.distance);
        SetFoeTargetsMe(true);
        me->action = COM_IDLE;
        // The first draw picks the entry of the set, the zeros serve whatever that entry draws
        // next. The number used is not checked here because it differs between entries.
        ComRolls rolls({c.roll, 0, 0});
        Decide();
        const std::string row = "personality " + std::to_string(int(c.p) + 1) + " at " + std::to_string(c.distance);
        EXPECT_EQ(me->state, c.state) << row;
        EXPECT_EQ(me->action, c.action) << row;
    }
}

TEST_F(ComBehaviourRulesTest, TargetObjectFallsAtItsFirstHit) {
    me->actionLocks = COM_LOCK_TARGET_OBJECT;
    Decide();
    EXPECT_EQ(me->action, COM_WANDER);
    // One point of damage is enough: the rest of the hit points go at the next decision, and the
    // target gets the credit.
    me->hp = me->maxHp - 1.0f;
    Decide();
    EXPECT_EQ(me->hp, 0.0f);
    EXPECT_EQ(me->action, COM_IDLE);
    EXPECT_EQ(foe->stats.counters[2], 1u);
    me->action = COM_DASH_IN;
    Decide();
    EXPECT_EQ(me->action, COM_IDLE);
    // Deciding again at 0 hit points still forces idling but must not count the same fall twice.
    EXPECT_EQ(foe->stats.counters[2], 1u);
    // Without a target nothing is counted.
    me->hp = 10;
    me->target = nullptr;
    Decide();
    EXPECT_EQ(me->hp, 0.0f);
}

TEST_F(ComBehaviourRulesTest, HoverLoop) {
    me->actionLocks = COM_LOCK_HOVER_LOOP | COM_LOCK_FRAGILE;
    me->homePosition = CkldVector3::Make(0, 5, 0);
    me->position = CkldVector3::Make(0, 2, 0);
    me->counter = 0;
    struct Step {
        std::vector<int> rolls;
        uint32_t action;
        uint32_t counterAfter;
        bool invincible;
    };
    // The counter is the position in the loop, and the rows build on each other: a row starts from
    // the counter and height the one before it left. Their order therefore cannot be changed. At
    // 12 the fighter descends just as it did at 0, which closes the loop.
    const Step steps[] = {
        {{}, COM_DESCEND, 1, true},  // sinks, invincible while low
        {{1}, COM_IDLE, 2, true},    // rests low (an odd roll keeps the count)
        {{4}, COM_IDLE, 3, true},    // an even roll goes to 2 first
        {{}, COM_RISE, 4, false},    // rises
        {{3}, COM_IDLE, 5, false},   // rests; a roll not 0 in 10 goes on
        {{0}, COM_IDLE, 12, false},  // 0 in 10 jumps to the end of the loop
        {{}, COM_DESCEND, 13, true}, // and round again
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Cleared before each step, so that the time seen afterwards was granted by this step and
        // is not left from an earlier one.
        me->invincibleTime = 0;
        ComRolls rolls(s.rolls);
        Decide();
        EXPECT_EQ(me->action, s.action) << i;
        EXPECT_EQ(me->counter, s.counterAfter) << i;
        EXPECT_EQ(me->invincibleTime > 0, s.invincible) << i;
        EXPECT_EQ(rolls.Used(), s.rolls.size()) << i;
    }
    EXPECT_FLOAT_EQ(me->position.y, 5.0f); // put on its home point while resting high
    // Above its home point it is put back on it.
    me->counter = 7;
    me->position.y = 9;
    ComRolls rolls({});
    Decide();
    EXPECT_FLOAT_EQ(me->position.y, 5.0f);
    EXPECT_EQ(me->counter, 8u);
}

TEST_F(ComBehaviourRulesTest, ScriptedRush) {
    me->actionLocks = COM_LOCK_RUSH;
    {
        ComRolls rolls({0});
        Decide();
        EXPECT_EQ(me->action, COM_MELEE_CHARGE_A);
    }
    Place(200);
    // Cleared so that the melee charge chosen above cannot carry over into this decision.
    me->action = COM_IDLE;
    Decide();
    EXPECT_EQ(me->action, COM_DASH_IN);
}

TEST_F(ComBehaviourRulesTest, ScriptedSkills) {
    struct Case {
        uint8_t slot;
        uint8_t startKind;
        float gauge;
        uint8_t state;
        uint32_t action;
    };
    // A skill of start kind 0 starts at once, kinds 2 and 4 go into the hold. The last row has 0.9
    // of the gauge, and anything short of 1 means no skill yet.
    const Case cases[] = {
        {0, 0, 1.0f, CHARA_SKILL, COM_IDLE}, {1, 2, 1.0f, CHARA_FREE, COM_HOLD_SKILL},
        {2, 4, 1.0f, CHARA_FREE, COM_HOLD_SKILL}, {2, 0, 0.9f, CHARA_FREE, COM_IDLE},
    };
    for (const Case& c : cases) {
        ClearSkills();
        GiveSkill(c.slot, c.startKind, 0);
        me->skillGauges[c.slot] = c.gauge;
        // The lock bits of the skill slots lie side by side, so the slot number is the shift.
        me->actionLocks = COM_LOCK_SKILL_A0 << c.slot;
        me->action = COM_DASH_IN;
        me->thinkTimer = 1;
        me->skillStateFlag = 0;
        ComRolls rolls({});
        Decide();
        EXPECT_EQ(me->state, c.state) << int(c.slot);
        // For a skill that starts at once the table says idle, but the decision leaves the action
        // alone, so the dash set above must still be there. A gauge that is not full does set
        // idle, and the dash makes the two distinguishable.
        EXPECT_EQ(me->action, c.gauge < 1 ? COM_IDLE : c.action == COM_IDLE ? COM_DASH_IN : c.action) << int(c.slot);
        if (c.gauge < 1) {
            // A timer at 0 means the gauge is looked at again without waiting out an interval.
            EXPECT_EQ(me->thinkTimer, 0.0f);
        }
        if (c.action == COM_HOLD_SKILL) {
            EXPECT_EQ(me->skillStateFlag, 1);
        }
    }
}

TEST_F(ComBehaviourRulesTest, ScriptedBurstSkill) {
    me->actionLocks = COM_LOCK_BURST_SKILL;
    // With a full gauge and no burst yet, the burst itself comes first; the skill has to wait for
    // it.
    me->burstGauge = 100;
    me->counter = 5;
    Decide();
    EXPECT_EQ(me->state, CHARA_MAGIC_BURST);
    EXPECT_EQ(me->counter, 0u);
    struct Case {
        uint8_t routine;
        float range;
        float distance;
        uint32_t action;
    };
    // At a distance of 30 a range of 30 is just enough and 29 sends the fighter closer. Routine 23
    // waits even with range 0 at 200, so it does not depend on the distance.
    const Case cases[] = {{70, 30, 30, COM_WAIT_FOR_SKILL}, {70, 29, 30, COM_DASH_IN}, {23, 0, 200, COM_WAIT_FOR_SKILL}};
    for (const Case& c : cases) {
        me->burst = 1;
        me->skillTableB[0] = tag_KLDSKILLSLOT{c.routine, 0, 0, c.range, 0, 0};
        Place(c.distance);
        Decide();
        EXPECT_EQ(me->action, c.action) << int(c.routine) << " " << c.range;
    }
}

TEST_F(ComBehaviourRulesTest, LockWordsWithoutARuleAndTheFragileBitAlone) {
    // Bit 22 alone leaves the sets to decide (near, closed idle, roll 41: melee).
    me->actionLocks = COM_LOCK_FRAGILE;
    SetFoeTargetsMe(true);
    {
        ComRolls rolls({41});
        Decide();
        EXPECT_EQ(me->state, CHARA_MELEE);
    }
    // A scripted bit without a rule of its own: nothing.
    me->actionLocks = COM_LOCK_FRAGILE | (1u << 24);
    me->state = CHARA_FREE;
    me->action = COM_DASH_IN;
    ComRolls rolls({41});
    Decide();
    EXPECT_EQ(me->state, CHARA_FREE);
    EXPECT_EQ(me->action, COM_DASH_IN);
    // The same roll that led to a melee attack above is on offer, but it is not even drawn.
    EXPECT_EQ(rolls.Used(), 0u);
}

// Tests of what a fighter does while a state other than free is running. Planning leaves a request
// for a follow-up; whether the state then takes it up is a separate step.
class ComReactTest : public ComUpdateTest {
  protected:
    // A decision while busy in the state: follow-ups planned, then the state's step.
    void React(uint8_t state, std::vector<int> rolls, CStage* s = nullptr) {
        me->state = state;
        me->thinkTimer = 0;
        // The script lives inside this call, so callers cannot see how many draws were made.
        ComRolls r(std::move(rolls));
        CChara* list[1] = {foe};
        me->ComReactInState(s, list, 1);
    }
};

TEST_F(ComReactTest, FollowUpsAskedForWhileAStateRuns) {
    // A shot chain goes on while the way is clear.
    me->stateTimer = 0;
    React(CHARA_SHOT, {50});
    EXPECT_EQ(me->request, REQUEST_SHOT);
    CollisionStage stage;
    // Stands between the fighter and its target, which lies towards -z, and is tall enough to
    // block the way at their height.
    stage.AddPillar(CkldVector3::Make(-6, -100, -16), CkldVector3::Make(6, 100, -12));
    // A request still waiting would stop the planning, so it is cleared before each new try.
    me->request = REQUEST_NONE;
    React(CHARA_SHOT, {50}, stage.Get());
    EXPECT_EQ(me->request, REQUEST_NONE);

    // A step or vanish behind the target asks for a melee attack after it.
    struct Case {
        uint8_t state;
        bool behind;
        uint8_t foeState;
        uint8_t request;
    };
    // A step needs to end behind the target. A vanish is also followed up from the front if the
    // target is in hit stun.
    const Case cases[] = {{CHARA_STEP, true, CHARA_FREE, REQUEST_MELEE},
                          {CHARA_STEP, false, CHARA_FREE, REQUEST_NONE},
                          {CHARA_BANISH_MOVE, false, CHARA_HIT_STUN, REQUEST_MELEE},
                          {CHARA_BANISH_MOVE, true, CHARA_FREE, REQUEST_MELEE},
                          {CHARA_BANISH_MOVE, false, CHARA_FREE, REQUEST_NONE}};
    for (const Case& c : cases) {
        Place(30, c.behind);
        foe->state = c.foeState;
        me->request = REQUEST_NONE;
        me->stateTimer = 0;
        me->SetMotion(me->motionTable[c.state == CHARA_STEP ? 11 : 14], 1, 1);
        me->dashAngle = 0;
        me->alpha = 1;
        me->stepAngle = 180; // a back step: a front one takes a melee request at once
        React(c.state, {50});
        EXPECT_EQ(me->request, c.request) << int(c.state) << " " << c.behind;
    }
}

TEST_F(ComReactTest, ComboGoesOnWhileTheTargetIsBeingHit) {
    struct Case {
        bool hit;
        uint8_t combo;
        uint8_t request;
    };
    // Index 1 of 3 leaves room for another blow, index 3 has used the combo up. Without a hit on
    // the target it stops early.
    for (const Case& c : {Case{true, 1, REQUEST_MELEE}, Case{false, 1, REQUEST_NONE}, Case{true, 3, REQUEST_NONE}}) {
        me->comboLength = 3;
        me->comboIndex = c.combo;
        // The mask has one bit per fighter that the attack has hit; the target's own bit decides.
        me->hitMask = c.hit ? foe->fighterBit : 0;
        me->request = REQUEST_NONE;
        me->SetMotion(me->motionTable[19], 1, 1);
        React(CHARA_MELEE, {50});
        EXPECT_EQ(me->request, c.request) << c.hit << " " << int(c.combo);
    }
}

TEST_F(ComReactTest, EscapeFromHitStun) {
    struct Case {
        const char* name;
        int roll;
        uint8_t reaction;
        float mp;
        uint8_t type;
        uint8_t foeState;
        uint8_t request;
        float angle;
    };
    // Level 4: E is 80; P3's MP high is 50; type 1's boost dash costs 20.
    const Case cases[] = {
        {"boost dash at the target", 80, 0, 50, 1, CHARA_FREE, REQUEST_BOOST_DASH, -1},
        {"roll above E", 81, 0, 100, 1, CHARA_FREE, REQUEST_NONE, 0},
        {"MP short", 0, 0, 49, 1, CHARA_FREE, REQUEST_NONE, 0},
        {"type 4", 0, 0, 100, 4, CHARA_FREE, REQUEST_NONE, 0},
        {"heavy reaction", 0, 10, 100, 1, CHARA_FREE, REQUEST_NONE, 0},
        {"target in a skill, roll 49", 49, 0, 100, 1, CHARA_SKILL, REQUEST_BOOST_DASH, 90},
        {"target in a skill, roll 50", 50, 0, 100, 1, CHARA_SKILL, REQUEST_BOOST_DASH, 270},
    };
    for (const Case& c : cases) {
        me->mp = c.mp;
        me->charaType = c.type;
        me->reactionType = c.reaction;
        me->request = REQUEST_NONE;
        // An expected angle of 0 therefore means that no dash was planned and the field was left
        // alone.
        me->stepAngle = 0;
        me->stateTimer = 5;
        foe->state = c.foeState;
        React(CHARA_HIT_STUN, {c.roll});
        EXPECT_EQ(me->request, c.request) << c.name;
        EXPECT_EQ(me->stepAngle, c.angle) << c.name;
    }
    // A fast flight about to end is slowed to the speed from which it can be boost-dashed out of.
    me->mp = 10;
    me->charaType = 1;
    me->reactionType = 8;
    me->blowSpeed = 200;
    me->stateTimer = 0.1f;
    me->request = REQUEST_NONE;
    React(CHARA_HIT_STUN, {80});
    EXPECT_LE(me->blowSpeed, 150.0f);
    // 10 MP are below the mark of 50 and the cost of 20, so no dash is asked for, yet the flight
    // has been slowed all the same.
    EXPECT_EQ(me->request, REQUEST_NONE);
}

TEST_F(ComReactTest, PendingRequestsPassivityAndScripts) {
    // A request already waiting: nothing else is planned, the state runs.
    me->request = REQUEST_MELEE;
    me->reactionType = 10;
    me->stateTimer = 1.0f;
    React(CHARA_BLOWN_AWAY, {0});
    EXPECT_NEAR(me->stateTimer, 1.0f - 0.017f, 1e-5f); // the fall's own step only
    // The passive level does not even step the state.
    me->request = REQUEST_NONE;
    me->level = COM_PASSIVE_LEVEL;
    React(CHARA_BLOWN_AWAY, {0});
    // The value is unchanged from the step before, 0.983, although a decision was made.
    EXPECT_NEAR(me->stateTimer, 1.0f - 0.017f, 1e-5f);
    // Otherwise the blow-away also recovers by the level's factor.
    me->level = 4;
    React(CHARA_BLOWN_AWAY, {0});
    // The timer runs on through the three calls: the first and third take 0.017 each, the third
    // also 0.017 * 16 = 0.272, which leaves 0.694.
    EXPECT_NEAR(me->stateTimer, 1.0f - 0.017f * 2 - 0.017f * 16, 1e-5f);
    // A fragile fighter falls from a binding hit.
    me->actionLocks = COM_LOCK_FRAGILE;
    me->reactionType = 13;
    me->hp = 300;
    React(CHARA_HIT_STUN, {0});
    EXPECT_EQ(me->hp, 0.0f);
    // The fall's 10 s are set and stepped within the same call, hence one frame less.
    EXPECT_NEAR(me->stateTimer, 10.0f - 0.017f, 1e-4f);
    EXPECT_FLOAT_EQ(me->invincibleTime, 0.7f);
    // A scripted skill user's guard skill holds its second phase long.
    me->actionLocks = COM_LOCK_SKILL_A0 << 2;
    me->skillId = 2;
    me->skillPhase = 2;
    // Starting from 0 makes the long hold visible, as the timer must be raised to at least 9 by
    // the reaction itself.
    me->phaseTimer = 0;
    React(CHARA_SKILL, {0});
    EXPECT_GE(me->phaseTimer, 9.0f);
}

TEST_F(ComReactTest, SteeringSkills) {
    CShot held;
    struct Case {
        uint32_t level;
        float rate;
    };
    // The rate is in degrees per second, so level 4 turns by 35 * 0.017 = 0.595 in a call. The
    // target is 90 degrees away, far more than one step, so the rate is what limits the turn. The
    // check relies on Place turning the fighter back to 0 for each case.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 5}, Case{3, 15}, Case{4, 35}, Case{5, 35}}) {
        Place(100);
        foe->position = CkldVector3::Make(-100, 0, 0); // at 90 degrees
        me->level = c.level;
        me->skillId = 1;
        me->shots[0] = &held;
        me->ComSteerSkill(nullptr, 0, nullptr);
        EXPECT_NEAR(me->facing.y, c.rate * 0.017f, 1e-4f) << c.level;
    }
    // With no shot held there is nothing to steer, and the facing stays as it is.
    me->shots[0] = nullptr;
    me->facing.y = 0;
    me->ComSteerSkill(nullptr, 0, nullptr);
    EXPECT_EQ(me->facing.y, 0.0f);

    me->skillId = 54;
    me->skillPhase = 1;
    me->ComSteerSkill(nullptr, 0, nullptr);
    // Phase 2 is skipped, and no opponent list is needed for it.
    EXPECT_EQ(me->skillPhase, 3);

    // Routine 40 with its shot out looks for a target again when the timer has run out.
    me->skillId = 40;
    me->skillPhase = 2;
    me->shots[0] = &held;
    me->retargetTimer = 0;
    me->target = nullptr;
    CChara* list[1] = {foe};
    me->ComSteerSkill(list, 1, nullptr);
    EXPECT_EQ(me->target.Get(), foe);
    EXPECT_EQ(me->retargetTimer, 2.0f);
    // The held shot is a local variable, so the fighter must not keep its address after the test
    // body ends.
    me->shots[0] = nullptr;
}

class ComReleaseTest : public ComUpdateTest {
  protected:
    // Puts the new shot into the given slot as if the fighter had fired and kept it. The result
    // may be null, so callers assert it before use.
    CShot* Held(uint8_t type, uint8_t slot) {
        const CkldVector3 at = CkldVector3::Make(0, 4, -5), dir = CkldVector3::Make(0, 0, -1);
        CShot* s = CreateShot(&at, &dir, 0, type, me, foe, 0xFFFF);
        me->shots[slot] = s;
        return s;
    }
    // The result says whether something was let go, not how many: two shots released together
    // still give 1.
    uint32_t Release() {
        CChara* list[1] = {foe};
        return me->ComReleaseHeldShots(list, 1);
    }
};

TEST_F(ComReleaseTest, RemoteShotsGoWhenTheTargetIsOpen) {
    CShot* a = Held(14, 2);
    CShot* b = Held(14, 5);
    ASSERT_TRUE(a && b);
    SetFoeTargetsMe(true); // closed: kept
    EXPECT_EQ(Release(), 0u);
    EXPECT_EQ(me->shots[2], a);
    SetFoeTargetsMe(false);
    // An open target is not enough while the fighter itself is being hit, so the shots stay in
    // their slots.
    me->state = CHARA_HIT_STUN; // recovering: kept
    EXPECT_EQ(Release(), 0u);
    me->state = CHARA_FREE;
    EXPECT_EQ(Release(), 1u);
    EXPECT_EQ(me->shots[2], nullptr);
    EXPECT_EQ(me->shots[5], nullptr);
    EXPECT_EQ(a->param.radius, 1.0f); // launched
    EXPECT_EQ(b->param.radius, 1.0f);
}

TEST_F(ComReleaseTest, MinesGoOffNearAFighter) {
    CShot* mine = Held(54, 0);
    ASSERT_NE(mine, nullptr);
    // Its own movement leads away from the target, so the distance to the opponent is what has to
    // set it off.
    mine->step = CkldVector3::Make(0, 0, 1); // drifting away from the target
    foe->position = CkldVector3::Make(0, 0, -100);
    PoseFighter(foe);
    EXPECT_EQ(Release(), 0u);
    EXPECT_EQ(me->shots[0], mine);
    foe->position = CkldVector3::Make(0, 0, -40);
    // The pose is renewed after the position is written by hand, so that both describe the same
    // place. From 100 to 40 the opponent comes within the mine's reach.
    PoseFighter(foe);
    EXPECT_EQ(Release(), 1u);
    EXPECT_EQ(me->shots[0], nullptr); // the mine went off
}

TEST_F(ComReleaseTest, StationedBitsAreSentAroundTheFighter) {
    ASSERT_GE(me->bitCount, 2);
    me->bits[0].type = 4;
    me->bits[1].type = 4;
    SetFoeTargetsMe(true);
    EXPECT_EQ(Release(), 0u);
    SetFoeTargetsMe(false);
    // Three draws for each of the two bits, used as angles: none for the first, a quarter turn
    // about x for the second.
    ComRolls rolls({0, 0, 0, 90, 0, 0});
    EXPECT_EQ(Release(), 1u);
    EXPECT_EQ(rolls.Used(), 6u);
    CkldVector3 body;
    me->GetBodySphereCentre(&body);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(me->bits[i].type, 9) << i;
        EXPECT_EQ(me->bits[i].target.Get(), foe) << i;
        // Whatever the angles, a bit's place is 20 from the centre of the fighter's body.
        EXPECT_NEAR((me->bits[i].homeOffset - body).Length(), 20.0f, 1e-3f) << i;
    }
    EXPECT_NEAR((me->bits[0].homeOffset - body).z, 20.0f, 1e-3f); // no turn
    // The quarter turn moves the offset from z to y. The sign is left open, so the test does not
    // fix which way the turn goes.
    EXPECT_GT(std::abs((me->bits[1].homeOffset - body).y), 19.0f); // turned 90 about x
}
} // namespace
