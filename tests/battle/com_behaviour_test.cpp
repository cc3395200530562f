/*
 * Checks which move the computer-controlled fighter picks in each of eight decision methods, four
 * for a near target and four for a far one. Each table row fixes the method, the level, the
 * target's situation and the exact random draws, then names the outcome expected. RunRow sets both
 * fighters to known defaults, applies the row's optional tweak, measures the target's distance,
 * calls the method once and compares what it left behind. Rows of one test share the same two
 * fighters, so a row stays independent only as far as those defaults are written again. The last
 * test goes round the tables and puts a flying shot in front of the far methods.
 */
#include "battle/com_chara.h"
#include "battle/shot_list.h"
#include "tests/support/collision_stage.h"
#include "tests/support/com_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The signature shared by the eight decision methods, which lets a row carry the one it tests as
// plain data.
typedef void (CComChara::*SetFn)(CStage* stage);
// A change made to either fighter after RunRow's defaults and before the decision, for the few
// conditions a row has no column for.
typedef void (*Tweak)(CComChara* me, CComChara* foe);

// Marks an outcome whose extra value is not compared. It can't collide with a real expectation,
// since the angles and slots in the tables are 0 or more.
const float kAny = -1;

// What a decision left: the fighter's state, the computer's action, the pending request and,
// by state, the step's angle, the vanish's angle or the melee slot.
struct Outcome {
    uint8_t state;
    // RunRow starts this from COM_IDLE, so a move that only changes the state is expected to leave
    // COM_IDLE here, or whatever action a tweak put in its place.
    uint32_t action;
    uint8_t request;
    // Its meaning follows the state the fighter ends in, so it is compared only when it differs
    // from kAny.
    float extra;
};
// These are the values RunRow writes before the decision, so this outcome means the method changed
// none of the three. The draws listed in the row must still be used up: a stunned target that gets
// no answer costs one.
Outcome Nothing() {
    return {CHARA_FREE, COM_IDLE, REQUEST_NONE, kAny};
}
// For moves that start at once: the state changes while the action keeps its COM_IDLE start value.
// A row whose tweak sets an action first needs FromGuard or an outcome written out in full.
Outcome Did(uint8_t state, float extra = kAny) {
    return {state, COM_IDLE, REQUEST_NONE, extra};
}
// For decisions that only choose an action: the state is still CHARA_FREE when the method returns.
// Acted(COM_GUARD) is therefore not the same as Guarded(), which also wants the state CHARA_GUARD.
Outcome Acted(uint32_t action) {
    return {CHARA_FREE, action, REQUEST_NONE, kAny};
}
// The default slot 0 is a real expectation, not a wildcard: Melee() fails if the fighter picked
// another slot, and Melee(15) is the fixed melee attack.
Outcome Melee(float slot = 0) {
    return Did(CHARA_MELEE, slot);
}
Outcome Shot() {
    return Did(CHARA_SHOT);
}
Outcome Stepped(float angle) {
    return Did(CHARA_STEP, angle);
}
// The request is normally empty. The rows against a stunned target pass REQUEST_MELEE, where the
// vanish must leave a melee attack pending.
Outcome Vanished(float angle, uint8_t request = REQUEST_NONE) {
    return {CHARA_BANISH_MOVE, COM_IDLE, request, angle};
}
Outcome Guarded() {
    return {CHARA_GUARD, COM_GUARD, REQUEST_NONE, kAny};
}
const Outcome kPicked = Acted(COM_MELEE_CHARGE_A); // an approach with its roll 0
// A counter from a guard: the guard's action stays until a move sets another.
Outcome FromGuard(Outcome o) {
    o.action = COM_GUARD;
    return o;
}
const Outcome kBoostDash = Did(CHARA_BOOST_DASH);

// The target: whether it targets the computer, its state and reaction, turned away or not.
struct Foe {
    // True when the target targets the computer's fighter. RunRow hands it to SetFoeTargetsMe, and
    // the row names call the two cases closed and open.
    bool closed;
    uint8_t state;
    // Told apart only in rows built by Stunned; Closed and Open leave it 0.
    uint8_t reaction;
    bool behind;
};
Foe Closed(uint8_t state, bool behind = false) {
    return {true, state, 0, behind};
}
Foe Open(uint8_t state, bool behind = false) {
    return {false, state, 0, behind};
}
// A stunned target is built as open and facing the fighter. The second parameter lets the same
// reaction number be tried in CHARA_BLOWN_AWAY as well as in CHARA_HIT_STUN.
Foe Stunned(uint8_t reaction, uint8_t state = CHARA_HIT_STUN) {
    return {false, state, reaction, false};
}

// One decision to test. Rows are filled by position, so a new field belongs at the end with a
// default, as tweak has, or the existing rows no longer line up.
struct Row {
    // Printed with each failed check, which is how a failure inside a long table is traced to its
    // row.
    const char* name;
    SetFn set;
    // Given to the computer's fighter. It shifts the limits the rolls are held against and closes
    // some moves: the same roll 40 approaches at level 1 and vanishes at level 2 in the NearRush
    // table.
    uint32_t level;
    Foe foe;
    std::vector<int> rolls; // every draw the decision takes, in order
    Outcome expect;
    Tweak tweak = nullptr;
};

// Short names for the methods, to keep a row on a line. RunRow also compares a row's method with
// the four far ones to choose the starting distance.
const SetFn NR = &CComChara::ComNearRush, NRB = &CComChara::ComNearRushB, NK = &CComChara::ComNearKeeper,
            NKB = &CComChara::ComNearKeeperB, FR = &CComChara::ComFarRush, FRB = &CComChara::ComFarRushB,
            FK = &CComChara::ComFarKeeper, FKB = &CComChara::ComFarKeeperB;
// Short names for states. Rows use them mostly for the target, but SKILL also appears as the state
// expected of the fighter itself.
const uint8_t IDLE = CHARA_FREE, ATTACK = CHARA_MELEE, SHOOT = CHARA_SHOT, SKILL = CHARA_SKILL;

