// Player button words over scripted frames of injected devices.
#include "engine/input/input.h"
#include "engine/frame_timer.h"

#include <gtest/gtest.h>

namespace {
// Runs the input module on injected devices instead of real ones. A test calls Start itself
// because the number of joysticks differs, and TearDown switches the injection off again so that
// other tests are not affected.
class PlayerInput : public ::testing::Test {
  protected:
    void Start(int joysticks) {
        InputInjectEnable(true);
        InputInjectReset();
        InputInjectJoystickCount(joysticks);
        ASSERT_EQ(InitInput(nullptr), 1);
        // Timers grow by this much per poll. Half a second is exact in binary, so the expected
        // sums carry no rounding.
        FrameSeconds = 0.5f;
    }
    void TearDown() override {
        ShutdownInput();
        InputInjectReset();
        InputInjectEnable(false);
    }
    static InputJoystickState Stick(int32_t x, int32_t y) {
        InputJoystickState s{};
        s.x = x;
        s.y = y;
        return s;
    }
};
} // namespace

TEST_F(PlayerInput, KeyHeldForThreePollsGivesEdgesAndTimers) {
    Start(0);
    CPlayerInput* p = GetPlayerInput(0);
    const int bit = 4; // Z is button 0
    // One poll with nothing held brings the press and release timers to 0.5 before the first
    // scripted frame.
    UpdateInput();
    InputInjectKey(DIK_Z, true);
    // Frames: key down for three polls, then up for two.
    const struct {
        bool down;
        uint16_t pressed, held, released;
        // Hold and idle timers restart in the poll where the state changes. Press and release
        // timers still count on the edge itself and drop to 0 one poll later, so on the edge they
        // show the time since the previous one: the press reads 0.5 + 0.5 = 1.0, then 0.0.
        float pressTimer, holdTimer, idleTimer, releaseTimer;
    } frames[] = {
        {true, 0x10, 0x10, 0, 1.0f, 0.5f, 0.0f, 1.0f}, {true, 0, 0x10, 0, 0.0f, 1.0f, 0.0f, 1.5f},
        {true, 0, 0x10, 0, 0.5f, 1.5f, 0.0f, 2.0f},    {false, 0, 0, 0x10, 1.0f, 0.0f, 0.5f, 2.5f},
        {false, 0, 0, 0, 1.5f, 0.0f, 1.0f, 0.0f},
    };
    int n = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(n++);
        InputInjectKey(DIK_Z, f.down);
        UpdateInput();
        EXPECT_EQ(p->pressed, f.pressed);
        EXPECT_EQ(p->held, f.held);
        EXPECT_EQ(p->released, f.released);
        // The complement is computed as an int, so it is cut back to the 16 bits of the button
        // word.
        EXPECT_EQ(p->notHeld, uint16_t(~f.held));
        EXPECT_FLOAT_EQ(p->pressTimers[bit], f.pressTimer);
        EXPECT_FLOAT_EQ(p->holdTimers[bit], f.holdTimer);
        EXPECT_FLOAT_EQ(p->idleTimers[bit], f.idleTimer);
        EXPECT_FLOAT_EQ(p->releaseTimers[bit], f.releaseTimer);
        // 0xFF stands for a player who reads the keyboard rather than a joystick.
        EXPECT_EQ(p->joystickIndex, 0xFF);
    }
}

TEST_F(PlayerInput, TimersStopAtSixHundredSeconds) {
    Start(0);
    // The polls would add up to 1000 seconds: the timers go 250, 500, then stop at 600 instead of
    // reaching 750.
    FrameSeconds = 250.0f;
    for (int i = 0; i < 4; ++i)
        UpdateInput();
    CPlayerInput* p = GetPlayerInput(0);
    EXPECT_FLOAT_EQ(p->idleTimers[0], 600.0f);
    EXPECT_FLOAT_EQ(p->pressTimers[15], 600.0f);
    EXPECT_FLOAT_EQ(p->releaseTimers[7], 600.0f);
}

