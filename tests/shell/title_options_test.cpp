// The options pages: row navigation, value changes, volume acceleration, the key swap,
// applying with OK and leaving without.
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "platform/window/input_keys.h"
#include "shell/config_store.h"
#include "shell/confirm_overlay.h"
#include "shell/game_services.h"
#include "shell/title_scene.h"
#include "tests/support/temp_folder.h"
#include "tests/support/title_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Runs the options pages in-process with known live and pending settings. Tests jump to a page by
// writing TitleScene, send keys or joystick buttons, and then compare the two blocks: the pages
// edit the pending one, and the live one changes when the edits are applied.
class TitleOptions : public TitleTest {
  protected:
    void SetUp() override {
        TitleTest::SetUp();
        // Saving follows TEMP, so it is pointed into the test's own folder before a page can save.
        // The settings file then lands beside "tmp", not in it, and the OK test looks for it
        // there.
        setenv("TEMP", (folder.Path() + "tmp").c_str(), 1);
        // Both services answer 1, so OK can apply the settings without changing a real display
        // mode.
        GameServices.ChangeDisplayMode = [](int, uint32_t, uint32_t, uint32_t) { return 1; };
        GameServices.RestoreShaderState = [] { return 1; };
        tag_KLDCONFIG& c = *GetConfig();
        c.BgmVolume = c.SeVolume = -1600;
        c.FrameRate60 = 1;
        c.StoryDifficulty = 1;
        c.UseKeyboard[0] = 1;
        // Entry i holds button i for both players, so after a swap the numbers tell directly which
        // entry a button came from.
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < 10; ++i)
                c.KeyMap[p][i] = uint8_t(i);
        // The copy follows the last change to the live block, so both blocks start equal and a
        // later difference comes from the test or the page.
        CopyConfigToPending();
        OpenSettings(0);
    }
    void TearDown() override {
        unsetenv("TEMP");
        TitleTest::TearDown();
    }
    // The settings page on a row, faded in.
    static void OpenSettings(uint8_t row) {
        TitleScene = TitleSceneState{};
        TitleScene.subState = TITLE_OPTIONS;
        TitleScene.step = 1;
        TitleScene.alphaA = TitleScene.alphaB = 255;
        TitleScene.cursor = row;
    }
    // The keys page of a player through the settings page's key-settings row.
    static void OpenKeys(uint8_t player) {
        // Row 11 of the settings page belongs to player 1 and row 12 to player 2. The page is
        // entered by a real press, so its own opening code runs, and step 5 is the first that
        // takes input.
        OpenSettings(uint8_t(11 + player));
        Press(DIK_Z);
        ASSERT_TRUE(RunTo(TITLE_OPTIONS, 5));
    }
    // Gives the cursor after each press, so a test can compare the whole path and not just where
    // it ends.
    static std::vector<uint8_t> Walk(uint8_t key, int presses) {
        std::vector<uint8_t> rows;
        for (int i = 0; i < presses; ++i) {
            Press(key);
            rows.push_back(TitleScene.cursor);
        }
        return rows;
    }
    TempFolder folder;
};
} // namespace

TEST_F(TitleOptions, SettingsRowsSkipTheBarrierRowWithoutShader20) {
    struct Row {
        bool shader20;
        uint8_t key, from;
        std::vector<uint8_t> rows;
    };
    // Rows 11 and 12 are the two players' key settings and act as one line: Down from either leads
    // to 14, and Left and Right move between them and stop at the ends. Up from 14 or 12 gives 11.
    // Without shader 2.0 row 3 is passed over in both directions.
    const Row rows[] = {
        {true, DIK_DOWN, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 0}},
        {false, DIK_DOWN, 0, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 14, 0}},
        {true, DIK_UP, 0, {14, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {false, DIK_UP, 0, {14, 11, 10, 9, 8, 7, 6, 5, 4, 2, 1, 0}},
        {true, DIK_DOWN, 12, {14}},
        {true, DIK_UP, 12, {11}},
        {true, DIK_RIGHT, 11, {12, 12}},
        {true, DIK_LEFT, 12, {11, 11}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.shader20 << " key " << int(r.key) << " from " << int(r.from));
        if (r.shader20)
            GameServices.HasShader20 = [] { return 1; };
        else
            GameServices.HasShader20 = [] { return 0; };
        OpenSettings(r.from);
        TakeMenuSounds();
        EXPECT_EQ(Walk(r.key, int(r.rows.size())), r.rows);
        // A walk of 13 presses is expected to leave a single 10, so the list tells which sounds
        // were asked for and not how often.
        EXPECT_EQ(TakeMenuSounds(), std::vector<uint16_t>{10});
    }
}

