// Quillan's skills in a battle on the sample data: what each costs its user (never the last HP);
// the shot and the one it sends 40 units ahead; the rain of exactly 24 shots from the box far
// ahead, at any frame time; the vanish that reappears behind the target and sets the player's
// camera over the shoulder; the great shot's build-up, cameras and draw-back.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_effects.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
const uint32_t kQuillan = 7;
const float kFrame = 0.017f;
const float kWindUpMotion = 1.2f;  // the sample's skill motions
const float kThrowMotion = 0.8f;   // motion entry 89 plays the finisher set
const float kReleaseMotion = 1.0f; // motion entry 70 plays the burst set

using QuillanSkills = CharacterSkills<kQuillan>;

float Distance(const CkldVector3& a, const CkldVector3& b) {
    return (a - b).Length();
}

// The camera's distance from what it looks at.
float CameraDistance(const CChara* f) {
    return Distance(f->skillCamera.eye, f->skillCamera.lookAt);
}

float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}
} // namespace

// Every skill takes its price from the user's HP once, and never its last point: a user with
// the price or less left keeps 1 HP.
TEST_F(QuillanSkills, SkillsCostHpButNeverKnockOut) {
    const struct {
        const char* name;
        SkillStart start;
        float bound;
        int cost;
        float hp; // at the start; 0: full
    } rows[] = {
        {"two-stage shot, full HP", {0, 0, 0}, 8, 30, 0},
        {"two-stage shot, 30 HP", {0, 0, 0}, 8, 30, 30},
        {"rain, 20 HP", {0, 1, 0}, 10, 30, 20},
        {"vanish, full HP", {0, 2, 0}, 4, 30, 0},
        {"vanish, 1 HP", {0, 2, 0}, 4, 30, 1},
        {"great shot, full HP", {1, 0, 0}, 16, 100, 0},
        {"great shot, 100 HP", {1, 0, 0}, 16, 100, 100},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        if (r.hp > 0) f->hp = r.hp;
        f->shownHp = float(f->maxHp); // the bar falling: no training refill while the skill runs
        const float start = f->hp;
        float lowest = start;
        eachFrame = [&] { lowest = std::min(lowest, f->hp); };
        const SkillRun run = RunSkill(f, r.start, r.bound);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const float price = std::trunc(float(r.cost) * f->damageFactor);
        EXPECT_EQ(lowest, std::max(start - price, 1.0f));
        EXPECT_EQ(f->stats.counters[STAT_DAMAGE_TAKEN], uint32_t(start - lowest)) << "paid once";
        EXPECT_GE(f->hp, 1.0f);
        EXPECT_EQ(f->state, CHARA_FREE);
    }
}

// The shot along the forward from the fighter's feet after the wind-up, kept in shot pointer
// 0; 0.5 s later the throw, whose end sends the second shot from 40 ahead, aimed by the shot
// itself; 0.8 s to the end. Neither shot is given a target.
TEST_F(QuillanSkills, TwoStageShot) {
    for (SkillOpponent against : {OPPONENT_STANDING, OPPONENT_NONE}) {
        SCOPED_TRACE(against == OPPONENT_NONE ? "no target" : "a target");
        Begin(against);
        if (t) PlaceAhead(f, t, 60);
        bool firstKept = false, windUpCamera = false, throwCamera = false;
        eachFrame = [&] {
            if (f->skillPhase == 1 && f->phaseTimer > 0.4f) firstKept = f->shots[0] != nullptr;
            if (f->skillPhase == 0) windUpCamera = windUpCamera || std::fabs(CameraDistance(f) - 9) < 1e-3f;
            if (f->skillPhase == 2) throwCamera = std::fabs(CameraDistance(f) - 16) < 1e-3f;
        };
        const SkillRun run = RunSkill(f, {0, 0, 0}, 8);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        ASSERT_EQ(run.shots, (std::vector<uint8_t>{77, 78}));
        const std::vector<SentEvent> shots = ShotsBy(f);
        const CkldVector3 forward = Forward(f);
        EXPECT_LT(Distance(shots[0].position, f->position), 1e-3f);
        EXPECT_NEAR(shots[0].direction.Dot(&forward), 1, 1e-4f);
        EXPECT_LT(Distance(shots[1].position, f->position + forward * 40), 1e-3f);
        for (const SentEvent& s : shots) {
            EXPECT_EQ(s.target, 0xFF);
            EXPECT_EQ(s.value, 0);
        }
        EXPECT_TRUE(firstKept);
        EXPECT_TRUE(windUpCamera);
        EXPECT_TRUE(throwCamera);
        EXPECT_NEAR(run.shotTimes[0], kWindUpMotion + 0.4f, 3 * kFrame);
        EXPECT_NEAR(run.shotTimes[1] - run.shotTimes[0], 0.5f + kThrowMotion - 0.1f, 3 * kFrame);
        EXPECT_NEAR(run.seconds - run.shotTimes[1], 0.8f, 2 * kFrame);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 23), 1u);
        EXPECT_GT(run.darkness, 0);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The rain: the ball gathers in the hand (slot 5) with the line, is let go, then exactly 24
