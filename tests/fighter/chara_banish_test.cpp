// The banish move: its start and price, the fade out, the landing beside the target at the
// move's angle from the target's facing (facing it), the call and the fade back in.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>

namespace {
struct Banish : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        kit.DefineEffect(6);
        f = kit.Fighter(1);
        t = kit.Fighter(2, 1);
        t->position.Set(10, 0, -40);
        f->mp = 100;
    }
};
} // namespace

TEST_F(Banish, StartNeedsMpAndATarget) {
    const struct {
        const char* row;
        float mp;
        bool target;
        uint32_t locks;
        uint32_t result;
    } rows[] = {{"start", 10, true, 0, 1},
                {"below its price", 9.9f, true, 0, 0},
                {"no target", 100, false, 0, 0},
                {"locked", 100, true, LOCK_BANISH_MOVE, 0}};
    for (const auto& r : rows) {
        f->state = CHARA_FREE;
        f->mp = r.mp;
        f->target = r.target ? t : nullptr;
        f->actionLocks = r.locks;
        sent.Clear();
        EXPECT_EQ(f->StartBanishMove(45), r.result) << r.row;
        EXPECT_EQ(f->state, r.result ? CHARA_BANISH_MOVE : CHARA_FREE) << r.row;
        EXPECT_FLOAT_EQ(f->mp, r.result ? r.mp - 10 : r.mp) << r.row;
        EXPECT_EQ(sent.Count(SENT_EFFECT), r.result ? 1u : 0u) << r.row;
        if (r.result) {
            EXPECT_EQ(f->dashAngle, 45) << r.row;
        }
    }
}

// Out in 1/8 s, in at the landing spot in 1/10 s; angle 0 lands behind the target.
TEST_F(Banish, FadesOutLandsBehindAndFadesIn) {
    t->facing.y = 90;
    f->target = t;
    ASSERT_EQ(f->StartBanishMove(0), 1u);
    int frames = 0;
    while (UpdateFadeTimer(f, nullptr, 2.0f) == 0 && frames < 100)
        ++frames;
    ++frames;
    EXPECT_EQ(frames, 8 + 6);
    // Behind: the target faces -x (yaw 90), so behind it is +x, radii 2 + 2 and the gap apart.
    ExpectNear(f->position, V(10 + 6, 0, -40), 1e-4f);
    const CkldVector3 toTarget = t->position - f->position;
    EXPECT_NEAR(f->facing.y, 90, 1e-3) << "facing the target";
    EXPECT_LT(toTarget.x, 0);
    EXPECT_EQ(f->alpha, 1);
    EXPECT_EQ(f->dashAngle, -1);
    const std::vector<SentEvent> voices = sent.Of(SENT_VOICE);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].id, 12);
}

TEST_F(Banish, LandingByAngle) {
    const struct { float angle, x, z; } rows[] = {{0, 0, 6}, {180, 0, -6}, {90, 6, 0}, {270, -6, 0}};
    for (const auto& r : rows) {
        t->position.Set(0, 0, 0);
        t->facing.y = 0;
        f->dashAngle = r.angle;
        f->BanishMoveTo(t, 2.0f);
        ExpectNear(f->position, V(r.x, 0, r.z), 1e-4f);
        CkldMatrix turn;
        turn.SetRotationY(f->facing.y);
        const CkldVector3 forward = CkldVector3::Make(0, 0, -1).Transformed(turn);
        const CkldVector3 toTarget = (t->position - f->position).Normalized();
        EXPECT_LT(forward.AngleTo(&toTarget), 0.2f) << r.angle;
    }
}

// A banish move whose target is gone only fades back in.
TEST_F(Banish, WithoutATargetItFadesBackIn) {
    f->target = t;
    ASSERT_EQ(f->StartBanishMove(0), 1u);
    UpdateFadeTimer(f, nullptr, 2.0f);
    EXPECT_LT(f->alpha, 1);
    f->target = nullptr;
    int frames = 1;
    while (UpdateFadeTimer(f, nullptr, 2.0f) == 0 && frames < 100)
        ++frames;
    EXPECT_LE(frames, 2);
    EXPECT_EQ(f->alpha, 1);
    EXPECT_EQ(f->position.x, 0);
}