// Makes one skill ready by filling its slot and its gauge. RunRow calls ClearSkills before the
// tweak, so without this the skill draws are still taken but find nothing and the decision falls
// back, for example to a melee attack.
void GeneralSkill(CComChara* me, CComChara*) {
    me->skillTableA[0] = tag_KLDSKILLSLOT{30, 0, 0, 1000, 0, 0};
    me->skillGauges[0] = 1.0f;
}
// Fills slot 1 with a 3 where GeneralSkill has 0, and the guard branch of NearRush then answers
// with the skill instead of a guard. NearKeeper is given the same skill and must still guard,
// without drawing for it.
void MeleeDefence(CComChara* me, CComChara*) {
    me->skillTableA[1] = tag_KLDSKILLSLOT{31, 0, 3, 1000, 0, 0};
    me->skillGauges[1] = 1.0f;
}
// The attacker's combo under way (one hit of three), or run out, with the guard's motion over.
void ComboGoesOn(CComChara* me, CComChara* foe) {
    me->action = COM_GUARD;
    foe->comboLength = 3;
    foe->comboIndex = 1;
}
// The index 3 has reached the normal length 3, but with burst set the length that counts is 5, so
// the combo is still under way and the boost guard must be kept. Both lengths are written here
// because RunRow itself assigns only the index and burst.
void ComboBurstGoesOn(CComChara* me, CComChara* foe) {
    me->action = COM_BOOST_GUARD;
    foe->comboLength = 3;
    foe->comboLengthBurst = 5;
    foe->comboIndex = 3;
    foe->burst = 1;
}
void ComboOver(CComChara* me, CComChara* foe) {
    me->action = COM_GUARD;
    foe->comboLength = 3;
    foe->comboIndex = 3;
    // Relies on the tweak running after RunRow's SetMotion call. With the index at 3 of 3 as well,
    // the guard ends and the decision goes on to draw for a counter.
    me->motionTime = 10;
}
// The attacker 30 units to the fighter's side (a signed angle of 90), facing it.
void AttackerAside(CComChara*, CComChara* foe) {
    foe->position = CkldVector3::Make(-30, 0, 0);
    foe->facing.y = 270;
}
// The mirror image of AttackerAside. At level 4 the one side gives a boost guard and this one a
// plain guard, so the pair pins the sign of the angle. Both keep the distance at 30, which
// RunRow's near check needs.
void AttackerOtherSide(CComChara*, CComChara* foe) {
    foe->position = CkldVector3::Make(30, 0, 0);
    foe->facing.y = 90;
}
void MpShort(CComChara* me, CComChara*) {
    me->mp = 40; // between P3's low (30) and high (50)
}
// One point under the low limit. Paired with MpAtLowJust it fixes the boundary: against an open
// shooting target, roll 30 at level 4 gives a dash in with 29 and a boost dash with 30.
void MpBelowLow(CComChara* me, CComChara*) {
    me->mp = 29;
}
void MpAtLowJust(CComChara* me, CComChara*) {
    me->mp = 30; // the boost dash costs 20 for the kit's type 1
}
// The hit count at which NearRush stops following up reaction 5 and uses a skill or shot instead.
// ComboOf11 is the last count that still vanishes in front of the target.
void LongCombo(CComChara* me, CComChara*) {
    me->hitCount = 12;
}
void ComboOf11(CComChara* me, CComChara*) {
    me->hitCount = 11;
}
// The same boundary for NearRushB, which gives up the follow-up earlier: 10 hits lead to a skill
// or shot, while the 9 of ComboOf9 still lead to the vanish.
void ComboOf10(CComChara* me, CComChara*) {
    me->hitCount = 10;
}
void ComboOf9(CComChara* me, CComChara*) {
    me->hitCount = 9;
}
// Types 4 and 5 must not boost-dash. With a roll in the boost dash's range FarRush makes them dash
// in against an open shooting target, and use a skill or shot against a closed one.
void TypeFour(CComChara* me, CComChara*) {
    me->charaType = 4;
}
void TypeFive(CComChara* me, CComChara*) {
    me->charaType = 5;
}
void TypeTwo(CComChara* me, CComChara*) {
    me->charaType = 2; // no fixed melee attack
}
// RunRow empties the gauge, and a burst chosen with too little gauge ends in a shot. Rows that
// must tell a burst from a plain shot need this tweak, as the number of draws is usually the same
// for both.
void FullBurstGauge(CComChara* me, CComChara*) {
    me->burstGauge = 100;
}
// RunRow gives the target skill 0, which is only dodged sideways. Skill 6 makes FarRush, FarRushB
// and FarKeeper run away, whereas FarKeeperB treats it like any other state.
void DangerousSkill(CComChara*, CComChara* foe) {
    foe->skillId = 6;
}
// The same skill from 900 units away: FarRush then does nothing and clears the retarget timer.
void DangerousSkillFarOff(CComChara*, CComChara* foe) {
    foe->skillId = 6;
    foe->position = CkldVector3::Make(0, 0, -900);
}
// A dash to the side that is already under way must be kept. In FarRush a roll of 10 lies in the
// range that would start COM_DASH_270, so ending with COM_DASH_90 shows that the roll was not
// allowed to turn the fighter round.
void DashingAside(CComChara* me, CComChara*) {
    me->action = COM_DASH_90;
}
// The other direction, used with FarKeeper at level 2. The dash goes on without a second draw for
// the side, and the same decision still fires a shot.
void DashingOtherSide(CComChara* me, CComChara*) {
    me->action = COM_DASH_270;
}
// Far enough that the long-range choice of FarKeeper can no longer shoot, and with the burst gauge
// empty it keeps its distance instead.
void OutOfShotReach(CComChara*, CComChara* foe) {
    foe->position = CkldVector3::Make(0, 0, -500);
}

// Adds the table runner and a stage to the shared fixture, which supplies both fighters and the
// helpers that place them.
class ComBehaviourTest : public ComTest {
  protected:
    // Runs one row in a fixed order: place and reset both fighters, tweak, find the target,
    // decide, compare. Rows reuse the fighters, so a field that a new tweak changes and a later
    // decision reads must get its default here too, or it leaks into the rows after it.
    void RunRow(const Row& r) {
        // A new far method has to be added to this test. Left out, it would be tried at 30 units
        // instead of 200 and be held to the near check.
        const bool far = r.set == FR || r.set == FRB || r.set == FK || r.set == FKB;
        Place(far ? 200.0f : 30.0f, r.foe.behind);
        SetFoeTargetsMe(r.foe.closed);
        foe->state = r.foe.state;
        foe->reactionType = r.foe.reaction;
        foe->skillId = 0;
        foe->comboIndex = 0;
        foe->burst = 0;
        ClearSkills();
        me->level = r.level;
        me->state = CHARA_FREE;
        me->request = REQUEST_NONE;
        me->action = COM_IDLE;
        me->mp = 100;
        me->burst = 0;
        me->burstGauge = 0;
        me->charaType = 1;
        me->hitCount = 0;
        // Neither 0 nor 6, the two values FarRush is expected to write for a dangerous skill, so
        // either one shows up as a change.
        me->retargetTimer = 1.0f;
        me->SetMotion(me->motionTable[0], 1, 1);
        // Comes after all the defaults, which would otherwise overwrite it, and before
        // FindNearTarget, so that a target moved by the tweak is measured where it now stands.
        if (r.tweak) r.tweak(me, foe);
        CChara* others[1] = {foe};
        me->FindNearTarget(others, 1);
        // Guards the setup, not the decision: a tweak may move the target but not across the near
        // limit. A failure leaves only this row, since the assertion returns from RunRow and the
        // loop in RunRows carries on.
        ASSERT_EQ(me->IsTargetNear() != 0, !far) << r.name;

        // The set is called through locals: the sanitizers' build checks the fixture behind
        // `me` wrongly inside a call through a member function pointer.
        CComChara* const com = me;
        CStage* const where = stage.Get();
        // Supplies the row's draws in order. It is created after the setup and just before the
        // call, so the count read below belongs to the decision alone.
        ComRolls rolls(r.rolls);
        (com->*r.set)(where);
        EXPECT_EQ(me->state, r.expect.state) << r.name;
        EXPECT_EQ(me->action, r.expect.action) << r.name;
        EXPECT_EQ(me->request, r.expect.request) << r.name;
        // Catches a decision that reaches the right move by a shorter path. If a guard skipped its
        // defence skill, the row with the rolls 80 and 0 would still end in a guard but would have
        // used one draw of two.
        EXPECT_EQ(rolls.Used(), r.rolls.size()) << r.name;
        if (r.expect.extra == kAny) return;
        // Chosen by the state the fighter is really in. For any state other than a step or a
        // vanish the melee slot is read, which is why outcomes such as Shot() carry kAny and have
        // returned already.
        const float got = me->state == CHARA_STEP          ? me->stepAngle
                          : me->state == CHARA_BANISH_MOVE ? me->dashAngle
                                                           : float(me->meleeSlot);
        // An exact comparison, so a step to the side has to give 270 and not the equal direction
        // -90.
        EXPECT_EQ(got, r.expect.extra) << r.name;
    }
    // Runs the rows in table order on the same fighters. A failing row does not stop the ones
    // after it.
    void RunRows(const std::vector<Row>& rows) {
        for (const Row& r : rows)
            RunRow(r);
    }