// shots, each from a random point of the box 1000 x 200 x 1000 around the spot 600 ahead: one
// each 0.1 s or more, and one a frame when frames are longer than that (the clock starts again
// at 0 after each shot).
TEST_F(QuillanSkills, RainOfTwentyFour) {
    const struct {
        const char* name;
        uint32_t ms;
        float gap; // between shots
    } rows[] = {
        {"17 ms frames", 17, 6 * kFrame},
        {"50 ms frames", 50, 0.1f},
        {"120 ms frames", 120, 0.12f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        PlaceAhead(f, t, 60);
        ASSERT_TRUE(f->StartSkillA(1, 0, 1, 0));
        bool ballShown = false;
        std::vector<float> times;
        float seconds = 0;
        size_t seen = 0;
        for (int k = 0; k < 400 && (f->state == CHARA_SKILL || f->skillStateFlag); ++k) {
            Step(r.ms);
            seconds += float(r.ms) / 1000;
            ballShown = ballShown || (f->skillPhase == 0 && !IsSlotEmpty(f, 5));
            const size_t n = ShotsBy(f, 78).size();
            for (; seen < n; ++seen)
                times.push_back(seconds);
        }
        ASSERT_EQ(f->state, CHARA_FREE);
        const std::vector<SentEvent> shots = ShotsBy(f, 78);
        ASSERT_EQ(shots.size(), 24u);
        ASSERT_EQ(ShotsBy(f).size(), 24u);
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[i - 1], r.gap, 1e-3f) << i;
        const CkldVector3 spot = f->position + Forward(f) * 600;
        float xLow = 1e9f, xHigh = -1e9f;
        for (const SentEvent& s : shots) {
            const CkldVector3 d = s.position - spot;
            EXPECT_TRUE(d.x >= -500 && d.x < 500 && d.y >= -100 && d.y < 100 && d.z >= -500 && d.z < 500)
                << d.x << " " << d.y << " " << d.z;
            xLow = std::min(xLow, d.x);
            xHigh = std::max(xHigh, d.x);
            EXPECT_EQ(s.target, 0xFF);
        }
        EXPECT_GT(xHigh - xLow, 300) << "spread over the box";
        EXPECT_TRUE(ballShown);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 24), 1u);
        EXPECT_EQ(CountBy(f, SENT_EFFECT, 282), 1u);
        EXPECT_EQ(CountBy(f, SENT_EFFECT, 283), 1u);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The vanish: faded out after 0.3 s, the fighter reappears behind the target (on the side
// opposite its facing, turned further by the banish angle) at both radii plus 2 from it, facing
// it, and fades in again; without a target it comes back where it stood. The mark shows where
// it left and where it came back; nothing is counted.
TEST_F(QuillanSkills, VanishBehindTheTarget) {
    const struct {
        const char* name;
        SkillOpponent against;
        float banishAngle;
    } rows[] = {
        {"straight behind", OPPONENT_STANDING, 0},
        {"to the side", OPPONENT_STANDING, 90},
        {"no target", OPPONENT_NONE, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) {
            PlaceAhead(f, t, 40);
            t->facing.y += 30; // the target looks a little away
        }
        f->dashAngle = r.banishAngle;
        const CkldVector3 start = f->position;
        const float targetYaw = t ? t->facing.y : 0;
        float lowestAlpha = 1, hidden = 0;
        eachFrame = [&] {
            lowestAlpha = std::min(lowestAlpha, f->alpha);
            if (f->alpha <= 0) hidden += kFrame;
        };
        const SkillRun run = RunSkill(f, {0, 2, 0}, 4);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, 0.3f + 0.1f + 0.3f + 0.1f, 3 * kFrame);
        EXPECT_EQ(lowestAlpha, 0);
        EXPECT_NEAR(hidden, 0.3f, 2 * kFrame);
        EXPECT_EQ(f->alpha, 1);
        EXPECT_EQ(f->dashAngle, r.banishAngle) << "read, not changed";
        EXPECT_EQ(CountOf(run.effects, 288), 2u);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 25), 1u);
        for (uint8_t c : {SKILL_DONE_FIRST, SKILL_DONE_SECOND, SKILL_DONE_THIRD})
            EXPECT_EQ(f->stats.counters[c], 0u);
        EXPECT_EQ(CleanEnd(f), "");
        if (!t) {
            EXPECT_LT(Distance(f->position, start), 1e-3f);
            continue;
        }
        const CkldVector3 away = t->position - f->position;
        const CkldVector3 flat = CkldVector3::Make(away.x, 0, away.z);
        EXPECT_NEAR(flat.Length(), t->radius + f->radius + 2, 1e-3f);
        const CkldVector3 back = TurnedAboutY(CkldVector3::Make(0, 0, 1), targetYaw + r.banishAngle);
        EXPECT_NEAR((f->position - t->position).Normalized().Dot(&back), 1, 1e-4f);
        const CkldVector3 forward = FlatForward(f);
        EXPECT_NEAR(flat.Normalized().Dot(&forward), 1, 1e-4f) << "facing the target";
    }
}

