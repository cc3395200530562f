// The guard counter: its flash after a short wind-up at any frame length, the shot counter's
// burst and end, and the melee rush's approach once it has vanished.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>

namespace {
struct GuardCounter : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        kit.DefineEffect(6);
        kit.DefineEffect(312);
        f = kit.Fighter(1, 0);
        t = kit.Fighter(2, 1);
        t->position = V(0, 0, -20);
        Start();
    }
    void TearDown() override { SetFrameTime(17); }
    void Start() {
        f->state = CHARA_GUARD_COUNTER;
        f->stateTimer = 0;
        f->target = t;
        f->counterShooting = 0;
        f->shotCooldown = 0;
        f->dashAngle = 0;
        f->request = REQUEST_NONE;
        f->position = V(0, 0, 0);
        sent.Clear();
    }
    size_t EffectsOf(uint16_t id) const {
        size_t n = 0;
        for (const SentEvent& e : sent.Of(SENT_EFFECT))
            n += e.id == id;
        return n;
    }
};
} // namespace

TEST_F(GuardCounter, TheFlashComesOnceAfterTheWindUp) {
    for (uint32_t ms : {1u, 17u, 34u, 150u, 500u}) {
        Start();
        SetFrameTime(ms);
        uint32_t elapsed = 0;
        while (f->stateTimer <= 0.15f && elapsed < 1000) {
            EXPECT_EQ(UpdateGuardState(f, nullptr), 0u) << ms;
            elapsed += ms;
        }
        EXPECT_GE(elapsed, 150u) << ms;
        EXPECT_EQ(EffectsOf(6), 1u) << ms;
        EXPECT_EQ(f->motion, f->motionTable[MOTION_BANISH]) << ms;
    }
}

TEST_F(GuardCounter, TheShotCounterFiresThenEndsWhenItHasCooledDown) {
    f->charaType = 2;
    f->shotMotionMode = 0;
    f->shotInterval = 0.3f;
    f->shotLead = 0.1f;
    f->stateTimer = 1; // past the wind-up
    // The vanish is over: it takes its shot stance.
    f->dashAngle = -1;
    EXPECT_EQ(UpdateGuardState(f, nullptr), 0u);
    EXPECT_EQ(f->motion, f->motionTable[MOTION_SHOT_FIRST]);
    f->counterShooting = 1;
    sent.Clear();
    // Not yet near the end of the motion: it waits; then it fires once.
    f->motionTime = 0;
    EXPECT_EQ(UpdateGuardState(f, nullptr), 0u);
    EXPECT_EQ(sent.Count(SENT_VOICE), 0u);
    f->motionTime = f->GetMotionLength() - 0.05f;
    EXPECT_EQ(UpdateGuardState(f, nullptr), 0u);
    std::vector<SentEvent> v = sent.Of(SENT_VOICE);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].id, 22);
    std::vector<SentEvent> s = sent.Of(SENT_SOUND);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].id, 24);
    EXPECT_EQ(f->motion, f->motionTable[MOTION_SHOT_FOLLOW]);
    EXPECT_FLOAT_EQ(f->shotCooldown, 0.3f);
    // The cooldown runs out (1.5 times as fast in the burst): over.
    f->burst = 1;
    f->effectTimer = 0.2f; // a spark is due within three frames
    uint32_t frames = 0, done = 0;
    SetFrameTime(17);
    while (!done && frames < 100) {
        f->motionTime = 0;
        done = UpdateGuardState(f, nullptr);
        ++frames;
    }
    EXPECT_EQ(done, 1u);
    EXPECT_NEAR(frames * 0.017f, 0.2f, 0.02f);
    // Sparks on the body every 0.24 s.
    EXPECT_EQ(EffectsOf(312), 1u);
    // Without a target it ends at the moment it would fire.
    Start();
    f->charaType = 2;
    f->stateTimer = 1;
    f->counterShooting = 1;
    f->target = nullptr;
    f->motionTime = f->GetMotionLength();
    EXPECT_EQ(UpdateGuardState(f, nullptr), 1u);
}

