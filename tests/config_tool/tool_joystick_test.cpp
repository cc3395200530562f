/*
 * Presses the key page's change buttons while the input layer reports injected joysticks, and
 * checks the resulting key map and messages. The injected state must be in place before
 * StartToolJoysticks, and ToolJoystickSource then links the window to that layer.
 */
#include "config_tool/tool_joystick.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "config_tool/config_window.h"
#include "config_tool/tool_message.h"
#include "platform/window/input.h"

namespace {
std::vector<std::string> messages;
void RecordMessage(const char* text) {
    messages.push_back(text);
}
// Reports success without touching the disk, as these tests only look at the struct in memory.
int NoWrite(const tag_KLDGAMECONFIG*) {
    return 1;
}

class ToolJoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InputInjectEnable(true);
        InputInjectReset();
        messages.clear();
        SetToolMessageHook(RecordMessage);
        file = tag_KLDGAMECONFIG{};
        // Both maps start with button i in slot i, so a swap can be read straight from the slot
        // numbers.
        for (int p = 0; p < 2; ++p)
            ResetKeyMapButtons(file.Config.KeyMap[p]);
    }
    void TearDown() override {
        // The joysticks are stopped while injection is still on, the reverse of the order in which
        // they were started.
        StopToolJoysticks();
        SetToolMessageHook(nullptr);
        InputInjectReset();
        InputInjectEnable(false);
    }
    tag_KLDGAMECONFIG file;
};
} // namespace

TEST_F(ToolJoystickTest, CaptureReadsJoystickZeroOfTheInputLayer) {
    InputInjectJoystickCount(2);
    InputJoystickState second = {};
    second.buttons[1] = 1; // joystick 1 is never looked at
    InputInjectJoystick(1, second);
    InputJoystickState first = {};
    first.buttons[9] = 1;
    first.buttons[11] = 1;
    InputInjectJoystick(0, first);
    ASSERT_EQ(StartToolJoysticks(), 1);

    ConfigWindow window(&file, {ToolJoystickSource(), NoWrite});
    window.show();
    window.tabs->setCurrentIndex(PAGE_KEYS);
    // Row 0 ("攻撃・魔力技１", slot 3) takes button 9, the lowest one down; the menu slot that held 9
    // takes 3.
    QTest::mouseClick(window.keys->changeButtons[0], Qt::LeftButton);
    EXPECT_EQ(file.Config.KeyMap[0][3], 9);
    EXPECT_EQ(file.Config.KeyMap[0][9], 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ToolJoystickTest, NoJoystickRefusesTheCapture) {
    InputInjectJoystickCount(0);
    ASSERT_EQ(StartToolJoysticks(), 1);
    ConfigWindow window(&file, {ToolJoystickSource(), NoWrite});
    window.show();
    window.tabs->setCurrentIndex(PAGE_KEYS);
    // Row 8 is the last one and belongs to slot 9. With no joystick the capture ends in a message,
    // and the whole map must stay as it was.
    QTest::mouseClick(window.keys->changeButtons[8], Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ジョイパッドが接続されていません");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(file.Config.KeyMap[0][i], i);
}
