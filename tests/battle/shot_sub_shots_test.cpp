// The follow-ups of a shot: (type, reason, power) to the shots they leave, the changes some
// types make to themselves, the drains and the grabs.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/shot_kit.h"

#include <gtest/gtest.h>

namespace {
// Checks what SpawnSubShot does for each tested pairing of shot type and reason. Each test makes a
// shot, calls SpawnSubShot with a fighter or null, the contact point and the reason, then reads
// the result from the list of live shots, the shot's own parameters, the fighters' fields or the
// recorded events. The fixture puts the owner at the origin and the struck fighter 50 units down
// -z, the way the shots fly. Both fighters are shared by all rows of a test, so a row that changes
// them has to rely on the next one setting its starting values again.
struct FollowUps : ShotTest {
    CChara* owner = nullptr;
    CChara* struck = nullptr;
    void SetUp() override {
        ShotTest::SetUp();
        owner = FighterAt(0, 0, 0, 0, 0);
        struck = FighterAt(0, 0, -50, 1, 1);
    }
};

// Contact and Where differ in x and z, the coordinates compared below, so the position of a
// follow-up shows which of the two points it was made at.
const CkldVector3 Contact = CkldVector3::Make(5, 6, 7);
const CkldVector3 Where = CkldVector3::Make(-1, 2, -3);
} // namespace

TEST_F(FollowUps, NewShotsByTypeReasonAndPower) {
    enum Aim { NONE, STRUCK };
    struct Row {
        uint8_t type, reason;
        // Signed, because the table also tries a power of -5: type 148 still leaves a 129 with it.
        int16_t power;
        int newType; // -1: nothing
        // Expected value of the creation event. Type 19 hands on half its power (35 gives 17.5)
        // and so does type 55 (120 gives 60), while 115 and 116 hand on all of it (40 and 41). The
        // other follow-ups carry 0.
        float value;
        // False means that the follow-up must have no owner at all, although the shot that left it
        // has one.
        bool owned;
        Aim aim;
        bool atShot; // made at the shot rather than at the contact
    } rows[] = {
        {19, SUB_SHOT_HIT, 35, 131, 17.5f, true, STRUCK, false},
        {19, SUB_SHOT_GUARDED, 35, 131, 17.5f, true, STRUCK, false},
        {19, SUB_SHOT_ENDED, 35, 131, 17.5f, true, NONE, false},
        {55, SUB_SHOT_CLASH, 120, 131, 60, true, NONE, false},
        {115, SUB_SHOT_HIT, 40, 131, 40, true, STRUCK, false},
        {116, SUB_SHOT_STAGE, 41, 131, 41, true, NONE, false},
        {5, SUB_SHOT_HIT, 180, 133, 0, true, NONE, false},
        {16, SUB_SHOT_STAGE, 180, 133, 0, true, NONE, false},
        {10, SUB_SHOT_ENDED, 40, 129, 0, true, NONE, false},
        {54, SUB_SHOT_HIT, 60, 129, 0, true, NONE, false},
        {26, SUB_SHOT_CLASH, 180, 135, 0, true, NONE, false},
        {56, SUB_SHOT_ENDED, 220, 134, 0, true, NONE, false},
        {126, SUB_SHOT_ENDED, 18, 134, 0, true, NONE, false},
        {126, SUB_SHOT_HIT, 18, -1, 0, false, NONE, false},
        {126, SUB_SHOT_STAGE, 18, -1, 0, false, NONE, false},
        {71, SUB_SHOT_HIT, 70, 130, 0, true, NONE, false},
        {89, SUB_SHOT_ENDED, 40, 136, 0, true, NONE, false},
        {90, SUB_SHOT_HIT, 80, 137, 0, true, NONE, false},
        {114, SUB_SHOT_ENDED, 40, 139, 0, true, NONE, false},
        {144, SUB_SHOT_HIT, 10, -1, 0, false, NONE, false},
        {144, SUB_SHOT_CLASH, 0, 129, 0, false, NONE, true},
        {148, SUB_SHOT_HIT, -5, 129, 0, false, NONE, true},
        {145, SUB_SHOT_HIT, 0, 138, 0, false, NONE, true},
        {147, SUB_SHOT_CLASH, 0, 138, 0, false, NONE, true},
        {0, SUB_SHOT_HIT, 7, -1, 0, false, NONE, false},
        {4, SUB_SHOT_ENDED, 12, -1, 0, false, NONE, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        SCOPED_TRACE(int(r.reason));
        CShot* s = Make(r.type, Where, V(0, 0, -1), 0, owner);
        // Set after Make, so that the row's power counts and not the one the type starts with.
        s->param.power = r.power;
        // Counted after Make and not assumed to be 1: rows that leave nothing skip ClearShots, so
        // their shots are still in the list.
        const size_t before = LiveShots().size();
        // A fighter is passed for hits and guards alone; the other reasons run with null, which is
        // why type 19 ending by time expects a follow-up without a target.
        s->SpawnSubShot(r.reason == SUB_SHOT_HIT || r.reason == SUB_SHOT_GUARDED ? struck : nullptr, &Contact,
                        r.reason);
        const std::vector<CShot*> now = LiveShots();
        // Has to stop the test on a mismatch: with nothing made, now.back() below would be the
        // shot itself.
        ASSERT_EQ(now.size(), before + (r.newType >= 0 ? 1 : 0));
        EXPECT_EQ(now[before - 1], s); // the shot itself stays
        if (r.newType < 0) continue;
        CShot* made = now.back();
        EXPECT_EQ(made->GetType(), r.newType);
        EXPECT_EQ(made->owner.Get(), r.owned ? owner : nullptr);
        EXPECT_EQ(made->GetTarget(), r.aim == STRUCK ? struck : nullptr);
        const CkldVector3 at = r.atShot ? Where : Contact;
        EXPECT_EQ(made->position.x, at.x);
        EXPECT_EQ(made->position.z, at.z);
        // Events of earlier rows are not cleared in this test, so the newest one is read; the
        // follow-up was created last.
        const std::vector<SentEvent> created = sent.Of(SENT_SHOT_CREATE);
        EXPECT_FLOAT_EQ(created.back().value, r.value);
        ClearShots();
    }
}

TEST_F(FollowUps, ShotsThatChangeThemselves) {
    kit.DefineEffect(114);
    // One shot takes both calls, and the order matters: the hit comes first, while the flag is
    // still 0, to show that it leaves the flag alone. The stage contact then sets it.
    CShot* ring = Make(32, Where, V(0, 0, -1), 0, owner);
    ring->SpawnSubShot(struck, &Contact, SUB_SHOT_HIT);
    EXPECT_EQ(ring->param.vanishOnHit, 0);
    ring->SpawnSubShot(nullptr, &Contact, SUB_SHOT_STAGE);
    EXPECT_EQ(ring->param.vanishOnHit, 1);

    struct Row {
        uint8_t reason;
        // A stopped shot of type 92 gets a lifetime of 5 in place of 2 and loses its radius, speed
        // and turn rate. Hitting a fighter and touching the stage both stop it, but the hit alone
        // also changes its target.
        bool stops, takesTarget;
    } rows[] = {{SUB_SHOT_HIT, true, true},
                {SUB_SHOT_STAGE, true, false},
                {SUB_SHOT_CLASH, false, false},
                {SUB_SHOT_GUARDED, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.reason));
        // The owner doubles as the first target, so a switch to the struck fighter can be told
        // from a target left as it was.
        CShot* s = Make(92, Where, V(0, 0, -1), 0, owner, owner);
        // The struck fighter is passed for every reason, so the reason alone decides whether it
        // becomes the target.
        s->SpawnSubShot(struck, &Contact, r.reason);
        EXPECT_EQ(s->param.lifetime, r.stops ? 5.0f : 2.0f);
        EXPECT_EQ(s->param.radius, r.stops ? 0.0f : 0.5f);
        EXPECT_EQ(s->param.speed, r.stops ? 0.0f : 220.0f);
        EXPECT_EQ(s->param.turnRate, r.stops ? 0.0f : 140.0f);
        EXPECT_EQ(s->GetTarget(), r.takesTarget ? struck : owner);
    }
    // Compared as a difference, so effects already running from the shots above do not matter.
    const uint32_t before = CountEffectsOf(114);
    Make(20, Where, V(0, 0, -1), 0, owner)->SpawnSubShot(nullptr, &Contact, SUB_SHOT_CLASH);
    EXPECT_EQ(CountEffectsOf(114), before + 1);
}