TEST_F(TitleOptions, LeftAndRightChangeTheRowsValue) {
    struct Row {
        uint8_t row, key;
        uint32_t tag_KLDCONFIG::*field;
        uint32_t before, after;
        bool sound;
    };
    // Left turns an on/off row on and Right turns it off. Resolution stops at 0 and 2 and the
    // difficulty at 3, without wrapping. A press that changes nothing makes no sound.
    const Row rows[] = {
        {0, DIK_RIGHT, &tag_KLDCONFIG::Resolution, 1, 2, true},
        {0, DIK_RIGHT, &tag_KLDCONFIG::Resolution, 2, 2, false},
        {0, DIK_LEFT, &tag_KLDCONFIG::Resolution, 0, 0, false},
        {1, DIK_LEFT, &tag_KLDCONFIG::FullScreen, 0, 1, true},
        {2, DIK_RIGHT, &tag_KLDCONFIG::FrameRate60, 1, 0, true},
        {3, DIK_LEFT, &tag_KLDCONFIG::StageBarrier, 0, 1, true},
        {4, DIK_RIGHT, &tag_KLDCONFIG::ReduceLoad, 0, 0, false},
        {5, DIK_LEFT, &tag_KLDCONFIG::ScreenShake, 0, 1, true},
        {9, DIK_RIGHT, &tag_KLDCONFIG::StoryDifficulty, 3, 3, false},
        {9, DIK_LEFT, &tag_KLDCONFIG::StoryDifficulty, 3, 2, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.row));
        OpenSettings(r.row);
        // The pointer to member names the field of the row, so one loop can set and check any of
        // them.
        GetPendingConfig()->*r.field = r.before;
        TakeMenuSounds();
        // Stepped rows move once per press however long the key is held.
        for (int i = 0; i < 5; ++i)
            Frame({r.key});
        EXPECT_EQ(GetPendingConfig()->*r.field, r.after);
        EXPECT_EQ(TakeMenuSounds().size(), r.sound ? 1u : 0u);
    }
    EXPECT_EQ(GetConfig()->Resolution, 0u) << "only the pending block changes";
}

TEST_F(TitleOptions, HeldVolumeSpeedsUpAndStopsAtSilence) {
    OpenSettings(7);
    // Volumes run from 0, the loudest, down to -10000, which is silence.
    GetPendingConfig()->SeVolume = 0;
    std::vector<int32_t> steps;
    int32_t last = 0;
    // This is 235 frames of 17 ms, just under 4 seconds, which is long enough to pass the 3 second
    // mark and reach silence.
    for (int i = 0; i < 4000 / 17; ++i) {
        Frame({DIK_LEFT});
        int32_t now = GetPendingConfig()->SeVolume;
        int32_t step = last - now;
        // A step is noted only when its size changes, so 1, 1, 10, 10 becomes 1, 10. Frames
        // without movement at silence are left out, and the cut last step may follow as a fifth
        // entry, which is why the first four are compared.
        if (step != 0 && (steps.empty() || steps.back() != step)) steps.push_back(step);
        last = now;
    }
    // 1 per 17 ms tick first, 10 from 0.2 s, 50 over 1 s, 100 over 3 s; the last step is cut.
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(steps.begin(), steps.begin() + 4), (std::vector<int32_t>{1, 10, 50, 100}));
    EXPECT_EQ(GetPendingConfig()->SeVolume, -10000);
    // Up again: a fresh hold starts at 1.
    Frame();
    Frame({DIK_RIGHT});
    EXPECT_EQ(GetPendingConfig()->SeVolume, -9999);
    // The other volumes are left alone.
    EXPECT_EQ(GetPendingConfig()->BgmVolume, -1600);
}

