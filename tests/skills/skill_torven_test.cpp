// Torven's skills in a battle on the sample data: the grab rush and its sixteen timed blows, the
// staff shot that needs a full charge, the copy of the target's form and the way back (also
// when the copy runs out), the circle with its rain of shots around the target, and the final
// skill caught, missed, with the hold lost in each of its stages, and on a fighter with no card.
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_effects.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const uint32_t kTorven = 2;
const float kFrame = 0.017f;

struct TorvenSkills : CharacterSkills<kTorven> {
    // A fresh battle in which the fighter has copied the form of character 5, standing 40 ahead.
    void CopyForm() {
        Begin(OPPONENT_NONE);
        t = AddOpponent(OPPONENT_STANDING, 5);
        ASSERT_NE(t, nullptr);
        PlaceAhead(f, t, 40);
        ASSERT_TRUE(RunSkill(f, {0, 2, 0}, 8).ended);
        ASSERT_EQ(f->formId, 5);
    }
};

const float kBlowTimes[16] = {0.4f,  0.75f, 1.2f,  1.4f,  1.46f, 1.52f, 1.6f, 1.68f,
                              1.74f, 1.81f, 1.87f, 1.95f, 2.02f, 2.2f,  2.4f, 2.98f};
} // namespace

// The grab rush: a dash that catches nobody ends 0.6 s after it began, uncounted; a catch
// starts the rush, during which the fighter cannot be hit: sixteen blows at their motion
// times, each driving the caught fighter at 20 units a second along the level forward
// direction, the last one the only heavy one that throws it; the camera sweeps round by the
// motion's time. A hold lost in the rush still ends counted, 0.6 s later.
TEST_F(TorvenSkills, GrabRush) {
    const struct {
        const char* name;
        SkillOpponent against;
        float distance;
        int breakAfter; // the hold broken after that many blows (-1 never)
        uint8_t blows;
        bool counted;
    } rows[] = {
        {"no target", OPPONENT_NONE, 0, -1, 0, false},
        {"out of reach", OPPONENT_STANDING, 150, -1, 0, false},
        {"caught", OPPONENT_STANDING, 15, -1, 16, true},
        {"hold lost after five blows", OPPONENT_STANDING, 15, 5, 5, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, r.distance);
        const float hp = t ? t->hp : 0;
        float lowest = hp, dash = 0, afterHold = 0;
        bool hittable = false, knockedBack = false;
        uint8_t lastCount = 0;
        std::vector<float> blowTimes;
        std::string wrong;
        eachFrame = [&] {
            if (f->state != CHARA_SKILL) return;
            if (t) lowest = std::min(lowest, t->hp);
            if (f->skillPhase == 1) dash += kFrame;
            if (f->skillPhase != 2) return;
            const float m = f->motionTime;
            if (f->skillCounter != lastCount) {
                // The motion time the blow fell at (the frame's animation step came after).
                blowTimes.push_back(m - kFrame);
                if (f->skillCounter < 16) {
                    const CkldVector3 ahead = FlatForward(f) * 20;
                    if ((t->velocity - ahead).Length() > 0.01f) wrong += " blow velocity";
                    if (t->state != CHARA_HELD) knockedBack = true;
                }
                lastCount = f->skillCounter;
            }
            if (!f->owner) {
                afterHold += kFrame;
                return;
            }
            hittable = hittable || f->IsHittable();
            if (m >= 1.5f && m < 1.5f + kFrame) {
                // The camera halfway through its sweep: 26 units from the look-at point.
                const CkldVector3 d = f->skillCamera.eye - f->skillCamera.lookAt;
                EXPECT_NEAR(d.Length(), 25 + 2 * (m - 1), 0.05f);
            }
            if (r.breakAfter >= 0 && f->skillCounter == r.breakAfter) BreakHold(f);
        };
        const SkillRun run = RunSkill(f, {0, 0, 0}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(wrong, "");
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], r.counted ? 1u : 0u);
        EXPECT_TRUE(run.darkness > 0) << "the staff raise darkens";
        EXPECT_EQ(sent.Count(SENT_VOICE, 25), 1u);
        ASSERT_EQ(blowTimes.size(), r.blows);
        for (size_t k = 0; k < blowTimes.size(); ++k) {
            EXPECT_GE(blowTimes[k], kBlowTimes[k] - 1e-3f) << "blow " << k + 1;
            EXPECT_LT(blowTimes[k], kBlowTimes[k] + kFrame + 1e-3f) << "blow " << k + 1;
        }
        if (!r.counted) {
            EXPECT_NEAR(dash, 0.6f, kFrame + 1e-3f);
            if (t) {
                EXPECT_EQ(t->hp, hp);
            }
            continue;
        }
        EXPECT_FALSE(hittable) << "unhittable during the rush";
        EXPECT_FALSE(knockedBack) << "only the last blow throws";
        EXPECT_NEAR(afterHold, 0.6f, 2 * kFrame);
        EXPECT_EQ(CountOf(run.effects, 7), std::min<size_t>(r.blows, 15));
        EXPECT_EQ(CountOf(run.effects, 8), r.blows == 16 ? 1u : 0u) << "the heavy blow's effect";
        EXPECT_LT(lowest, hp);
        EXPECT_EQ(t->owner.Get(), nullptr);
        if (r.blows == 16) {
            EXPECT_TRUE(t->state == CHARA_HIT_STUN || t->state == CHARA_BLOWN_AWAY) << int(t->state);
        }
    }
}

