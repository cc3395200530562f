// A busy fighter on a scripted pad: requests for the state machine, finisher requests from a
// held melee button, escapes, hit-stun braking and boost dashes, mashing out of a blow, the
// hit stop that reads no input, the training read-out's key, the boost dash's end, turn and
// dash attack, and the fixed melee attack's teleport.
#include "battle/com_chara.h"
#include "fighter/chara_geometry.h"
#include "fighter/player_chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/pad_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {
class PadBusy : public PadFixture {
  protected:
    // A boost dash started by a double tap of the dash button (with the stick, or without it
    // for the homing dash at the target), the dash button still held.
    void StartDash(std::initializer_list<uint8_t> stick) {
        std::vector<uint8_t> keys(stick);
        keys.push_back(PAD_KEY_DASH);
        for (int press = 0; press < 2; ++press) {
            for (uint8_t k : {PAD_KEY_UP, PAD_KEY_DASH})
                InputInjectKey(k, std::find(keys.begin(), keys.end(), k) != keys.end());
            UpdateInput();
            Step(17);
            if (press == 0) Release();
        }
    }
};
} // namespace

TEST_F(PadBusy, RequestsWhileBusy) {
    const struct {
        const char* name;
        uint8_t state;
        bool near;
        std::initializer_list<uint8_t> keys; // pressed in one frame (released the next)
        uint8_t request;
    } rows[] = {
        {"a shot on the shot button's release", CHARA_SHOT, false, {PAD_KEY_SHOT}, REQUEST_SHOT},
        {"not in a melee attack", CHARA_MELEE, false, {PAD_KEY_SHOT}, REQUEST_NONE},
        {"a melee attack", CHARA_SHOT, false, {PAD_KEY_MELEE}, REQUEST_MELEE},
        {"a step toward an axis, the target near",
         CHARA_SHOT,
         true,
         {PAD_KEY_LEFT, PAD_KEY_DASH},
         REQUEST_STEP},
        {"no step with the target far", CHARA_SHOT, false, {PAD_KEY_LEFT, PAD_KEY_DASH}, REQUEST_NONE},
        {"the dash button decides even when it asks for nothing",
         CHARA_SHOT,
         false,
         {PAD_KEY_DASH, PAD_KEY_MELEE},
         REQUEST_NONE},
        {"a banish move, the target near, to a side",
         CHARA_SHOT,
         true,
         {PAD_KEY_RISE, PAD_KEY_GUARD},
         REQUEST_BANISH_MOVE},
    };
    for (const auto& row : rows) {
        Restart();
        if (row.near) OpponentNear();
        // A long state, so that the request waits in it.
        player->state = row.state;
        player->stateTimer = 0;
        player->shotCount = 100;
        player->SetMotion(player->motionTable[row.state == CHARA_SHOT ? 66 : 51], 1, 1);
        Hold(row.keys);
        if (row.request == REQUEST_SHOT) Release(); // the shot goes on the release
        EXPECT_EQ(player->request, row.request) << row.name;
    }
}

TEST_F(PadBusy, HeldMeleeTurnsAWaitingRequestIntoAFinisher) {
    const struct {
        const char* name;
        std::initializer_list<uint8_t> stick;
        uint8_t request;
    } rows[] = {
        {"level", {}, REQUEST_FINISHER_61},
        {"up", {PAD_KEY_UP}, REQUEST_FINISHER_62},
        {"down", {PAD_KEY_DOWN}, REQUEST_FINISHER_63},
    };
    for (const auto& row : rows) {
        Restart();
        player->state = CHARA_STEP;
        player->stateTimer = 0;
        player->SetMotion(player->motionTable[66], 1, 1); // a long motion: the step goes on
        std::vector<uint8_t> keys(row.stick);
        keys.push_back(PAD_KEY_MELEE);
        // The press asks for a melee attack; holding on makes it a finisher after 0.17 s.
        for (int i = 0; i < 12 && player->request != row.request; ++i) {
            for (uint8_t k : {PAD_KEY_UP, PAD_KEY_DOWN, PAD_KEY_MELEE})
                InputInjectKey(k, std::find(keys.begin(), keys.end(), k) != keys.end());
            UpdateInput();
            Step(17);
            if (i == 0) {
                EXPECT_EQ(player->request, REQUEST_MELEE) << row.name << ": not in the frame it was set";
            }
        }
        EXPECT_EQ(player->request, row.request) << row.name;
        EXPECT_EQ(player->state, CHARA_STEP);
    }
    // Fighting types 2 and up have no finisher requests.
    Restart();
    player->charaType = 2;
    player->state = CHARA_STEP;
    player->SetMotion(player->motionTable[66], 1, 1);
    Hold({PAD_KEY_MELEE}, 12);
    EXPECT_EQ(player->request, REQUEST_MELEE);
}

