// A free fighter on a scripted pad: each button and combination starts its action directly,
// the finisher and charged-shot holds run on their timers (sooner in the burst), and the
// fighting types that lack an action never start it.
#include "battle/shot_list.h"
#include "fighter/player_chara.h"
#include "fighter/skill_routines.h"
#include "tests/support/pad_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {
class PadStarts : public PadFixture {};

// A skill that runs until the test ends it.
uint32_t RunningSkill(CChara*, CBattleCamera*, CChara**, uint32_t) {
    return 0;
}

bool InRole(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}
} // namespace

TEST_F(PadStarts, EachCommandStartsItsActionWhenFree) {
    const SkillRoutine installed = GetSkillRoutine(0);
    SetSkillRoutine(0, RunningSkill);
    const struct Row {
        const char* name;
        std::function<void(PadStarts&)> setUp;
        std::function<void(PadStarts&)> script;
        std::function<bool(CPlayerChara*)> started;
    } rows[] = {
        {"a shot on the shot button's release", nullptr, [](PadStarts& t) { t.Tap({PAD_KEY_SHOT}, 2); },
         [](CPlayerChara* f) { return f->state == CHARA_SHOT; }},
        {"a combo on the melee button's release", nullptr, [](PadStarts& t) { t.Tap({PAD_KEY_MELEE}, 2); },
         [](CPlayerChara* f) { return f->state == CHARA_MELEE && f->meleeSlot == 0; }},
        {"the guard on the guard button", nullptr, [](PadStarts& t) { t.Hold({PAD_KEY_GUARD}, 3); },
         [](CPlayerChara* f) { return f->state == CHARA_GUARD && InRole(f, 15); }},
        {"the boost guard on a double tap", nullptr,
         [](PadStarts& t) {
             t.Tap({PAD_KEY_GUARD});
             t.Hold({PAD_KEY_GUARD}, 2);
         },
         [](CPlayerChara* f) { return f->state == CHARA_BOOST_GUARD; }},
        {"the MP charge on the modifier alone", [](PadStarts& t) { t.player->mp = 50; },
         [](PadStarts& t) { t.Hold({PAD_KEY_SKILL}, 30); },
         [](CPlayerChara* f) { return f->state == CHARA_CHARGE && f->mp > 50; }},
        {"the magic burst on the modifier and the dash button",
         [](PadStarts& t) { t.player->burstGauge = 100; },
         [](PadStarts& t) {
             t.Hold({PAD_KEY_SKILL});
             t.Hold({PAD_KEY_SKILL, PAD_KEY_DASH});
         },
         [](CPlayerChara* f) { return f->state == CHARA_MAGIC_BURST; }},
        {"a boost dash on a double tap of the dash button", nullptr,
         [](PadStarts& t) {
             t.Tap({PAD_KEY_UP, PAD_KEY_DASH});
             t.Hold({PAD_KEY_UP, PAD_KEY_DASH});
         },
         [](CPlayerChara* f) { return f->state == CHARA_BOOST_DASH; }},
        {"a step sideways with the target near", [](PadStarts& t) { t.OpponentNear(); },
         [](PadStarts& t) {
             t.Hold({PAD_KEY_RIGHT, PAD_KEY_DASH});
         },
         [](CPlayerChara* f) { return f->state == CHARA_STEP; }},
        {"a dash run on the held dash button", nullptr,
         [](PadStarts& t) {
             t.Hold({PAD_KEY_RIGHT, PAD_KEY_DASH}, 20);
         },
         [](CPlayerChara* f) { return InRole(f, 7); }},
        {"the banish move with the target near and a teleport side", [](PadStarts& t) { t.OpponentNear(); },
         [](PadStarts& t) {
             t.Hold({PAD_KEY_RISE, PAD_KEY_GUARD});
         },
         [](CPlayerChara* f) { return f->state == CHARA_BANISH_MOVE; }},
        {"skill slot 0 on the modifier with the melee button",
         [](PadStarts& t) {
             t.player->skillTableA[0].routineId = 0;
             t.player->skillTableA[0].startKind = 0;
             t.player->skillGauges[0] = 1;
         },
         [](PadStarts& t) {
             t.Hold({PAD_KEY_SKILL});
             t.Hold({PAD_KEY_SKILL, PAD_KEY_MELEE});
         },
         [](CPlayerChara* f) {
             return f->state == CHARA_SKILL && f->skillId == 0 && f->skillGauges[0] == 0;
         }},
        {"no skill with its gauge short", [](PadStarts& t) { t.player->skillTableA[0].routineId = 0; },
         [](PadStarts& t) {
             t.Hold({PAD_KEY_SKILL});
             t.Hold({PAD_KEY_SKILL, PAD_KEY_MELEE});
         },
         [](CPlayerChara* f) { return f->state != CHARA_SKILL; }},
    };
    for (const Row& row : rows) {
        Restart();
        if (row.setUp) row.setUp(*this);
        row.script(*this);
        EXPECT_TRUE(row.started(player)) << row.name << ": state " << int(player->state);
    }
    SetSkillRoutine(0, installed);
}

