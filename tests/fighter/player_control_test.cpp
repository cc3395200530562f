// A busy fighter on a scripted pad: requests for the state machine, finisher requests from a
// held melee button, escapes, hit-stun braking and boost dashes, mashing out of a blow, the
// hit stop that reads no input, and the training read-out's key.
#include "fighter/player_chara.h"
#include "tests/support/pad_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {
class PadBusy : public PadFixture {};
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