    // Built anew for each test, as googletest makes a fresh fixture object per test, and then
    // shared by all rows of that test.
    CollisionStage stage;
};

// Most rows come in pairs on both sides of a limit. With the rolls 81, 71 and 51 at level 4, 81
// just misses the guard limit of 80, 71 is the first value that steps aside, and 51 turns the step
// to 270, where 0 would give 90. When the guard succeeds, the next draw belongs to the defence
// skill, so a counter's roll r3 is the third value.
TEST_F(ComBehaviourTest, NearRush) {
    // A choice written as skill or shot takes two more draws here, and skill or melee takes one,
    // even with no skill ready. Against reaction 6 the guard limit falls as the level rises: 50 at
    // level 2, 25 at level 3, and at level 4 even a roll of 0 vanishes behind the target.
    RunRows({
        {"closed attack, behind: skill or melee", NR, 4, Closed(ATTACK, true), {50, 0}, Melee()},
        {"closed attack, behind, a skill ready", NR, 4, Closed(ATTACK, true), {50, 0},
         {SKILL, COM_HOLD_SKILL, 0, kAny}, GeneralSkill},
        {"guard roll 81 fails: r2 30 approaches", NR, 4, Closed(ATTACK), {81, 30, 0}, kPicked},
        {"r2 31 skill or melee", NR, 4, Closed(ATTACK), {81, 31, 0}, Melee()},
        {"r2 70 skill or melee", NR, 4, Closed(ATTACK), {81, 70, 0}, Melee()},
        {"r2 71 side step", NR, 4, Closed(ATTACK), {81, 71, 51}, Stepped(270)},
        {"guard roll 80: no defence skill, guard", NR, 4, Closed(ATTACK), {80, 0}, Guarded()},
        {"guard roll 80: the melee defence skill", NR, 4, Closed(ATTACK), {80, 0}, Did(SKILL), MeleeDefence},
        {"attacker at 90 degrees: boost guard", NR, 4, Closed(ATTACK), {80, 0},
         {CHARA_BOOST_GUARD, COM_BOOST_GUARD, 0, kAny}, AttackerAside},
        {"attacker at -90 degrees: guard", NR, 4, Closed(ATTACK), {80, 0}, Guarded(), AttackerOtherSide},
        {"level 2 at 90 degrees: guard", NR, 2, Closed(ATTACK), {25, 0}, Guarded(), AttackerAside},
        {"guarding while the combo goes on", NR, 4, Closed(ATTACK), {80, 0}, Acted(COM_GUARD), ComboGoesOn},
        {"boost guarding while a burst combo goes on", NR, 4, Closed(ATTACK), {80, 0}, Acted(COM_BOOST_GUARD),
         ComboBurstGoesOn},
        {"combo over: counter r3 35 approaches", NR, 4, Closed(ATTACK), {80, 0, 35, 0}, kPicked, ComboOver},
        {"counter r3 36 vanishes", NR, 4, Closed(ATTACK), {80, 0, 36}, FromGuard(Vanished(0)), ComboOver},
        {"counter r3 55 vanishes", NR, 4, Closed(ATTACK), {80, 0, 55}, FromGuard(Vanished(0)), ComboOver},
        {"counter r3 56 skill or melee", NR, 4, Closed(ATTACK), {80, 0, 56, 0}, FromGuard(Melee()), ComboOver},
        {"counter r3 80 skill or melee", NR, 4, Closed(ATTACK), {80, 0, 80, 0}, FromGuard(Melee()), ComboOver},
        {"counter r3 81 side step", NR, 4, Closed(ATTACK), {80, 0, 81, 0}, FromGuard(Stepped(90)), ComboOver},
        {"level 1 counter r3 36 skill or melee", NR, 1, Closed(ATTACK), {10, 99, 36, 99}, FromGuard(Melee()), ComboOver},
        {"closed idle, level 1, r 40 approaches", NR, 1, Closed(IDLE), {40, 0}, kPicked},
        {"closed idle, level 2, r 40 vanishes", NR, 2, Closed(IDLE), {40}, Vanished(0)},
        {"closed idle, r 41 melee", NR, 4, Closed(IDLE), {41}, Melee()},
        {"closed idle, r 70 melee", NR, 4, Closed(IDLE), {70}, Melee()},
        {"closed idle, r 71 two skills, none ready", NR, 4, Closed(IDLE), {71, 0, 0}, Nothing()},
        {"closed idle, r 90 two skills", NR, 4, Closed(IDLE), {90, 0, 0}, Nothing()},
        {"closed idle, r 91 approaches", NR, 4, Closed(IDLE), {91, 0}, kPicked},
        {"closed, behind, r 10 fixed melee", NR, 4, Closed(IDLE, true), {10}, Melee(15)},
        {"closed, behind, r 10, no fixed melee", NR, 4, Closed(IDLE, true), {10}, Melee(0), TypeTwo},
        {"closed, behind, r 11 melee", NR, 4, Closed(IDLE, true), {11}, Melee(0)},
        {"closed, behind, r 50 melee", NR, 4, Closed(IDLE, true), {50}, Melee(0)},
        {"closed, behind, r 51 skill or shot", NR, 4, Closed(IDLE, true), {51, 0, 0}, Shot()},
        {"open attack: skill or melee", NR, 4, Open(ATTACK), {50, 0}, Melee()},
        {"stun 4: nothing", NR, 4, Stunned(4), {50}, Nothing()},
        {"stun 5 after a long combo: skill or shot", NR, 4, Stunned(5), {50, 0, 0}, Shot(), LongCombo},
        {"stun 5, r 60: vanish in front with a melee after", NR, 4, Stunned(5), {60},
         Vanished(0, REQUEST_MELEE), ComboOf11},
        {"stun 5, r 61: step in", NR, 4, Stunned(5), {61}, Stepped(0)},
        {"stun 6 at level 4 never guards", NR, 4, Stunned(6), {0}, Vanished(180, REQUEST_MELEE)},
        {"stun 6, level 2, r 50 guards", NR, 2, Stunned(6), {50}, Acted(COM_GUARD)},
        {"stun 6, level 2, r 51 vanishes behind", NR, 2, Stunned(6), {51}, Vanished(180, REQUEST_MELEE)},
        {"stun 6, level 3, r 25 guards", NR, 3, Stunned(6), {25}, Acted(COM_GUARD)},
        {"stun 6, level 3, r 26 vanishes behind", NR, 3, Stunned(6), {26}, Vanished(180, REQUEST_MELEE)},
        {"stun 7: skill or shot", NR, 4, Stunned(7), {50, 0, 0}, Shot()},
        {"stun 5 at level 1: skill or shot", NR, 1, Stunned(5), {50, 99, 99}, Shot()},
        {"blown away 5, r 61: step in", NR, 4, Stunned(5, CHARA_BLOWN_AWAY), {61}, Stepped(0)},
        {"stun 8: shot", NR, 4, Stunned(8), {50}, Shot()},
        {"stun 9: shot", NR, 4, Stunned(9), {50}, Shot()},
        {"stun 10: held skill or shot", NR, 4, Stunned(10), {50, 0, 0}, Shot()},
        {"stun 11: held skill or shot", NR, 4, Stunned(11), {50, 0, 0}, Shot()},
        {"stun 12: melee", NR, 4, Stunned(12), {50}, Melee()},
        {"blown away 16: melee", NR, 4, Stunned(16, CHARA_BLOWN_AWAY), {50}, Melee()},
        {"open idle, r 10 approaches", NR, 4, Open(IDLE), {10, 0}, kPicked},
        {"open idle, r 11 melee", NR, 4, Open(IDLE), {11}, Melee()},
        {"open idle, r 60 melee", NR, 4, Open(IDLE), {60}, Melee()},
        {"open idle, level 2, r 61 vanishes", NR, 2, Open(IDLE), {61}, Vanished(0)},
        {"open idle, level 1, r 61 side step", NR, 1, Open(IDLE), {61, 0}, Stepped(90)},
        {"open idle, r 90 vanishes", NR, 4, Open(IDLE), {90}, Vanished(0)},
        {"open idle, r 91 side step", NR, 4, Open(IDLE), {91, 51}, Stepped(270)},
        {"open, behind, r 50 melee", NR, 4, Open(IDLE, true), {50}, Melee()},
        {"open, behind, r 51 skill or shot", NR, 4, Open(IDLE, true), {51, 0, 0}, Shot()},
    });
}

