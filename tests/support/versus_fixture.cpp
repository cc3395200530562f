/*
 * Runs the versus scene frame by frame on top of the battle fixture. SetUp restarts input with one
 * injected joystick and replaces the mode shell's hooks, so scene switches are logged and loading
 * shows no picture. Start creates the scene's node; from then on Frame injects input, sets the
 * time, updates sound and calls the virtual StepScene, which derived fixtures override. AtSelect
 * and LoadBattle jump ahead by writing VersusState directly, without playing through the earlier
 * states.
 */
#include "tests/support/versus_fixture.h"
#include "battle/battle_resources.h"
#include "engine/frame_timer.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "modes/mode_services.h"
#include "modes/versus_state.h"
#include "platform/window/input.h"
#include "shell/confirm_overlay.h"
#include "shell/loading_lock.h"
#include "shell/loading_screens.h"
#include "shell/mode_scenes.h"
#include "tests/support/sound_harness.h"

#include <algorithm>

std::vector<uint8_t> VersusTest::scenes;

namespace {
std::vector<uint8_t> keysDown;
InputJoystickState pad1;

void LoadStream(uint16_t id) {
    std::vector<uint8_t> bytes = RampWave(88200);
    LoadStreamMemory("s.wav", bytes.data(), uint32_t(bytes.size()), id, 1);
}
} // namespace

void VersusTest::SetUpTestSuite() {
    BattleFixture::SetUpTestSuite();
    CreateLoadingLock();
    RebuildUnlockLists();
}

void VersusTest::TearDownTestSuite() {
    DeleteLoadingLock();
    BattleFixture::TearDownTestSuite();
}

void VersusTest::SetUp() {
    BattleFixture::SetUp();
    for (uint16_t id : {2, 8, 9})
        LoadStream(id);
    // Input is shut down and started again, so that InitInput runs with injection on and the
    // joystick already in place.
    ShutdownInput();
    InputInjectEnable(true);
    InputInjectReset();
    InputInjectJoystickCount(1);
    pad1 = InputJoystickState{};
    InputInjectJoystick(0, pad1);
    ASSERT_EQ(InitInput(nullptr), 1);
    keysDown.clear();
    CreateTaskList();
    InstallModeShellServices();
    scenes.clear();
    // The hook has no captures, so the list it appends to is a static member, and it is cleared
    // for each test.
    ModeShell.changeScene = [](uint8_t scene) {
        scenes.push_back(scene);
        return 1;
    };
    ModeShell.showLoadingPicture = [] { return 1; };
    ModeShell.startLoadingScreen = [] {
        // The loader state is set before the thread starts, so the thread cannot finish first and
        // have its result overwritten.
        SetLoaderState(LOADER_LOADING);
        return StartLoadingThread(QuietLoadingThread);
    };
    CloseConfirmOverlay();
    ConfirmOverlaySound = [](uint16_t id) { PlaySound(id, 0, 0, 1); };
}

void VersusTest::TearDown() {
    // Tasks go while the mode services and sounds are still there; the node is then cleared so
    // that it does not dangle.
    DestroyTasks();
    node = nullptr;
    ResetModeShellServices();
    CloseConfirmOverlay();
    ShutdownInput();
    InputInjectReset();
    InputInjectEnable(false);
    for (uint16_t id : {2, 3, 8, 9})
        FreeSound(id);
    BattleFixture::TearDown();
}

void VersusTest::Start(uint8_t variant) {
    node = VersusSceneInit(variant);
    TakeMenuSounds();
}

int VersusTest::Frame(std::initializer_list<uint8_t> keys, uint16_t pad1Buttons, uint32_t ms) {
    // The last frame's keys are released first, so only the keys passed now are down when the
    // scene runs.
    for (uint8_t k : keysDown)
        InputInjectKey(k, false);
    keysDown.assign(keys.begin(), keys.end());
    for (uint8_t k : keysDown)
        InputInjectKey(k, true);
    // Bit b stands for joystick button b: 0x0005 holds buttons 0 and 2 and releases the rest.
    for (int b = 0; b < 16; ++b)
        pad1.buttons[b] = (pad1Buttons >> b) & 1;
    InputInjectJoystick(0, pad1);
    // Time and sound are brought up to date before the scene steps, so its handler works with this
    // frame's values.
    SetFrameTime(ms);
    UpdateSound();
    return StepScene();
}

int VersusTest::StepScene() {
    const int result = RunModeSceneState(node, VersusStateTable, VERSUS_STATE_COUNT, VersusState.State);
    // Tests the state after the handler has run, so the wheel does not turn on a frame that has
    // just left the select screens.
    if (VersusState.State == VERSUS_SELECT && VersusState.Flow.SubState <= 3) StepCharacterWheel();
    return result;
}

void VersusTest::Press(uint8_t key) {
    Frame({key});
    Frame();
}

void VersusTest::PressPad1(uint8_t button) {
    // Button 3 becomes the mask 8; the empty frame after it lets the button go.
    Frame({}, uint16_t(1u << button));
    Frame();
}

bool VersusTest::RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        Frame();
    }
    // The last frame may be the one that fulfils the predicate, so it is asked again.
    return done();
}

void VersusTest::AtSelect(uint8_t subState) {
    VersusState.State = VERSUS_SELECT;
    VersusState.Flow.SubState = subState;
    // With both fades at 255 and the timer at 0, the sub-state starts as if its fade-in had
    // finished.
    VersusState.Flow.OverlayAlpha = 255;
    VersusState.ScreenFade = 255;
    VersusState.Flow.PhaseTimer = 0;
}

bool VersusTest::LoadBattle(std::initializer_list<uint8_t> kinds, std::initializer_list<uint8_t> teams) {
    CVersusSetup& s = VersusState.Setup;
    uint8_t i = 0;
    // All slots are emptied first, so slots beyond the given kinds take no part, whatever an
    // earlier setup left in them.
    for (VersusSlot& slot : s.Slots)
        slot.kind = SLOT_EMPTY;
    for (uint8_t kind : kinds)
        if (i < VERSUS_SLOTS) s.Slots[i++].kind = kind;
    i = 0;
    // Slots beyond the given teams keep the team they had; surplus entries in either list are
    // ignored.
    for (uint8_t team : teams)
        if (i < VERSUS_SLOTS) s.Slots[i++].team = team;
    // The load is expected to finish within a single frame: any state other than the intro
    // afterwards counts as failure.
    VersusState.State = VERSUS_LOAD;
    VersusState.Flow.SubState = 0;
    Frame();
    return VersusState.State == VERSUS_INTRO;
}

bool VersusTest::RunIntro() {
    // The wait ends on leaving the intro for any state, so the second check makes sure it was for
    // the battle.
    return RunUntil([] { return VersusState.State != VERSUS_INTRO; }) && VersusState.State == VERSUS_BATTLE;
}

std::vector<uint16_t> VersusTest::TakeMenuSounds() {
    std::vector<uint16_t> started;
    for (uint16_t id : {10, 11, 12})
        if (Playing(id)) {
            started.push_back(id);
            // Stops every copy, matching Playing, which reports a sound if any of its copies is
            // active.
            StopSoundAll(id);
        }
    return started;
}

bool VersusTest::Playing(uint16_t id) {
    CSoundRecord* r = GetSoundRecord(id);
    if (!r) return false;
    for (uint8_t c = 0; c < r->copyCount; ++c)
        if (IsSoundPlaying(id, c)) return true;
    return false;
}
