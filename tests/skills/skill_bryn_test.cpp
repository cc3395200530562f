// Bryn's skills in a battle on the sample data: the bullets by charge, the charged shot's
// strength, the form change by the character's type byte, the fixed-length beam and the final
// skill's catch and combo.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <gtest/gtest.h>

namespace {
const uint32_t kBryn = 1, kBrynOtherForm = 16;
struct BrynSkills : SkillBattle {};

float Angle(const CkldVector3& a, const CkldVector3& b) {
    return a.AngleTo(&b);
}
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

// The final skill: the catching shot at the target (straight ahead without one); a miss ends
// uncounted with the circle vanishing; a catch near at hand goes straight into the combo, one
// far off dashes in and raises the circle again first; the combo loads its fourth cartridge,
// the last strike explodes at the caught fighter and knocks it away; a hold lost in the combo
// ends the skill uncounted.
TEST_F(BrynSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        float distance;
        bool loseHold; // the held fighter let go in the combo
        bool caught;
        bool dash;
    } rows[] = {
        {"no target", OPPONENT_NONE, 0, false, false, false},
        {"caught near", OPPONENT_STANDING, 40, false, true, false},
        {"caught far", OPPONENT_STANDING, 120, false, true, true},
        {"hold lost in the combo", OPPONENT_STANDING, 40, true, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        BeginBattle(kBryn, r.against);
        CChara* f = user;
        CChara* t = opponent;
        if (t) PlaceAhead(f, t, r.distance);
        const float targetHp = t ? t->hp : 0;
        bool dashed = false, inCombo = false, secondForm = true;
        size_t openingCartridges = 0;
        float comboStart = 0, seconds = 0;
        eachFrame = [&] {
            seconds += 0.017f;
            dashed |= f->skillPhase == 2 || f->skillPhase == 3;
            if (f->skillPhase >= 1) secondForm &= f->weapon == 2 || f->state == CHARA_FREE;
            if (f->skillPhase == 0) openingCartridges = size_t(f->skillCounter);
            if (f->skillPhase == 4 && !inCombo) {
                inCombo = true;
                comboStart = seconds;
            }
            if (r.loseHold && f->skillPhase == 4 && seconds - comboStart > 1) BreakHold(f);
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 30);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_TRUE(secondForm) << "the second weapon form from the opening on";
        const std::vector<SentEvent> catches = ShotsBy(f, 27);
        ASSERT_EQ(catches.size(), 1u);
        // A cartridge each time the weapon is back at rest in the opening, three at most, and
        // one more in the combo.
        EXPECT_GE(openingCartridges, 1u);
        EXPECT_LE(openingCartridges, 3u);
        EXPECT_EQ(CountOf(run.effects, 146), openingCartridges + (r.caught && !r.loseHold));
        EXPECT_EQ(CountOf(run.effects, 160), 1u) << "the aura";
        if (!r.caught) {
            EXPECT_LT(Angle(catches[0].direction, Forward(f)), 0.01f);
            EXPECT_LE(run.seconds, 1.2f - 0.6f + 3.0f + 0.1f);
            EXPECT_EQ(CountOf(run.effects, 142), 1u) << "the circle vanishes";
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 0u);
            EXPECT_EQ(CountOf(run.effects, 162), 0u);
            continue;
        }
        EXPECT_EQ(catches[0].target, t->GetFighterIndex());
        EXPECT_EQ(dashed, r.dash);
        EXPECT_EQ(CountOf(run.effects, 140), r.dash ? 2u : 1u) << "the circle rises again after the dash";
        EXPECT_GE(CountOf(run.effects, 162), 2u) << "the marks on the caught fighter";
        EXPECT_EQ(CountBy(f, SENT_SOUND, 60), 1u) << "the strike starts";
        if (r.loseHold) {
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 0u);
            EXPECT_TRUE(ShotsBy(f, 131).empty());
            EXPECT_EQ(CleanEnd(f), "");
            continue;
        }
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 1u);
        const std::vector<SentEvent> blasts = ShotsBy(f, 131);
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(blasts[0].value, 200);
        EXPECT_EQ(CountOf(run.effects, 10), 1u) << "the first impact";
        EXPECT_GE(CountOf(run.effects, 36), 20u) << "impacts every 0.08 s for 2 s";
        EXPECT_EQ(CountOf(run.effects, 142), r.dash ? 2u : 1u);
        EXPECT_LT(t->hp, targetHp);
        EXPECT_EQ(t->state, CHARA_BLOWN_AWAY);
        EXPECT_EQ(f->weaponAnim, 0);
        EXPECT_GT(run.darkness, 0);
        EXPECT_EQ(CleanEnd(f), "");
    }
}
