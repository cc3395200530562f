// A lobby client set up without a server for the screens' tests: the screens' frames get
// injected keys and player 0's newly pressed buttons, and a fixed frame time.
#pragma once

#include "engine/input/input.h"
#include "lobby/lobby_client.h"
#include "ui/lobby_frame_timer.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    // One frame of the scene: these buttons newly pressed, these keys down.
    uint32_t Step(CScene* scene, ButtonMask pressed, std::initializer_list<uint8_t> keys = {}) {
        Input(pressed, keys);
        return scene->Update(0);
    }
    // A key pressed for a frame, then let go for one.
    void Tap(CScene* scene, uint8_t key) {
        Step(scene, 0, {key});
        Step(scene, 0);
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

// Adds a user to the client's list (the client owns it).
inline CLobbyUser* AddLobbyUser(CLobbyClient& client, uint32_t id, const char* name) {
    auto* user = new CLobbyUser();
    user->detail.summary.id = id;
    snprintf(user->detail.summary.name, sizeof user->detail.summary.name, "%s", name);
    CList<CLobbyUser*>* users = client.context.users;
    const uint32_t at = users->count;
    users->Resize(at + 1);
    users->SetAt(user, at);
    return user;
}

// Adds a room of the template's kind to the client's list (the client owns it).
inline CLobbyRoom* AddLobbyRoom(CLobbyClient& client, uint32_t id, const char* name) {
    auto* room = new CLobbyRoom(*client.context.roomTemplate);
    room->data.id = id;
    snprintf(room->data.name, sizeof room->data.name, "%s", name);
    CList<CLobbyRoom*>* rooms = client.context.rooms;
    const uint32_t at = rooms->count;
    rooms->Resize(at + 1);
    rooms->SetAt(room, at);
    return room;
}