// Covers mainly where this method parts from NearRush. After a failed guard the limits are 20, 60
// and 85, with a vanish from 61 to 85 that becomes a side step at level 1. Against reaction 6 it
// guards less, up to 35 at level 2 and 15 at level 3, and behind the target it chooses melee over
// a wider range of rolls.
TEST_F(ComBehaviourTest, NearRushB) {
    RunRows({
        {"r2 20 approaches", NRB, 4, Closed(ATTACK), {81, 20, 0}, kPicked},
        {"r2 21 skill or melee", NRB, 4, Closed(ATTACK), {81, 21, 0}, Melee()},
        {"r2 60 skill or melee", NRB, 4, Closed(ATTACK), {81, 60, 0}, Melee()},
        {"r2 61 vanishes", NRB, 4, Closed(ATTACK), {81, 61}, Vanished(0)},
        {"level 1, r2 61 side step", NRB, 1, Closed(ATTACK), {11, 61, 0}, Stepped(90)},
        {"r2 85 vanishes", NRB, 4, Closed(ATTACK), {81, 85}, Vanished(0)},
        {"r2 86 side step", NRB, 4, Closed(ATTACK), {81, 86, 0}, Stepped(90)},
        {"guard roll 80: guard", NRB, 4, Closed(ATTACK), {80, 0}, Guarded()},
        {"closed idle, r 71 skill or shot", NRB, 4, Closed(IDLE), {71, 0, 0}, Shot()},
        {"closed idle, r 91 approaches", NRB, 4, Closed(IDLE), {91, 0}, kPicked},
        {"closed, behind, r 60 melee", NRB, 4, Closed(IDLE, true), {60}, Melee(0)},
        {"closed, behind, r 61 skill or shot", NRB, 4, Closed(IDLE, true), {61, 0, 0}, Shot()},
        {"stun 5 after 10 hits: skill or shot", NRB, 4, Stunned(5), {50, 0, 0}, Shot(), ComboOf10},
        {"stun 5 after 9 hits: vanish in front", NRB, 4, Stunned(5), {60}, Vanished(0, REQUEST_MELEE), ComboOf9},
        {"stun 6, level 2, r 35 guards", NRB, 2, Stunned(6), {35}, Acted(COM_GUARD)},
        {"stun 6, level 2, r 36 vanishes behind", NRB, 2, Stunned(6), {36}, Vanished(180, REQUEST_MELEE)},
        {"stun 6, level 3, r 15 guards", NRB, 3, Stunned(6), {15}, Acted(COM_GUARD)},
        {"stun 6, level 3, r 16 vanishes behind", NRB, 3, Stunned(6), {16}, Vanished(180, REQUEST_MELEE)},
        {"open, behind, r 70 melee", NRB, 4, Open(IDLE, true), {70}, Melee()},
        {"open, behind, r 71 skill or shot", NRB, 4, Open(IDLE, true), {71, 0, 0}, Shot()},
    });
}

// After a failed guard this method goes straight to the counter's roll: 81 misses the guard, then
// 35 approaches, 36 vanishes and 81 steps aside. A successful guard takes one draw only, with no
// defence skill tried. An open idle target is met with a step back up to 30, a shot up to 50, an
// approach up to 75 and melee from 76.
TEST_F(ComBehaviourTest, NearKeeper) {
    RunRows({
        {"closed attack, behind: melee", NK, 4, Closed(ATTACK, true), {50}, Melee()},
        {"guard roll fails: counter r3 35", NK, 4, Closed(ATTACK), {81, 35, 0}, kPicked},
        {"guard roll fails: counter r3 36", NK, 4, Closed(ATTACK), {81, 36}, Vanished(0)},
        {"guard roll fails: counter r3 81", NK, 4, Closed(ATTACK), {81, 81, 0}, Stepped(90)},
        {"guard roll 80: guard without a skill roll", NK, 4, Closed(ATTACK), {80}, Guarded(), MeleeDefence},
        {"closed idle, r 20 approaches", NK, 4, Closed(IDLE), {20, 0}, kPicked},
        {"closed idle, r 21 melee", NK, 4, Closed(IDLE), {21}, Melee()},
        {"closed idle, r 60 melee", NK, 4, Closed(IDLE), {60}, Melee()},
        {"closed idle, level 2, r 61 vanishes", NK, 2, Closed(IDLE), {61}, Vanished(0)},
        {"closed idle, level 1, r 61 side step", NK, 1, Closed(IDLE), {61, 0}, Stepped(90)},
        {"closed idle, r 95 vanishes", NK, 4, Closed(IDLE), {95}, Vanished(0)},
        {"closed idle, r 96 side step", NK, 4, Closed(IDLE), {96, 0}, Stepped(90)},
        {"closed, behind, r 50 melee", NK, 4, Closed(IDLE, true), {50}, Melee()},
        {"closed, behind, r 51 approaches", NK, 4, Closed(IDLE, true), {51, 0}, kPicked},
        {"open attack: melee", NK, 4, Open(ATTACK), {50}, Melee()},
        {"stun 3: nothing", NK, 4, Stunned(3), {50}, Nothing()},
        {"stun 5: skill or shot", NK, 4, Stunned(5), {50, 0, 0}, Shot()},
        {"stun 12: skill or shot", NK, 4, Stunned(12), {50, 0, 0}, Shot()},
        {"stun 8: shot", NK, 4, Stunned(8), {50}, Shot()},
        {"stun 10: held skill or held shot", NK, 4, Stunned(10), {50, 0, 0}, Shot()},
        {"open idle, r 30 steps back", NK, 4, Open(IDLE), {30}, Stepped(180)},
        {"open idle, r 31 shoots", NK, 4, Open(IDLE), {31}, Shot()},
        {"open idle, r 50 shoots", NK, 4, Open(IDLE), {50}, Shot()},
        {"open idle, r 51 approaches", NK, 4, Open(IDLE), {51, 0}, kPicked},
        {"open idle, r 75 approaches", NK, 4, Open(IDLE), {75, 0}, kPicked},
        {"open idle, r 76 melee", NK, 4, Open(IDLE), {76}, Melee()},
        {"open, behind, r 70: two skills, then melee", NK, 4, Open(IDLE, true), {70, 0, 0}, Melee()},
        {"open, behind, r 71 steps back", NK, 4, Open(IDLE, true), {71}, Stepped(180)},
    });
}

