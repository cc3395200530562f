// The pad inside the skills it steers (turning a guided shot, moving and locking on in a
// skill, the follow-up and cut-short buttons) and the shot on the move: the walking attack
// started by the shot button, carried on while walking and ended by letting go of the stick.
#include "battle/shot_list.h"
#include "fighter/player_chara.h"
#include "fighter/skill_routines.h"
#include "tests/support/pad_fixture.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace {
class PadSkillState : public PadFixture {
  protected:
    // The player in skill `id` at `phase`, run by a routine that never ends it, with a waiting
    // shot in its first slot when asked.
    void InSkill(uint8_t id, uint8_t phase, bool shot) {
        installed = GetSkillRoutine(id);
        installedId = id;
        SetSkillRoutine(id, RunningSkill);
        player->state = CHARA_SKILL;
        player->skillId = id;
        player->skillPhase = phase;
        player->phaseTimer = 5.0f;
        player->velocity = CkldVector3::Make(0, 0, 0);
        player->shots[0] = shot ? &guided : nullptr;
    }
    // Back to a free fighter and the routine that was installed.
    void LeaveSkill() {
        player->shots[0] = nullptr;
        player->state = CHARA_FREE;
        SetSkillRoutine(installedId, installed);
    }
    static uint32_t RunningSkill(CChara*, CBattleCamera*, CChara**, uint32_t) { return 0; }

    CShot guided; // stands in a slot, never updated
    SkillRoutine installed = nullptr;
    uint8_t installedId = 0;
};

bool InRole(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}
} // namespace

// Guided shots turn the fighter (and with it the shot's course) at 30 degrees a second while
// the shot is out.
TEST_F(PadSkillState, GuidedShotSkillsSteerLeftAndRight) {
    const struct {
        const char* name;
        uint8_t skill;
        bool shot;
        uint8_t key;
        float turn; // degrees over the frames held
    } rows[] = {
        {"skill 1 to the left", 1, true, PAD_KEY_LEFT, -30},
        {"skill 1 to the right", 1, true, PAD_KEY_RIGHT, 30},
        {"skill 16", 16, true, PAD_KEY_RIGHT, 30},
        {"skill 36", 36, true, PAD_KEY_LEFT, -30},
        {"skill 52", 52, true, PAD_KEY_RIGHT, 30},
        {"skill 64", 64, true, PAD_KEY_LEFT, -30},
        {"not once the shot is gone", 1, false, PAD_KEY_LEFT, 0},
        {"not up or down", 1, true, PAD_KEY_UP, 0},
        {"not in a skill that does not steer", 3, true, PAD_KEY_LEFT, 0},
    };
    const int frames = 60; // 1.02 s
    for (const auto& row : rows) {
        Restart();
        InSkill(row.skill, 0, row.shot);
        player->facing.y = 100;
        Hold({row.key}, frames);
        EXPECT_EQ(player->state, CHARA_SKILL) << row.name;
        EXPECT_NEAR(player->facing.y, 100 + row.turn * frames * 0.017f, 0.05f) << row.name;
        LeaveSkill();
    }
}

// Skill 40 in its second phase lets its fighter move and lock on while its shot is out.
TEST_F(PadSkillState, MovingSkillWalksAndLocksOn) {
    const struct {
        const char* name;
        uint8_t phase;
        bool shot;
        bool free;
    } rows[] = {
        {"the second phase with the shot out", 2, true, true},
        {"not in the first phase", 1, true, false},
        {"not once the shot is gone", 2, false, false},
    };
    for (const auto& row : rows) {
        Restart();
        player->target = nullptr;
        InSkill(40, row.phase, row.shot);
        const CkldVector3 start = player->position;
        Hold({PAD_KEY_UP}, 20);
        Hold({PAD_KEY_UP, PAD_KEY_LOCK});
        EXPECT_EQ((player->position - start).Length() > 3.0f, row.free) << row.name << ": walking";
        EXPECT_EQ(player->target.Get() == opponent, row.free) << row.name << ": locking on";
        EXPECT_EQ(player->state, CHARA_SKILL) << row.name;
        LeaveSkill();
    }
}

