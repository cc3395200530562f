// Skills: the starts of both tables with their refusals, the charge phase of a held skill and
// the meter it keeps, the second burst skill's HP condition, the burst a burst skill ends, the
// magic wall; the dispatcher's arguments by routine, its momentum brake and its clean-up, a
// routine id without a routine; and the abort of everything a skill holds.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/skill_routines.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// What a routine saw when it was called.
struct RoutineCall {
    uint8_t id, state, charging;
    CBattleCamera* camera;
    CChara** fighters;
    uint32_t count;
    float meter;
};
std::vector<RoutineCall> Calls;
uint32_t RoutineResult = 0;

uint32_t Routine(CChara* f, CBattleCamera* camera, CChara** fighters, uint32_t count) {
    Calls.push_back({f->skillId, f->state, f->skillStateFlag, camera, fighters, count, f->skillMeter});
    if (f->skillStateFlag) f->skillMeter += 0.25f; // a charge
    return RoutineResult;
}

struct Skills : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* g = nullptr;
    void SetUp() override {
        Calls.clear();
        RoutineResult = 0;
        for (uint8_t id : {5, 6, 7, 8, 9, 12, 38, 70, 75, 80, 81})
            SetSkillRoutine(id, Routine);
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        CCharaRecord* r = kit.record;
        const struct {
            uint8_t routine, startKind, skillKind;
            uint16_t guardPoints;
        } a[3] = {{5, 0, 1, 0}, {6, 1, 0, 0}, {7, 3, 0, 0}}, b[2] = {{8, 0, 2, 3}, {9, 0, 0, 0}};
        for (int i = 0; i < 3; ++i)
            r->skillTableA[i] = tag_KLDSKILLSLOT{a[i].routine, a[i].startKind, a[i].skillKind, 0, 0, 0};
        for (int i = 0; i < 2; ++i)
            r->skillTableB[i] =
                tag_KLDSKILLSLOT{b[i].routine, b[i].startKind, b[i].skillKind, 0, 0, b[i].guardPoints};
        kit.DefineEffect(15);
        kit.DefineEffect(90, 10);
        kit.DefineSound(40);
        f = kit.Fighter(1);
        g = kit.Fighter(2, 1);
        for (float& s : f->skillGauges)
            s = 1;
    }
    void TearDown() override {
        ClearSkillRoutines();
        ReleaseShots();
    }
};
} // namespace

TEST_F(Skills, FirstTableStartsByStartKind) {
    const struct {
        const char* row;
        uint8_t slot, hold;
        uint8_t timed;
        uint32_t locks;
        uint32_t result;
        uint8_t state;
        size_t chargeCalls;
    } rows[] = {
        {"start kind 0 held launches", 0, 1, 0, 0, 1, CHARA_SKILL, 0},
        {"chargeable held charges", 1, 1, 0, 0, 1, CHARA_FREE, 1},
        {"chargeable let go launches", 1, 0, 0, 0, 1, CHARA_SKILL, 0},
        {"kind 3 held charges, not taken", 2, 1, 0, 0, 0, CHARA_FREE, 1},
        {"kind 3 held with the timed flag launches, not taken", 2, 1, 1, 0, 0, CHARA_SKILL, 0},
        {"no such slot", 3, 0, 0, 0, 0, CHARA_FREE, 0},
        {"locked", 1, 0, 0, LOCK_SKILL_A0 << 1, 0, CHARA_FREE, 0},
        {"another slot's lock", 1, 0, 0, LOCK_SKILL_A0, 1, CHARA_SKILL, 0},
    };
    for (const auto& r : rows) {
        Calls.clear();
        f->state = CHARA_FREE;
        f->skillStateFlag = 0;
        f->skillTimedFlag = r.timed;
        f->skillFlagTime = r.timed ? 5 : 0;
        f->previousSkillSlot = r.slot;
        f->actionLocks = r.locks;
        for (float& s : f->skillGauges)
            s = 1;
        f->stats = CCharaStats{};
        EXPECT_EQ(f->StartSkillA(r.slot, r.hold, 1, 0), r.result) << r.row;
        EXPECT_EQ(f->state, r.state) << r.row;
        EXPECT_EQ(Calls.size(), r.chargeCalls) << r.row;
        if (r.chargeCalls) {
            EXPECT_EQ(Calls[0].charging, 1) << r.row;
        }
        if (r.state == CHARA_SKILL) {
            EXPECT_EQ(f->skillGauges[r.slot], 0) << r.row;
            EXPECT_EQ(f->stats.counters[STAT_SKILL_A0 + r.slot], 1u) << r.row;
            EXPECT_EQ(f->skillStateFlag, 0) << r.row;
            EXPECT_EQ(f->skillTimedFlag, 0) << r.row;
            EXPECT_EQ(f->skillId, f->skillTableA[r.slot].routineId) << r.row;
            EXPECT_EQ(f->skillArmour, 1u) << r.row;
        } else if (r.slot < 3) {
            EXPECT_EQ(f->skillGauges[r.slot], 1) << r.row;
        }
    }
}