// A failed guard uses its own limits of 30 and 70, not the counter's. The counter is reached only
// once the guard holds and the combo is over, and as no skill is drawn for in between, its roll is
// the second value: 80, 80, 0 is guard, counter, then the skill before the melee attack.
TEST_F(ComBehaviourTest, NearKeeperB) {
    RunRows({
        {"r2 30 approaches", NKB, 4, Closed(ATTACK), {81, 30, 0}, kPicked},
        {"r2 31 skill or melee", NKB, 4, Closed(ATTACK), {81, 31, 0}, Melee()},
        {"r2 70 skill or melee", NKB, 4, Closed(ATTACK), {81, 70, 0}, Melee()},
        {"r2 71 side step", NKB, 4, Closed(ATTACK), {81, 71, 0}, Stepped(90)},
        {"combo over: counter r3 80", NKB, 4, Closed(ATTACK), {80, 80, 0}, FromGuard(Melee()), ComboOver},
        {"combo over: counter r3 81", NKB, 4, Closed(ATTACK), {80, 81, 0}, FromGuard(Stepped(90)), ComboOver},
        {"closed idle, r 25 approaches", NKB, 4, Closed(IDLE), {25, 0}, kPicked},
        {"closed idle, r 26 melee", NKB, 4, Closed(IDLE), {26}, Melee()},
        {"closed idle, r 65 melee", NKB, 4, Closed(IDLE), {65}, Melee()},
        {"closed idle, r 66 vanishes", NKB, 4, Closed(IDLE), {66}, Vanished(0)},
        {"closed idle, r 90 vanishes", NKB, 4, Closed(IDLE), {90}, Vanished(0)},
        {"closed idle, r 91 side step", NKB, 4, Closed(IDLE), {91, 0}, Stepped(90)},
        {"open idle, r 50 steps back", NKB, 4, Open(IDLE), {50}, Stepped(180)},
        {"open idle, r 51 approaches", NKB, 4, Open(IDLE), {51, 0}, kPicked},
        {"open idle, r 85 approaches", NKB, 4, Open(IDLE), {85, 0}, kPicked},
        {"open idle, r 86 melee", NKB, 4, Open(IDLE), {86}, Melee()},
        {"open, behind, r 50: two skills, then melee", NKB, 4, Open(IDLE, true), {50, 0, 0}, Melee()},
        {"open, behind, r 51 steps back", NKB, 4, Open(IDLE, true), {51}, Stepped(180)},
    });
}

// A boost dash that is not allowed is replaced without a new roll. Against an open shooting
// target, roll 30 becomes a dash in at level 2, for types 4 and 5, or with MP below 30. Against an
// open idle target MP 40 is already too little, and against a closed shooting one the substitute
// is a skill or shot, which costs one more draw.
TEST_F(ComBehaviourTest, FarRush) {
    RunRows({
        {"open shooting, r 30 boost dash", FR, 4, Open(SHOOT), {30}, kBoostDash},
        {"open shooting, r 31 dash in", FR, 4, Open(SHOOT), {31}, Acted(COM_DASH_IN)},
        {"open shooting, r 50 dash in", FR, 4, Open(SHOOT), {50}, Acted(COM_DASH_IN)},
        {"open shooting, r 51 skill or shot", FR, 4, Open(SHOOT), {51, 0}, Shot()},
        {"open shooting, r 90 skill or shot", FR, 4, Open(SHOOT), {90, 0}, Shot()},
        {"open shooting, r 91 burst, gauge short: shot", FR, 4, Open(SHOOT), {91, 0}, Shot()},
        {"open shooting, r 91 burst", FR, 4, Open(SHOOT), {91, 0}, Did(CHARA_MAGIC_BURST), FullBurstGauge},
        {"boost dash needs level 3", FR, 2, Open(SHOOT), {30}, Acted(COM_DASH_IN)},
        {"type 4 never boost-dashes", FR, 4, Open(SHOOT), {30}, Acted(COM_DASH_IN), TypeFour},
        {"type 5 never boost-dashes", FR, 4, Open(SHOOT), {30}, Acted(COM_DASH_IN), TypeFive},
        {"boost dash with MP below low", FR, 4, Open(SHOOT), {30}, Acted(COM_DASH_IN), MpBelowLow},
        {"boost dash with MP at low", FR, 4, Open(SHOOT), {30}, kBoostDash, MpAtLowJust},
        {"open melee, r 30 boost dash", FR, 4, Open(ATTACK), {30}, kBoostDash},
        {"open skill, r 30 boost dash", FR, 4, Open(SKILL), {30}, kBoostDash},
        {"open stun 5: skill or shot", FR, 4, Stunned(5), {50, 0}, Shot()},
        {"open stun 12: skill or shot", FR, 4, Stunned(12), {50, 0}, Shot()},
        {"open stun 8: dash in", FR, 4, Stunned(8), {50}, Acted(COM_DASH_IN)},
        {"open stun 11: dash in", FR, 4, Stunned(11), {50}, Acted(COM_DASH_IN)},
        {"open stun 4: nothing", FR, 4, Stunned(4), {50}, Nothing()},
        {"open charging, r 30 boost dash", FR, 4, Open(CHARA_CHARGE), {30}, kBoostDash},
        {"open charging, r 60 dash in", FR, 4, Open(CHARA_CHARGE), {60}, Acted(COM_DASH_IN)},
        {"open charging, r 61 skill or shot", FR, 4, Open(CHARA_CHARGE), {61, 0}, Shot()},
        {"open charging, r 91 burst, gauge short", FR, 4, Open(CHARA_CHARGE), {91, 0}, Shot()},
        {"open finisher hold, r 30", FR, 4, Open(CHARA_FINISHER_HOLD), {30}, kBoostDash},
        {"open idle, MP low: charge", FR, 4, Open(IDLE), {50}, Acted(COM_CHARGE_MP), MpBelowLow},
        {"open idle, r 30 boost dash", FR, 4, Open(IDLE), {30}, kBoostDash},
        {"open idle, MP short of high: dash in", FR, 4, Open(IDLE), {30}, Acted(COM_DASH_IN), MpShort},
        {"open idle, r 70 dash in", FR, 4, Open(IDLE), {70}, Acted(COM_DASH_IN)},
        {"open idle, r 71 burst, gauge short", FR, 4, Open(IDLE), {71, 0}, Shot()},
        {"closed shooting, level 2, r 40 dash 270", FR, 2, Closed(SHOOT), {40}, Acted(COM_DASH_270)},
        {"closed shooting, level 2, r 41 dash 90", FR, 2, Closed(SHOOT), {41}, Acted(COM_DASH_90)},
        {"closed shooting, level 2, r 80 dash 90", FR, 2, Closed(SHOOT), {80}, Acted(COM_DASH_90)},
        {"closed shooting, level 2, r 81 skill or shot", FR, 2, Closed(SHOOT), {81, 0}, Shot()},
        {"closed shooting, level 3, r 50 boost dash", FR, 3, Closed(SHOOT), {50}, kBoostDash},
        {"closed shooting, level 3, MP short: shot", FR, 3, Closed(SHOOT), {50, 0}, Shot(), MpShort},
        {"closed shooting, type 4: shot", FR, 3, Closed(SHOOT), {50, 0}, Shot(), TypeFour},
        {"closed shooting, level 3, r 51", FR, 3, Closed(SHOOT), {51, 0}, Shot()},
        {"closed shooting, level 3, r 91 burst", FR, 3, Closed(SHOOT), {91, 0}, Did(CHARA_MAGIC_BURST),
         FullBurstGauge},
        {"closed dangerous skill: run", FR, 4, Closed(SKILL), {50}, Acted(COM_DASH_OUT), DangerousSkill},
        {"closed dangerous skill 900 away", FR, 4, Closed(SKILL), {50}, Nothing(), DangerousSkillFarOff},
        {"closed safe skill, r 50 dash 270", FR, 4, Closed(SKILL), {50}, Acted(COM_DASH_270)},
        {"closed safe skill, r 51 dash 90", FR, 4, Closed(SKILL), {51}, Acted(COM_DASH_90)},
        {"closed safe skill, dashing aside already", FR, 4, Closed(SKILL), {10}, Acted(COM_DASH_90), DashingAside},
        {"closed idle, r 75 dash in", FR, 4, Closed(IDLE), {75}, Acted(COM_DASH_IN)},
        {"closed idle, r 76 burst", FR, 4, Closed(IDLE), {76, 0}, Did(CHARA_MAGIC_BURST), FullBurstGauge},
        {"closed, behind, r 30 boost dash", FR, 4, Closed(IDLE, true), {30}, kBoostDash},
        {"closed, behind, r 75 dash in", FR, 4, Closed(IDLE, true), {75}, Acted(COM_DASH_IN)},
        {"closed, behind, r 76 burst, gauge short", FR, 4, Closed(IDLE, true), {76, 0}, Shot()},
    });
    // The retarget timer by the dangerous skill's distance.
    RunRow({"near enough", FR, 4, Closed(SKILL), {50}, Acted(COM_DASH_OUT), DangerousSkill});
    // The row's outcome has no column for the timer, so it is read here, straight after the row
    // and before the next one resets it to 1.
    EXPECT_EQ(me->retargetTimer, 6.0f);
    RunRow({"too far", FR, 4, Closed(SKILL), {50}, Nothing(), DangerousSkillFarOff});
    // Beyond reach of the skill the timer drops to 0 instead of being raised, and the fighter is
    // left idle.
    EXPECT_EQ(me->retargetTimer, 0.0f);
}