// The shot counter's volley by its motion mode and form: mode 0 fires from muzzle 0 and plays
// its follow-up motion, the other modes from muzzle (shot count mod 2) in the motion they are in
// (mode 2 only once its first motion has played); form 11 first fires three more from muzzle 0.
// Every shot is of the type after the character's shot type, aimed at the target.
TEST_F(GuardCounter, TheShotCounterVolleyByModeAndForm) {
    ASSERT_EQ(InitShots(), 1);
    const struct {
        const char* row;
        uint8_t mode, form, shotCount;
        std::vector<uint8_t> muzzles; // of the shots in order
        uint8_t motionAfter;
    } rows[] = {
        {"mode 0", 0, 0, 1, {0}, MOTION_SHOT_FOLLOW},
        {"mode 1, an even count", 1, 0, 2, {0}, MOTION_SHOT_FIRST},
        {"mode 1, an odd count", 1, 0, 3, {1}, MOTION_SHOT_FIRST},
        {"mode 2", 2, 0, 1, {1}, MOTION_SHOT_FOLLOW},
        {"form 11, mode 0", 0, 11, 0, {0, 0, 0, 0}, MOTION_SHOT_FOLLOW},
        {"form 11, mode 1", 1, 11, 1, {0, 0, 0, 1}, MOTION_SHOT_FIRST},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        Start();
        ClearShots();
        f->charaType = 2;
        f->shotType = 6;
        f->shotMotionMode = r.mode;
        f->formId = r.form;
        f->shotCount = r.shotCount;
        f->shotInterval = 0.3f;
        f->shotLead = 0.1f;
        f->stateTimer = 1; // past the wind-up
        f->counterShooting = 1;
        f->attachPointPositions[0] = V(1, 2, 3);
        f->attachPointPositions[1] = V(-1, 2, 3);
        f->SetMotion(f->motionTable[MOTION_SHOT_FIRST], 0, 1);
        if (r.mode == 2) {
            // Its first motion plays to its end before it fires.
            f->motionTime = f->GetMotionLength() - 0.05f;
            EXPECT_EQ(UpdateGuardState(f, nullptr), 0u);
            EXPECT_EQ(sent.Count(SENT_SHOT_CREATE), 0u);
            f->motionTime = f->GetMotionLength();
            EXPECT_EQ(UpdateGuardState(f, nullptr), 0u);
            EXPECT_EQ(f->motion, f->motionTable[MOTION_SHOT_FOLLOW]);
            EXPECT_EQ(sent.Count(SENT_SHOT_CREATE), 0u);
        }
        f->motionTime = f->GetMotionLength() - 0.05f;
        EXPECT_EQ(UpdateGuardState(f, nullptr), 0u);
        const std::vector<SentEvent> shots = sent.Of(SENT_SHOT_CREATE);
        ASSERT_EQ(shots.size(), r.muzzles.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_EQ(shots[i].codes[0], 7) << "shot " << i;
            EXPECT_EQ(shots[i].target, t->GetFighterIndex()) << "shot " << i;
            ExpectNear(shots[i].position, f->attachPointPositions[r.muzzles[i]]);
        }
        const std::vector<SentEvent> sounds = sent.Of(SENT_SOUND);
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].id, 24);
        ExpectNear(sounds[0].position, f->attachPointPositions[r.muzzles.back()]);
        EXPECT_EQ(f->motion, f->motionTable[r.motionAfter]);
        EXPECT_EQ(sent.Count(SENT_VOICE, 22), 1u);
    }
    ClearShots();
    ReleaseShots();
}

TEST_F(GuardCounter, TheMeleeRushClosesOnTheTargetOnceVanished) {
    f->charaType = 0;
    f->dashSpeed = 60;
    f->stateTimer = 1;
    f->dashAngle = -1; // vanished
    f->meleeSlot = 10;
    SetFrameTime(100);
    UpdateGuardState(f, nullptr);
    EXPECT_EQ(f->request, REQUEST_FINISHER_61);
    EXPECT_EQ(f->motion, f->motionTable[MOTION_FINISHER_61]);
    ExpectNear(f->position, V(0, 0, -60 * 0.5f * 0.1f), 1e-4f);
    // The dash slot closes at full speed.
    f->position = V(0, 0, 0);
    f->meleeSlot = 13;
    UpdateGuardState(f, nullptr);
    ExpectNear(f->position, V(0, 0, -60 * 0.1f), 1e-4f);
    // Before the vanish it only waits for it.
    f->position = V(0, 0, 0);
    f->dashAngle = 0;
    f->request = REQUEST_NONE;
    UpdateGuardState(f, nullptr);
    ExpectNear(f->position, V(0, 0, 0));
    EXPECT_EQ(f->request, REQUEST_NONE);
}
