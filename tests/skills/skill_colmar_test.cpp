// Colmar's skills in a battle on the sample data: the three that need a full charge (let go
// short they end at once), the muzzles fired one command at a time or as a volley, the rain
// around its marker, the big shot that waits for its gathering effect, and the final skill
// with its partners.
#include "battle/shot_list.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const uint32_t kColmar = 11;
// Held this long the charge (0.8 a second) is 0.98; held 1.3 s it is full.
const float kShortHold = 1.2f, kFullHold = 1.3f;
struct ColmarSkills : SkillBattle {};
} // namespace

// Let go below a full charge, each of the three ends at the release without a shot or a count.
TEST_F(ColmarSkills, ShortChargeEndsAtTheRelease) {
    for (uint8_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(int(slot));
        BeginBattle(kColmar, OPPONENT_STANDING);
        const SkillRun run = RunSkill(user, {0, slot, kShortHold}, 6);
        ASSERT_TRUE(run.ended);
        EXPECT_LT(user->skillMeter, 1.0f);
        EXPECT_NEAR(run.seconds, kShortHold, 0.04f);
        EXPECT_TRUE(run.shots.empty());
        EXPECT_EQ(CleanEnd(user), "");
        for (uint8_t c : {SKILL_DONE_FIRST, SKILL_DONE_SECOND, SKILL_DONE_THIRD})
            EXPECT_EQ(user->stats.counters[c], 0u);
    }
}

// Fully charged, the four circles fire down and outward, a quarter turn apart, from where they
// stood; the small circles took their loop once their first play had ended.
TEST_F(ColmarSkills, FourCirclesFireDownAndOut) {
    BeginBattle(kColmar, OPPONENT_STANDING);
    const SkillRun run = RunSkill(user, {0, 0, kFullHold}, 8);
    ASSERT_TRUE(run.ended);
    const std::vector<SentEvent> shots = ShotsBy(user);
    ASSERT_GE(shots.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(shots[k].codes[0], 89);
        EXPECT_NEAR(shots[k].direction.y, -0.7071f, 1e-3) << k;
        EXPECT_NEAR(shots[k].position.y - user->position.y, 30, 1.5f) << k;
        const CkldVector3 out = TurnedAboutY(CkldVector3::Make(0, 0, -1), k * 90.0f + user->facing.y);
        EXPECT_NEAR(shots[k].direction.Dot(&out), 0.7071f, 1e-3) << k;
    }
    EXPECT_EQ(CountOf(run.effects, 324), 4u);
    EXPECT_EQ(CountOf(run.effects, 325), 4u);
    EXPECT_EQ(user->stats.counters[SKILL_DONE_FIRST], 1u);
}

// The full charge lets the muzzle skill go by itself. Fired by single commands it returns to
// its waiting phase after each shot until five have left (muzzles 1 to 5); as a volley the
// five leave 0.16 s apart.
TEST_F(ColmarSkills, MuzzlesBySingleCommandsOrVolley) {
    const uint8_t kWaiting = 1, kSingle = 2, kVolley = 3;
    for (uint8_t command : {kSingle, kVolley}) {
        SCOPED_TRACE(int(command));
        BeginBattle(kColmar, OPPONENT_STANDING);
        int waits = 0;
        eachFrame = [&] {
            if (user->state != CHARA_SKILL || user->skillPhase != kWaiting) return;
            ++waits;
            user->skillPhase = command; // the skill command
            if (command == kSingle) user->phaseTimer = 0.6f;
        };
        const SkillRun run = RunSkill(user, {0, 1, 3.0f}, 20);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(user->skillCounter, 6);
        std::vector<float> times;
        for (size_t k = 0; k < run.shots.size(); ++k)
            if (run.shots[k] == 90) times.push_back(run.shotTimes[k]);
        ASSERT_EQ(times.size(), 5u);
        EXPECT_EQ(waits, command == kSingle ? 5 : 1);
        if (command == kVolley) {
            for (size_t k = 1; k < times.size(); ++k)
                EXPECT_NEAR(times[k] - times[k - 1], 0.17f, 0.02f) << k;
        }
        EXPECT_LT(run.seconds, 3.0f + 5 * 1.7f) << "the full charge released the skill itself";
        EXPECT_EQ(user->stats.counters[STAT_SKILL_A0 + 1], 1u) << "one start counted";
        EXPECT_EQ(user->stats.counters[SKILL_DONE_SECOND], 1u);
    }
}