// The row with roll 80 against an open idle target needs the full gauge. With too little gauge a
// burst also ends in a shot, so only a full one shows that 80 is still a skill or shot and 81 is
// the first burst.
TEST_F(ComBehaviourTest, FarRushB) {
    RunRows({
        {"open shooting, r 25 boost dash", FRB, 4, Open(SHOOT), {25}, kBoostDash},
        {"open shooting, r 26 dash in", FRB, 4, Open(SHOOT), {26}, Acted(COM_DASH_IN)},
        {"open shooting, r 35 dash in", FRB, 4, Open(SHOOT), {35}, Acted(COM_DASH_IN)},
        {"open shooting, r 36 skill or shot", FRB, 4, Open(SHOOT), {36, 0}, Shot()},
        {"open charging, r 30 boost dash", FRB, 4, Open(CHARA_CHARGE), {30}, kBoostDash},
        {"open idle, r 30 boost dash", FRB, 4, Open(IDLE), {30}, kBoostDash},
        {"open idle, r 31 dash in", FRB, 4, Open(IDLE), {31}, Acted(COM_DASH_IN)},
        {"open idle, r 50 dash in", FRB, 4, Open(IDLE), {50}, Acted(COM_DASH_IN)},
        {"open idle, r 51 skill or shot", FRB, 4, Open(IDLE), {51, 0}, Shot()},
        {"open idle, r 80 skill or shot", FRB, 4, Open(IDLE), {80, 0}, Shot(), FullBurstGauge},
        {"open idle, r 81 burst", FRB, 4, Open(IDLE), {81, 0}, Did(CHARA_MAGIC_BURST), FullBurstGauge},
        {"open idle, MP low: charge", FRB, 4, Open(IDLE), {90}, Acted(COM_CHARGE_MP), MpBelowLow},
        {"closed idle, r 15 boost dash", FRB, 4, Closed(IDLE), {15}, kBoostDash},
        {"closed idle, r 16 dash in", FRB, 4, Closed(IDLE), {16}, Acted(COM_DASH_IN)},
        {"closed idle, r 65 dash in", FRB, 4, Closed(IDLE), {65}, Acted(COM_DASH_IN)},
        {"closed idle, r 66 burst", FRB, 4, Closed(IDLE), {66, 0}, Did(CHARA_MAGIC_BURST), FullBurstGauge},
        {"closed, behind, r 50 boost dash", FRB, 4, Closed(IDLE, true), {50}, kBoostDash},
        {"closed, behind, r 51 dash in", FRB, 4, Closed(IDLE, true), {51}, Acted(COM_DASH_IN)},
        {"closed, behind, r 85 dash in", FRB, 4, Closed(IDLE, true), {85}, Acted(COM_DASH_IN)},
        {"closed, behind, r 86 burst, gauge short", FRB, 4, Closed(IDLE, true), {86, 0}, Shot()},
        {"closed dangerous skill: run", FRB, 4, Closed(SKILL), {50}, Acted(COM_DASH_OUT), DangerousSkill},
    });
}