TEST_F(TitleOptions, OkAppliesAndSavesWhileCancelKeepsTheLiveSettings) {
    struct Row {
        uint8_t key, row;
        bool applied;
        uint16_t sound;
    };
    // OK on row 14 applies, while cancel leaves the live block alone on that row and on any
    // ordinary one such as row 3.
    const Row rows[] = {{DIK_Z, 14, true, 11}, {DIK_X, 14, false, 12}, {DIK_X, 3, false, 12}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.key) << " on row " << int(r.row));
        GetConfig()->StoryDifficulty = 1;
        GetConfig()->SeVolume = -1600;
        CopyConfigToPending();
        GetPendingConfig()->StoryDifficulty = 3;
        GetPendingConfig()->SeVolume = -500;
        OpenSettings(r.row);
        TakeMenuSounds();
        Frame({r.key});
        EXPECT_EQ(TakeMenuSounds(), std::vector<uint16_t>{r.sound});
        EXPECT_EQ(TitleScene.step, 3);
        EXPECT_EQ(GetConfig()->StoryDifficulty, r.applied ? 3u : 1u);
        EXPECT_EQ(GetConfig()->SeVolume, r.applied ? -500 : -1600);
        // Back to the menu on the options entry.
        ASSERT_TRUE(RunTo(TITLE_MENU, 0));
        // With six menu entries the options entry is number 4.
        EXPECT_EQ(TitleScene.cursor, 4);
        EXPECT_TRUE(Playing(1));
    }
    std::string saved;
    EXPECT_TRUE(ReadFileBytes(folder.Path() + "Korvanel/QZV/GameConfig.dat", &saved)) << "OK saves";
}

TEST_F(TitleOptions, EscapeAsksAndYesLeavesWithoutApplying) {
    // The pending difficulty differs from the live 1, so a setting applied by mistake would show
    // at the end of the pass.
    GetPendingConfig()->StoryDifficulty = 0;
    for (bool keys : {false, true}) {
        SCOPED_TRACE(keys);
        if (keys) {
            OpenKeys(0);
        } else {
            OpenSettings(9);
        }
        // The page's step is 1 for the settings and 5 for the keys. Leaving for the menu adds 2,
        // which gives 3 and 7.
        const uint8_t step = TitleScene.step;
        Frame({DIK_ESCAPE});
        ASSERT_TRUE(IsConfirmOverlayOpen());
        // Sounds from before the question are dropped, so what remains at the end belongs to the
        // overlay and the way out.
        TakeMenuSounds();
        // While the overlay is open the page takes no input.
        for (int i = 0; i < 12; ++i)
            Frame({DIK_LEFT});
        Frame({DIK_Z});
        for (int i = 0; i < 12; ++i)
            Frame();
        EXPECT_FALSE(IsConfirmOverlayOpen());
        EXPECT_EQ(TitleScene.step, step + 2);
        EXPECT_EQ(TitleScene.cursor, keys ? 10 : 9);
        // The overlay's decision sound only, no cancel sound.
        EXPECT_EQ(TakeMenuSounds(), std::vector<uint16_t>{11});
        EXPECT_EQ(GetConfig()->StoryDifficulty, 1u);
        ASSERT_TRUE(RunTo(TITLE_MENU, 0));
    }
}