// While the button is held the routine charges each frame from the start function; on release
// the skill runs with the meter the charge reached. A fresh press starts the meter again.
TEST_F(Skills, HeldChargeKeepsItsMeterIntoTheSkill) {
    ASSERT_EQ(f->StartSkillA(1, 1, 1, 1), 1u);
    for (int i = 0; i < 2; ++i)
        f->StartSkillA(f->skillSlot, 1, 0, 0);
    EXPECT_EQ(Calls.size(), 3u);
    EXPECT_EQ(f->state, CHARA_FREE);
    EXPECT_FLOAT_EQ(f->skillMeter, 0.75f);
    f->StartSkillA(f->skillSlot, 0, 0, 0);
    EXPECT_EQ(f->state, CHARA_SKILL);
    f->RunState(nullptr, nullptr, 0);
    ASSERT_EQ(Calls.size(), 4u);
    EXPECT_EQ(Calls[3].charging, 0);
    EXPECT_EQ(Calls[3].state, CHARA_SKILL);
    EXPECT_FLOAT_EQ(Calls[3].meter, 0.75f);
    f->state = CHARA_FREE;
    f->StartSkillA(1, 1, 1, 1);
    EXPECT_FLOAT_EQ(Calls.back().meter, 0) << "a fresh press";
}

// The second burst skill only below a sixth of the HP (integer sixth, strictly below), any
// time in training; a burst skill ends the burst unless the rule keeps it on.
TEST_F(Skills, SecondTableStartsAndTheBurstThatEnds) {
    const struct {
        const char* row;
        uint8_t slot;
        float hp;
        uint8_t training;
        uint32_t locks;
        float burstFactor;
        uint32_t result;
        uint8_t burstAfter;
    } rows[] = {
        {"first slot", 0, 600, 0, 0, 1, 1, 0},
        {"second at a sixth", 1, 100, 0, 0, 1, 0, 1},
        {"second below a sixth", 1, 99.9f, 0, 0, 1, 1, 0},
        {"second in training", 1, 600, 1, 0, 1, 1, 0},
        {"locked", 0, 600, 0, LOCK_SKILL_B0, 1, 0, 1},
        {"the other slot's lock", 1, 50, 0, LOCK_SKILL_B0, 1, 1, 0},
        {"burst kept on by the rule", 1, 50, 0, 0, -1, 1, 1},
        {"burst gauge kept by the rule", 1, 50, 0, 0, 0, 1, 0},
    };
    for (const auto& r : rows) {
        f->state = CHARA_FREE;
        f->hp = r.hp;
        f->training = r.training;
        f->actionLocks = r.locks;
        f->burstGainFactor = r.burstFactor;
        f->burst = 1;
        f->burstGauge = 80;
        f->wallRaised = 0;
        f->velocity.Set(3, 0, 0);
        EXPECT_EQ(f->StartSkillB(r.slot), r.result) << r.row;
        EXPECT_EQ(f->state, r.result ? CHARA_SKILL : CHARA_FREE) << r.row;
        EXPECT_EQ(f->burst, r.burstAfter) << r.row;
        EXPECT_EQ(f->burstGauge, r.burstAfter ? 80 : 0) << r.row;
        if (!r.result) continue;
        EXPECT_EQ(f->skillId, f->skillTableB[r.slot].routineId) << r.row;
        EXPECT_EQ(f->velocity.x, 0) << r.row;
        EXPECT_EQ(f->wallRaised, r.slot == 0 ? 1u : 0u) << r.row;
    }
}

// The first burst skill raises the magic wall once: an all-round barrier with the table's
// guard points and its looping effect in slot 0.
TEST_F(Skills, MagicWallRisesOnce) {
    ASSERT_EQ(f->StartSkillB(0), 1u);
    EXPECT_EQ(f->barrierType, 10);
    EXPECT_EQ(f->barrierArc, 360);
    EXPECT_EQ(f->barrierRadius, 10);
    EXPECT_EQ(f->barrierOffset.y, 3.5f);
    EXPECT_EQ(f->guardPoints, 3);
    EXPECT_TRUE(f->IsGuarding());
    ASSERT_NE(f->GetEffectSlot(0), nullptr);
    const std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].id, 15);
    EXPECT_EQ(e[0].slot, 0);
    EXPECT_EQ(f->StartMagicWall(), 0u) << "once per skill";
    f->state = CHARA_FREE;
    f->wallRaised = 0;
    EXPECT_EQ(f->StartMagicWall(), 0u) << "only in a skill";
}