// The staff shot: let go short it ends at once, nothing fired and nothing counted; fully
// charged the circle forms, the staff is raised and one shot flies straight ahead (at the
// target, or with none), and the circle vanishes at the end.
TEST_F(TorvenSkills, StaffShotNeedsAFullCharge) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        bool fired;
    } rows[] = {
        {"released short", 0.9f, OPPONENT_STANDING, false},
        {"full, target", 1.5f, OPPONENT_STANDING, true},
        {"full, no target", 1.5f, OPPONENT_NONE, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 60);
        CkldVector3 forward = {};
        uint8_t weapon = 0;
        eachFrame = [&] {
            if (Shots(19).empty()) forward = Forward(f);
            weapon = std::max(weapon, f->weapon);
        };
        const SkillRun run = RunSkill(f, {0, 1, r.hold}, 8);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(sent.Count(SENT_VOICE, 23), 1u) << "the hold voice once";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], r.fired ? 1u : 0u);
        const std::vector<SentEvent> shots = Shots(19);
        if (!r.fired) {
            EXPECT_TRUE(shots.empty());
            EXPECT_EQ(CountOf(run.effects, 102), 0u);
            EXPECT_FALSE(run.camera);
            continue;
        }
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NEAR(shots[0].direction.AngleTo(&forward), 0, 0.5f);
        EXPECT_EQ(shots[0].target, t ? t->GetFighterIndex() : 0xFF);
        EXPECT_EQ(sent.Count(SENT_VOICE, 24), 1u) << "the release voice";
        EXPECT_EQ(CountOf(run.effects, 102), 1u) << "the circle forms";
        EXPECT_EQ(CountOf(run.effects, 104), 1u) << "and vanishes";
        EXPECT_TRUE(run.camera);
        EXPECT_EQ(weapon, 1) << "the staff in hand";
    }
}