// At level 2 against a closed shooting target one decision can both dash and shoot. With 50 and
// 51, the 50 chooses the dash, and the 51 sets its side to 90 and is also the roll for the shot.
// With 10 and 71 that second roll wants high MP, so at MP 40 charging replaces the dash action.
// From level 3 on the dash to the side comes without a shot.
TEST_F(ComBehaviourTest, FarKeeper) {
    // With MP between low and high a shot that wants MP high charges instead.
    RunRows({
        {"open shooting, r 20 shot", FK, 4, Open(SHOOT), {20}, Shot(), MpShort},
        {"open shooting, r 21 shot wanting MP high", FK, 4, Open(SHOOT), {21}, Acted(COM_CHARGE_MP), MpShort},
        {"open shooting, r 40 shot wanting MP high", FK, 4, Open(SHOOT), {40}, Acted(COM_CHARGE_MP), MpShort},
        {"open shooting, r 41 skill or shot", FK, 4, Open(SHOOT), {41, 0}, Shot(), MpShort},
        {"open shooting, r 90 skill or shot", FK, 4, Open(SHOOT), {90, 0}, Shot(), MpShort},
        {"open shooting, r 91 burst", FK, 4, Open(SHOOT), {91, 0}, Did(CHARA_MAGIC_BURST), FullBurstGauge},
        {"open stun 5: skill or shot", FK, 4, Stunned(5), {50, 0}, Shot()},
        {"open stun 8: shot", FK, 4, Stunned(8), {50}, Shot()},
        {"open stun 10: held skill or shot", FK, 4, Stunned(10), {50, 0}, Shot()},
        {"open stun 2: nothing", FK, 4, Stunned(2), {50}, Nothing()},
        {"open charging, r 45 shot", FK, 4, Open(CHARA_CHARGE), {45}, Shot(), MpShort},
        {"open charging, r 46 MP high", FK, 4, Open(CHARA_CHARGE), {46}, Acted(COM_CHARGE_MP), MpShort},
        {"open charging, r 70 MP high", FK, 4, Open(CHARA_CHARGE), {70}, Acted(COM_CHARGE_MP), MpShort},
        {"open charging, r 71 skill or shot", FK, 4, Open(CHARA_CHARGE), {71, 0}, Shot(), MpShort},
        {"open charging, r 91 burst", FK, 4, Open(CHARA_CHARGE), {91, 0}, Did(CHARA_MAGIC_BURST),
         FullBurstGauge},
        {"open idle, r 35 keeps its distance", FK, 4, Open(IDLE), {35}, Acted(COM_KEEP_DISTANCE)},
        {"open idle, r 36 MP high", FK, 4, Open(IDLE), {36}, Acted(COM_CHARGE_MP), MpShort},
        {"open idle, r 50 MP high", FK, 4, Open(IDLE), {50}, Acted(COM_CHARGE_MP), MpShort},
        {"open idle, r 51 boost dash", FK, 4, Open(IDLE), {51}, kBoostDash},
        {"open idle, r 51, MP short: skill or shot", FK, 4, Open(IDLE), {51, 0}, Shot(), MpShort},
        {"open idle, r 65 boost dash", FK, 4, Open(IDLE), {65}, kBoostDash},
        {"open idle, r 66 skill or shot", FK, 4, Open(IDLE), {66, 0}, Shot()},
        {"open idle, r 80 skill or shot", FK, 4, Open(IDLE), {80, 0}, Shot()},
        {"open idle, r 81 burst", FK, 4, Open(IDLE), {81, 0}, Did(CHARA_MAGIC_BURST), FullBurstGauge},
        {"closed shooting, level 2, r 50: dash 270, shot", FK, 2, Closed(SHOOT), {50, 50},
         {CHARA_SHOT, COM_DASH_270, 0, kAny}},
        {"closed shooting, level 2, r 50: dash 90, shot", FK, 2, Closed(SHOOT), {50, 51},
         {CHARA_SHOT, COM_DASH_90, 0, kAny}},
        {"closed shooting, level 2, r2 71: dash 90, shot wanting MP high", FK, 2, Closed(SHOOT), {10, 71},
         Acted(COM_CHARGE_MP), MpShort},
        {"closed shooting, level 2, r2 86: dash 90, skill or shot", FK, 2, Closed(SHOOT), {10, 86, 0},
         {CHARA_SHOT, COM_DASH_90, 0, kAny}},
        {"closed shooting, level 2, r 51: shot", FK, 2, Closed(SHOOT), {51}, Shot()},
        {"closed shooting, level 2, r 71: MP high", FK, 2, Closed(SHOOT), {71}, Acted(COM_CHARGE_MP), MpShort},
        {"closed shooting, level 2, r 85: MP high", FK, 2, Closed(SHOOT), {85}, Acted(COM_CHARGE_MP), MpShort},
        {"closed shooting, level 2, r 86: skill or shot", FK, 2, Closed(SHOOT), {86, 0}, Shot()},
        {"closed shooting, level 2, dashing already", FK, 2, Closed(SHOOT), {10},
         {CHARA_SHOT, COM_DASH_270, 0, kAny}, DashingOtherSide},
        {"closed shooting, level 3, r 50 boost dash", FK, 3, Closed(SHOOT), {50}, kBoostDash},
        {"closed shooting, level 3, r 51 dash 270", FK, 3, Closed(SHOOT), {51, 50}, Acted(COM_DASH_270)},
        {"closed shooting, level 3, r 70 dash 90", FK, 3, Closed(SHOOT), {70, 51}, Acted(COM_DASH_90)},
        {"closed shooting, level 3, r 71 skill or shot", FK, 3, Closed(SHOOT), {71, 0}, Shot()},
        {"closed shooting, level 3, r 91 burst", FK, 3, Closed(SHOOT), {91, 0}, Did(CHARA_MAGIC_BURST),
         FullBurstGauge},
        {"closed dangerous skill: run", FK, 4, Closed(SKILL), {50}, Acted(COM_DASH_OUT), DangerousSkill},
        {"closed idle, r 50 keeps its distance", FK, 4, Closed(IDLE), {50}, Acted(COM_KEEP_DISTANCE)},
        {"closed idle, r 51 dash aside", FK, 4, Closed(IDLE), {51, 50}, Acted(COM_DASH_270)},
        {"closed idle, r 70 dash aside", FK, 4, Closed(IDLE), {70, 51}, Acted(COM_DASH_90)},
        {"closed idle, r 70 dashing aside already", FK, 4, Closed(IDLE), {70}, Acted(COM_DASH_90), DashingAside},
        {"closed idle, r 71 skill or shot", FK, 4, Closed(IDLE), {71, 0}, Shot()},
        {"closed idle, r 80 skill or shot", FK, 4, Closed(IDLE), {80, 0}, Shot()},
        {"closed idle, r 81 MP high", FK, 4, Closed(IDLE), {81}, Acted(COM_CHARGE_MP), MpShort},
        {"closed idle, r 90 MP high", FK, 4, Closed(IDLE), {90}, Acted(COM_CHARGE_MP), MpShort},
        {"closed idle, r 91 long range: shot", FK, 4, Closed(IDLE), {91}, Shot()},
        {"closed idle, r 91 long range: burst", FK, 4, Closed(IDLE), {91, 0}, Did(CHARA_MAGIC_BURST),
         FullBurstGauge},
        {"closed idle, r 91 long range beyond reach", FK, 4, Closed(IDLE), {91, 0}, Acted(COM_KEEP_DISTANCE),
         OutOfShotReach},
        {"closed, behind, r 15 MP high", FK, 4, Closed(IDLE, true), {15}, Acted(COM_CHARGE_MP), MpShort},
        {"closed, behind, r 16 skill or shot", FK, 4, Closed(IDLE, true), {16, 0}, Shot()},
        {"closed, behind, r 40 skill or shot", FK, 4, Closed(IDLE, true), {40, 0}, Shot()},
        {"closed, behind, r 41 boost dash", FK, 4, Closed(IDLE, true), {41}, kBoostDash},
        {"closed, behind, r 60 boost dash", FK, 4, Closed(IDLE, true), {60}, kBoostDash},
        {"closed, behind, r 61 keeps its distance", FK, 4, Closed(IDLE, true), {61}, Acted(COM_KEEP_DISTANCE)},
        {"closed, behind, r 90 keeps its distance", FK, 4, Closed(IDLE, true), {90}, Acted(COM_KEEP_DISTANCE)},
        {"closed, behind, r 91 burst", FK, 4, Closed(IDLE, true), {91, 0}, Did(CHARA_MAGIC_BURST),
         FullBurstGauge},
    });
}

