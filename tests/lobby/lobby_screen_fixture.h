// A lobby client set up without a server for the screens' tests: the screens' frames get
// injected keys and player 0's newly pressed buttons, and a fixed frame time.
#pragma once

#include "engine/input/input.h"
#include "lobby/lobby_client.h"
#include "ui/lobby_frame_timer.h"

#include <gtest/gtest.h>

#include <initializer_list>

class LobbyScreenFixture : public ::testing::Test {
  protected:
    CLobbyClient client;

    void SetUp() override {
        ShutdownInput();
        InputInjectEnable(true);
        InputInjectReset();
        client.Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", 0, 0);
        LobbyFrameTimer.frameSeconds = 0.1f;
    }
    void TearDown() override {
        InputInjectReset();
        UpdateInput();
        InputInjectEnable(false);
        LobbyFrameTimer.frameSeconds = 0.0f;
    }
    // The input of one frame: exactly these keys down, these buttons newly pressed.
    void Input(ButtonMask pressed, std::initializer_list<uint8_t> keys = {}) {
        InputInjectReset(); // every key up, then the frame's keys down
        for (uint8_t k : keys)
            InputInjectKey(k, true);
        UpdateInput();
        GetPlayerInput(0)->pressed = pressed;
    }
    // Shows message n answering scene, as every lobby caller does.
    void Show(uint32_t n, CScene* answerTo) {
        client.ShowMessage(n);
        client.context.messageBox.returnScene = answerTo;
    }
};

// Player 0's confirm and cancel buttons.
constexpr ButtonMask kConfirm = BUTTON_0;
constexpr ButtonMask kCancel = BUTTON_0 << 1;
