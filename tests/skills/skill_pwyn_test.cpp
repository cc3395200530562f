// Pwyn's skills in a battle on the sample data: the three that act only fully charged (let go
// short they end at once with nothing fired), with their shots, flash and pulses; the summoning
// with its shot behind the fighter and its quake; the final skill caught, missed and with its
// hold lost.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_catch.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
const uint32_t kPwyn = 17;
const float kFrame = 0.017f;

using PwynSkills = CharacterSkills<kPwyn>;
} // namespace

// The charged three: held 0.6 s (below a full charge) they end as they are let go, the hold
// voice stopped, nothing fired or counted; held 1.5 s the flash shows once, the pulses go on
// every 0.15 s while held, the release voice plays and the skill's shot leaves.
TEST_F(PwynSkills, ChargedSkillsActOnlyFull) {
    const struct {
        const char* name;
        uint8_t slot;
        SkillOpponent against;
        float hold;
        uint8_t holdVoice, releaseVoice;
        size_t shots;
        uint8_t shot;
        bool targeted;
        uint8_t counter;
    } rows[] = {
        {"shot, short", 0, OPPONENT_STANDING, 0.6f, 23, 24, 0, 0, false, SKILL_DONE_FIRST},
        {"shot, full", 0, OPPONENT_STANDING, 1.5f, 23, 24, 1, 71, true, SKILL_DONE_FIRST},
        {"shot, full, no target", 0, OPPONENT_NONE, 1.5f, 23, 24, 1, 71, false, SKILL_DONE_FIRST},
        {"beam, short", 1, OPPONENT_STANDING, 0.6f, 25, 26, 0, 0, false, SKILL_DONE_SECOND},
        {"beam, full", 1, OPPONENT_GUARDING, 1.5f, 25, 26, 1, 72, false, SKILL_DONE_SECOND},
        {"strike, short", 2, OPPONENT_STANDING, 0.6f, 27, 28, 0, 0, false, SKILL_DONE_THIRD},
        {"strike, full", 2, OPPONENT_STANDING, 1.5f, 27, 28, 1, 73, false, SKILL_DONE_THIRD},
        {"strike, full, no target", 2, OPPONENT_NONE, 1.5f, 27, 28, 0, 0, false, SKILL_DONE_THIRD},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 60);
        const SkillRun run = RunSkill(f, {0, r.slot, r.hold}, 10);
        ASSERT_TRUE(run.ended);
        const bool full = r.hold >= 1.25f;
        // (A shot that lands may leave one of its own.)
        const std::vector<SentEvent> shots = r.shot ? ShotsBy(f, r.shot) : ShotsBy(f);
        ASSERT_EQ(shots.size(), r.shots);
        EXPECT_EQ(CountBy(f, SENT_VOICE, r.holdVoice), 1u);
        EXPECT_EQ(CountBy(f, SENT_VOICE, r.releaseVoice), full ? 1u : 0u);
        EXPECT_EQ(CountOf(run.effects, 44), full ? 1u : 0u) << "the full-charge flash";
        // A pulse every 0.15 s (9 frames) while held, and on the release frame.
        EXPECT_GE(CountOf(run.effects, 20), size_t(r.hold / (9 * kFrame)));
        if (full) {
            EXPECT_EQ(f->stats.counters[r.counter], 1u);
        } else {
            EXPECT_EQ(f->stats.counters[r.counter], 0u);
            EXPECT_NEAR(run.seconds, r.hold, 2 * kFrame) << "ends as it is let go";
            EXPECT_GE(sent.Count(SENT_VOICE_STOP), 1u);
        }
        if (!shots.empty()) {
            EXPECT_EQ(shots[0].codes[0], r.shot);
            EXPECT_EQ(shots[0].target, r.targeted ? t->GetFighterIndex() : 0xFF);
        }
        if (r.shot == 73) {
            EXPECT_LT((shots[0].position - t->position).Length(), 30.0f) << "placed on the target";
        }
        if (r.shot == 72) {
            EXPECT_NEAR(run.quake, 0.08f, 1e-4);
        }
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The summoning: its shot from 45 behind and 16 to the left of the fighter along the forward,
// aimed at the target; the quake; the three voices; 16.2 s in all.
TEST_F(PwynSkills, Summoning) {
    for (SkillOpponent against : {OPPONENT_STANDING, OPPONENT_NONE}) {
        SCOPED_TRACE(int(against));
        Begin(against);
        CkldVector3 expected;
        bool seen = false;
        eachFrame = [&] {
            if (seen || !f->shots[0]) return;
            expected = TurnedByFacing(f, CkldVector3::Make(-16, 0, 45));
            seen = true;
        };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 20);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, 2.0f + 3.6f + 4.6f + 6.0f, 0.1f);
        const std::vector<SentEvent> shots = ShotsBy(f);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 74);
        EXPECT_EQ(shots[0].target, t ? t->GetFighterIndex() : 0xFF);
        EXPECT_LT((shots[0].position - f->position - expected).Length(), 0.5f);
        EXPECT_NEAR(run.quake, 0.2f, 1e-4);
        for (uint8_t line : {29, 30, 31})
            EXPECT_EQ(CountBy(f, SENT_VOICE, line), 1u) << int(line);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The final skill: a catch is reached at contact distance, held, beaten every 0.2 s of the