// The player's camera on the frame the fighter reappears: looking at the target's body centre
// from over the fighter's shoulder (2.6 to the side and 1 up of its body centre, then 10 back
// from the target), heading the way the fighter now faces, its goals the same; a fighter with
// no camera (a computer's) vanishes the same way.
TEST_F(QuillanSkills, VanishSetsThePlayersCamera) {
    for (bool withCamera : {true, false}) {
        SCOPED_TRACE(withCamera ? "a player's camera" : "no camera");
        Begin(OPPONENT_STANDING);
        PlaceAhead(f, t, 40);
        CBattleCamera seen{};
        bool placed = false;
        float yaw = 0;
        const auto base = control;
        control = [&](CChara* c, uint8_t slot) {
            if (c != f || withCamera) {
                base(c, slot);
            } else {
                c->RunState(nullptr, fighters, count);
                c->UpdateStatus();
                c->UpdateAnimRate();
            }
            if (c == f && !placed && f->skillPhase == 1) {
                seen = cameras[0];
                yaw = f->facing.y;
                placed = true;
            }
        };
        const SkillRun run = RunSkill(f, {0, 2, 0}, 4);
        control = base;
        ASSERT_TRUE(run.ended);
        ASSERT_TRUE(placed);
        EXPECT_NEAR(Distance(f->position, t->position), t->radius + f->radius + 2, 0.05f);
        if (!withCamera) continue;
        CkldVector3 body, targetBody;
        f->GetBodyCentre(&body);
        t->GetBodyCentre(&targetBody);
        EXPECT_LT(Distance(seen.lookAt, targetBody), 1e-3f);
        EXPECT_NEAR(WrapDegrees(seen.angles.y - yaw), 0, 0.01f);
        const CkldVector3 shoulder = body + TurnedAboutY(CkldVector3::Make(2.6f, 1, 0), seen.angles.y);
        EXPECT_NEAR(Distance(seen.eye, targetBody), Distance(shoulder, targetBody) + 10, 1e-3f);
        EXPECT_NEAR(seen.direction.Length(), 1, 1e-4f);
        EXPECT_LT(Distance(seen.eye, targetBody + seen.direction * Distance(seen.eye, targetBody)), 1e-3f);
        EXPECT_LT(Distance(seen.goalEye, seen.eye), 1e-4f);
        EXPECT_LT(Distance(seen.goalLookAt, seen.lookAt), 1e-4f);
    }
}