TEST_F(PlayerInput, KeyboardMapAndDigitalDirection) {
    Start(0);
    // The order is the bit order of the button word: directions in bits 0 to 3, buttons from bit
    // 4, so DIK_Z gives 0x10 and DIK_RETURN 0x2000.
    const uint8_t keys[14] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_Z, DIK_X, DIK_C,
                              DIK_A,  DIK_S,    DIK_D,    DIK_Q,     DIK_W, DIK_E, DIK_RETURN};
    for (int i = 0; i < 14; ++i) {
        // Lets go of the previous key, so that exactly one bit is held.
        InputInjectReset();
        InputInjectKey(keys[i], true);
        UpdateInput();
        EXPECT_EQ(GetPlayerInput(0)->held, 1u << i) << i;
    }
    // Degrees run clockwise from up, and -1 means no direction. When opposite bits are held
    // together, up wins over down and left over right, so 0xF gives up and left, 315.
    const struct {
        uint16_t held;
        float direction;
    } rows[] = {{0x5, 315}, {0x6, 225}, {0x9, 45}, {0xA, 135}, {0x4, 270}, {0x8, 90},
                {0x1, 0},   {0x2, 180}, {0x0, -1}, {0x3, 0},   {0xC, 270}, {0xF, 315}};
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(DigitalDirection(row.held), row.direction) << row.held;

    InputInjectReset();
    InputInjectKey(DIK_UP, true);
    InputInjectKey(DIK_LEFT, true);
    UpdateInput();
    EXPECT_FLOAT_EQ(GetPlayerInput(0)->direction, 315.0f);
}

TEST_F(PlayerInput, JoystickThresholdsAndDeadZone) {
    Start(1);
    // Moves player 0 from the keyboard to the first joystick, hence joystickIndex 0 below.
    SetPlayerUsesKeyboard(0, 0);
    // Direction bits need an axis beyond 800, while the angle comes from the axes themselves:
    // (800, 800) sets no bit yet points to 135. The dead zone works per axis, since (249, -249)
    // gives no direction although its length is about 352, and a single axis at 250 does.
    const struct {
        int32_t x, y;
        uint16_t bits;
        float direction;
    } rows[] = {
        {0, -800, 0, 0.0f},        {0, -801, 0x1, 0.0f},        {0, 801, 0x2, 180.0f}, {-801, 0, 0x4, 270.0f},
        {801, 0, 0x8, 90.0f},      {800, 800, 0, 135.0f},       {0, -1000, 0x1, 0.0f}, {1000, 0, 0x8, 90.0f},
        {-1000, 0, 0x4, 270.0f},   {249, -249, 0, -1.0f},       {0, 250, 0, 180.0f},   {-250, 0, 0, 270.0f},
        {1000, 1000, 0xA, 135.0f}, {-1000, -1000, 0x5, 315.0f},
    };
    for (const auto& row : rows) {
        InputInjectJoystick(0, Stick(row.x, row.y));
        UpdateInput();
        CPlayerInput* p = GetPlayerInput(0);
        EXPECT_EQ(p->held, row.bits) << row.x << "," << row.y;
        EXPECT_NEAR(p->direction, row.direction, 1e-3) << row.x << "," << row.y;
        EXPECT_EQ(p->joystickIndex, 0);
    }
}

TEST_F(PlayerInput, ButtonMapsAndMouseBits) {
    Start(1);
    SetPlayerUsesKeyboard(0, 0);
    AssignJoystickButton(0, 0x0010, 3);
    EXPECT_EQ(GetJoystickButtonMap(0, 0), 3);
    // Slot 0 had button 0 and slot 3 now has it: the two slots trade buttons, so neither button is
    // lost.
    EXPECT_EQ(GetJoystickButtonMap(0, 3), 0);
    // 0x0003 holds direction bits, and the next call uses an index out of range. Neither may
    // change the map.
    AssignJoystickButton(0, 0x0003, 7); // not a button bit: ignored
    AssignJoystickButton(16, 0x0010, 7);
    EXPECT_EQ(GetJoystickButtonMap(0, 0), 3);

    InputJoystickState s = Stick(0, 0);
    s.buttons[3] = 1;
    s.buttons[9] = 1;
    InputInjectJoystick(0, s);
    InputMouseState mouse{};
    mouse.buttons[1] = 1;
    InputInjectMouse(mouse);
    UpdateInput();
    // Button 3 arrives through slot 0 as 0x10 and button 9 sets bit 4 + 9 = 13, which is 0x2000.
    // The second mouse button adds 0x8000 even though this player uses a joystick.
    EXPECT_EQ(GetPlayerInput(0)->held, 0x0010 | 0x2000 | 0x8000);
    EXPECT_EQ(IsJoystickButtonDown(0, 9), 1);
    EXPECT_EQ(IsJoystickButtonDown(0, 200), 0);
    EXPECT_EQ(IsJoystickButtonDown(1, 9), 0);
    EXPECT_EQ(GetJoystickState(1), nullptr);
}