// The rain: a marker above the target, then six shots from a ring of radius 8 around it and the
// seventh from its middle, 0.2 s apart, all along the marker's direction; no target, no rain.
TEST_F(ColmarSkills, RainAroundTheMarker) {
    BeginBattle(kColmar, OPPONENT_STANDING);
    CkldVector3 d; // the marker's direction while it rains
    eachFrame = [&] {
        if (user->skillPhase == 1 && user->shots[0]) d = user->shots[0]->GetDirection()->Normalized();
    };
    const SkillRun run = RunSkill(user, {0, 2, kFullHold}, 10);
    eachFrame = nullptr;
    ASSERT_TRUE(run.ended);
    const std::vector<SentEvent> shots = ShotsBy(user);
    std::vector<SentEvent> rain;
    const SentEvent* marker = nullptr;
    for (const SentEvent& s : shots) {
        if (s.codes[0] == 91 && !marker) marker = &s;
        if (s.codes[0] == 92) rain.push_back(s);
    }
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(rain.size(), 7u);
    for (size_t k = 0; k < rain.size(); ++k) {
        const CkldVector3 off = rain[k].position - marker->position;
        EXPECT_NEAR(off.Length(), k < 6 ? 8.0f : 0.0f, 0.05f) << k;
        EXPECT_LT(rain[k].direction.Normalized().AngleTo(&d), 0.01f) << k;
    }
    EXPECT_EQ(user->stats.counters[SKILL_DONE_THIRD], 1u);

    BeginBattle(kColmar, OPPONENT_NONE);
    const SkillRun alone = RunSkill(user, {0, 2, kFullHold}, 10);
    ASSERT_TRUE(alone.ended);
    EXPECT_TRUE(alone.shots.empty());
    EXPECT_EQ(user->stats.counters[SKILL_DONE_THIRD], 0u);
}

// The big shot leaves from the gathering effect when it has played, aimed at the target, and
// the skill closes 4.4 s later; the incantation's first camera holds while its motion plays.
TEST_F(ColmarSkills, BigShotFromTheGathering) {
    BeginBattle(kColmar, OPPONENT_STANDING);
    CkldVector3 firstEye;
    bool eyeHeld = true;
    int frames = 0;
    eachFrame = [&] {
        if (++frames == 1) firstEye = user->skillCamera.eye - user->position;
        if (user->skillPhase == 0 && !user->IsMotionFinished())
            eyeHeld = eyeHeld && (user->skillCamera.eye - user->position - firstEye).Length() < 1e-3f;
    };
    const SkillRun run = RunSkill(user, {1, 0, 0}, 10);
    eachFrame = nullptr;
    ASSERT_TRUE(run.ended);
    const std::vector<SentEvent> shots = ShotsBy(user);
    ASSERT_GE(shots.size(), 1u);
    EXPECT_EQ(shots[0].codes[0], 93);
    EXPECT_EQ(shots[0].target, opponent->GetFighterIndex());
    EXPECT_NEAR(run.seconds - run.shotTimes[0], 4.4f, 0.05f);
    EXPECT_TRUE(eyeHeld);
    EXPECT_EQ(user->stats.counters[SKILL_DONE_FOURTH], 1u);
}

