/*
 * Drives the fighter in slot 0 from injected key states. Each frame of Hold sets the battle keys,
 * polls the input layer and then steps the battle, whose control callback hands player 0's input
 * record to that fighter. SetUp turns injection on before input starts and installs the callback
 * before Restart, which already steps frames.
 */
#include "tests/support/pad_fixture.h"
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "fighter/player_chara.h"

namespace {
const uint8_t kPadKeys[] = {PAD_KEY_UP,      PAD_KEY_DOWN, PAD_KEY_LEFT,  PAD_KEY_RIGHT, PAD_KEY_SHOT,
                            PAD_KEY_GUARD,   PAD_KEY_DASH, PAD_KEY_MELEE, PAD_KEY_SKILL, PAD_KEY_LOCK,
                            PAD_KEY_DESCEND, PAD_KEY_RISE, DIK_F1};
} // namespace

void PadFixture::SetUp() {
    BattleFixture::SetUp();
    InputInjectEnable(true);
    InputInjectReset();
    ASSERT_EQ(InitInput(nullptr), 1);
    ASSERT_TRUE(UseStage(0));
    // The player's fighter runs on the pad; the others run their states.
    control = [this](CChara* f, uint8_t slot) {
        CChara* others[kMaxFighters];
        // The list leaves out the fighter itself and empty slots, so n can be smaller than count -
        // 1.
        uint8_t n = 0;
        for (uint8_t j = 0; j < count; ++j)
            if (j != slot && fighters[j]) others[n++] = fighters[j];
        if (slot == 0) {
            static_cast<CPlayerChara*>(f)->Update(GetPlayerInput(0), &cameras[0], others, n);
            return;
        }
        f->RunState(&cameras[slot], others, n);
        f->UpdateStatus();
        f->UpdateAnimRate();
    };
    Restart();
}

void PadFixture::TearDown() {
    ShutdownInput();
    InputInjectReset();
    InputInjectEnable(false);
    BattleFixture::TearDown();
}

void PadFixture::Restart() {
    // Keys let go before the new fighters come, so that no release reaches them.
    for (int poll = 0; poll < 2; ++poll) {
        for (uint8_t k : kPadKeys)
            InputInjectKey(k, false);
        // The first poll turns held keys into releases; the second finds them still up, so the
        // release edge has passed.
        UpdateInput();
    }
    KillAllEffects();
    ClearShots();
    for (CChara*& f : fighters) {
        if (f) f->Destroy();
        f = nullptr;
    }
    count = 0;
    player = AddFighter(0, 0, 0);
    opponent = AddFighter(1, 1, 1);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(opponent, nullptr);
    pad = GetPlayerInput(0);
    ASSERT_NE(pad, nullptr);
    for (uint32_t c = 0; c < kMaxFighters; ++c)
        if (fighters[c]) fighters[c]->SnapBattleCamera(&cameras[c], stage);
    // Every timer past the double-tap window.
    Release(30);
}

void PadFixture::Hold(std::initializer_list<uint8_t> keys, int frames) {
    const std::set<uint8_t> down(keys);
    for (int i = 0; i < frames; ++i) {
        // Every battle key is written, up or down, so one held by an earlier call and not named
        // now is let go.
        for (uint8_t k : kPadKeys)
            InputInjectKey(k, down.count(k) != 0);
        // Polled before the step, so the fighter acts on these keys in the same frame.
        UpdateInput();
        Step(17);
    }
}

void PadFixture::Tap(std::initializer_list<uint8_t> keys, int frames) {
    Hold(keys, frames);
    Release();
}

void PadFixture::OpponentNear() {
    CkldVector3 front = player->position;
    // Ahead is towards negative z, because the player's facing.y is set to 0 below.
    front.z -= 10;
    opponent->position = front;
    player->facing.y = 0;
    player->target = opponent;
    player->nearTarget = opponent;
}