TEST_F(PlayerInput, PolledPlayersFollowTheJoystickCount) {
    // One player more than there are joysticks is polled, because player 0 has the keyboard, up to
    // the limit of 16. With 16 joysticks the last one therefore has no player.
    const struct {
        int joysticks;
        int polled;
    } rows[] = {{0, 1}, {1, 2}, {3, 4}, {16, 16}};
    for (const auto& row : rows) {
        Start(row.joysticks);
        EXPECT_EQ(GetJoystickCount(), row.joysticks);
        // Every joystick presses its button 0; the keyboard presses Z.
        InputJoystickState s = Stick(0, 0);
        s.buttons[0] = 1;
        for (int j = 0; j < row.joysticks; ++j)
            InputInjectJoystick(j, s);
        InputInjectKey(DIK_Z, true);
        UpdateInput();
        for (int p = 0; p < INPUT_PLAYER_COUNT; ++p) {
            CPlayerInput* in = GetPlayerInput(static_cast<uint8_t>(p));
            bool polled = p < row.polled;
            EXPECT_EQ(in->held, polled && (p == 0 || p - 1 < row.joysticks) ? 0x10 : 0)
                << row.joysticks << "/" << p;
            if (!polled) {
                // Players who are not polled still read as idle: nothing held and no direction.
                EXPECT_FLOAT_EQ(in->direction, -1.0f);
            }
        }
        // Player 0 reads the keyboard, player 1 the first joystick.
        EXPECT_EQ(GetPlayerInput(0)->joystickIndex, 0xFF);
        if (row.joysticks > 0) {
            EXPECT_EQ(GetPlayerInput(1)->joystickIndex, 0);
        }
        // Start runs once per row, so each round is shut down here. TearDown then calls
        // ShutdownInput once more, so a repeated call has to be harmless.
        ShutdownInput();
    }
    EXPECT_EQ(GetPlayerInput(16), nullptr);
}

TEST_F(PlayerInput, KeyQueriesAndFocus) {
    Start(1);
    InputInjectKey(DIK_ESCAPE, true);
    UpdateInput();
    EXPECT_TRUE(IsKeyPressed(DIK_ESCAPE));
    EXPECT_EQ(IsKeyDown(DIK_ESCAPE), 1);
    EXPECT_EQ(IsAnyKeyDown(), 1);
    // The key is still down in this second poll, so it no longer counts as pressed but does count
    // as down in the poll before.
    UpdateInput();
    EXPECT_FALSE(IsKeyPressed(DIK_ESCAPE));
    EXPECT_EQ(WasKeyDown(DIK_ESCAPE), 1);

    InputInjectReset();
    InputInjectJoystickCount(1);
    // Key code 255 lies outside what IsAnyKeyDown looks at. Escape has to be up by now, or it
    // would be counted.
    InputInjectKey(255, true);
    UpdateInput();
    EXPECT_EQ(IsAnyKeyDown(), 0);

    // Without focus every device reads as up: held bits go, released edges come.
    InputInjectKey(DIK_Z, true);
    InputJoystickState s = Stick(1000, 0);
    s.buttons[1] = 1;
    InputInjectJoystick(0, s);
    UpdateInput();
    EXPECT_EQ(GetPlayerInput(0)->held, 0x10);
    // The stick to the right gives 0x8 and button 1 gives 0x20, together 0x28.
    EXPECT_EQ(GetPlayerInput(1)->held, 0x28);
    // The injected key and stick stay as they are, so the changes below come from the focus alone.
    InputInjectFocus(false);
    UpdateInput();
    EXPECT_EQ(GetPlayerInput(0)->held, 0);
    EXPECT_EQ(GetPlayerInput(0)->released, 0x10);
    EXPECT_EQ(GetPlayerInput(1)->held, 0);
    EXPECT_FLOAT_EQ(GetPlayerInput(1)->direction, -1.0f);
    EXPECT_EQ(IsKeyDown(DIK_Z), 0);
    EXPECT_EQ(IsAnyKeyDown(), 0);
}
