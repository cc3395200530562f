// The network scene's small menus driven by injected keys and pad edges: the address digits,
// the direct-connection menu's items, the saved-address list and the question box.
#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "modes/mode_services.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/text_entry_line.h"
#include "platform/window/input.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {
// The shell calls in the order they came, so a test can check both which calls were made and how
// many.
std::vector<std::string> shellCalls;
bool overlayOpen = false;
int overlayAnswer = 0;

class NetMenuTest : public ::testing::Test {
  protected:
    CNetBattleMode m;
    // The keys the last Frame put down, kept so that the next one can release them.
    std::vector<uint8_t> keysDown;

    void SetUp() override {
        ShutdownInput();
        InputInjectEnable(true);
        InputInjectReset();
        shellCalls.clear();
        overlayOpen = false;
        overlayAnswer = 0;
        ModeShell.setChatEntryEnabled = [](uint32_t on) {
            shellCalls.push_back(on ? "chat on" : "chat off");
        };
        ModeShell.isConfirmOverlayOpen = [] { return uint32_t(overlayOpen); };
        ModeShell.openConfirmOverlay = [] {
            overlayOpen = true;
            shellCalls.push_back("overlay");
        };
        // Answers with overlayAnswer but leaves overlayOpen alone, so the overlay stays open until
        // a test or SetUp clears it.
        ModeShell.updateConfirmOverlay = [] {
            shellCalls.push_back("overlay update");
            return overlayAnswer;
        };
        ASSERT_EQ(TextEntryLine.Init(TEXT_ENTRY_CAPACITY), 1);
        // The question box counts in frame time; its expected timers of 453 and 603 rest on these
        // 17 ms.
        SetFrameTime(17);
    }
    void TearDown() override {
        TextEntryLine.Destroy();
        InputInjectReset();
        // One update while injection is still on lets the released keys reach the input state
        // before the next test.
        UpdateInput();
        InputInjectEnable(false);
        // The shell's lambdas write to this file's globals, so they are taken out again.
        ResetModeShellServices();
    }
    // One frame with these keys down and these pad edges.
    void Frame(std::initializer_list<uint8_t> keys, ButtonMask pad = 0) {
        // A key in both the old and the new list goes up and down again before UpdateInput, so the
        // update sees it as still held. A real release needs a Frame without that key.
        for (uint8_t k : keysDown)
            InputInjectKey(k, false);
        keysDown.assign(keys.begin(), keys.end());
        for (uint8_t k : keysDown)
            InputInjectKey(k, true);
        UpdateInput();
        // The edge is written after the update and straight into player 0's input, so the same
        // mask on two frames running counts as two presses.
        GetPlayerInput(0)->pressed = pad;
    }
    void Menu(std::initializer_list<uint8_t> keys, ButtonMask pad = 0) {
        Frame(keys, pad);
        NetDirectMenuInput(&m);
    }
    // The menu's records as a new mode has them.
    void Fresh() {
        // Resets the menu's fields only; the text line, the overlay and the question box keep
        // their state.
        m.isHost = 0;
        m.state = m.subState = 0;
        m.menuCursor = m.rowCursor = m.keyLatch = 0;
        memset(m.joinAddress, 0, sizeof m.joinAddress);
    }
    std::string Address() {
        return std::to_string(m.joinAddress[0]) + "." + std::to_string(m.joinAddress[1]) + "." +
               std::to_string(m.joinAddress[2]) + "." + std::to_string(m.joinAddress[3]);
    }
};

TEST_F(NetMenuTest, DigitsFillTheAddressWhileEachByteStaysBelow256) {
    struct Row {
        const char* name;
        uint8_t startByte;
        // The cursor counts twelve digits, three to a byte: 3 is the hundreds digit of the second
        // byte and 11 the last digit of the fourth.
        uint32_t startCursor;
        std::vector<uint8_t> keys; // pressed one after the other
        std::string address;
        uint32_t cursor;
    };
    // DIK codes: 2-11 are the digits 1-9 and 0; 71-82 the keypad.
    const Row rows[] = {
        {"a hundreds digit of 3 is refused and the cursor moves on", 99, 0, {DIK_3}, "99.0.0.0", 1},
        {"2, 5, 5 gives 255", 0, 0, {DIK_2, DIK_5, DIK_5}, "255.0.0.0", 3},
        {"2, 5, 6 keeps 250", 0, 0, {DIK_2, DIK_5, DIK_6}, "250.0.0.0", 3},
        {"a tens digit replaces only the tens", 123, 1, {DIK_0}, "103.0.0.0", 2},
        {"the keypad gives digits too: 7 refused, then 2 and 0", 0, 3, {71, 80, 82}, "0.20.0.0", 6},
        {"the last digit keeps the cursor", 0, 11, {DIK_7, DIK_8}, "0.0.0.8", 11},
    };
    for (const Row& r : rows) {
        Fresh();
        m.menuCursor = NET_ITEM_ADDRESS;
        m.joinAddress[0] = r.startByte;
        m.rowCursor = r.startCursor;
        // The empty frame after each key lets the latch go; without it the second digit would be
        // ignored as a held key.
        for (uint8_t k : r.keys) {
            Menu({k});
            Menu({});
        }
        // A digit that would take its byte past 255 leaves the byte alone but still moves the
        // cursor: 2 and 5 make 250, then 6 would make 256, so 250 stays and the cursor goes to 3.
        EXPECT_EQ(Address(), r.address) << r.name;
        EXPECT_EQ(m.rowCursor, r.cursor) << r.name;
    }
}

