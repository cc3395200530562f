// Ty's skills in a battle on the sample data: the change into brenna, oss or kee (their records
// under a magic burst too), brenna's shot of the charge's strength, oss's shot doubled at a full
// charge, kee's bind from the mark under the target, and the other two forms called beside the
// fighter to summon the figure.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {
const uint32_t kBrenna = 15;
const float kFrame = 0.017f;

struct TySkills : SkillBattle {
    CPlayerChara* f = nullptr;
    CChara* t = nullptr;
    // A fresh battle with ty in the form of the record and the opponent.
    void Begin(uint32_t record, SkillOpponent against) {
        NewBattle();
        f = AddSkillUser(record);
        ASSERT_NE(f, nullptr);
        t = AddOpponent(against);
    }
};
} // namespace

// Each of the first three skills takes its own form: the normal record, or the burst record
// under a magic burst, with the change effect only when the fighter is not in either already.
TEST_F(TySkills, FormTakenBySkill) {
    const struct {
        const char* name;
        uint8_t slot;
        uint32_t record;
        bool burst;
        uint8_t form;
        uint16_t changeEffect; // 0: none shown
    } rows[] = {
        {"brenna's shot as brenna", 0, 15, false, 15, 0},
        {"brenna's shot as oss", 0, 22, false, 15, 437},
        {"brenna's shot as oss under a burst", 0, 22, true, 24, 437},
        {"brenna's shot as brenna under a burst", 0, 24, true, 24, 0},
        {"oss's shot as brenna", 1, 15, false, 22, 441},
        {"oss's shot as oss under a burst", 1, 25, true, 25, 0},
        {"kee's bind as brenna", 2, 15, false, 23, 444},
        {"kee's bind as brenna under a burst", 2, 15, true, 26, 444},
        {"kee's bind as kee", 2, 23, false, 23, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.record, OPPONENT_STANDING);
        f->burst = r.burst ? 1 : 0;
        uint8_t formInSkill = 0;
        eachFrame = [&] {
            if (f->state == CHARA_SKILL) formInSkill = f->formId;
        };
        const SkillRun run = RunSkill(f, {0, r.slot, 1.5f}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(formInSkill, r.form);
        EXPECT_EQ(f->formId, r.form) << "the form stays after the skill";
        for (const uint16_t e : {437, 441, 444})
            EXPECT_EQ(CountOf(run.effects, e), e == r.changeEffect ? 1u : 0u) << "change effect " << e;
    }
}

// Brenna's shot carries the charge as its strength, and the hold after it lasts 1 s plus the
// charge; the skill is counted as that hold ends. Oss's shot is one of strength 0, and a second
// of strength 1 only at a full charge.
TEST_F(TySkills, ShotsByCharge) {
    const struct {
        const char* name;
        uint8_t slot;
        float hold;
        uint8_t shotType;
        size_t shots;
    } rows[] = {
        {"brenna, tapped", 0, 0, 123, 1},
        {"brenna, half charged", 0, 0.62f, 123, 1},
        {"brenna, fully charged", 0, 1.5f, 123, 1},
        {"oss, tapped", 1, 0, 124, 1},
        {"oss, short of a full charge", 1, 1.0f, 124, 1},
        {"oss, fully charged", 1, 1.5f, 124, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(kBrenna, OPPONENT_STANDING);
        float charge = 0, hold = 0;
        eachFrame = [&] {
            if (f->skillPhase == 0) charge = f->skillMeter;
            if (f->skillPhase == 2 && f->state == CHARA_SKILL && r.slot == 0) hold += kFrame;
        };
        const SkillRun run = RunSkill(f, {0, r.slot, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(f, r.shotType);
        ASSERT_EQ(shots.size(), r.shots);
        EXPECT_EQ(shots[0].target, 1) << "aimed at the target";
        if (r.slot == 0) {
            EXPECT_NEAR(shots[0].value, charge, 1e-4f);
            EXPECT_NEAR(hold, 1 + charge, kFrame + 1e-3f);
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
        } else {
            EXPECT_FLOAT_EQ(shots[0].value, 0);
            if (r.shots == 2) {
                EXPECT_FLOAT_EQ(shots[1].value, 1);
            }
            EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
        }
        EXPECT_EQ(f->loopSoundId, 0xFFFF);
    }
}

// Kee's bind: only a full charge takes the form and marks the target; a target within reach
// at the motion's end is marked, one beyond it is not; 0.4 s later the target still on the mark
// is bound (a guard of kind 1 does not stop it, one of kind 2 does) and the skill ends 0.2 s
// after the bind, or at once after a miss.
TEST_F(TySkills, KeeBindByChargeReachAndGuard) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        float distance;
        int guardKind;
        bool marked, struck;
    } rows[] = {
        {"released short", 0.5f, OPPONENT_STANDING, 20, -1, false, false},
        {"no target", 1.5f, OPPONENT_NONE, 0, -1, false, false},
        {"within reach", 1.5f, OPPONENT_STANDING, 59.5f, -1, true, true},
        {"beyond reach", 1.5f, OPPONENT_STANDING, 60.5f, -1, false, false},
        {"guard of kind 1", 1.5f, OPPONENT_GUARDING, 20, 1, true, true},
        {"guard of kind 2", 1.5f, OPPONENT_GUARDING, 20, 2, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(kBrenna, r.against);
        if (t) {
            PlaceAhead(f, t, r.distance);
            if (r.guardKind >= 0) t->guardType = uint8_t(r.guardKind);
        }
        float tail = -1;
        eachFrame = [&] {
            if (f->state != CHARA_SKILL) return;
            if (f->skillPhase == 3) tail = std::max(tail, 0.0f) + kFrame;
        };
        const SkillRun run = RunSkill(f, {0, 2, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->formId, r.hold >= 1.25f ? 23 : 15) << "kee only at a full charge";
        EXPECT_EQ(CountOf(run.effects, 446), r.marked ? 1u : 0u) << "the mark under the target";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], r.struck ? 1u : 0u);
        if (r.marked) {
            EXPECT_NEAR(tail, r.struck ? 0.2f : kFrame, kFrame + 1e-3f);
        }
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The summoning: the two forms the fighter is not are called beside it (oss and kee for a
// normal form, the burst records for the rest), vanish with the fighter at 2.5 s into the
// figure, which blasts at 5 s; the fighter is shown again 3 s later and the skill counted.
TEST_F(TySkills, SummonedFigure) {
    const struct {
        const char* name;
        uint32_t record;
        uint8_t left, right;
    } rows[] = {
        {"as brenna", 15, 25, 26},
        {"as oss", 22, 25, 26},
        {"as oss under a burst", 25, 24, 26},
        {"as kee under a burst", 26, 25, 24},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.record, OPPONENT_STANDING);
        uint8_t left = 0, right = 0;
        float hidden = 0;
        eachFrame = [&] {
            if (f->children[0]) left = f->children[0]->formId;
            if (f->children[1]) right = f->children[1]->formId;
            if (f->state == CHARA_SKILL && f->alpha == 0) hidden += kFrame;
        };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 20);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(left, r.left);
        EXPECT_EQ(right, r.right);
        EXPECT_EQ(ShotsBy(f, 125).size(), 1u) << "the figure";
        EXPECT_EQ(ShotsBy(f, 126).size(), 1u) << "its blast";
        EXPECT_NEAR(hidden, 5 + 3, 3 * kFrame) << "hidden from the figure to 3 s after the blast";
        EXPECT_FLOAT_EQ(f->alpha, 1);
        EXPECT_EQ(f->children[0], nullptr);
        EXPECT_EQ(f->children[1], nullptr);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_GT(run.quake, 0);
    }
}

// The final skill: kee's catching shot flies at the target it has turned to, else straight
// ahead. A caught fighter is beaten by brenna with oss and kee called
// beside her, while the hidden fighter rushes to it behind the running figure; at a combo of 25
// normal brenna with normal oss and kee ends it with the heavy blow. Nothing caught, or the hold
// broken, ends the skill uncounted, the forms gone and the fighter shown.
TEST_F(TySkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        bool breakHold;
        bool counted;
    } rows[] = {
        {"nothing there", OPPONENT_NONE, false, false},
        {"caught", OPPONENT_STANDING, false, true},
        {"hold broken while the figure runs", OPPONENT_STANDING, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(kBrenna, r.against);
        if (t) {
            PlaceAhead(f, t, 30);
        }
        const float hp = t ? t->hp : 0;
        uint8_t calledLeft = 0, calledRight = 0, lastLeft = 0, lastRight = 0, deepest = 0;
        CkldVector3 forward = {}, aim = {};
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (f->skillPhase == 0) {
                forward = Forward(f);
                if (t) aim = SphereCentre(t, 1) - *AttachPoint(f, 0);
            }
            if (f->skillPhase == 2 && f->children[0] && f->children[1]) {
                calledLeft = f->children[0]->formId;
                calledRight = f->children[1]->formId;
            }
            if (f->skillPhase == 5 && f->children[0] && f->children[1]) {
                lastLeft = f->children[0]->formId;
                lastRight = f->children[1]->formId;
            }
            if (r.breakHold && f->skillPhase == 3 && f->owner) BreakHold(f);
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 40);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> catching = ShotsBy(f, 127);
        ASSERT_EQ(catching.size(), 1u);
        const CkldVector3 expected = t ? aim.Normalized() : forward;
        EXPECT_NEAR(catching[0].direction.AngleTo(&expected), 0, 1);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        EXPECT_FLOAT_EQ(f->alpha, 1);
        EXPECT_EQ(f->children[0], nullptr);
        EXPECT_EQ(f->children[1], nullptr);
        EXPECT_EQ(CleanEnd(f), "");
        if (t) {
            EXPECT_FLOAT_EQ(t->alpha, 1);
            EXPECT_EQ(t->owner.Get(), nullptr);
        }
        if (r.breakHold) {
            EXPECT_EQ(deepest, 3);
        }
        if (!r.counted) continue;
        EXPECT_EQ(calledLeft, 25);
        EXPECT_EQ(calledRight, 26);
        EXPECT_EQ(lastLeft, 22);
        EXPECT_EQ(lastRight, 23);
        EXPECT_EQ(f->formId, 15) << "normal brenna at the end";
        EXPECT_GE(f->hitCount, 25);
        EXPECT_EQ(ShotsBy(f, 128).size(), 1u) << "the running figure";
        EXPECT_EQ(ShotsBy(f, 132).size(), 1u) << "the burst";
        EXPECT_LT(t->hp, hp);
    }
}