// The camera goes to routines 70, 80 and 81, the fighter list to 38, nothing to the others.
TEST_F(Skills, DispatcherPassesItsArgumentsByRoutine) {
    CBattleCamera camera;
    CChara* list[2] = {f, g};
    const struct {
        uint8_t id;
        bool camera, fighters;
    } rows[] = {
        {5, false, false}, {38, false, true}, {70, true, false}, {80, true, false}, {81, true, false}};
    f->state = CHARA_SKILL;
    for (const auto& r : rows) {
        Calls.clear();
        f->skillId = r.id;
        EXPECT_EQ(SkillDispatcher(f, &camera, list, 2), 0u);
        ASSERT_EQ(Calls.size(), 1u) << int(r.id);
        EXPECT_EQ(Calls[0].camera, r.camera ? &camera : nullptr) << int(r.id);
        EXPECT_EQ(Calls[0].fighters, r.fighters ? list : nullptr) << int(r.id);
        EXPECT_EQ(Calls[0].count, r.fighters ? 2u : 0u) << int(r.id);
    }
}

// When the routine reports the skill over (or there is no routine for its id), the dispatcher
// lifts the darkening and the camera and releases the skill's effects and looped sound; the
// state machine then frees the fighter.
TEST_F(Skills, SkillEndCleansUp) {
    for (uint8_t id : {5, 44, 200}) {
        RoutineResult = 1;
        ASSERT_EQ(f->StartSkillB(0), 1u);
        f->skillId = id;
        f->stageDarkness = 96;
        f->darkenMs = 5;
        f->skillCamera.active = 1;
        for (uint8_t slot : {5, 12, 24})
            f->SpawnEffect(&f->position, nullptr, 0, 90, 1, 0, 0, 0, slot, 0);
        f->PlaySound(40, &f->position, 1, 1);
        sent.Clear();
        EXPECT_NE(f->RunState(nullptr, nullptr, 0), 0) << int(id);
        EXPECT_EQ(f->state, CHARA_FREE) << int(id);
        EXPECT_EQ(f->stageDarkness, 0) << int(id);
        EXPECT_EQ(f->darkenMs, 0u) << int(id);
        EXPECT_EQ(f->skillCamera.active, 0u) << int(id);
        EXPECT_EQ(sent.Count(SENT_EFFECT_RELEASE), 3u) << int(id);
        EXPECT_EQ(sent.Count(SENT_STOP_LOOP), 1u) << int(id);
        EXPECT_EQ(f->loopSoundId, CHARA_NO_SOUND) << int(id);
        EXPECT_NE(f->GetEffectSlot(0), nullptr) << "the wall's effect is not the skill's";
    }
}

// Carried momentum slows by 1.5 times the running speed (2.3 for routine 12, 1.8 times more in
// the burst) and moves the fighter at once, not through its displacement.
TEST_F(Skills, DispatcherBrakesCarriedMomentum) {
    const struct {
        uint8_t id;
        uint8_t burst;
        float brake;
    } rows[] = {{5, 0, 1.5f}, {12, 0, 2.3f}, {5, 1, 1.5f * 1.8f}, {75, 0, 0}};
    f->state = CHARA_SKILL;
    for (const auto& r : rows) {
        f->skillId = r.id;
        f->burst = r.burst;
        f->position = CkldVector3();
        f->displacement = CkldVector3();
        f->velocity.Set(0, 0, -50);
        SkillDispatcher(f, nullptr, nullptr, 0);
        const float speed = r.brake ? 50 - 60 * r.brake * 0.017f : 50;
        EXPECT_NEAR(f->velocity.z, -speed, 1e-3) << int(r.id);
        EXPECT_NEAR(f->position.z, r.brake ? -speed * 0.017f : 0, 1e-4) << int(r.id);
        EXPECT_EQ(f->displacement.z, 0) << int(r.id);
    }
}