// 6.6 s barrage without damage (the flourish on blows 1, 4, 7...) and hit for real; a miss
// ends with the catching shot or 3 s after it; a hold lost in the barrage ends at once; only the
// full run counts.
TEST_F(PwynSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        bool loseHold;
        bool counted;
    } rows[] = {
        {"nothing caught", OPPONENT_NONE, false, false},
        {"caught", OPPONENT_STANDING, false, true},
        {"hold lost in the barrage", OPPONENT_STANDING, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 30);
        const float hp = t ? t->hp : 0;
        uint8_t deepest = 0, combo = 0;
        float wait = 0, contact = -1, hpBeforeLast = 0;
        std::vector<uint8_t> comboAtBlows;
        bool protectedInBarrage = true;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (f->skillPhase == 1) wait += kFrame;
            if (f->skillPhase == 3 && t && contact < 0) contact = (t->position - f->position).Length();
            if (f->skillPhase == 4 && t && f->owner && f->phaseTimer > 0) {
                protectedInBarrage = protectedInBarrage && f->state == CHARA_PROTECTED_SKILL;
                if (f->hitCount != combo) {
                    combo = f->hitCount;
                    comboAtBlows.push_back(combo);
                }
                hpBeforeLast = t->hp;
                if (r.loseHold && f->phaseTimer < 3) BreakHold(f);
            }
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 25);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        EXPECT_EQ(CountOf(run.effects, 32), 1u) << "the flash when the stage is dark";
        EXPECT_EQ(f->owner.Get(), nullptr);
        if (!t) {
            EXPECT_EQ(deepest, 1);
            EXPECT_LE(wait, 3.0f + 2 * kFrame);
            continue;
        }
        ASSERT_GE(deepest, 4);
        EXPECT_NEAR(contact, t->radius + f->radius + 0.1f, 0.05f);
        EXPECT_TRUE(protectedInBarrage);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_NE(t->state, CHARA_HELD);
        if (r.loseHold) {
            EXPECT_EQ(t->hp, hp);
            continue;
        }
        // One blow each 0.2 s (12 frames) of the 6.6 s, none of them hurting.
        ASSERT_GE(comboAtBlows.size(), size_t(6.6f / (12 * kFrame)) - 1);
        ASSERT_LE(comboAtBlows.size(), size_t(6.6f / (12 * kFrame)) + 1);
        for (size_t i = 0; i < comboAtBlows.size(); ++i)
            EXPECT_EQ(comboAtBlows[i], i + 1);
        EXPECT_EQ(CountOf(run.effects, 279), (comboAtBlows.size() + 2) / 3);
        EXPECT_EQ(hpBeforeLast, hp);
        EXPECT_LT(t->hp, hp) << "the heavy blow";
        EXPECT_EQ(run.shots.back(), 131);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The final skill's dash at a long frame, its held fighter at a distance that each step
// overshoots (so that it would swing about it for good): it arrives at the rushes' time
// limit all the same, at contact distance.
TEST_F(PwynSkills, TheFinalDashArrivesWhateverTheFrame) {
    Begin(OPPONENT_STANDING);
    PlaceAhead(f, t, 30);
    bool dashed = false;
    float seconds = 0;
    uint8_t after = 0;
    eachFrame = [&] {
        if (dashed || f->skillPhase != 2 || !f->owner) return;
        dashed = true;
        const float contact = t->radius + f->radius + 0.1f;
        const uint32_t ms = uint32_t(std::ceil(2.5f * contact / f->dashSpeed * 1000));
        ASSERT_LE(ms, 300u) << "a frame long enough to overshoot";
        SetFrameTime(ms);
        const float step = f->dashSpeed * GetFrameSeconds();
        t->position = f->position + FlatForward(f) * (step * 0.45f);
        for (int k = 0; k < 1000 && f->skillPhase == 2 && seconds < 30; ++k) {
            f->RunState(nullptr, nullptr, 0);
            seconds += GetFrameSeconds();
        }
        after = f->skillPhase;
        EXPECT_NEAR((t->position - f->position).Length(), contact, 0.05f);
        SetFrameTime(17);
    };
    const SkillRun run = RunSkill(f, {1, 1, 0}, 40);
    eachFrame = nullptr;
    ASSERT_TRUE(dashed);
    EXPECT_EQ(after, 3) << "still dashing after " << seconds << " s";
    EXPECT_LE(seconds, SKILL_RUSH_LIMIT + 0.25f);
    EXPECT_TRUE(run.ended);
}
