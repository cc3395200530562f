// A battle whose first fighter a scripted keyboard drives through the real input records
// (edges, timers and direction as the input layer makes them), the others standing by.
#pragma once

#include "engine/input/input.h"
#include "tests/support/battle_fixture.h"

#include <cstdint>
#include <initializer_list>
#include <set>

// The keyboard's battle buttons for player 0.
enum : uint8_t {
    PAD_KEY_UP = DIK_UP,
    PAD_KEY_DOWN = DIK_DOWN,
    PAD_KEY_LEFT = DIK_LEFT,
    PAD_KEY_RIGHT = DIK_RIGHT,
    PAD_KEY_SHOT = DIK_Z,    // button 0
    PAD_KEY_GUARD = DIK_X,   // button 1
    PAD_KEY_DASH = DIK_C,    // button 2
    PAD_KEY_MELEE = DIK_A,   // button 3
    PAD_KEY_SKILL = DIK_S,   // button 4
    PAD_KEY_LOCK = DIK_D,    // button 5
    PAD_KEY_DESCEND = DIK_Q, // button 6
    PAD_KEY_RISE = DIK_W,    // button 7
};

class PadFixture : public BattleFixture {
  public:
    // Stage 0, the player's fighter in slot 0 and an opponent in slot 1, the keyboard up and
    // every input timer long past its double-tap window.
    void SetUp() override;
    void TearDown() override;
    // The fighters again as new, the keys up.
    void Restart();

    // Frames of 17 ms with exactly these keys down.
    void Hold(std::initializer_list<uint8_t> keys, int frames = 1);
    void Release(int frames = 1) { Hold({}, frames); }
    // Keys down, then up for a frame.
    void Tap(std::initializer_list<uint8_t> keys, int frames = 1);
    // Puts the opponent within reach (10 units in front) and locks on to it.
    void OpponentNear();

    CPlayerChara* player = nullptr;
    CChara* opponent = nullptr;
    CPlayerInput* pad = nullptr;
};