TEST_F(PadBusy, EscapeFromAGuardedHitStun) {
    player->ruleBytes[1] = 1; // the battle allows escapes
    player->state = CHARA_HIT_STUN;
    player->reactionType = 1;
    player->stateTimer = 1.0f;
    player->escapeGauge = 1;
    player->burstGauge = 100;
    player->SetMotion(player->motionTable[21], 1, 1);
    Hold({PAD_KEY_GUARD});
    Hold({PAD_KEY_GUARD, PAD_KEY_DASH});
    EXPECT_EQ(player->state, CHARA_ESCAPE);
    EXPECT_LT(player->escapeGauge, 0.01f) << "spent";
}

TEST_F(PadBusy, HitStunBoostDashAndBraking) {
    const struct {
        const char* name;
        uint8_t reaction;
        float blowSpeed, stateTimer;
        bool doubleTap;
        uint8_t request;
        float speedAfter;
    } rows[] = {
        {"a double tap asks for a boost dash", 1, 0, 1.0f, true, REQUEST_BOOST_DASH, 0},
        {"a press at the end brakes a blow", 8, 300, 0.05f, false, REQUEST_NONE, 150},
        {"and a tumble", 7, 40, 0.05f, false, REQUEST_NONE, 8},
        {"a press earlier does nothing", 8, 300, 0.5f, false, REQUEST_NONE, 300},
        {"nor in a bind", 12, 300, 0.05f, true, REQUEST_NONE, 300},
    };
    for (const auto& row : rows) {
        Restart();
        player->state = CHARA_HIT_STUN;
        player->reactionType = row.reaction;
        player->blowSpeed = row.blowSpeed;
        player->stateTimer = row.stateTimer;
        player->SetMotion(player->motionTable[21], 1, 1);
        // The pad's polls alone: the fighter reads it once, on the last press.
        if (row.doubleTap) {
            InputInjectKey(PAD_KEY_DASH, true);
            UpdateInput();
            InputInjectKey(PAD_KEY_DASH, false);
            UpdateInput();
        }
        InputInjectKey(PAD_KEY_UP, true);
        InputInjectKey(PAD_KEY_DASH, true);
        UpdateInput();
        player->ReadPlayerCommand(pad, &cameras[0], nullptr, 0);
        EXPECT_EQ(player->request, row.request) << row.name;
        if (row.request == REQUEST_BOOST_DASH) {
            EXPECT_EQ(player->stepAngle, 0.0f) << row.name;
        }
        if (row.speedAfter != 0) {
            EXPECT_NEAR(player->blowSpeed, row.speedAfter, 1.0f) << row.name;
        }
    }
}

TEST_F(PadBusy, MashingShortensABlow) {
    player->state = CHARA_BLOWN_AWAY;
    player->stateTimer = 10.0f;
    player->SetMotion(player->motionTable[31], 1, 1);
    InputInjectKey(PAD_KEY_SHOT, true);
    UpdateInput();
    player->ReadPlayerCommand(pad, &cameras[0], nullptr, 0);
    EXPECT_LT(player->stateTimer, 7.01f);
    EXPECT_GT(player->stateTimer, 6.9f);
}