TEST_F(TitleOptions, KeysPageWithoutJoystickUsesRowsZeroTenAndEleven) {
    OpenKeys(0);
    // Settings row 11 leads to row 10 of the keys page, and row 12 to row 11, as the second half
    // of the test shows.
    EXPECT_EQ(TitleScene.cursor, 10);
    std::vector<uint8_t> seen;
    for (uint8_t key : {DIK_UP, DIK_UP, DIK_DOWN, DIK_DOWN, DIK_DOWN, DIK_UP})
        for (uint8_t row : Walk(key, 1))
            seen.push_back(row);
    for (uint8_t row : seen)
        EXPECT_TRUE(row == 0 || row == 10 || row == 11) << int(row);
    // Row 0 cannot switch the method without a joystick.
    TitleScene.cursor = 0;
    const uint32_t method = GetPendingConfig()->UseKeyboard[0];
    Frame({DIK_LEFT});
    Frame({DIK_RIGHT});
    EXPECT_EQ(GetPendingConfig()->UseKeyboard[0], method);
    // Down from row 0 has to pass over the button rows 1 to 9, which cannot be used without a
    // joystick.
    Walk(DIK_DOWN, 1);
    EXPECT_EQ(TitleScene.cursor, 10);

    // With a joystick every row is reached in order.
    StartInput(1);
    OpenKeys(1);
    EXPECT_EQ(TitleScene.cursor, 11) << "from player 2's key-settings row";
    EXPECT_EQ(Walk(DIK_DOWN, 3), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(Walk(DIK_UP, 3), (std::vector<uint8_t>{1, 0, 11}));
}

TEST_F(TitleOptions, KeysPageTakesTheHeldButtonAndSwapsTheOldOne) {
    StartInput(2);
    struct Row {
        uint8_t player, row;
        int joystick, button;
        uint8_t entry, swapped; // the row's entry gets the button, `swapped` the entry's old one
    };
    // Rows and map entries are numbered differently: rows 1, 2, 4 and 9 edit entries 3, 0, 2 and
    // 9. In the first case button 7 goes to entry 3, and entry 7 takes the 3 that was there.
    const Row rows[] = {
        {0, 1, 0, 7, 3, 7},     // row 1 edits entry 3; entry 7 held button 7
        {0, 9, 0, 0, 9, 0},     // row 9 edits entry 9
        {1, 2, 1, 5, 0, 5},     // player 2 on their own joystick (1, with player 1 on joystick 0)
        {1, 4, 0, 11, 2, 0xFF}, // or on joystick 0; button 11 was nobody's
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "player " << int(r.player) << " row " << int(r.row));
        // The map is set back for every case, since the swap before it changed the pending block
        // and the expected numbers assume button i in entry i.
        for (int i = 0; i < 10; ++i)
            GetPendingConfig()->KeyMap[r.player][i] = uint8_t(i);
        OpenKeys(r.player);
        // Joystick 1 falls to player 2 only when player 1 plays on joystick 0, so the keyboard is
        // switched off for player 1 in that case and on again at the end of the pass.
        SetPlayerUsesKeyboard(0, r.joystick == 1 ? 0 : 1);
        Frame();
        TitleScene.cursor = r.row;
        SetJoystickButton(r.joystick, r.button, true);
        Frame();
        // The button is released before the next case, or it would be taken for the row tested
        // there.
        SetJoystickButton(r.joystick, r.button, false);
        Frame();
        const uint8_t* map = GetPendingConfig()->KeyMap[r.player];
        EXPECT_EQ(map[r.entry], r.button);
        // Button 11 was in no entry, so there is no partner for a swap; entry 2 takes it and
        // button 2 leaves the map.
        if (r.swapped != 0xFF) {
            EXPECT_EQ(map[r.swapped], r.entry);
        }
        std::vector<uint8_t> sorted(map, map + 10);
        int unique = 0;
        // Counts the buttons 0 to 11 that occur exactly once. Ten entries give ten only if they
        // all differ: a button held twice adds nothing and lowers the count.
        for (int b = 0; b < 12; ++b)
            unique += std::count(sorted.begin(), sorted.end(), uint8_t(b)) == 1;
        EXPECT_EQ(unique, 10) << "no button is held by two entries";
        EXPECT_EQ(GetConfig()->KeyMap[r.player][r.entry], r.entry) << "the live map waits";
        SetPlayerUsesKeyboard(0, 1);
    }
}

TEST_F(TitleOptions, KeysPageBackAppliesTheControlsAtOnce) {
    StartInput(1);
    OpenKeys(0);
    TitleScene.cursor = 1;
    SetJoystickButton(0, 6, true);
    Frame();
    SetJoystickButton(0, 6, false);
    // Row 11 is the way back. The edit above is still in the pending block alone until Z is
    // pressed here.
    TitleScene.cursor = 11;
    TakeMenuSounds();
    Press(DIK_Z);
    EXPECT_EQ(TakeMenuSounds(), std::vector<uint16_t>{11});
    EXPECT_EQ(TitleScene.step, 6);
    EXPECT_EQ(GetConfig()->KeyMap[0][3], 6);
    // The change must also reach the input system's own button map, not just the settings block.
    EXPECT_EQ(GetJoystickButtonMap(0, 3), 6);
    // Back on the settings page on player 1's key-settings row.
    ASSERT_TRUE(RunTo(TITLE_OPTIONS, 1));
    EXPECT_EQ(TitleScene.cursor, 11);

    // Defaults, then cancel: the pending map is reset, the live one stays.
    OpenKeys(0);
    TitleScene.cursor = 10;
    Press(DIK_Z);
    // Row 10 puts the default map into the pending block, where entry 3 holds button 3 again.
    EXPECT_EQ(GetPendingConfig()->KeyMap[0][3], 3);
    Press(DIK_X);
    EXPECT_EQ(TitleScene.step, 6);
    // The 11 stands for the Z presses since the last take and the 12 for the cancel.
    EXPECT_EQ(TakeMenuSounds(), (std::vector<uint16_t>{11, 12}));
    // Cancel leaves by the same step 6 as the way back but applies nothing, so the live entry
    // keeps the 6 from the first half.
    EXPECT_EQ(GetConfig()->KeyMap[0][3], 6);
}
