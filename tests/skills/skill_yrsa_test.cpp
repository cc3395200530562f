// Yrsa's skills in a battle on the sample data: the three that act only fully charged (let go
// short they end at once with nothing fired), the blast's staggered charge effects, the long
// incantation and its storm, and the final skill caught, missed and with the hold lost.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const uint32_t kYrsa = 5;
const float kFrame = 0.017f;

using YrsaSkills = CharacterSkills<kYrsa>;
} // namespace

// Each charged skill held to a full charge acts and counts; let go at 0.95 of a charge it
// ends at once, its voice stopped, nothing fired and nothing counted. The full-charge flash
// comes once, and the pulses go on while the skill is held.
TEST_F(YrsaSkills, ChargedSkillsActOnlyFullyCharged) {
    const struct {
        const char* name;
        uint8_t slot;
        float hold;
        uint8_t shot; // 0: none
        uint8_t counter;
        uint8_t holdVoice;
    } rows[] = {
        {"aimed shot, full", 0, 1.5f, 54, SKILL_DONE_FIRST, 23},
        {"aimed shot, short", 0, 1.2f, 0, SKILL_DONE_FIRST, 23},
        {"blast, full", 1, 1.5f, 55, SKILL_DONE_SECOND, 26},
        {"blast, short", 1, 1.2f, 0, SKILL_DONE_SECOND, 26},
        {"close strike, full", 2, 1.5f, 0, SKILL_DONE_THIRD, 28},
        {"close strike, short", 2, 1.2f, 0, SKILL_DONE_THIRD, 28},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        PlaceAhead(f, t, 5);
        const float hp = t->hp;
        float meter = 0;
        float lowest = hp; // the training rules fill the gauges again afterwards
        eachFrame = [&] {
            meter = std::max(meter, f->skillMeter);
            lowest = std::min(lowest, t->hp);
        };
        const SkillRun run = RunSkill(f, {0, r.slot, r.hold}, 8);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const bool full = meter >= 1;
        EXPECT_EQ(full, r.hold >= 1.5f) << "charge " << meter;
        EXPECT_EQ(sent.Count(SENT_VOICE, r.holdVoice), 1u) << "the hold voice once";
        EXPECT_EQ(CountOf(run.effects, 44), full ? 1u : 0u) << "the full-charge flash";
        EXPECT_GE(CountOf(run.effects, r.slot == 2 ? 20 : 19), size_t(r.hold / 0.15f) - 1) << "the pulses";
        EXPECT_EQ(f->stats.counters[r.counter], full ? 1u : 0u);
        std::vector<uint8_t> shots;
        for (uint8_t type : {54, 55, 56})
            for (const SentEvent& e : Shots(type))
                shots.push_back(e.codes[0]);
        if (!full) {
            EXPECT_TRUE(shots.empty());
            EXPECT_GE(sent.Count(SENT_VOICE_STOP), 1u) << "the voice stopped";
            EXPECT_FALSE(run.camera);
            EXPECT_EQ(lowest, hp);
            continue;
        }
        if (r.shot) {
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(shots[0], r.shot);
            EXPECT_GT(run.darkness, 0);
        } else {
            EXPECT_TRUE(shots.empty());
            EXPECT_FALSE(run.camera) << "the close strike has no camera";
            EXPECT_EQ(run.darkness, 0);
            EXPECT_LT(lowest, hp) << "the strike landed";
            EXPECT_EQ(t->reactionType, 12);
        }
        EXPECT_EQ(f->loopSoundId, 0xFFFF);
    }
}

// The blast's three charge effects start 0.15 s apart, told to the peers with their start
// times; its shot flies straight ahead, the aimed shot at the target's body from the first
// point (ahead without a target).
TEST_F(YrsaSkills, BlastChargesAndAims) {
    const struct {
        const char* name;
        uint8_t slot;
        SkillOpponent against;
        bool aimed;
    } rows[] = {
        {"aimed shot at a target above", 0, OPPONENT_STANDING, true},
        {"aimed shot, no target", 0, OPPONENT_NONE, false},
        {"blast at a target above", 1, OPPONENT_STANDING, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) {
            PlaceAhead(f, t, 40);
            t->position.y += 15;
            t->UpdatePose();
        }
        const uint8_t type = r.slot == 0 ? 54 : 55;
        CkldVector3 forward = {}, from = {}, body = {};
        eachFrame = [&] {
            if (!Shots(type).empty()) return;
            forward = Forward(f);
            from = *AttachPoint(f, 0);
            if (t) t->GetBodySphereCentre(&body);
        };
        const SkillRun run = RunSkill(f, {0, r.slot, 1.5f}, 8);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = Shots(type);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].target, t ? t->GetFighterIndex() : 0xFF);
        if (r.aimed) {
            const CkldVector3 toward = (body - from).Normalized();
            EXPECT_NEAR(shots[0].direction.AngleTo(&toward), 0, 1);
        } else {
            EXPECT_NEAR(shots[0].direction.AngleTo(&forward), 0, 1);
        }
        if (r.slot != 1) continue;
        std::vector<float> starts;
        for (const SentEvent& e : sent.Of(SENT_EFFECT))
            if (e.id == 210) starts.push_back(e.value);
        ASSERT_EQ(starts.size(), 3u);
        EXPECT_FLOAT_EQ(starts[0], 0);
        EXPECT_FLOAT_EQ(starts[1], -0.15f);
        EXPECT_FLOAT_EQ(starts[2], -0.3f);
    }
}