TEST_F(PadStarts, WalkRiseAndDescend) {
    const CkldVector3 start = player->position;
    Hold({PAD_KEY_UP}, 20);
    EXPECT_TRUE(InRole(player, 1)) << "walking forward";
    EXPECT_GT((player->position - start).Length(), 1.0f);
    Release(5);
    EXPECT_TRUE(InRole(player, 0)) << "standing again";
    const float y = player->position.y;
    Hold({PAD_KEY_RISE}, 20);
    EXPECT_TRUE(InRole(player, 5));
    EXPECT_GT(player->position.y, y + 1);
    const float high = player->position.y;
    Hold({PAD_KEY_DESCEND}, 20);
    EXPECT_TRUE(InRole(player, 6));
    EXPECT_LT(player->position.y, high - 1);
    // Without a direction the dash button starts neither a step nor a run.
    OpponentNear();
    Hold({PAD_KEY_DASH}, 15);
    EXPECT_EQ(player->state, CHARA_FREE);
    EXPECT_FALSE(InRole(player, 7));
}

// The melee button held from the free state: a tap starts the combo, a release between 0.4 and
// 1.0 s cancels, holding to 1.0 s fires the finisher chosen by the stick; in the burst the same
// limits come 1.8 times sooner.
TEST_F(PadStarts, FinisherHoldByTimeAndStick) {
    const struct {
        const char* name;
        bool burst;
        int frames; // frames the button stays held after its press
        std::initializer_list<uint8_t> stick;
        uint8_t state;
        uint8_t slot;
    } rows[] = {
        {"a tap starts the combo", false, 20, {}, CHARA_MELEE, 0},
        {"a release at 0.5 s cancels", false, 30, {}, CHARA_FINISHER_CANCEL, 0},
        {"held to 1.0 s fires the finisher", false, 70, {}, CHARA_MELEE, 10},
        {"with up held, the upper finisher", false, 70, {PAD_KEY_UP}, CHARA_MELEE, 11},
        {"with down held, the lower finisher", false, 70, {PAD_KEY_DOWN}, CHARA_MELEE, 12},
        {"in the burst 0.34 s already cancels", true, 20, {}, CHARA_FINISHER_CANCEL, 0},
        {"in the burst 0.6 s fires", true, 40, {}, CHARA_MELEE, 10},
    };
    for (const auto& row : rows) {
        Restart();
        player->burst = row.burst;
        if (row.burst) player->burstGauge = 100; // a full burst lasts longer than the hold
        std::set<uint8_t> keys(row.stick);
        keys.insert(PAD_KEY_MELEE);
        for (int i = 0; i <= row.frames && player->state != CHARA_MELEE; ++i) {
            for (uint8_t k : {PAD_KEY_UP, PAD_KEY_DOWN, PAD_KEY_MELEE})
                InputInjectKey(k, keys.count(k) != 0);
            UpdateInput();
            Step(17);
        }
        if (player->state != CHARA_MELEE) Release();
        EXPECT_EQ(player->state, row.state) << row.name;
        if (row.state == CHARA_MELEE) {
            EXPECT_EQ(player->meleeSlot, row.slot) << row.name;
        }
        if (row.state == CHARA_FINISHER_CANCEL) {
            Release(row.burst ? 8 : 13); // 0.2 s at the hold's rate
            EXPECT_EQ(player->state, CHARA_FREE) << row.name << ": back after the cancel";
            EXPECT_TRUE(InRole(player, 0)) << row.name;
        }
    }
}