TEST_F(NetMenuTest, AKeyActsOncePerPressAndTheArrowsMoveTheDigitCursor) {
    m.menuCursor = NET_ITEM_ADDRESS;
    Menu({DIK_1});
    Menu({DIK_1});
    Menu({DIK_1, DIK_2}); // still held: nothing new until every key is up
    // One digit was taken in three frames: the 1 in the hundreds place makes 100, and neither the
    // held 1 nor the added 2 changes it.
    EXPECT_EQ(Address(), "100.0.0.0");
    EXPECT_EQ(m.rowCursor, 1u);
    Menu({});
    Menu({205}); // right arrow
    Menu({});
    Menu({203}); // left arrow
    Menu({});
    Menu({203});
    EXPECT_EQ(m.rowCursor, 0u);
    // Pad edges pass the key latch by: two frames without a gap move the cursor from 0 to 2.
    Menu({}, BUTTON_RIGHT);
    Menu({}, BUTTON_RIGHT);
    EXPECT_EQ(m.rowCursor, 2u);
    // Keys do nothing on the other items.
    m.menuCursor = NET_ITEM_START;
    Menu({DIK_9});
    EXPECT_EQ(Address(), "100.0.0.0");
}

TEST_F(NetMenuTest, HostingSkipsTheAddressItemsAndTheNameItemSwitchesChatEntryOn) {
    struct Row {
        uint8_t hosting;
        uint32_t from;
        ButtonMask pad;
        uint32_t to;
    };
    // A host goes from 0 to 3 and back, past items 1 and 2, and wraps from 4 to 0. A client visits
    // those items too and wraps upwards from 0 to 4.
    const Row rows[] = {
        {1, 0, BUTTON_DOWN, 3}, {1, 3, BUTTON_UP, 0}, {1, 3, BUTTON_DOWN, 4}, {1, 4, BUTTON_DOWN, 0},
        {0, 0, BUTTON_DOWN, 1}, {0, 0, BUTTON_UP, 4}, {0, 3, BUTTON_UP, 2},   {0, 4, BUTTON_UP, 3},
    };
    for (const Row& r : rows) {
        Fresh();
        m.isHost = r.hosting;
        m.menuCursor = r.from;
        shellCalls.clear();
        Menu({}, r.pad);
        EXPECT_EQ(m.menuCursor, r.to) << int(r.hosting) << " " << r.from;
        // Exactly one chat call for each move: reaching the name item turns chat entry on, and
        // reaching another item turns it off.
        EXPECT_EQ(shellCalls, std::vector<std::string>{r.to == NET_ITEM_NAME ? "chat on" : "chat off"});
    }
    // The last row left isHost at 0, so Right must keep it there, which a plain toggle would not,
    // and Left sets it to 1.
    m.menuCursor = NET_ITEM_ROLE;
    Menu({}, BUTTON_RIGHT);
    EXPECT_EQ(m.isHost, 0);
    Menu({}, BUTTON_LEFT);
    EXPECT_EQ(m.isHost, 1);
}

TEST_F(NetMenuTest, DecidingStartsOnlyFromTheListOrStartAndCancelOrEscapeLeave) {
    for (uint32_t item = 0; item <= NET_ITEM_START; ++item) {
        Fresh();
        m.menuCursor = item;
        // On the other items the decide button leaves subState at 0, so the menu stays open.
        Menu({}, BUTTON_0);
        const bool starts = item == NET_ITEM_ADDRESS_LIST || item == NET_ITEM_START;
        EXPECT_EQ(m.subState, starts ? 1 : 0) << item;
    }
    Fresh();
    // The button one bit above decide is cancel, which leaves through sub-state 2. A yes in the
    // overlay leaves through 4, so the two ways out stay distinct.
    Menu({}, BUTTON_0 << 1);
    EXPECT_EQ(m.subState, 2);
    Menu({DIK_ESCAPE});
    EXPECT_TRUE(overlayOpen);
    // While open the overlay alone takes input; its yes leaves the menu.
    Menu({}, BUTTON_DOWN);
    EXPECT_EQ(m.menuCursor, 0u);
    overlayAnswer = -1;
    Menu({});
    EXPECT_EQ(m.subState, 4);
}