// The form copy: no copy from a target in the fighter's own form (it fades out and back in
// unchanged); the target's own character otherwise, for 15 s; the record that stands for the
// one form with a record of its own; the target's burst form when only the fighter is in a
// burst. No target: it ends at once, uncounted.
TEST_F(TorvenSkills, FormCopy) {
    const struct {
        const char* name;
        uint32_t opponent; // 0: none
        bool burst;
        uint8_t form;
        float formTime;
        bool counted;
    } rows[] = {
        {"no target", 0, false, 2, 0, false},
        {"target in the own form", 2, false, 2, 0, true},
        {"another character", 5, false, 5, 15, true},
        {"the form with a record of its own", 20, false, 13, 15, true},
        {"a burst against a target out of one", 5, true, 16, 15, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        NewBattle();
        CPlayerChara* f = AddSkillUser(kTorven);
        ASSERT_NE(f, nullptr);
        CChara* t = r.opponent ? AddOpponent(OPPONENT_STANDING, r.opponent) : nullptr;
        if (t) PlaceAhead(f, t, 40);
        if (r.burst) {
            f->burst = 1;
            t->burstForm = 16;
        }
        float lowestAlpha = 1;
        eachFrame = [&] { lowestAlpha = std::min(lowestAlpha, f->alpha); };
        const SkillRun run = RunSkill(f, {0, 2, 0}, 8);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->formId, r.form);
        // The copy's time runs from the change, 0.6 s before the end.
        EXPECT_NEAR(f->formTimer, r.formTime > 0 ? r.formTime - 0.6f : 0, 2 * kFrame);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], r.counted ? 1u : 0u);
        EXPECT_EQ(sent.Count(SENT_MODEL), r.form != 2 ? 1u : 0u) << "the change told to the peers";
        EXPECT_FLOAT_EQ(f->alpha, 1);
        if (!r.counted) {
            EXPECT_TRUE(run.effects.empty());
            continue;
        }
        EXPECT_LT(lowestAlpha, 0.03f) << "faded out for the change";
        EXPECT_EQ(CountOf(run.effects, 163), 1u);
        EXPECT_EQ(sent.Count(SENT_VOICE, 26), 1u);
    }
}

// The way back from a copied form, started by the fighter core when the copy runs out: the
// shots the fighter keeps are ended and the own form comes back; also when the stage is
// already dark at the start, and when the fighter is already unseen then.
TEST_F(TorvenSkills, CopyRunsOutAndReturns) {
    const struct {
        const char* name;
        bool dark;
        bool unseen;
    } rows[] = {{"plain", false, false}, {"already dark", true, false}, {"already unseen", false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CopyForm();
        ASSERT_FALSE(HasFatalFailure());
        const CkldVector3 at = Ahead(f, 0, 4, -3), up = CkldVector3::Make(0, 1, 0);
        CShot* kept = FireHeldShot(f, 3, 14, at, &up, 0, nullptr);
        ASSERT_NE(kept, nullptr);
        f->formTimer = 0.01f;
        bool started = false;
        uint32_t frames = 0;
        for (; frames < 600 && (!started || f->state == CHARA_PROTECTED_SKILL); ++frames) {
            StepFrames(1, 17);
            if (f->state == CHARA_PROTECTED_SKILL && !started) {
                started = true;
                EXPECT_EQ(f->skillId, 22);
                if (r.dark) f->stageDarkness = 192;
                if (r.unseen) f->alpha = 0;
            }
        }
        ASSERT_TRUE(started) << "the core starts the way back";
        EXPECT_LT(frames, 600u) << "it ends";
        EXPECT_EQ(f->formId, 2);
        EXPECT_FLOAT_EQ(f->formTimer, 0);
        EXPECT_EQ(f->shots[3], nullptr) << "its kept shot ended";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], 2u);
        EXPECT_EQ(CleanEnd(f), "");
        EXPECT_FLOAT_EQ(f->alpha, 1);
    }
}

// A copy whose fighter is knocked out ends where it lies: on its first frame down the change
// effect shows once and its own form comes back (told to the peers), its fall going on; it
// stays down, and no way back is started.
TEST_F(TorvenSkills, ACopyEndsWhenItsFighterIsKnockedOut) {
    CopyForm();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(f->formTimer, 0);
    f->training = 0;
    sent.Clear();
    const CkldVector3 d = CkldVector3::Make(0, 0, 1);
    f->ApplyHitReaction(uint16_t(f->hp * 2 + 10), 20, &d, 4, t, 0, 1);
    ASSERT_EQ(f->state, CHARA_DOWN);
    EXPECT_EQ(f->formId, 5) << "the change comes with the down state's frame";
    StepFrames(1, 17);
    EXPECT_EQ(f->formId, 2);
    EXPECT_FLOAT_EQ(f->formTimer, 0);
    EXPECT_EQ(CountBy(f, SENT_EFFECT, 163), 1u);
    const std::vector<SentEvent> changes = sent.Of(SENT_MODEL);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].id, 2);
    EXPECT_TRUE(f->motion == f->motionTable[34] || f->motion == f->motionTable[35]);
    StepFrames(120, 17);
    EXPECT_EQ(f->state, CHARA_DOWN);
    EXPECT_EQ(f->formId, 2);
    EXPECT_EQ(CountBy(f, SENT_EFFECT, 163), 1u);
    EXPECT_EQ(Violations(f), "");
}

