/*
 * Checks the address list's scene directly, without the lobby fixture. Button presses move its
 * cursor over 24 entries in two columns of 12, and confirm or cancel closes it and records whether
 * an entry was chosen. Digit glyphs are bound before an address is set, since the digits take
 * their pictures from them.
 */
#include "lobby/lobby_ip_list_scene.h"

#include "lobby_screen_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(LobbyIpList, TheCursorWrapsWithinAColumnAndSwapsColumns) {
    // Up and down stay in the column, so 11 goes to 0 and 12 to 23; left and right both swap
    // columns by 12.
    const struct {
        int32_t from;
        ButtonMask press;
        int32_t to;
    } rows[] = {
        {0, BUTTON_UP, 11},     {23, BUTTON_DOWN, 12}, {14, BUTTON_RIGHT, 2}, {3, BUTTON_LEFT, 15},
        {11, BUTTON_DOWN, 0},   {12, BUTTON_UP, 23},   {5, BUTTON_DOWN, 6},   {20, BUTTON_UP, 19},
        {10, BUTTON_RIGHT, 22}, {13, BUTTON_LEFT, 1},
    };
    CLobbyIpListScene list;
    for (const auto& row : rows) {
        list.cursor = row.from;
        list.HandleInput(row.press);
        EXPECT_EQ(list.cursor, row.to) << row.from << " with " << row.press;
        EXPECT_EQ(list.closed, 0u);
    }
    list.HandleInput(kConfirm);
    EXPECT_EQ(list.closed, 1u);
    EXPECT_EQ(list.chosen, 1u);
    list.closed = 0;
    list.HandleInput(kCancel);
    EXPECT_EQ(list.closed, 1u);
    EXPECT_EQ(list.chosen, 0u);
}

TEST(LobbyIpList, DigitLayersShowTheGlyphsOfTheAddress) {
    CLobbyIpListScene list;
    for (int i = 0; i <= 13; i++) {
        // Glyph i starts at x = 10 * i, so a digit's left edge tells which glyph it shows: 90
        // means 9.
        auto* o = new CSceneObject(("n" + std::to_string(i)).c_str(), nullptr);
        o->animated.rect = CRect::Make(float(10 * i), 0, float(10 * i + 8), 16);
        ASSERT_TRUE(list.AppendObject(o));
    }
    list.BindLayers();
    char address[16] = "001\0"
                       "255\0"
                       "\0\0\0\0"
                       "090";
    list.SetDigitLayers(address);
    const int shown[12] = {0, 0, 1, 2, 5, 5, 0, 0, 0, 0, 9, 0}; // never-filled bytes show 0
    for (int p = 0; p < 12; p++)
        EXPECT_EQ(list.digits[p]->world.rect.left, float(10 * shown[p])) << "digit " << p;
    EXPECT_EQ(list.glyphs[1]->animated.rect.left, 10.0f) << "a glyph's own picture stays";
}
} // namespace