// The great shot: the build-up shows far ahead at 0.7 s under the wind-up camera, which gives
// way to the shot camera at 5.0 s; at 5.4 s the release, and at its motion's end the shot from
// 100 ahead and 12 up of the off hand; the camera then draws back from 16 to 1136 units over
// 1.56 s, and 4 s after the shot the skill ends lightened.
TEST_F(QuillanSkills, GreatShot) {
    for (SkillOpponent against : {OPPONENT_STANDING, OPPONENT_NONE}) {
        SCOPED_TRACE(against == OPPONENT_NONE ? "no target" : "a target");
        Begin(against);
        float seconds = 0, switchedAt = 0, releaseAt = 0, farthest = 0, buildUpAt = 0;
        size_t effectsSeen = 0;
        float worstDrawBack = 0;
        uint8_t darknessAtEnd = 0;
        eachFrame = [&] {
            seconds += kFrame;
            const float d = CameraDistance(f);
            if (f->skillPhase == 0 && switchedAt == 0 && std::fabs(d - 16) < 1e-3f) switchedAt = seconds;
            if (f->skillPhase == 1 && releaseAt == 0) releaseAt = seconds;
            if (f->skillPhase == 2 && f->phaseTimer > 0) {
                farthest = std::max(farthest, d);
                // Set from the time before this frame's.
                const float k = std::min(1.8f * (f->phaseTimer - kFrame), 2.8f);
                worstDrawBack = std::max(worstDrawBack, std::fabs(d - (16 + 400 * k)));
                darknessAtEnd = f->stageDarkness;
            }
            const size_t n = sent.Of(SENT_EFFECT).size();
            for (; effectsSeen < n; ++effectsSeen)
                if (sent.Of(SENT_EFFECT)[effectsSeen].id == 289) buildUpAt = seconds;
        };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 16);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(buildUpAt, 0.7f, 2 * kFrame);
        EXPECT_NEAR(switchedAt, 5.0f, 2 * kFrame);
        EXPECT_NEAR(releaseAt, 5.4f, 2 * kFrame);
        ASSERT_EQ(run.shots, std::vector<uint8_t>{79});
        EXPECT_NEAR(run.shotTimes[0], 5.4f + kReleaseMotion, 3 * kFrame);
        const SentEvent shot = ShotsBy(f)[0];
        const CkldVector3 at = *AttachPoint(f, 1) + TurnedByFacing(f, CkldVector3::Make(0, 12, -100));
        EXPECT_LT(Distance(shot.position, at), 1e-2f);
        EXPECT_EQ(shot.target, 0xFF);
        EXPECT_NEAR(run.seconds - run.shotTimes[0], 4.0f, 2 * kFrame);
        EXPECT_LT(worstDrawBack, 0.05f);
        EXPECT_NEAR(farthest, 1136, 1e-2f);
        EXPECT_LT(darknessAtEnd, 192) << "lightened from 3.8 s";
        EXPECT_EQ(CountOf(run.effects, 289), 1u);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 26), 1u);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}
