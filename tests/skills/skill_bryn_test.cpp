// Bryn's skills in a battle on the sample data: the bullets by charge, the charged shot's
// strength, the form change by the character's type byte, and the fixed-length beam.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <gtest/gtest.h>

namespace {
const uint32_t kBryn = 1, kBrynOtherForm = 16;
struct BrynSkills : SkillBattle {};
} // namespace

// 8 bullets below a full charge, 16 at exactly full: each leaves from where its bullet waited,
// forward, aimed at the target, held in shot pointer slot - 5.
TEST_F(BrynSkills, BulletsByCharge) {
    const struct {
        float hold;
        SkillOpponent against;
        size_t bullets;
    } rows[] = {{0, OPPONENT_STANDING, 8},
                {0.6f, OPPONENT_STANDING, 8},
                {1.3f, OPPONENT_STANDING, 16},
                {0, OPPONENT_NONE, 8}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hold);
        BeginBattle(kBryn, r.against);
        CChara* f = user;
        size_t held = 0;
        eachFrame = [&] {
            if (f->skillPhase != 2 || held) return;
            for (uint8_t k = 1; k <= 16; ++k)
                held += f->shots[k] != nullptr;
        };
        const SkillRun run = RunSkill(f, {0, 0, r.hold}, 8);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(f);
        ASSERT_GE(shots.size(), r.bullets);
        const CkldVector3 forward = Forward(f);
        for (size_t k = 0; k < r.bullets; ++k) {
            EXPECT_EQ(shots[k].codes[0], 24);
            EXPECT_LT(shots[k].direction.AngleTo(&forward), 0.01f);
            EXPECT_EQ(shots[k].target, opponent ? opponent->GetFighterIndex() : 0xFF);
            EXPECT_GT((shots[k].position - f->position).Length(), f->radius) << "beside the fighter";
        }
        EXPECT_EQ(held, r.bullets);
        EXPECT_EQ(CountOf(run.effects, 148), r.bullets);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
    }
}

// The shot's strength is the charge; at charge 0 it still fires.
TEST_F(BrynSkills, ChargedShotStrength) {
    const struct { float hold, strength; } rows[] = {{0, 0}, {0.6f, 0.49f}, {1.5f, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hold);
        BeginBattle(kBryn, OPPONENT_STANDING);
        const SkillRun run = RunSkill(user, {0, 1, r.hold}, 8);
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(user);
        ASSERT_GE(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 25);
        EXPECT_NEAR(shots[0].value, r.strength, 0.02f);
        EXPECT_EQ(user->stats.counters[SKILL_DONE_SECOND], 1u);
    }
}

// The change goes from the form of a typed character to record 16 with voice 28, and from an
// untyped one back to record 1 without it; it takes 1.4 s.
TEST_F(BrynSkills, FormChangeByTypeByte) {
    const struct {
        uint32_t record;
        uint8_t form;
        size_t voices;
    } rows[] = {{kBryn, kBrynOtherForm, 1}, {kBrynOtherForm, kBryn, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.record);
        BeginBattle(r.record, OPPONENT_STANDING);
        user->skillTableA[2].routineId = 27; // the other form's own slot stands in for its skill
        const SkillRun run = RunSkill(user, {0, 2, 0}, 4);
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, 1.4f, 0.05f);
        EXPECT_EQ(user->formId, r.form);
        size_t voices = 0;
        for (const SentEvent& e : sent.Of(SENT_VOICE))
            voices += e.id == 28;
        EXPECT_EQ(voices, r.voices);
        EXPECT_EQ(CountOf(run.effects, 152), 1u);
        EXPECT_EQ(user->stats.counters[SKILL_DONE_THIRD], 1u);
    }
}

// 5.2 s of charge whatever the button does, the release motion, 2.2 s of beam from point 3
// with the stage quaking, 1 s of closing.
TEST_F(BrynSkills, BeamTakesItsFixedTime) {
    for (SkillOpponent against : {OPPONENT_GUARDING, OPPONENT_NONE}) {
        SCOPED_TRACE(int(against));
        BeginBattle(kBryn, against);
        const SkillRun run = RunSkill(user, {1, 0, 0}, 14);
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, 5.2f + 2.2f + 1.0f, 0.1f);
        const std::vector<SentEvent> shots = ShotsBy(user);
        ASSERT_GE(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 26);
        EXPECT_NEAR(run.shotTimes[0], 5.2f, 0.05f);
        if (!opponent) {
            const CkldVector3 forward = Forward(user);
            EXPECT_LT(shots[0].direction.AngleTo(&forward), 0.01f);
        }
        EXPECT_GE(run.quake, 0.1f);
        EXPECT_EQ(user->stats.counters[SKILL_DONE_FOURTH], 1u);
    }
}