// This method stays back more than FarKeeper. The one boost dash in its table is against a closed
// shooting target at level 3, and a closed target using the dangerous skill gets the ordinary
// roll: 10 keeps the distance instead of running. Rows at MP 40 separate the plain shot, which
// still fires, from the one wanting high MP, which charges.
TEST_F(ComBehaviourTest, FarKeeperB) {
    RunRows({
        {"open shooting, r 30 shot", FKB, 4, Open(SHOOT), {30}, Shot(), MpShort},
        {"open shooting, r 31 MP high", FKB, 4, Open(SHOOT), {31}, Acted(COM_CHARGE_MP), MpShort},
        {"open shooting, r 60 MP high", FKB, 4, Open(SHOOT), {60}, Acted(COM_CHARGE_MP), MpShort},
        {"open shooting, r 61 skill or shot", FKB, 4, Open(SHOOT), {61, 0}, Shot(), MpShort},
        {"open shooting, r 91 burst", FKB, 4, Open(SHOOT), {91, 0}, Did(CHARA_MAGIC_BURST), FullBurstGauge},
        {"open charging, r 40 shot", FKB, 4, Open(CHARA_CHARGE), {40}, Shot(), MpShort},
        {"open charging, r 41 MP high", FKB, 4, Open(CHARA_CHARGE), {41}, Acted(COM_CHARGE_MP), MpShort},
        {"open charging, r 75 MP high", FKB, 4, Open(CHARA_CHARGE), {75}, Acted(COM_CHARGE_MP), MpShort},
        {"open charging, r 76 burst", FKB, 4, Open(CHARA_CHARGE), {76, 0}, Did(CHARA_MAGIC_BURST),
         FullBurstGauge},
        {"open idle, r 25 keeps its distance", FKB, 4, Open(IDLE), {25}, Acted(COM_KEEP_DISTANCE)},
        {"open idle, r 26 MP high", FKB, 4, Open(IDLE), {26}, Acted(COM_CHARGE_MP), MpShort},
        {"open idle, r 60 MP high", FKB, 4, Open(IDLE), {60}, Acted(COM_CHARGE_MP), MpShort},
        {"open idle, r 61 burst, gauge short", FKB, 4, Open(IDLE), {61, 0}, Shot()},
        {"closed shooting, level 2, r 40 shot", FKB, 2, Closed(SHOOT), {40}, Shot(), MpShort},
        {"closed shooting, level 2, r 41 MP high", FKB, 2, Closed(SHOOT), {41}, Acted(COM_CHARGE_MP), MpShort},
        {"closed shooting, level 2, r 80 MP high", FKB, 2, Closed(SHOOT), {80}, Acted(COM_CHARGE_MP), MpShort},
        {"closed shooting, level 2, r 81 skill or shot", FKB, 2, Closed(SHOOT), {81, 0}, Shot()},
        {"closed shooting, level 3, r 50 boost dash", FKB, 3, Closed(SHOOT), {50}, kBoostDash},
        {"closed shooting, level 3, r 51 skill or shot", FKB, 3, Closed(SHOOT), {51, 0}, Shot()},
        {"closed shooting, level 3, r 90 skill or shot", FKB, 3, Closed(SHOOT), {90, 0}, Shot()},
        {"closed shooting, level 3, r 91 burst", FKB, 3, Closed(SHOOT), {91, 0}, Did(CHARA_MAGIC_BURST),
         FullBurstGauge},
        {"closed dangerous skill: as any other state", FKB, 4, Closed(SKILL), {10}, Acted(COM_KEEP_DISTANCE),
         DangerousSkill},
        {"closed idle, r 70 keeps its distance", FKB, 4, Closed(IDLE), {70}, Acted(COM_KEEP_DISTANCE)},
        {"closed idle, r 71 skill or shot", FKB, 4, Closed(IDLE), {71, 0}, Shot()},
        {"closed idle, r 80 skill or shot", FKB, 4, Closed(IDLE), {80, 0}, Shot()},
        {"closed idle, r 81 MP high", FKB, 4, Closed(IDLE), {81}, Acted(COM_CHARGE_MP), MpShort},
        {"closed idle, r 90 MP high", FKB, 4, Closed(IDLE), {90}, Acted(COM_CHARGE_MP), MpShort},
        {"closed idle, r 91 long range: shot", FKB, 4, Closed(IDLE), {91}, Shot()},
        {"closed, behind, r 20 MP high", FKB, 4, Closed(IDLE, true), {20}, Acted(COM_CHARGE_MP), MpShort},
        {"closed, behind, r 21 skill or shot", FKB, 4, Closed(IDLE, true), {21, 0}, Shot()},
        {"closed, behind, r 40 skill or shot", FKB, 4, Closed(IDLE, true), {40, 0}, Shot()},
        {"closed, behind, r 41 keeps its distance", FKB, 4, Closed(IDLE, true), {41}, Acted(COM_KEEP_DISTANCE)},
        {"closed, behind, r 90 keeps its distance", FKB, 4, Closed(IDLE, true), {90}, Acted(COM_KEEP_DISTANCE)},
        {"closed, behind, r 91 burst", FKB, 4, Closed(IDLE, true), {91, 0}, Did(CHARA_MAGIC_BURST),
         FullBurstGauge},
    });
}

// With a shot about to hit, the far methods must escape before following their own tables. The
// first roll of 91 would otherwise lead to a burst or a shot against this open, idle target, so
// the escape can't come from the ordinary choice. The stage is passed as null, which holds only as
// long as this path does not need one.
TEST_F(ComBehaviourTest, FarSetsMeetAnIncomingShotFirst) {
    for (SetFn set : {FR, FRB, FK, FKB}) {
        Place(200);
        SetFoeTargetsMe(false);
        // The pass before left COM_DASH_ESCAPE here. Without this line the check below could
        // succeed on that old value.
        me->action = COM_IDLE;
        me->state = CHARA_FREE;
        // A shot 30 units ahead flying at the fighter, inside its alert margin.
        const CkldVector3 at = CkldVector3::Make(0, 4, -30), toward = CkldVector3::Make(0, 0, 1);
        CShot* s = CreateShot(&at, &toward, 0, 1, foe, me, 0xFFFF); // attack level 2: not guarded
        // Ends the whole test on failure, unlike the assertion in RunRow, because the lines after
        // it write through the pointer.
        ASSERT_NE(s, nullptr);
        // Gives a step of 5 units along z, which leads from the shot's place at z -30 to the
        // fighter at the origin.
        s->step = toward * 5.0f;
        // The set's roll, the defence skill's roll (none ready), then the evasion's: escape.
        CComChara* const com = me; // called through a local, as in RunRow
        ComRolls rolls({91, 0, 0});
        (com->*set)(nullptr);
        EXPECT_EQ(me->action, COM_DASH_ESCAPE);
        // Three draws show that the method's own roll is still taken first, although its result is
        // not used once the shot is noticed.
        EXPECT_EQ(rolls.Used(), 3u);
        // Removes this pass's shot so that the next method meets exactly one.
        ClearShots();
    }
}
} // namespace