// The final skill with its two partners: a miss waits the whole 3 s and ends uncounted with the
// partners gone and no circle vanishing; a catch brings the partners to their places 25 units
// to either side, the first partner's cartridges (six at most), the volley of the partners'
// shots and the fighter's three from its fixed points, the three bursts at the target while the
// stage quakes, and the last hit; a partner lost ends the skill uncounted.
TEST_F(ColmarSkills, FinalSkillWithItsPartners) {
    const struct {
        const char* name;
        SkillOpponent against;
        bool losePartner; // the second partner gone while the first charges
        bool caught;
    } rows[] = {
        {"no target", OPPONENT_NONE, false, false},
        {"caught", OPPONENT_STANDING, false, true},
        {"a partner lost", OPPONENT_STANDING, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        BeginBattle(kColmar, r.against);
        CChara* f = user;
        CChara* t = opponent;
        if (t) PlaceAhead(f, t, 40);
        const float targetHp = t ? t->hp : 0;
        uint8_t deepest = 0, cartridges = 0;
        float sides[2] = {0, 0};
        CkldVector3 volleyAt = {}, volleyFacing = {};
        eachFrame = [&] {
            if (f->state == CHARA_FREE) return;
            deepest = std::max(deepest, f->skillPhase);
            if (f->skillPhase == 3 && f->children[0] && f->children[1]) {
                cartridges = std::max(cartridges, f->skillCounter);
                for (int k = 0; k < 2; ++k)
                    sides[k] = (f->children[k]->position - f->position).Length();
                if (r.losePartner) {
                    CChara* p = f->children[1];
                    f->children[1] = nullptr;
                    p->Destroy();
                }
            }
            if (f->skillPhase == 5 || f->skillPhase == 6) {
                volleyAt = f->position;
                volleyFacing = f->facing;
            }
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 40);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->children[0], nullptr);
        EXPECT_EQ(f->children[1], nullptr);
        EXPECT_EQ(CleanEnd(f), "");
        const std::vector<SentEvent> catches = ShotsBy(f);
        ASSERT_GE(catches.size(), 2u);
        EXPECT_EQ(catches[0].codes[0], 6) << "the first partner's catching shot";
        EXPECT_EQ(catches[1].codes[0], 27) << "the second partner's";
        EXPECT_EQ(CountOf(run.effects, 49), r.caught && !r.losePartner ? 2u : 1u);
        if (!r.caught) {
            ASSERT_FALSE(run.shotTimes.empty());
            EXPECT_NEAR(run.seconds - run.shotTimes[0], 3.0f, 0.05f) << "the whole wait after the shots";
            EXPECT_EQ(CountOf(run.effects, 51), 0u);
            EXPECT_EQ(CountOf(run.effects, 142), 0u);
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 0u);
            continue;
        }
        EXPECT_NEAR(sides[0], 25, 0.5f) << "the partners stand at their places";
        EXPECT_NEAR(sides[1], 25, 0.5f);
        if (r.losePartner) {
            EXPECT_EQ(deepest, 3);
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 0u);
            continue;
        }
        EXPECT_EQ(deepest, 8);
        EXPECT_GE(cartridges, 1);
        EXPECT_LE(cartridges, 6);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 33), 1u) << "with the first cartridge only";
        EXPECT_EQ(ShotsBy(f, 94).size(), 1u);
        EXPECT_EQ(ShotsBy(f, 95).size(), 1u);
        const std::vector<SentEvent> own = ShotsBy(f, 96);
        ASSERT_EQ(own.size(), 3u);
        const float kOwnPoints[3][3] = {{10, 0, -15}, {-10, 0, -15}, {0, 16, -15}};
        for (int k = 0; k < 3; ++k) {
            CkldMatrix turn;
            turn.SetRotationXY(&volleyFacing);
            CkldVector3 p = CkldVector3::Make(kOwnPoints[k][0], kOwnPoints[k][1], kOwnPoints[k][2]);
            p.Transform(turn);
            EXPECT_LT((own[k].position - (volleyAt + p)).Length(), 0.05f) << "own shot " << k;
        }
        EXPECT_LE(ShotsBy(f, 133).size(), 1u);
        EXPECT_LE(ShotsBy(f, 135).size(), 1u);
        EXPECT_EQ(ShotsBy(f, 137).size(), 1u) << "the last burst always";
        EXPECT_GE(run.quake, 0.1f);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 1u);
        EXPECT_LT(t->hp, targetHp);
    }
}