// The circle and the rain: 5 s in the circle (its voices once each), the staff raised, then
// twenty shots 0.15 s apart falling straight down from above the stage at random spots within
// 120 units of the target. Without a target no rain falls and the skill still ends counted.
TEST_F(TorvenSkills, CircleAndRain) {
    const struct {
        const char* name;
        SkillOpponent against;
        size_t shots;
    } rows[] = {{"target", OPPONENT_STANDING, 20}, {"no target", OPPONENT_NONE, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 60);
        float clock = 0, circle = 0, rainStart = -1;
        // Where the target stood when each shot was aimed (the rain may push it).
        std::vector<CkldVector3> aimedAt;
        CkldVector3 stood = t ? t->position : CkldVector3();
        eachFrame = [&] {
            clock += kFrame;
            if (f->skillPhase == 0) circle += kFrame;
            if (f->skillPhase == 2 && rainStart < 0) rainStart = clock;
            if (!t) return;
            aimedAt.resize(Shots(20).size(), stood);
            stood = t->position;
        };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 14);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(circle, 5, 2 * kFrame);
        EXPECT_EQ(sent.Count(SENT_VOICE, 27), 1u);
        EXPECT_EQ(sent.Count(SENT_VOICE, 28), 1u);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_EQ(CountOf(run.effects, 102), 1u);
        EXPECT_EQ(CountOf(run.effects, 104), 1u);
        EXPECT_GE(CountOf(run.effects, 18), 30u) << "the pulses in the circle";
        const std::vector<SentEvent> shots = Shots(20);
        ASSERT_EQ(shots.size(), r.shots);
        if (!t) continue;
        ASSERT_GE(rainStart, 0);
        const float top = GetBattleStage()->GetHalfExtents()->y + 20;
        size_t k = 0;
        for (size_t i = 0; i < run.shots.size(); ++i) {
            if (run.shots[i] != 20) continue;
            const float due = rainStart + 0.15f * float(k);
            EXPECT_GE(run.shotTimes[i], due - 1e-3f) << "shot " << k;
            EXPECT_LE(run.shotTimes[i], due + kFrame + 2e-3f) << "shot " << k;
            ++k;
        }
        for (size_t i = 0; i < shots.size(); ++i) {
            const SentEvent& s = shots[i];
            const float a = s.position.x - aimedAt[i].x, b = s.position.z - aimedAt[i].z;
            EXPECT_GE(a, -120.01f);
            EXPECT_LE(a, 119.01f);
            EXPECT_GE(b, -120.01f);
            EXPECT_LE(b, 119.01f);
            EXPECT_FLOAT_EQ(s.position.y, top);
            EXPECT_NEAR(s.direction.y, -1, 1e-5f);
            EXPECT_EQ(s.target, 0xFF);
        }
    }
}

