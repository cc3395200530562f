// The versus scene on the sample data, driven frame by frame: the scene set up as the title
// menu starts it, its task update run with injected keys (pad 0 on the keyboard, pad 1 on an
// injected joystick) and a fixed frame time, on the offscreen device with the battle world
// of the battle fixture. Loads draw no loading screen; scene switches are only recorded.
#pragma once

#include "engine/input/input.h"
#include "tests/support/battle_fixture.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

struct CTaskNode;

// The keyboard keys of pad 0's buttons.
enum : uint8_t {
    KEY_UP = DIK_UP,
    KEY_DOWN = DIK_DOWN,
    KEY_LEFT = DIK_LEFT,
    KEY_RIGHT = DIK_RIGHT,
    KEY_CONFIRM = DIK_Z,
    KEY_CANCEL = DIK_X,
    KEY_BUTTON3 = DIK_C,
    KEY_BUTTON4 = DIK_A,
    KEY_BUTTON5 = DIK_S,
    KEY_MENU = DIK_RETURN,
    KEY_ESC = DIK_ESCAPE,
};

class VersusTest : public BattleFixture {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The scene of the variant (0 normal, 1 training), as the scene switch starts it.
    void Start(uint8_t variant = 0);
    // One task update of `ms` with exactly these keys down and pad 1's buttons (joystick
    // buttons 0-15) held; on the select screens the draw step's wheel turn follows. The
    // handler's result.
    int Frame(std::initializer_list<uint8_t> keys = {}, uint16_t pad1Buttons = 0, uint32_t ms = 17);
    // A key down for one frame, then a frame with nothing down.
    void Press(uint8_t key);
    void PressPad1(uint8_t button);
    // Frames (nothing pressed) until the predicate holds; false after `limit` frames.
    bool RunUntil(const std::function<bool()>& done, int limit = 5000);
    // The select state at sub-state `subState` with both fades done and nothing under way.
    void AtSelect(uint8_t subState);
    // A battle of the slots' kinds (empty slots beyond the list), loaded by the scene's own
    // state handler; false when the load fails.
    bool LoadBattle(std::initializer_list<uint8_t> kinds, std::initializer_list<uint8_t> teams = {0, 1, 2, 3});
    // Through the intro into the battle state.
    bool RunIntro();

    // One task update of the scene under test (the versus scene, its wheel turn following on
    // the select screens); other mode scenes' fixtures run their own.
    virtual int StepScene();

    // The menu sounds (10 cursor, 11 decide, 12 cancel) started since the last call.
    static std::vector<uint16_t> TakeMenuSounds();
    static bool Playing(uint16_t id);

    CTaskNode* node = nullptr;
    // Every scene the scene asked to switch to.
    static std::vector<uint8_t> scenes;
};
