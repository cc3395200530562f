// The battle modes' action locks: every action start is refused under its own lock bit (and
// changes nothing), and under no other.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
// f is the fighter whose actions are started; t stands by as its target and as the opponent that
// the guard counter needs.
struct ActionLocks : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        // A failed assertion in SetUp skips the test body, but TearDown still runs and calls
        // ReleaseShots.
        ASSERT_EQ(InitShots(), 1);
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        // The skill slots, motion and shot limit are put into the record before kit.Fighter is
        // called, so that both fighters start out with them. The three A slots begin with 10, 11
        // and 12, the two B slots with 20 and 21.
        for (int i = 0; i < 3; ++i)
            kit.record->skillTableA[i] = tag_KLDSKILLSLOT{uint8_t(10 + i), 0, 0, 0, 0, 0};
        for (int i = 0; i < 2; ++i)
            kit.record->skillTableB[i] = tag_KLDSKILLSLOT{uint8_t(20 + i), 0, 0, 0, 0, 5};
        kit.record->motionTable[50] = 4; // the normal attack apart from standing
        kit.record->shotLimit = 3;
        f = kit.Fighter(1);
        t = kit.Fighter(2, 1);
    }
    void TearDown() override { ReleaseShots(); }
    // Everything every start needs, the fighter in the given state.
    void Ready(uint8_t state) {
        // The state is written directly, so a row can begin in guard, hit stun or a finisher hold
        // without playing the way there. All conditions are set for every row alike, so that a
        // start which fails points to the lock and not to a missing condition.
        f->state = state;
        f->request = REQUEST_NONE;
        f->SetMotion(f->motionTable[MOTION_NEUTRAL], 1, 1);
        // The refusal check compares against this same 99, so the two must be changed together.
        f->mp = 99;
        f->burst = 0;
        f->burstGauge = 100;
        f->stageDarkness = 0;
        f->escapeGauge = 1;
        f->ruleBytes[1] = 1;
        f->training = 1;
        f->reactionType = 4;
        f->target = t;
        f->nearTarget = nullptr;
        f->wallRaised = 0;
    }
};
} // namespace