// The final skill: a catching shot that catches nothing ends it uncounted; a catch
// binds the caught fighter with bands (once while it settles, then every 0.5 s through the
// dash, the bind and the first 4.5 s of the spell), dashes to 10.2 units beyond its radius,
// seals it (protected for the last 1.8 s), fades it into the card of its roster entry and
// throws it 5.4 s after it vanished. A hold lost in the dash or the spell ends it uncounted; one
// lost in the bind goes on to the spell and ends there.
TEST_F(TorvenSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        uint32_t opponent;
        uint8_t loseIn; // the phase the hold is lost in (0 never)
        bool counted;
        uint8_t deepest;
    } rows[] = {
        {"nothing caught", OPPONENT_NONE, 2, 0, false, 1},
        {"caught", OPPONENT_STANDING, 5, 0, true, 5},
        {"hold lost in the dash", OPPONENT_STANDING, 5, 2, false, 2},
        {"hold lost in the bind", OPPONENT_STANDING, 5, 3, false, 4},
        {"hold lost in the spell", OPPONENT_STANDING, 5, 4, false, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        NewBattle();
        CPlayerChara* f = AddSkillUser(kTorven);
        ASSERT_NE(f, nullptr);
        CChara* t = AddOpponent(r.against, r.opponent);
        if (t) PlaceAhead(f, t, 60);
        const float hp = t ? t->hp : 0;
        float clock = 0, waited = 0, arrival = -1, protectedFrom = -1, vanished = -1, thrown = -1;
        float fadeStart = -1;
        uint8_t deepest = 0, lastPhase = 0;
        std::vector<float> bands;
        size_t seenBands = 0;
        eachFrame = [&] {
            clock += kFrame;
            deepest = std::max(deepest, f->skillPhase);
            if (f->skillPhase == 1 && !f->owner) waited += kFrame;
            const size_t n = CountBy(f, SENT_EFFECT, 116);
            if (n > seenBands) bands.push_back(clock);
            seenBands = n;
            if (f->state == CHARA_PROTECTED_SKILL && protectedFrom < 0) protectedFrom = clock;
            if (t && f->skillPhase == 3 && lastPhase == 2)
                arrival = (t->position - f->position).Length() - t->radius;
            if (t && f->skillPhase == 5 && f->owner) {
                if (fadeStart < 0) fadeStart = clock;
                if (vanished < 0 && t->alpha <= 0) vanished = clock;
            }
            if (t && f->skillPhase == 5 && !f->owner && thrown < 0) thrown = clock;
            if (r.loseIn && f->skillPhase == r.loseIn && f->owner) BreakHold(f);
            lastPhase = f->skillPhase;
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 40);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        EXPECT_EQ(deepest, r.deepest);
        EXPECT_EQ(ShotsBy(f, 21).size(), 1u) << "the catching shot";
        EXPECT_EQ(sent.Count(SENT_VOICE, 20), 1u);
        if (!t) {
            // It waits 3 s at most, or until the shot is gone.
            EXPECT_LE(waited, 3 + kFrame);
            EXPECT_EQ(CountLiveShots(), 0u);
            EXPECT_TRUE(bands.empty());
            continue;
        }
        if (r.loseIn == 2) continue;
        EXPECT_NEAR(arrival, 10.2f, 1e-3f) << "placed at the stopping distance";
        if (!r.counted) continue;
        // The first bands while the caught fighter settles, then every 0.5 s until the spell's
        // last 1.8 s.
        ASSERT_GE(bands.size(), 2u);
        for (size_t k = 2; k < bands.size(); ++k)
            EXPECT_NEAR(bands[k] - bands[k - 1], 0.5f, kFrame + 1e-3f) << "bands " << k;
        EXPECT_NEAR(protectedFrom - bands.back(), 0.3f, 0.35f);
        EXPECT_EQ(CountBy(f, SENT_EFFECT, 124), 1u) << "the card of roster entry 5";
        EXPECT_GE(CountBy(f, SENT_EFFECT, 117), 5u) << "the sparks of the seal";
        EXPECT_EQ(CountBy(f, SENT_EFFECT, 163), 1u) << "the seal closes";
        EXPECT_NEAR(vanished - fadeStart, 1 / 1.2f, 2 * kFrame) << "the fade";
        EXPECT_NEAR(thrown - vanished, 5.4f, 2 * kFrame) << "the throw";
        EXPECT_NEAR(clock - thrown, 0.6f, 2 * kFrame) << "the end";
        EXPECT_LT(t->hp, hp);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_FLOAT_EQ(t->alpha, 1) << "seen again once thrown";
    }
}

// A caught fighter past the roster has no card: it fades and is thrown all the same.
TEST_F(TorvenSkills, FinalSkillWithoutACard) {
    Begin(OPPONENT_STANDING);
    PlaceAhead(f, t, 60);
    eachFrame = [&] {
        if (f->owner) t->rosterIndex = 18;
    };
    const SkillRun run = RunSkill(f, {1, 1, 0}, 40);
    eachFrame = nullptr;
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 1u);
    for (uint16_t card = 119; card <= 140; ++card)
        EXPECT_EQ(CountOf(run.effects, card), 0u) << card;
}
