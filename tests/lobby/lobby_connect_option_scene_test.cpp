/*
 * Drives the lobby's option screen with key taps and button presses and checks the address editor,
 * the movement between rows, the name field and the address list opened from the screen. The tests
 * set the scene's fields directly to reach a starting point and then let steps or taps act on
 * them. The recent-address functions are tested without a screen. An address is 16 bytes, with a
 * group of up to three digits at every fourth byte, and not one C string.
 */
#include "lobby/lobby_connect_option_scene.h"

#include "lobby_screen_fixture.h"
#include "ui/ime_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// The keys of the digits on the main keyboard and on the keypad.
constexpr uint8_t kKey[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
constexpr uint8_t kPad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// Each group has four bytes of its own, so group 3 starts at byte 12. Exactly three bytes are
// taken, zero bytes included when a group is shorter.
std::string Group(const char* address, int g) {
    return std::string(address + 4 * g, 3);
}

// An address of four group texts (of up to three characters each).
void SetAddress(char* entry, const char* a, const char* b, const char* c, const char* d) {
    // The zero fill ends the short groups: "10" becomes its two digits and two zero bytes, because
    // the copy leaves out the terminator.
    memset(entry, 0, 16);
    const char* groups[4] = {a, b, c, d};
    for (int g = 0; g < 4; g++)
        memcpy(entry + 4 * g, groups[g], std::min<size_t>(strlen(groups[g]), 3));
}

class ConnectOptionTest : public LobbyScreenFixture {
  protected:
    CLobbyConnectOptionScene* scene = nullptr;
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        scene = static_cast<CLobbyConnectOptionScene*>(client.scenes[LOBBY_SCENE_OPTIONS]);
        ASSERT_NE(scene, nullptr);
        Step(scene, 0); // the address shows as 000.000.000.000
    }
};

TEST_F(ConnectOptionTest, AddressDigitsKeepEveryGroupAtMost255) {
    // A digit that would take the group past 255 leaves a 0 in its place, and the position still
    // moves on. Typing 2, 5, 6 gives 200, 250 and again 250, at position 3; a 3 as the first digit
    // would already make 300, so the group stays 000 at position 1.
    const struct {
        const char* name;
        std::vector<int> digits; // typed from position 0 of a fresh address
        bool pad;
        const char* group;
        int32_t position;
    } rows[] = {
        {"256 puts the 6 back", {2, 5, 6}, false, "250", 3},  {"300 is refused", {3}, false, "000", 1},
        {"1 is typed as 0, 0, 1", {0, 0, 1}, true, "001", 3}, {"255 fits", {2, 5, 5}, true, "255", 3},
        {"a 2 after 29 is refused", {2, 9}, false, "200", 2},
    };
    for (const auto& row : rows) {
        memset(scene->address, 0, sizeof scene->address);
        scene->digitPosition = 0;
        scene->row = OPTION_ROW_ADDRESS;
        for (int v : row.digits)
            Tap(scene, row.pad ? kPad[v] : kKey[v]);
        EXPECT_EQ(Group(scene->address, 0), row.group) << row.name;
        EXPECT_EQ(scene->digitPosition, row.position) << row.name;
    }
    // The last position stays the last; on other rows digits are not typed.
    scene->digitPosition = 11;
    // Position 11 is the third digit of group 3 (11 / 3 = 3, 11 % 3 = 2), so the 7 makes it 007.
    Tap(scene, kKey[7]);
    EXPECT_EQ(scene->digitPosition, 11);
    EXPECT_EQ(Group(scene->address, 3), "007");
    scene->row = OPTION_ROW_CONFIRM;
    Tap(scene, kKey[1]);
    EXPECT_EQ(Group(scene->address, 3), "007");
}

TEST_F(ConnectOptionTest, RowsSkipTheAddressWhileHosting) {
    // With host at 1 the address and list rows are passed over, so down from the host row lands on
    // the name. With host at 0 both can be reached. Up from the first row and down from the last
    // wrap round.
    const struct {
        uint32_t host;
        int32_t from;
        ButtonMask press;
        int32_t to;
    } rows[] = {
        {1, OPTION_ROW_HOST, BUTTON_DOWN, OPTION_ROW_NAME},
        {1, OPTION_ROW_NAME, BUTTON_UP, OPTION_ROW_HOST},
        {0, OPTION_ROW_HOST, BUTTON_DOWN, OPTION_ROW_ADDRESS},
        {0, OPTION_ROW_NAME, BUTTON_UP, OPTION_ROW_LIST},
        {0, OPTION_ROW_HOST, BUTTON_UP, OPTION_ROW_CONFIRM},
        {1, OPTION_ROW_CONFIRM, BUTTON_DOWN, OPTION_ROW_HOST},
    };
    for (const auto& row : rows) {
        scene->host = row.host;
        scene->row = row.from;
        Step(scene, row.press);
        EXPECT_EQ(scene->row, row.to) << "host " << row.host << " from " << row.from;
    }
    scene->row = OPTION_ROW_HOST;
    Step(scene, BUTTON_LEFT);
    EXPECT_EQ(scene->host, 0u);
    Step(scene, BUTTON_RIGHT);
    EXPECT_EQ(scene->host, 1u);
    scene->row = OPTION_ROW_ADDRESS;
    scene->digitPosition = 0;
    Step(scene, BUTTON_LEFT);
    EXPECT_EQ(scene->digitPosition, 0);
    Step(scene, BUTTON_RIGHT);
    EXPECT_EQ(scene->digitPosition, 1);
}