TEST_F(NetMenuTest, WhileTheNameIsTypedThePadIsNotRead) {
    // A character in the entry line is what makes the name count as being typed; Down and decide
    // are then both ignored.
    TextEntryLine.InsertChar('a');
    m.menuCursor = NET_ITEM_NAME;
    Menu({}, BUTTON_DOWN | BUTTON_0);
    EXPECT_EQ(m.menuCursor, uint32_t(NET_ITEM_NAME));
}

TEST_F(NetMenuTest, TheAddressListMovesInTwoColumnsAndCopiesTheChosenAddress) {
    CGameProfile* p = GetGameProfile();
    const uint8_t saved[4] = {192, 168, 0, 23};
    uint8_t kept[4];
    // The profile is shared by the tests, so entry 13 is kept here and put back at the end.
    memcpy(kept, p->ConnectList[13], 4);
    memcpy(p->ConnectList[13], saved, 4);
    struct Row {
        uint32_t from;
        ButtonMask pad;
        uint32_t to;
    };
    // Entries 0 to 11 are the left column and 12 to 23 the right. Left and Right move by 12, as
    // from 5 to 17, and Up and Down stop at a column's ends: Down on 11 stays on 11 and does not
    // run over to 12.
    const Row rows[] = {{0, BUTTON_UP, 0},     {11, BUTTON_DOWN, 11},  {12, BUTTON_UP, 12},
                        {23, BUTTON_DOWN, 23}, {5, BUTTON_DOWN, 6},    {5, BUTTON_RIGHT, 17},
                        {17, BUTTON_LEFT, 5},  {17, BUTTON_RIGHT, 17}, {3, BUTTON_LEFT, 3}};
    for (const Row& r : rows) {
        m.menuCursor = r.from;
        Frame({}, r.pad);
        NetAddressListInput(&m);
        EXPECT_EQ(m.menuCursor, r.to) << r.from;
    }
    m.menuCursor = 13;
    Frame({}, BUTTON_0);
    NetAddressListInput(&m);
    EXPECT_EQ(Address(), "192.168.0.23");
    // Deciding copies the entry into joinAddress and sets the same sub-state as deciding on Start.
    EXPECT_EQ(m.subState, 1);
    Frame({}, BUTTON_0 << 1);
    NetAddressListInput(&m);
    EXPECT_EQ(m.subState, 2);
    memcpy(p->ConnectList[13], kept, 4);
}

TEST_F(NetMenuTest, TheQuestionBoxWaitsOutItsOpeningAndClosesWithItsAnswer) {
    struct Row {
        const char* name;
        ButtonMask answer;
        ButtonMask before; // pressed on the frame before the answer
        int result;
    };
    const Row rows[] = {
        {"decide", BUTTON_0, 0, -1},
        {"cancel", BUTTON_0 << 1, 0, 0},
        {"down then decide", BUTTON_0, BUTTON_DOWN, 0},
    };
    for (const Row& r : rows) {
        OpenNetQuestionBox(&m);
        // From 300 ms at 17 ms a frame: nine frames bring it past 450, none of them reads the pad.
        for (int i = 0; i < 9; ++i) {
            // Decide is pressed on each opening frame to show that it is ignored: eight frames
            // reach only 436, and the ninth reaches 453.
            Frame({}, BUTTON_0);
            EXPECT_EQ(UpdateNetQuestionBox(&m), 0);
        }
        EXPECT_EQ(m.questionBox.answered, 0u) << r.name;
        EXPECT_EQ(m.questionBox.timer, 453u);
        // The earlier Down moves the choice off yes, so the same decide button then gives 0, as
        // cancel does.
        if (r.before) {
            Frame({}, r.before);
            UpdateNetQuestionBox(&m);
        }
        Frame({}, r.answer);
        EXPECT_EQ(UpdateNetQuestionBox(&m), 0);
        // The answer sets the timer back from 453 to 450, so the closing takes the same time
        // however late the answer comes.
        EXPECT_EQ(m.questionBox.timer, 450u);
        int result = 0, frames = 0;
        // The answer is returned only by the frame that closes the box: eight frames reach 586,
        // the ninth 603. The limit of 20 keeps a box that never closes from hanging the test.
        while (m.questionBox.open && frames < 20) {
            Frame({});
            result = UpdateNetQuestionBox(&m);
            ++frames;
        }
        EXPECT_EQ(frames, 9) << r.name << ": 450 + 9 x 17 passes 600";
        EXPECT_EQ(result, r.result) << r.name;
    }
}
} // namespace