// A knock from the air (reaction 10, knock-back 40 by an attacker on a 3-hit combo, so 43 and
// 3 more) keeps its fighter down for 46 s of falling: a player who presses nothing gets up once they have run
// out, one who presses a button every few frames (3 s off each fresh press) at once, and a
// computer in a few seconds, its level's recovery factor (8 to 16) cutting the time each frame.
TEST_F(PadBusy, AKnockFromTheAirKeepsItsFighterDownUntilItsTimeIsCut) {
    const struct {
        const char* row;
        bool pressing;
        int32_t level; // -1: the player
        float factor;  // the level's recovery factor
        float fromSeconds, toSeconds;
    } rows[] = {
        {"a player pressing nothing", false, -1, 0, 46, 48},
        {"a player pressing", true, -1, 0, 0, 3},
        {"the weakest computer", false, 0, 8, 46 / 9.0f - 0.1f, 46 / 9.0f + 1.5f},
        {"the strongest computer", false, 4, 16, 46 / 17.0f - 0.1f, 46 / 17.0f + 1.5f},
    };
    const auto padControl = control;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        Restart();
        CChara* victim = player;
        CChara* attacker = opponent;
        if (r.level >= 0) {
            CComChara* com = AddComputer(2, 2, 2, uint32_t(r.level));
            ASSERT_NE(com, nullptr);
            EXPECT_FLOAT_EQ(com->LevelRow().recoveryFactor, r.factor);
            victim = com;
            attacker = player;
            control = [&](CChara* c, uint8_t slot) {
                if (!computer[slot]) return padControl(c, slot);
                CChara* opponents[kMaxFighters];
                static_cast<CComChara*>(c)->Update(opponents, Opponents(slot, opponents), stage);
            };
        }
        StepFrames(30, 17);
        attacker->hitCount = 3;
        const CkldVector3 away = CkldVector3::Make(0, 0.5f, 1);
        ASSERT_EQ(victim->ApplyHitReaction(0, 40, &away, 10, attacker, 0, 1), 1u);
        ASSERT_EQ(victim->state, CHARA_BLOWN_AWAY);
        EXPECT_FLOAT_EQ(victim->stateTimer, 46);
        float seconds = 0;
        for (int k = 0; k < 4000 && victim->state == CHARA_BLOWN_AWAY; ++k) {
            if (r.pressing && k % 4 == 0)
                Tap({PAD_KEY_SHOT});
            else
                Release();
            seconds += 0.017f;
        }
        EXPECT_NE(victim->state, CHARA_BLOWN_AWAY) << "still down after " << seconds << " s";
        EXPECT_GE(seconds, r.fromSeconds);
        EXPECT_LE(seconds, r.toSeconds);
        control = padControl;
    }
}

// During the hit stop no input is read: a tap that comes and goes in it is lost.
TEST_F(PadBusy, NothingIsReadDuringTheHitStop) {
    player->hitStopTime = 0.1f;
    Tap({PAD_KEY_MELEE}, 2);
    EXPECT_NEAR(player->hitStopTime, 0.1f - 3 * 0.017f, 1e-4);
    EXPECT_EQ(player->state, CHARA_FREE);
    EXPECT_EQ(player->finisherHoldTime, 0.0f);
    Release(5);
    EXPECT_LE(player->hitStopTime, 0.0f);
    EXPECT_EQ(player->state, CHARA_FREE) << "the lost release starts nothing afterwards";
    Tap({PAD_KEY_MELEE}, 2);
    EXPECT_EQ(player->state, CHARA_MELEE) << "after it, the same tap attacks";
}

TEST_F(PadBusy, TrainingToggleOnEachF1Press) {
    auto press = [&](bool down) {
        InputInjectKey(DIK_F1, down);
        UpdateInput();
        player->Update(pad, &cameras[0], &opponent, 1);
    };
    player->training = 1;
    const uint8_t before = player->hudToggle;
    press(true);
    press(true);
    press(true);
    EXPECT_NE(player->hudToggle, before) << "one flip for a held key";
    press(false);
    press(true);
    EXPECT_EQ(player->hudToggle, before);
    press(false);
    player->training = 0;
    press(true);
    EXPECT_EQ(player->hudToggle, before) << "only in training";
    press(false);
}

