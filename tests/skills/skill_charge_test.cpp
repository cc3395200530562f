// The charge of a held skill: it fills at the slot's rate only while held, reaches exactly 1
// once, flashes once, and the release test that follows it.
#include "skills/skill_charge.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
struct SkillCharge : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        kit.DefineEffect(44, 0.5f);
    }
};
} // namespace

TEST_F(SkillCharge, FillsOnceToExactlyOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float rate;
        uint8_t held;
        uint8_t slot;
        uint32_t ms, frames;
        float charge;  // afterwards
        int fullFrame; // the frame ChargeStep answered true, -1 never
    } rows[] = {
        {"held at 1 per second", 1.0f, 1, 0, 100, 15, 1.0f, 9},
        {"held at 2.5 per second", 2.5f, 1, 1, 17, 40, 1.0f, 23},
        {"one long frame overfills", 1.0f, 1, 2, 1500, 3, 1.0f, 0},
        {"not held", 1.0f, 0, 0, 100, 20, 0.0f, -1},
        {"half way", 0.25f, 1, 0, 100, 20, 0.5f, -1},
        {"a rate of 0", 0.0f, 1, 0, 100, 20, 0.0f, -1},
        {"a negative rate", -3.0f, 1, 0, 100, 20, 0.0f, -1},
        {"a rate that is no number", nan, 1, 0, 100, 20, 0.0f, -1},
        {"a slot of the second table", 1.0f, 1, 3, 100, 20, 0.0f, -1},
    };
    for (const auto& r : rows) {
        sent.Clear();
        CChara* f = kit.Fighter();
        if (r.slot < 3) f->skillTableA[r.slot].chargeRate = r.rate;
        f->skillSlot = r.slot;
        f->skillStateFlag = r.held;
        SetFrameTime(r.ms);
        int fullFrame = -1;
        for (uint32_t i = 0; i < r.frames; ++i)
            if (ChargeStep(f)) {
                EXPECT_EQ(fullFrame, -1) << r.name << ": filled twice";
                fullFrame = int(i);
            }
        if (r.charge >= 1)
            EXPECT_EQ(f->skillMeter, 1.0f) << r.name; // exactly
        else
            EXPECT_NEAR(f->skillMeter, r.charge, 1e-5) << r.name;
        EXPECT_EQ(fullFrame, r.fullFrame) << r.name;
        EXPECT_EQ(sent.Count(SENT_EFFECT), r.fullFrame >= 0 ? 1u : 0u) << r.name;
        EXPECT_EQ(IsFullyCharged(f), r.charge >= 1) << r.name;
    }
    SetFrameTime(17);
}

// Held: nothing yet. Let go short of a full charge: the voice stops and the skill ends. Let go
// at exactly 1: the attack goes on.
TEST_F(SkillCharge, ReleaseTest) {
    const struct {
        uint8_t state;
        float charge;
        SkillRelease result;
    } rows[] = {
        {CHARA_FREE, 0.5f, RELEASE_HELD},   {CHARA_FREE, 1.0f, RELEASE_HELD},
        {CHARA_SKILL, 0.0f, RELEASE_SHORT}, {CHARA_SKILL, 0.99f, RELEASE_SHORT},
        {CHARA_SKILL, 1.0f, RELEASE_FULL},
    };
    for (const auto& r : rows) {
        sent.Clear();
        CChara* f = kit.Fighter();
        f->PlayVoice(3);
        f->state = r.state;
        f->skillMeter = r.charge;
        EXPECT_EQ(ReleaseTest(f), r.result) << int(r.state) << " " << r.charge;
        EXPECT_EQ(sent.Count(SENT_VOICE_STOP), r.result == RELEASE_SHORT ? 1u : 0u) << r.charge;
    }
}