TEST_F(Skills, AbortReleasesWhatTheSkillHolds) {
    ASSERT_EQ(InitShots(), 1);
    kit.DefineEffect(392);
    f->state = CHARA_SKILL;
    f->alpha = 0.2f;
    f->stageDarkness = 50;
    f->skillCamera.active = 1;
    f->afterimageOn = 1;
    f->SpawnEffect(&f->position, nullptr, 0, 90, 1, 0, 0, 0, 7, 0);
    // A charge under way: its gauge is lost.
    f->skillStateFlag = 1;
    f->skillSlot = 1;
    // A fighter held with its HP gone.
    f->owner = g;
    g->owner = f;
    g->state = CHARA_HELD;
    g->hp = 0;
    g->mp = 40;
    g->escapeGauge = 0.5f;
    g->skillGauges[2] = 1;
    // A shot of the skill, a bit out on an attack, a power bit.
    f->shots[0] = CreateShot(&f->position, nullptr, 0, 0, f, g, 0xFFFF);
    ASSERT_NE(f->shots[0], nullptr);
    CShot* shot = f->shots[0];
    f->bits[0].type = 6;
    f->SetBitState(nullptr, nullptr, g, 12, 1, 1);
    EXPECT_EQ(f->powerLevel, 2);
    sent.Clear();
    EndSkill(f);
    EXPECT_EQ(f->alpha, 1);
    EXPECT_EQ(f->stageDarkness, 0);
    EXPECT_EQ(f->skillCamera.active, 0u);
    EXPECT_EQ(f->afterimageOn, 0);
    EXPECT_EQ(f->skillStateFlag, 0);
    EXPECT_EQ(f->skillGauges[1], 0);
    EXPECT_EQ(f->skillGauges[0], 1);
    EXPECT_EQ(f->GetEffectSlot(7), nullptr);
    EXPECT_EQ(f->owner.Get(), nullptr);
    EXPECT_EQ(g->owner.Get(), nullptr);
    EXPECT_EQ(g->state, CHARA_DOWN);
    EXPECT_FLOAT_EQ(g->stateTimer, 2.0f);
    EXPECT_EQ(g->mp, 0);
    EXPECT_EQ(g->escapeGauge, 0);
    EXPECT_EQ(g->skillGauges[2], 0);
    EXPECT_EQ(f->shots[0], nullptr);
    EXPECT_EQ(shot->param.lifetime, 0) << "the shot ends at its next update";
    EXPECT_EQ(f->bits[0].type, 2) << "called home";
    EXPECT_EQ(f->bits[1].type, 0) << "docked";
    EXPECT_EQ(f->bits[1].target.Get(), nullptr);
    EXPECT_EQ(f->powerLevel, 0);
    std::vector<uint8_t> bitTypes;
    for (const SentEvent& e : sent.Of(SENT_BIT))
        bitTypes.push_back(e.codes[0]);
    EXPECT_EQ(bitTypes, (std::vector<uint8_t>{2, 0}));
    // A held fighter with HP left simply goes free; shots of a protected skill live on.
    f->owner = g;
    g->owner = f;
    g->state = CHARA_HELD;
    g->hp = 100;
    f->state = CHARA_PROTECTED_SKILL;
    f->shots[1] = CreateShot(&f->position, nullptr, 0, 0, f, g, 0xFFFF);
    EndSkill(f);
    EXPECT_EQ(g->state, CHARA_FREE);
    EXPECT_NE(f->shots[1], nullptr);
    EXPECT_NE(f->shots[1]->param.lifetime, 0);
    // Safe with nothing running.
    EndSkill(g);
}

// A routine that ends while its fighter is faded out or still holds someone: the fighter is
// shown again and the held fighter goes free and is shown again too (one with no HP left goes
// down), whether the routine counted its end or not.
TEST_F(Skills, RoutineEndLetsGoAndShows) {
    const struct {
        const char* name;
        float heldHp;
        uint8_t heldState; // the held fighter's state afterwards
    } rows[] = {{"held with HP left", 100, CHARA_FREE}, {"held with no HP left", 0, CHARA_DOWN}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        RoutineResult = 1;
        f->state = CHARA_SKILL;
        f->skillId = 5;
        f->alpha = 0;
        f->owner = g;
        g->owner = f;
        g->state = CHARA_HELD;
        g->alpha = 0;
        g->hp = r.heldHp;
        EXPECT_EQ(SkillDispatcher(f, nullptr, nullptr, 0), 1u);
        EXPECT_EQ(f->alpha, 1);
        EXPECT_EQ(f->owner.Get(), nullptr);
        EXPECT_EQ(g->owner.Get(), nullptr);
        EXPECT_EQ(g->state, r.heldState);
        EXPECT_EQ(g->alpha, 1);
    }
    // A routine that goes on changes nothing.
    RoutineResult = 0;
    f->alpha = 0.5f;
    f->owner = g;
    g->owner = f;
    g->state = CHARA_HELD;
    EXPECT_EQ(SkillDispatcher(f, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(f->alpha, 0.5f);
    EXPECT_EQ(g->owner.Get(), f);
}