namespace {
bool InRole(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}

} // namespace

// Letting go of the dash button ends a boost dash at once after 0.5 s, at 0.25 s when let go
// within the first 0.1 s, and not at all in between; holding on keeps it going.
TEST_F(PadBusy, BoostDashEndsByWhenTheDashButtonIsLetGo) {
    const struct {
        const char* name;
        int heldFrames; // after the start, before the release
        int releasedFrames;
        uint8_t dashPhase;
        uint8_t role;
    } rows[] = {
        {"let go at once: the dash is marked short", 0, 1, 1, 9},
        {"and ends at 0.25 s", 0, 15, 1, MOTION_BOOST_DASH_END},
        {"let go at 0.25 s: it goes on", 14, 3, 0, 9},
        {"let go after 0.5 s: it ends at once", 32, 1, 0, MOTION_BOOST_DASH_END},
        {"held on after 0.5 s: it goes on", 40, 0, 0, 9},
    };
    for (const auto& row : rows) {
        Restart();
        StartDash({PAD_KEY_UP});
        ASSERT_EQ(player->state, CHARA_BOOST_DASH) << row.name;
        Hold({PAD_KEY_UP, PAD_KEY_DASH}, row.heldFrames);
        Release(row.releasedFrames);
        EXPECT_EQ(player->state, CHARA_BOOST_DASH) << row.name;
        EXPECT_EQ(player->dashPhase, row.dashPhase) << row.name;
        EXPECT_TRUE(InRole(player, row.role)) << row.name << ": motion " << int(player->motion);
    }
    // The end motion runs out and the fighter is free again.
    Release(60);
    EXPECT_EQ(player->state, CHARA_FREE);
}

// A double tap of a direction in a boost dash starts a new one that way: the timer starts
// again and the cost is paid again.
TEST_F(PadBusy, BoostDashTurnsOnADoubleTapOfTheStick) {
    StartDash({PAD_KEY_UP});
    Hold({PAD_KEY_UP, PAD_KEY_DASH}, 10);
    const float mp = player->mp;
    Hold({PAD_KEY_DASH, PAD_KEY_RIGHT});
    Hold({PAD_KEY_DASH});
    EXPECT_FLOAT_EQ(player->dashAngle, 0.0f) << "a single press of the stick does nothing";
    Hold({PAD_KEY_DASH, PAD_KEY_RIGHT});
    EXPECT_EQ(player->state, CHARA_BOOST_DASH);
    EXPECT_FLOAT_EQ(player->dashAngle, 90.0f);
    EXPECT_LT(player->stateTimer, 0.02f + 1e-4f);
    EXPECT_NEAR(player->mp, mp - player->GetBoostDashCost(), 1.0f) << "paid again";
}

// The melee button in a homing boost dash readies the dash attack; the dash then carries the
// fighter to its target and strikes with it.
TEST_F(PadBusy, DashAttackReadiedFromAHomingBoostDash) {
    const struct {
        const char* name;
        std::initializer_list<uint8_t> stick;
        bool target;
        uint16_t locks;
        bool readied;
    } rows[] = {
        {"a homing dash at the target", {}, true, 0, true},
        {"not in a dash with a direction", {PAD_KEY_UP}, true, 0, false},
        {"not without a target", {}, false, 0, false},
        {"not under the special melee lock", {}, true, LOCK_SPECIAL_MELEE, false},
    };
    for (const auto& row : rows) {
        Restart();
        // The target well ahead, out of reach, so that the dash has a way to go.
        opponent->position = player->position + YawForward(player->facing.y) * 80.0f;
        player->target = row.target ? opponent : nullptr;
        player->actionLocks = row.locks;
        StartDash(row.stick);
        ASSERT_EQ(player->state, CHARA_BOOST_DASH) << row.name;
        std::vector<uint8_t> keys(row.stick);
        keys.push_back(PAD_KEY_DASH);
        for (uint8_t k : {PAD_KEY_UP, PAD_KEY_DASH, PAD_KEY_MELEE})
            InputInjectKey(k, k == PAD_KEY_MELEE || std::find(keys.begin(), keys.end(), k) != keys.end());
        UpdateInput();
        Step(17);
        EXPECT_EQ(InRole(player, 64), row.readied) << row.name;
        if (!row.readied) continue;
        // The dash button let go: a readied attack is not cut short by the release.
        for (int i = 0; i < 120 && player->state == CHARA_BOOST_DASH; ++i)
            Release();
        EXPECT_EQ(player->state, CHARA_MELEE) << row.name;
        EXPECT_EQ(player->meleeSlot, 13) << row.name << ": the dash attack";
        EXPECT_LT((player->position - opponent->position).Length(), 25.0f) << row.name;
    }
}

