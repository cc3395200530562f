/*
 * Runs the title scene's update against injected input and generated sounds. SetUp resets the
 * globals the scene works with, and TearDown puts back those that outlive a test. Frame is the one
 * place where time passes: Press and RunTo are built on it, while StartAtMenu writes the scene
 * state directly. Keys and joystick states are kept in file-level variables, so each call injects
 * changes relative to the one before.
 */
#include "tests/support/title_fixture.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#include "shell/config_store.h"
#include "shell/confirm_overlay.h"
#include "shell/game_services.h"
#include "shell/menu_decor.h"
#include "shell/title_scene.h"
#include "tests/support/sound_harness.h"

#include <algorithm>

namespace {
std::vector<uint8_t> keysDown;
InputJoystickState joysticks[2];

void LoadWhole(uint16_t id) {
    std::vector<uint8_t> bytes = RampWave(4410);
    LoadSoundMemory("t.wav", bytes.data(), uint32_t(bytes.size()), 0, id, 1);
}
void LoadStream(uint16_t id) {
    std::vector<uint8_t> bytes = RampWave(88200);
    LoadStreamMemory("s.wav", bytes.data(), uint32_t(bytes.size()), id, 1);
}
} // namespace

void TitleTest::SetUp() {
    // Input starts with no joysticks; a test that needs them calls StartInput again with its own
    // count.
    StartInput(0);
    ASSERT_TRUE(StartTestSound());
    for (uint16_t id : {0, 10, 11, 12})
        LoadWhole(id);
    for (uint16_t id = 75; id < 94; ++id)
        LoadWhole(id);
    LoadStream(1);
    LoadStream(2);
    *GetConfig() = tag_KLDCONFIG{};
    *GetPendingConfig() = tag_KLDCONFIG{};
    GetGameProfile()->TitleMenuCount = 6;
    GetGameProfile()->SelectableStageCount = 0;
    GameServices = DefaultGameServices();
    // Replaces one default service, so the shader check answers yes whatever the machine has.
    GameServices.HasShader20 = [] { return 1; };
    TitleScene = TitleSceneState{};
    TitleLogoSeen = 0;
    CloseConfirmOverlay();
    FrameMs = 17;
    FrameSeconds = 0.017f;
    // Drains the message queue, so a quit posted by an earlier test is not counted in this one.
    TakeQuit();
}

void TitleTest::TearDown() {
    StopTestSound();
    ShutdownInput();
    InputInjectReset();
    InputInjectEnable(false);
    keysDown.clear();
    GameServices = DefaultGameServices();
    CloseConfirmOverlay();
    *GetConfig() = tag_KLDCONFIG{};
    *GetPendingConfig() = tag_KLDCONFIG{};
    TakeQuit();
}

void TitleTest::StartInput(int count) {
    ShutdownInput();
    InputInjectEnable(true);
    // The reset and the joystick count come before InitInput, so that initialisation already sees
    // the injected devices.
    InputInjectReset();
    InputInjectJoystickCount(count);
    for (InputJoystickState& j : joysticks)
        j = InputJoystickState{};
    ASSERT_EQ(InitInput(nullptr), 1);
    keysDown.clear();
}

void TitleTest::SetJoystickButton(int joystick, int button, bool down) {
    // The joystick's other buttons keep their state between calls, so several can be held by
    // calling this once for each.
    joysticks[joystick].buttons[button] = down ? 1 : 0;
    InputInjectJoystick(joystick, joysticks[joystick]);
}

void TitleTest::Frame(std::initializer_list<uint8_t> keys, uint32_t ms) {
    // Old keys go up before the new ones go down; a key in both lists therefore ends up down for
    // the update.
    for (uint8_t k : keysDown)
        InputInjectKey(k, false);
    keysDown.assign(keys.begin(), keys.end());
    for (uint8_t k : keysDown)
        InputInjectKey(k, true);
    FrameMs = ms;
    FrameSeconds = float(ms) / 1000.0f;
    TitleUpdate(nullptr);
    if (TitleScene.subState == TITLE_MENU) TurnTitleRing();
}

void TitleTest::Press(uint8_t key) {
    Frame({key});
    Frame();
}

bool TitleTest::RunTo(uint8_t subState, uint8_t step, std::initializer_list<uint8_t> keys, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (TitleScene.subState == subState && TitleScene.step == step) return true;
        Frame(keys);
    }
    // Looks once more after the loop, so arriving on the very last frame still counts.
    return TitleScene.subState == subState && TitleScene.step == step;
}

void TitleTest::StartAtMenu(uint8_t cursor) {
    TitleScene = TitleSceneState{};
    TitleScene.subState = TITLE_MENU;
    TitleScene.step = 2;
    TitleScene.alphaA = TitleScene.alphaB = 255;
    TitleScene.cursor = cursor;
    TitleLogoSeen = 1;
}

std::vector<uint16_t> TitleTest::TakeMenuSounds() {
    std::vector<uint16_t> started;
    for (uint16_t id : {10, 11, 12})
        if (IsSoundPlaying(id, 0)) {
            started.push_back(id);
            // Stopping the sound is what makes the next call report only newer starts.
            StopSound(id, 0, 1);
        }
    return started;
}

bool TitleTest::Playing(uint16_t id) {
    CSoundRecord* r = GetSoundRecord(id);
    if (!r) return false;
    // A sound may play on any of its copies, so one active copy is enough; an id without a record
    // counts as silent.
    for (uint8_t c = 0; c < r->copyCount; ++c)
        if (IsSoundPlaying(id, c)) return true;
    return false;
}

bool TitleTest::TakeQuit() {
    bool quit = false;
    WindowMessage m;
    // Reads on after a quit message, so the queue is empty on return.
    while (WindowPeekMessage(&m))
        if (m.message == WMSG_QUIT) quit = true;
    return quit;
}