// Drains empty the struck fighter's skill and burst gauges and its timed boost, and take MP:
// the frame's seconds with a point of damage, or 30; only on a direct hit.
TEST_F(FollowUps, DrainsEmptyTheStruckFightersGauges) {
    struct Row {
        uint8_t type, reason;
        // Types 61, 82 and 84 take 0.017, type 65 takes 30: 45 becomes 15. MP stops at zero, as 20
        // less 30 and 0.01 less 0.017 both end at 0.
        float mpBefore, mpAfter;
        bool drains;
    } rows[] = {
        {61, SUB_SHOT_HIT, 50, 50 - 0.017f, true}, {82, SUB_SHOT_HIT, 0.01f, 0, true},
        {84, SUB_SHOT_HIT, 50, 50 - 0.017f, true}, {65, SUB_SHOT_HIT, 20, 0, true},
        {65, SUB_SHOT_HIT, 45, 15, true},          {84, SUB_SHOT_STAGE, 50, 50, false},
        {65, SUB_SHOT_GUARDED, 50, 50, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        SCOPED_TRACE(int(r.reason));
        // All of these are set again for each row, because a drain in the row before has emptied
        // them. Each starts above zero, so that emptying it shows.
        struck->mp = r.mpBefore;
        struck->burstGauge = 70;
        for (float& g : struck->skillGauges)
            g = 0.5f;
        struck->skillTimedFlag = 1;
        struck->skillFlagTime = 4;
        Make(r.type, Where, V(0, 0, -1), 0, owner)->SpawnSubShot(struck, &Contact, r.reason);
        EXPECT_NEAR(struck->mp, r.mpAfter, 1e-5f);
        const float gauge = r.drains ? 0.0f : 0.5f;
        for (float g : struck->skillGauges)
            EXPECT_EQ(g, gauge);
        // The drain's point of damage may raise the emptied burst gauge a little again.
        if (r.drains) {
            EXPECT_LT(struck->burstGauge, 1.0f);
        } else {
            EXPECT_EQ(struck->burstGauge, 70.0f);
        }
        EXPECT_EQ(struck->skillTimedFlag, r.drains ? 0 : 1);
        EXPECT_EQ(struck->skillFlagTime, r.drains ? 0.0f : 4.0f);
        ClearShots();
    }
}

// A grab takes the struck fighter into the owner's running skill: the two link up and face
// each other, the victim is held in its grab motion; a grab that cannot take it only frees
// the owner's first shot slot.
TEST_F(FollowUps, GrabsHoldTheStruckFighterInTheOwnersSkill) {
    struct Row {
        const char* name;
        uint8_t type, reason;
        uint8_t ownerState, victimState;
        float victimHp;
        // ownerHolds gives the owner a link to a third fighter beforehand. The sound does not
        // depend on success: failed grabs of types 85, 6, 33 and 68 still play it on a hit, while
        // type 57 takes its victim silently.
        bool ownerHolds, takes, sound;
    } rows[] = {
        {"a grab", 85, SUB_SHOT_HIT, CHARA_SKILL, CHARA_FREE, 100, false, true, true},
        {"owner out of its skill", 85, SUB_SHOT_HIT, CHARA_FREE, CHARA_FREE, 100, false, false, true},
        {"victim down", 6, SUB_SHOT_HIT, CHARA_SKILL, CHARA_DOWN, 100, false, false, true},
        {"victim out of HP", 33, SUB_SHOT_HIT, CHARA_SKILL, CHARA_FREE, 0, false, false, true},
        {"owner holding another", 68, SUB_SHOT_HIT, CHARA_SKILL, CHARA_FREE, 100, true, false, true},
        {"guarded", 85, SUB_SHOT_GUARDED, CHARA_SKILL, CHARA_FREE, 100, false, false, false},
        {"silent grab", 57, SUB_SHOT_HIT, CHARA_SKILL, CHARA_FREE, 100, false, true, false},
    };
    CChara* other = FighterAt(50, 0, 0, 2, 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CShot* s = Make(r.type, Where, V(0, 0, -1), 0, owner, struck);
        // Put in the slot by hand, so that every row can check that it is freed, the guarded one
        // included.
        owner->shots[0] = s;
        owner->state = r.ownerState;
        // The owner field links both ways in a grab: the holder's points to its victim and the
        // victim's to its holder. A link that is already set makes the grab fail.
        owner->owner = r.ownerHolds ? other : nullptr;
        owner->target = nullptr;
        struck->state = r.victimState;
        struck->hp = r.victimHp;
        struck->owner = nullptr;
        struck->target = nullptr;
        // Cleared after the shot is made, so the sound search below sees just what SpawnSubShot
        // sends.
        sent.Clear();
        s->SpawnSubShot(struck, &Contact, r.reason);
        EXPECT_EQ(owner->shots[0], nullptr);
        EXPECT_EQ(struck->state, r.takes ? uint8_t(CHARA_HELD) : r.victimState);
        EXPECT_EQ(struck->owner.Get(), r.takes ? owner : nullptr);
        // A failed grab must leave an existing link as it was, so the owner still holds the other
        // fighter in that row.
        EXPECT_EQ(owner->owner.Get(), r.takes ? struck : r.ownerHolds ? other : nullptr);
        EXPECT_EQ(owner->GetTarget(), r.takes ? struck : nullptr);
        EXPECT_EQ(struck->GetTarget(), r.takes ? owner : nullptr);
        // The held motion is compared for type 85 alone; the other grab that succeeds, type 57, is
        // not checked here.
        if (r.takes && r.type == 85) {
            EXPECT_EQ(struck->motion, struck->motionTable[45]);
        }
        bool grabSound = false;
        for (const SentEvent& e : sent.Of(SENT_SOUND))
            grabSound = grabSound || (e.id == 32 && e.fighter == 1);
        EXPECT_EQ(grabSound, r.sound);
        ClearShots();
    }
    // Without an owner a grab does nothing.
    CShot* loose = Make(21, Where, V(0, 0, -1), 0, nullptr, struck);
    // The last row left the struck fighter held, so it is freed first; otherwise the check below
    // could not show that nothing happened.
    struck->state = CHARA_FREE;
    loose->SpawnSubShot(struck, &Contact, SUB_SHOT_HIT);
    EXPECT_EQ(struck->state, CHARA_FREE);
}