// The guard button in the fixed melee attack, the target near, teleports the fighter behind
// (rise, or up by the other rule) or before it (descend, or down) while the blow is young and
// MP allows.
TEST_F(PadBusy, FixedMeleeTeleportsOnTheGuardButton) {
    const struct {
        const char* name;
        uint8_t rule; // the battle's teleport rule
        uint8_t side; // the key that picks the side, 0 none
        float mp;
        int waitFrames; // into the blow before the guard button
        float angle;    // -1: no teleport
    } rows[] = {
        {"rise: behind the target", 0, PAD_KEY_RISE, 100, 1, 180},
        {"descend: before it", 0, PAD_KEY_DESCEND, 100, 1, 0},
        {"up by the stick rule", 1, PAD_KEY_UP, 100, 1, 180},
        {"down by the stick rule", 1, PAD_KEY_DOWN, 100, 1, 0},
        {"the stick does not pick a side by the button rule", 0, PAD_KEY_UP, 100, 1, -1},
        {"no side", 0, 0, 100, 1, -1},
        {"not on 10 MP", 0, PAD_KEY_RISE, 10, 1, -1},
        {"not once the blow is 0.4 s old", 0, PAD_KEY_RISE, 100, 26, -1},
    };
    for (const auto& row : rows) {
        Restart();
        OpponentNear();
        player->ruleBytes[3] = row.rule;
        Hold({PAD_KEY_MELEE}, 5);
        Hold({PAD_KEY_MELEE, PAD_KEY_SHOT});
        ASSERT_EQ(player->meleeSlot, 15) << row.name;
        ASSERT_EQ(player->state, CHARA_MELEE) << row.name;
        Release(row.waitFrames);
        if (player->state != CHARA_MELEE) {
            ADD_FAILURE() << row.name << ": the blow ended before the guard button";
            continue;
        }
        player->mp = row.mp;
        sent.Clear();
        if (row.side)
            Hold({row.side, PAD_KEY_GUARD});
        else
            Hold({PAD_KEY_GUARD});
        const std::vector<SentEvent> effects = sent.Of(SENT_EFFECT);
        const bool flash =
            std::any_of(effects.begin(), effects.end(), [](const SentEvent& e) { return e.id == 6; });
        EXPECT_EQ(flash, row.angle >= 0) << row.name;
        if (row.angle < 0) {
            EXPECT_LT(player->dashAngle, 0.0f) << row.name;
            continue;
        }
        EXPECT_FLOAT_EQ(player->dashAngle, row.angle) << row.name;
        // The fighter fades out, then stands beside the target on that side.
        for (int i = 0; i < 30 && player->dashAngle >= 0; ++i)
            Release();
        EXPECT_LT(player->dashAngle, 0.0f) << row.name << ": arrived";
        const CkldVector3 side = TurnedByYaw(CkldVector3::Make(0, 0, 1), row.angle + opponent->facing.y);
        const CkldVector3 away = player->position - opponent->position;
        EXPECT_GT(away.x * side.x + away.z * side.z, 0.5f * away.Length()) << row.name;
        EXPECT_EQ(Violations(player), "") << row.name;
    }
}