TEST_F(PadStarts, HoldsByFightingType) {
    // Type 4 never holds a finisher; type 5 never starts a combo by a release while free.
    player->charaType = 4;
    Hold({PAD_KEY_MELEE}, 40);
    EXPECT_NE(player->state, CHARA_FINISHER_HOLD);
    Restart();
    player->charaType = 5;
    Tap({PAD_KEY_MELEE}, 3);
    EXPECT_NE(player->state, CHARA_MELEE);
    // Types 2 to 4 hold the shot button for a charged shot: the shot pose from 0.4 s, the shot
    // at 1.4 s; the other types shoot on the release.
    Restart();
    player->charaType = 2;
    Hold({PAD_KEY_SHOT}, 30);
    EXPECT_EQ(player->state, CHARA_FINISHER_HOLD);
    EXPECT_TRUE(InRole(player, MOTION_SHOT_FIRST));
    int frames = 30;
    while (player->state != CHARA_SHOT && frames < 120) {
        Hold({PAD_KEY_SHOT});
        ++frames;
    }
    EXPECT_EQ(player->state, CHARA_SHOT);
    EXPECT_NEAR(float(frames) * 0.017f, 1.4f + 0.017f, 0.05f) << "fired at 1.4 s";
    EXPECT_EQ(player->shotCount, player->shotLimitBurst) << "a charged chain of one";
    Restart();
    player->charaType = 1;
    Hold({PAD_KEY_SHOT}, 30);
    EXPECT_EQ(player->state, CHARA_FREE);
    // A fighting type without the fixed melee attack does not start it from the hold.
    Restart();
    player->charaType = 3;
    Hold({PAD_KEY_MELEE}, 5);
    Hold({PAD_KEY_MELEE, PAD_KEY_SHOT});
    EXPECT_NE(player->meleeSlot, 15);
    Restart();
    player->charaType = 0;
    Hold({PAD_KEY_MELEE}, 5);
    Hold({PAD_KEY_MELEE, PAD_KEY_SHOT});
    EXPECT_EQ(player->state, CHARA_MELEE);
    EXPECT_EQ(player->meleeSlot, 15) << "the fixed melee attack";
}

TEST_F(PadStarts, SkillButtonsFreeOfRemoteWeapons) {
    CShot waiting; // asked only for its type
    CShot* shot = &waiting;
    const struct {
        const char* name;
        uint8_t shotType, bitType, slot;
        uint32_t free;
    } rows[] = {
        {"nothing waits", 0, 0, 0, 1},
        {"a remote weapon on slot 0", 14, 0, 0, 0},
        {"another on slot 0", 24, 0, 0, 0},
        {"and another", 54, 0, 0, 0},
        {"a bit away", 0, 9, 0, 0},
        {"a bit stationed for the power", 0, 11, 0, 1},
        {"slot 1's weapons", 115, 0, 1, 0},
        {"slot 0's weapon leaves slot 1 free", 14, 0, 1, 1},
        {"slot 2 is always free", 116, 9, 2, 1},
    };
    for (const auto& row : rows) {
        player->shots[0] = row.shotType ? shot : nullptr;
        shot->param.type = row.shotType;
        player->bits[0].type = row.bitType;
        EXPECT_EQ(player->IsSkillButtonFree(pad, row.slot), row.free) << row.name;
    }
    player->shots[0] = nullptr;
    player->bits[0].type = 0;
}