// Skill 54 waits in its first phase for the modifier: the shot button with it held goes on to
// the follow-up (0.6 s), letting it go skips it.
TEST_F(PadSkillState, FollowUpOrSkipOnTheModifier) {
    const struct {
        const char* name;
        uint8_t phase;
        bool modifier, shot;
        uint8_t phaseAfter;
        float timer;
    } rows[] = {
        {"the follow-up", 1, true, true, 2, 0.6f},
        {"the modifier alone waits", 1, true, false, 1, 5.0f},
        {"let go: the follow-up is skipped", 1, false, false, 3, 5.0f},
        {"the shot button alone skips it too", 1, false, true, 3, 5.0f},
        {"nothing past the first phase", 2, false, false, 2, 5.0f},
    };
    for (const auto& row : rows) {
        Restart();
        InSkill(54, row.phase, false);
        Hold({PAD_KEY_SKILL});
        ASSERT_EQ(player->skillPhase, row.phase) << row.name << ": the held modifier alone";
        if (row.modifier && row.shot)
            Hold({PAD_KEY_SKILL, PAD_KEY_SHOT});
        else if (row.modifier)
            Hold({PAD_KEY_SKILL});
        else if (row.shot)
            Hold({PAD_KEY_SHOT});
        else
            Release();
        EXPECT_EQ(player->skillPhase, row.phaseAfter) << row.name;
        EXPECT_FLOAT_EQ(player->phaseTimer, row.timer) << row.name;
        LeaveSkill();
    }
    // In the waiting phase the lock-on button takes a target, busy as the fighter is.
    Restart();
    player->target = nullptr;
    InSkill(54, 1, false);
    Hold({PAD_KEY_SKILL});
    Hold({PAD_KEY_SKILL, PAD_KEY_LOCK});
    EXPECT_EQ(player->target.Get(), opponent);
    LeaveSkill();
}

// The skills steered on the pad end their phase early on the modifier with the guard button.
TEST_F(PadSkillState, ModifierAndGuardCutAPhaseShort) {
    const struct {
        const char* name;
        uint8_t skill, phase;
        std::initializer_list<uint8_t> keys; // pressed after the modifier alone
        float timer;
    } rows[] = {
        {"skill 2 in its second phase", 2, 2, {PAD_KEY_SKILL, PAD_KEY_GUARD}, 0},
        {"skill 37 in its third phase", 37, 3, {PAD_KEY_SKILL, PAD_KEY_GUARD}, 0},
        {"skill 2 in another phase", 2, 3, {PAD_KEY_SKILL, PAD_KEY_GUARD}, 5},
        {"skill 37 in another phase", 37, 2, {PAD_KEY_SKILL, PAD_KEY_GUARD}, 5},
        {"the guard button without the modifier", 2, 2, {PAD_KEY_GUARD}, 5},
        {"the modifier with another button", 2, 2, {PAD_KEY_SKILL, PAD_KEY_SHOT}, 5},
        {"another skill", 3, 2, {PAD_KEY_SKILL, PAD_KEY_GUARD}, 5},
    };
    for (const auto& row : rows) {
        Restart();
        InSkill(row.skill, row.phase, false);
        Hold({PAD_KEY_SKILL});
        Hold(row.keys);
        EXPECT_FLOAT_EQ(player->phaseTimer, row.timer) << row.name;
        LeaveSkill();
    }
}

namespace {
class PadMoveShot : public PadFixture {};
} // namespace

// With the shot on the move, releasing the shot button while walking away from a near target
// starts the walking attack; otherwise it is the ordinary shot.
TEST_F(PadMoveShot, ShotButtonWhileWalking) {
    const struct {
        const char* name;
        bool moveShot, near, walking;
        uint8_t state;
    } rows[] = {
        {"walking, the target far: the walking attack", true, false, true, CHARA_NORMAL_ATTACK},
        {"the target near: a shot", true, true, true, CHARA_SHOT},
        {"without the shot on the move: a shot", false, false, true, CHARA_SHOT},
        {"standing: a shot", true, false, false, CHARA_SHOT},
    };
    for (const auto& row : rows) {
        Restart();
        player->moveShotEnabled = row.moveShot;
        player->target = opponent;
        if (row.near) OpponentNear();
        if (row.walking) {
            Hold({PAD_KEY_UP}, 10);
            Hold({PAD_KEY_UP, PAD_KEY_SHOT});
            Hold({PAD_KEY_UP});
        } else {
            Tap({PAD_KEY_SHOT});
        }
        EXPECT_EQ(player->state, row.state) << row.name;
    }
}

TEST_F(PadMoveShot, WalkingAttackGoesOnWhileWalkingAndStopsWithTheStick) {
    player->moveShotEnabled = 1;
    player->target = opponent;
    Hold({PAD_KEY_UP}, 10);
    Hold({PAD_KEY_UP, PAD_KEY_SHOT});
    Hold({PAD_KEY_UP});
    ASSERT_EQ(player->state, CHARA_NORMAL_ATTACK);
    const CkldVector3 start = player->position;
    // Walking on, the attack's motion stays and the dash button does not break it into a run.
    Hold({PAD_KEY_UP}, 5);
    Hold({PAD_KEY_UP, PAD_KEY_DASH}, 12);
    EXPECT_TRUE(InRole(player, 50)) << "motion " << int(player->motion);
    EXPECT_FALSE(InRole(player, 7));
    EXPECT_GT((player->position - start).Length(), 3.0f) << "still walking";
    // The stick let go: the attack ends and the fighter stands.
    Release();
    EXPECT_EQ(player->state, CHARA_FREE);
    EXPECT_TRUE(InRole(player, MOTION_NEUTRAL));
}