TEST_F(ConnectOptionTest, TheNameFieldTakesSixteenBytesAndHoldsTheRowWhileTyping) {
    CImeInput* field = client.context.textField;
    strcpy(client.context.displayName, "old");
    scene->row = OPTION_ROW_NAME;
    Step(scene, 0);
    EXPECT_EQ(field->active, 1u);
    Tap(scene, 0x1C); // Return on an empty field starts from the current name
    char text[40] = {};
    field->GetText(text, sizeof text);
    EXPECT_STREQ(text, "old");
    field->SetText(nullptr);
    field->InsertText("0123456789abcdef");
    // Sixteen bytes already fill the field, so this one is dropped.
    field->InsertText("g");
    field->GetText(text, sizeof text);
    EXPECT_STREQ(text, "0123456789abcdef");
    for (ButtonMask press : {ButtonMask(BUTTON_UP), ButtonMask(BUTTON_DOWN), kConfirm, kCancel})
        Step(scene, press);
    EXPECT_EQ(scene->row, OPTION_ROW_NAME);
    EXPECT_EQ(client.sceneIndex, uint32_t(LOBBY_SCENE_ENTRANCE)) << "set by the fixture's client only";
    // The keypad's Enter stores the text as the player's name and empties the field; after that,
    // up can leave the row again.
    Tap(scene, 0x9C);
    EXPECT_STREQ(client.context.displayName, "0123456789abcdef");
    EXPECT_EQ(field->GetTotalLength(), 0u);
    Step(scene, BUTTON_UP);
    EXPECT_EQ(field->active, 0u) << "leaving the row closes the field";
}

TEST_F(ConnectOptionTest, CancelGoesBackToTheEntrance) {
    client.sceneIndex = LOBBY_SCENE_OPTIONS;
    Step(scene, kCancel);
    EXPECT_EQ(client.sceneIndex, uint32_t(LOBBY_SCENE_ENTRANCE));
}

TEST(RecentAddresses, TheJoinedAddressMovesToTheFront) {
    char recent[24][16];
    auto fill = [&] {
        for (int i = 0; i < 24; i++) {
            char second[4];
            snprintf(second, sizeof second, "%03d", i);
            SetAddress(recent[i], "010", second, "000", "001");
        }
    };
    auto second = [&](int i) { return atoi(Group(recent[i], 1).c_str()); };
    fill();
    char known[16];
    SetAddress(known, "10", "5", "0", "1"); // written short: the same address as entry 5
    EXPECT_EQ(FindRecentAddress(recent, known), 5);
    // The argument points into the list that is being reordered, so the entry must not be lost
    // while others move over it. Entries 0 to 4 each go down one place; those from 6 on stay.
    RememberAddress(recent, recent[5]);
    const int afterKnown[24] = {5,  0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11,
                                12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(second(i), afterKnown[i]) << "entry " << i;
    fill();
    char fresh[16];
    SetAddress(fresh, "192", "168", "000", "099");
    EXPECT_EQ(FindRecentAddress(recent, fresh), -1);
    RememberAddress(recent, fresh);
    EXPECT_EQ(Group(recent[0], 0), "192");
    for (int i = 1; i < 24; i++)
        EXPECT_EQ(second(i), i - 1) << "entry " << i << "; the oldest is dropped";
    char text[16];
    FormatLobbyAddress(recent[0], text);
    EXPECT_STREQ(text, "192.168.0.99");
    // The first group is the lowest byte: 0xC0 is 192, 0xA8 is 168, then 0, and 0x63 is 99.
    EXPECT_EQ(LobbyAddressValue(recent[0]), 0x6300A8C0u);
}

TEST_F(ConnectOptionTest, ThePickerTakesTheFramesAndOnlyAChoiceCopiesTheEntry) {
    if (!scene->list) scene->list = new CLobbyIpListScene(&client, &client.context); // without its scene file
    SetAddress(client.context.recentAddresses[13], "001", "002", "003", "004");
    const struct {
        ButtonMask closeWith;
        const char* group0;
    } rows[] = {{kCancel, "000"}, {kConfirm, "001"}};
    for (const auto& row : rows) {
        memset(scene->address, 0, sizeof scene->address);
        scene->row = OPTION_ROW_LIST;
        Step(scene, kConfirm);
        EXPECT_EQ(scene->listOpen, 1u);
        Step(scene, BUTTON_RIGHT);
        Step(scene, BUTTON_DOWN);
        EXPECT_EQ(scene->list->cursor, 13);
        EXPECT_EQ(scene->row, OPTION_ROW_LIST) << "the scene's own input does not run";
        Step(scene, row.closeWith);
        // The press before this one goes to the list; the empty step gives the scene another frame
        // before the result is checked.
        Step(scene, 0);
        EXPECT_EQ(scene->listOpen, 0u);
        EXPECT_EQ(Group(scene->address, 0), row.group0);
    }
    // The confirm round comes last, so its copied address is still there and shows that the last
    // group came along too.
    EXPECT_EQ(Group(scene->address, 3), "004");
}
} // namespace