TEST_F(ActionLocks, EachStartRefusedUnderItsOwnLockOnly) {
    const struct {
        const char* row;
        // A row may name several bits, and each of them alone must refuse the start, as for the
        // guard counter.
        uint32_t locks; // the bits that refuse it
        uint8_t from;   // the state it starts from
        uint8_t to;     // the state it enters
        // The lambdas capture nothing, which lets them convert to plain function pointers; the
        // fighters therefore come in as arguments. Only the guard counter uses t.
        void (*start)(CChara* f, CChara* t);
    } rows[] = {
        {"shot", LOCK_SHOT, CHARA_FREE, CHARA_SHOT, [](CChara* f, CChara*) { f->StartShot(0); }},
        {"normal attack", LOCK_SHOT, CHARA_FREE, CHARA_NORMAL_ATTACK,
         [](CChara* f, CChara*) { f->StartNormalAttack(); }},
        {"guard counter", LOCK_SHOT | LOCK_SPECIAL_MELEE, CHARA_GUARD, CHARA_GUARD_COUNTER,
         [](CChara* f, CChara* t) { f->StartGuardCounter(t); }},
        {"step", LOCK_STEP, CHARA_FREE, CHARA_STEP, [](CChara* f, CChara*) { f->StartStep(0); }},
        {"boost dash", LOCK_BOOST_DASH, CHARA_FREE, CHARA_BOOST_DASH,
         [](CChara* f, CChara*) { f->StartBoostDash(nullptr, 0); }},
        {"banish move", LOCK_BANISH_MOVE, CHARA_FREE, CHARA_BANISH_MOVE,
         [](CChara* f, CChara*) { f->StartBanishMove(0); }},
        {"magic burst", LOCK_MAGIC_BURST, CHARA_FREE, CHARA_MAGIC_BURST,
         [](CChara* f, CChara*) { f->MagicBurst(); }},
        {"combo", LOCK_COMBO_MELEE, CHARA_FREE, CHARA_MELEE,
         [](CChara* f, CChara*) { f->StartMeleeAttack(0, 0); }},
        {"finisher", LOCK_SPECIAL_MELEE, CHARA_FINISHER_HOLD, CHARA_MELEE,
         [](CChara* f, CChara*) { f->StartMeleeAttack(11, 0); }},
        {"dash attack", LOCK_SPECIAL_MELEE, CHARA_BOOST_DASH, CHARA_MELEE,
         [](CChara* f, CChara*) { f->StartMeleeAttack(13, 1); }},
        {"fixed melee", LOCK_SPECIAL_MELEE, CHARA_FREE, CHARA_MELEE,
         [](CChara* f, CChara*) { f->StartFixedMeleeAttack(0); }},
        {"escape", LOCK_ESCAPE, CHARA_HIT_STUN, CHARA_ESCAPE, [](CChara* f, CChara*) { f->StartEscape(); }},
        {"guard", LOCK_GUARD, CHARA_FREE, CHARA_GUARD,
         [](CChara* f, CChara*) { f->StartGuard(nullptr, 0, 0); }},
        {"boost guard", LOCK_GUARD, CHARA_FREE, CHARA_BOOST_GUARD,
         [](CChara* f, CChara*) { f->StartBoostGuard(); }},
        {"MP charge", LOCK_CHARGE, CHARA_FREE, CHARA_CHARGE, [](CChara* f, CChara*) { f->ChargeMp(); }},
        {"skill A0", LOCK_SKILL_A0, CHARA_FREE, CHARA_SKILL,
         [](CChara* f, CChara*) { f->StartSkillA(0, 0, 1, 0); }},
        {"skill A1", LOCK_SKILL_A0 << 1, CHARA_FREE, CHARA_SKILL,
         [](CChara* f, CChara*) { f->StartSkillA(1, 0, 1, 0); }},
        {"skill A2", LOCK_SKILL_A0 << 2, CHARA_FREE, CHARA_SKILL,
         [](CChara* f, CChara*) { f->StartSkillA(2, 0, 1, 0); }},
        {"skill B0", LOCK_SKILL_B0, CHARA_FREE, CHARA_SKILL, [](CChara* f, CChara*) { f->StartSkillB(0); }},
        {"skill B1", LOCK_SKILL_B0 << 1, CHARA_FREE, CHARA_SKILL,
         [](CChara* f, CChara*) { f->StartSkillB(1); }},
    };
    // Holds single bits only. LOCK_STAGE_COLLISION appears in no row, so every start must succeed
    // under it. With 20 rows and 16 locks the loops make 320 starts; a lock left out of this list
    // is not tested against the other actions.
    const uint32_t allLocks[] = {
        LOCK_SHOT,          LOCK_STEP,        LOCK_BOOST_DASH,    LOCK_BANISH_MOVE,
        LOCK_MAGIC_BURST,   LOCK_COMBO_MELEE, LOCK_SPECIAL_MELEE, LOCK_ESCAPE,
        LOCK_GUARD,         LOCK_CHARGE,      LOCK_SKILL_A0,      LOCK_SKILL_A0 << 1,
        LOCK_SKILL_A0 << 2, LOCK_SKILL_B0,    LOCK_SKILL_B0 << 1, LOCK_STAGE_COLLISION};
    for (const auto& r : rows) {
        for (uint32_t lock : allLocks) {
            // Undoes what the previous start changed, and has to come before each start.
            Ready(r.from);
            // Assigned, not added, so exactly one lock is set at a time.
            f->actionLocks = lock;
            r.start(f, t);
            // For example, the guard counter under LOCK_SHOT shares a bit and must stay in
            // CHARA_GUARD; under LOCK_STEP it shares none and must reach CHARA_GUARD_COUNTER.
            const bool refused = (r.locks & lock) != 0;
            EXPECT_EQ(f->state, refused ? r.from : r.to) << r.row << " under lock 0x" << std::hex << lock;
            // MP is compared only after a refusal, since a start that succeeds may spend it.
            if (refused) {
                EXPECT_EQ(f->mp, 99) << r.row << " under lock 0x" << std::hex << lock;
            }
        }
    }
}