// The incantation: 14.7 s whatever its camera shows, its first effect spawned once with the
// voice, the gathering effect from 2.5 s; then the storm shot that carries no target even
// with one, under a quake, and the count.
TEST_F(YrsaSkills, IncantationAndStorm) {
    const struct {
        const char* name;
        SkillOpponent against;
    } rows[] = {{"target", OPPONENT_STANDING}, {"no target", OPPONENT_NONE}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 60);
        float clock = 0, incantation = 0, gathering = -1;
        eachFrame = [&] {
            clock += kFrame;
            if (f->skillPhase == 0 && f->state == CHARA_SKILL) incantation += kFrame;
            if (gathering < 0 && sent.Count(SENT_EFFECT, 224) > 0) gathering = clock;
        };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 22);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(incantation, 14.7f, 2 * kFrame);
        EXPECT_NEAR(gathering, 2.5f, 2 * kFrame);
        EXPECT_EQ(CountOf(run.effects, 223), 1u);
        EXPECT_EQ(sent.Count(SENT_VOICE, 30), 1u);
        const std::vector<SentEvent> shots = Shots(56);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].target, 0xFF) << "the storm has no target";
        EXPECT_GE(run.quake, 0.2f);
        EXPECT_GE(CountOf(run.effects, 45), 10u) << "the wind";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_EQ(f->shots[0], nullptr) << "the storm flies on";
    }
}

// The final skill: a shot that catches nothing ends it uncounted; a catch charges for 10.8 s,
// dashes to 15 units beyond the caught fighter's radius, makes it vanish and reappear behind
// the fighter and ends with the heavy throw; a hold lost while it is hidden ends it uncounted.
TEST_F(YrsaSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        bool loseHold;
        bool counted;
    } rows[] = {
        {"nothing caught", OPPONENT_NONE, false, false},
        {"caught", OPPONENT_STANDING, false, true},
        {"hold lost while hidden", OPPONENT_STANDING, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 60);
        const float hp = t ? t->hp : 0;
        float charge = 0, arrival = -1, minAlpha = 1;
        uint8_t deepest = 0, lastPhase = 0;
        bool behind = false, protectedSkill = false;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (f->state == CHARA_PROTECTED_SKILL) protectedSkill = true;
            if (f->skillPhase == 2 && f->state == CHARA_SKILL) charge += kFrame;
            if (!t || f->state != CHARA_PROTECTED_SKILL) return;
            if (f->skillPhase == 5 && lastPhase == 4)
                arrival = (t->position - f->position).Length() - t->radius;
            if (f->skillPhase == 5) minAlpha = std::min(minAlpha, t->alpha);
            if (f->skillPhase == 6 && lastPhase == 5) {
                const CkldVector3 toward = t->position - f->position, ahead = Forward(f);
                behind = toward.Dot(&ahead) < 0;
            }
            if (r.loseHold && f->skillPhase == 5 && t->alpha <= 0 && t->owner) EndSkill(t);
            lastPhase = f->skillPhase;
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 30);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        EXPECT_EQ(Shots(57).size(), 1u) << "the catching shot";
        if (!t) {
            EXPECT_EQ(deepest, 1);
            continue;
        }
        EXPECT_NEAR(charge, 10.8f, 2 * kFrame);
        EXPECT_TRUE(protectedSkill);
        EXPECT_GE(arrival, 0);
        EXPECT_LE(arrival, 15);
        EXPECT_FLOAT_EQ(minAlpha, 0) << "the caught fighter vanished";
        if (r.loseHold) {
            EXPECT_EQ(deepest, 5);
            continue;
        }
        EXPECT_EQ(deepest, 7);
        EXPECT_TRUE(behind) << "it reappears behind the fighter";
        EXPECT_EQ(CountOf(run.effects, 234), 1u) << "the last strike";
        EXPECT_FLOAT_EQ(t->alpha, 1);
        EXPECT_LT(t->hp, hp);
        EXPECT_EQ(t->owner.Get(), nullptr);
    }
}
