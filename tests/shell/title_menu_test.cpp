// The main menu: entries and labels, the ring, quitting, the idle movie and the way out.
#include "engine/game_profile.h"
#include "engine/movie/movie_player.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "platform/gfx/gfx.h"
#include "platform/window/input_keys.h"
#include "shell/config_store.h"
#include "shell/confirm_overlay.h"
#include "shell/scene_switch.h"
#include "shell/title_scene.h"
#include "tests/support/scene_draw_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/title_fixture.h"
#include "tools/writers/movie_writer.h"

#include <cstdlib>
#include <vector>

using TitleMenu = TitleTest;

// Both menu sizes end in the options entry and the quit entry, which carry labels 6 and 7 and
// start no scene. Labels and scenes are compared by position, so a wrong shift shows at the entry
// where it begins.
TEST_F(TitleMenu, EntriesLeadToTheirScenesWithOptionsAndQuitLast) {
    struct Row {
        uint8_t count;
        std::vector<uint8_t> labels, scenes;
    };
    // With six entries labels 4 and 5 drop out and the later ones move up: entry 4 carries label 6
    // here, but label 4 in the menu of eight. The value 0xFF stands for an entry without a scene.
    const Row rows[] = {
        {6, {0, 1, 2, 3, 6, 7}, {3, 1, 2, 4, 0xFF, 0xFF}},
        {8, {0, 1, 2, 3, 4, 5, 6, 7}, {3, 1, 2, 4, 5, 6, 0xFF, 0xFF}},
    };
    for (const Row& r : rows) {
        GetGameProfile()->TitleMenuCount = r.count;
        ASSERT_EQ(TitleEntryCount(), r.count);
        for (uint8_t i = 0; i < r.count; ++i) {
            EXPECT_EQ(TitleEntryLabel(i), r.labels[i]) << int(r.count) << " entry " << int(i);
            EXPECT_EQ(TitleEntryScene(i), r.scenes[i]) << int(r.count) << " entry " << int(i);
        }
    }
}

TEST_F(TitleMenu, RingTurnsOneEntryPerPressAndWrapsBothWays) {
    struct Row {
        uint8_t count, from, key, to;
        int frames; // 8 degrees per 17 ms until the angle between entries
    };
    // Six entries lie 60 degrees apart: seven frames turn 56 degrees and the eighth passes 60.
    // Eight entries lie 45 apart, so five frames give 40 and the sixth ends the turn. The frames
    // are counted after the one with the press.
    const Row rows[] = {
        {6, 0, DIK_LEFT, 5, 8}, {6, 5, DIK_RIGHT, 0, 8}, {6, 2, DIK_RIGHT, 3, 8},
        {8, 0, DIK_LEFT, 7, 6}, {8, 7, DIK_RIGHT, 0, 6}, {8, 4, DIK_LEFT, 3, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.count) << " from " << int(r.from));
        GetGameProfile()->TitleMenuCount = r.count;
        StartAtMenu(r.from);
        // Sounds left from setting up are dropped, so the 10 below can only come from the press.
        TakeMenuSounds();
        Frame({r.key});
        EXPECT_EQ(TakeMenuSounds(), std::vector<uint16_t>{10});
        EXPECT_NE(TitleScene.ringDirection, uint32_t(RING_STILL));
        // Input waits while the ring turns.
        for (int i = 1; i < r.frames; ++i)
            Frame(i == 2 ? std::initializer_list<uint8_t>{DIK_Z} : std::initializer_list<uint8_t>{});
        // One frame before the end the ring has turned most of the way, yet the cursor still names
        // the old entry. It changes in the frame that ends the turn.
        EXPECT_EQ(TitleScene.cursor, r.from);
        Frame();
        EXPECT_EQ(TitleScene.cursor, r.to);
        EXPECT_EQ(TitleScene.ringDirection, uint32_t(RING_STILL));
        // The Z pressed in the second frame of the turn neither moved the menu on to step 3 nor
        // was kept for later. An accepted entry would also have left sound 11 in the list checked
        // below.
        EXPECT_EQ(TitleScene.step, 2);
        EXPECT_TRUE(TakeMenuSounds().empty());
    }
}

TEST_F(TitleMenu, LastEntryAndEscapeQuitAtOnce) {
    for (uint8_t count : {6, 8}) {
        GetGameProfile()->TitleMenuCount = count;
        // Left from the first entry selects quit; button 1 there quits without a question.
        StartAtMenu(0);
        Frame({DIK_LEFT});
        // Ten frames cover the turn in both menus: eight are needed with six entries and six with
        // eight.
        for (int i = 0; i < 10; ++i)
            Frame();
        ASSERT_EQ(TitleScene.cursor, count - 1);
        // The ring's own sound is taken away here, or the check that quitting is silent would find
        // it.
        TakeMenuSounds();
        Frame({DIK_Z});
        EXPECT_TRUE(TakeQuit());
        EXPECT_TRUE(TakeMenuSounds().empty());
        EXPECT_FALSE(IsConfirmOverlayOpen());
    }
    struct Row {
        uint8_t step;
        bool turning, quits;
    };
    // Escape counts in steps 0 to 2 while the ring stands still. A turning ring holds it back like
    // the other keys, and in step 3 the menu is already on its way out to the chosen entry.
    const Row rows[] = {
        {0, false, true}, {1, false, true}, {2, false, true}, {2, true, false}, {3, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.step) << (r.turning ? " turning" : ""));
        StartAtMenu(1);
        TitleScene.step = r.step;
        TitleScene.ringDirection = r.turning ? RING_NEXT : RING_STILL;
        Frame({DIK_ESCAPE});
        EXPECT_EQ(TakeQuit(), r.quits);
    }
}

TEST_F(TitleMenu, IdleMovieAfter97001MsOnlyWithMovieOn) {
    for (uint32_t movie : {0u, 1u}) {
        SCOPED_TRACE(movie);
        GetConfig()->PlayMovie = movie;
        StartAtMenu(2);
        // The time counts whatever the player does meanwhile.
        Frame({DIK_RIGHT}, 1000);
        // The first frame brought 1000 ms and these 96 bring 96000, which makes 97000, the last
        // value at which the menu stays. The single millisecond after that reaches 97001 and leads
        // to step 4 if the movie is on.
        for (int i = 0; i < 96; ++i)
            Frame({}, 1000);
        EXPECT_EQ(TitleScene.timer, 97000u);
        EXPECT_EQ(TitleScene.step, 2);
        Frame({}, 1);
        EXPECT_EQ(TitleScene.step, movie ? 4 : 2);
    }
}

TEST_F(TitleMenu, AKeyDuringTheMovieReturnsToTheMenuFadeIn) {
    TempFolder folder;
    const std::string path = folder.File("op.mpg");
    ASSERT_TRUE(WriteTestMovie(path, 64, 48, 100, false));
    // The movie has to be open before step 4 runs, since the checks below need one that is still
    // playing in step 5.
    ASSERT_EQ(InitMoviePlayer(nullptr, 1), 1);
    ASSERT_EQ(OpenMovie(path.c_str(), 0), 1);
    GetConfig()->PlayMovie = 1;
    StartAtMenu(3);
    // Step 4 is set by hand to spare the idle wait; from there the menu fades out and reaches step
    // 5 by itself.
    TitleScene.step = 4;
    ASSERT_TRUE(RunTo(TITLE_MENU, 5));
    EXPECT_EQ(TitleScene.alphaA, 0);
    EXPECT_FALSE(Playing(1)) << "the title music stops for the movie";
    EXPECT_EQ(GetMoviePlayer(0)->state, MOVIE_PLAYING);
    Frame();
    EXPECT_EQ(TitleScene.step, 5) << "the movie plays on without a key";
    Frame({DIK_X});
    EXPECT_EQ(TitleScene.step, 0);
    EXPECT_EQ(GetMoviePlayer(0)->state, MOVIE_STOPPED);
    EXPECT_TRUE(Playing(1));
    EXPECT_EQ(TitleScene.cursor, 3);
    // The fade-in ends with a new title voice.
    ASSERT_TRUE(RunTo(TITLE_MENU, 1));
    // Which voice is played is left open: ids 75 to 93 are tried and one that is playing is
    // enough.
    bool voice = false;
    for (uint16_t id = 75; id < 94; ++id)
        voice = voice || Playing(id);
    EXPECT_TRUE(voice);
    // The player is shut down while the temporary folder still exists, because the movie lies in
    // it and the folder object goes at the end of this scope.
    ShutdownMoviePlayer();
}

namespace {
// Counts the starts of the fake scene. The function leaves SceneMode alone, so a changed mode in
// the test below comes from the code that leaves the title.
int fakeSceneInits = 0;
void FakeStoryInit() {
    ++fakeSceneInits;
}
} // namespace

TEST_F(TitleMenu, ASceneEntryStartsItsSceneOrKeepsTheTitleUntilItExists) {
    // The table is shared by the whole test program, so its entry is kept here and put back at the
    // end; later tests would otherwise start the fake.
    const SceneInitFn kept = SceneInitTable[3];
    for (bool built : {false, true}) {
        SCOPED_TRACE(built);
        SceneInitTable[3] = built ? FakeStoryInit : nullptr;
        fakeSceneInits = 0;
        SceneMode = SCENE_TITLE;
        StartAtMenu(0);
        TakeMenuSounds();
        // TitleUpdate is called directly with a node of the test's own, because the state it
        // leaves in that node is part of what is checked.
        CTaskNode node{};
        auto step = [&node](std::initializer_list<uint8_t> keys) {
            for (uint8_t k : keys)
                InputInjectKey(k, true);
            TitleUpdate(&node);
            for (uint8_t k : keys)
                InputInjectKey(k, false);
        };
        step({DIK_Z});
        EXPECT_EQ(TakeMenuSounds(), std::vector<uint16_t>{11});
        EXPECT_EQ(TitleScene.step, 3);
        // The loop stops as soon as step 3 is left, so no further update runs after the switch.
        // The bound of 51 makes a fade that never ends fail the checks below instead of hanging
        // the test.
        for (int i = 0; i < 51 && TitleScene.step == 3; ++i)
            step({});
        EXPECT_EQ(fakeSceneInits, built ? 1 : 0);
        EXPECT_EQ(SceneMode, built ? 3 : SCENE_TITLE);
        // The title gives up its task only when another scene took over. With an empty table entry
        // it has to go on running, or the program would be left without a scene.
        EXPECT_EQ(node.state, built ? TASK_REMOVE : TASK_RUN);
        if (!built) {
            // Back to the menu's fade-in on the same entry, the title music again.
            EXPECT_EQ(TitleScene.subState, TITLE_MENU);
            EXPECT_EQ(TitleScene.step, 0);
            EXPECT_EQ(TitleScene.cursor, 0);
            EXPECT_TRUE(Playing(1));
        }
    }
    SceneInitTable[3] = kept;
    SceneMode = SCENE_TITLE;
}

TEST_F(TitleMenu, OptionsEntryOpensTheSettingsPageOnAPendingCopy) {
    GetGameProfile()->TitleMenuCount = 8;
    // The two blocks start with different volumes, so finding -700 in the pending one later proves
    // that opening the page copied the live settings over it.
    GetConfig()->SeVolume = -700;
    GetPendingConfig()->SeVolume = -1;
    StartAtMenu(6);
    Frame({DIK_Z});
    ASSERT_TRUE(RunTo(TITLE_OPTIONS, 0));
    // The options page counts its own rows from 0, so the 6 left by the menu must not be taken
    // over.
    EXPECT_EQ(TitleScene.cursor, 0);
    EXPECT_EQ(GetPendingConfig()->SeVolume, -700);
    EXPECT_FALSE(Playing(1));
    EXPECT_TRUE(Playing(2));
    EXPECT_TRUE(RunTo(TITLE_OPTIONS, 1, {}, 20));
}

using MenuPixels = SceneDrawTest;

TEST_F(MenuPixels, LogoRingAndBlackFadeAtAlpha255MinusA) {
    GetGameProfile()->TitleMenuCount = 6;
    struct Row {
        uint8_t alphaA, alphaB;
    };
    // The third row has B at 0 while the logo and the footer stay at full strength, which shows
    // that B reaches the ring's labels but not those two.
    const Row rows[] = {{255, 255}, {100, 255}, {255, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.alphaA) << " " << int(r.alphaB));
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        TitleScene = TitleSceneState{};
        TitleScene.subState = TITLE_MENU;
        TitleScene.step = 2;
        TitleScene.alphaA = r.alphaA;
        TitleScene.alphaB = r.alphaB;
        TitleDraw(nullptr);
        std::vector<uint32_t> f = ReadFrame();
        // The title logo (from (130, 80) of the layout, 760 x 303) and the footer, under the
        // black fill at 255 - A.
        const uint32_t logo = Scaled(kTitle, r.alphaA);
        // A black fill at 255 - A leaves A / 255 of what lies under it: at A = 100 the fill is 155
        // and the logo keeps 100 / 255 of its colour.
        EXPECT_TRUE(Near(PixelAt(f, At(500), At(200)), logo)) << std::hex << PixelAt(f, At(500), At(200));
        EXPECT_TRUE(Near(PixelAt(f, At(800), At(740)), logo)) << "footer";
        EXPECT_TRUE(Near(PixelAt(f, At(100), At(60)), 0xFF000000)) << "clear colour around";
        // The selected label faces the camera below the centre, at alpha B.
        const uint32_t label = Scaled(Scaled(kTitle, r.alphaB), r.alphaA);
        // Two factors apply, B on the label itself and A through the fill above it. At B = 0 the
        // place is black whatever A is. The position is in pixels of the frame, so it does not go
        // through At.
        EXPECT_TRUE(Near(PixelAt(f, 320, 390), label, 8)) << std::hex << PixelAt(f, 320, 390);
    }
}

TEST_F(MenuPixels, RingLabelsMoveAsTheRingTurns) {
    GetGameProfile()->TitleMenuCount = 6;
    // Gives the mean column of the pixels in row 390 that have the label's colour: columns 300 to
    // 340 give 320. Without such a pixel it gives -1, which the first check below refuses.
    auto labelColumns = [] {
        std::vector<uint32_t> f = ReadFrame();
        int lit = 0, sum = 0;
        for (int x = 0; x < int(kWidth); ++x)
            if (Near(PixelAt(f, x, 390), kTitle, 8)) {
                ++lit;
                sum += x;
            }
        return lit ? sum / lit : -1;
    };
    TitleScene = TitleSceneState{};
    TitleScene.subState = TITLE_MENU;
    TitleScene.step = 2;
    TitleScene.alphaA = TitleScene.alphaB = 255;
    TitleDraw(nullptr);
    const int still = labelColumns();
    EXPECT_NEAR(still, 320, 6) << "the cursor entry in the middle";
    // Half way to the next entry (4 ticks of 8 degrees) the front label has moved aside.
    GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    TitleScene.ringDirection = RING_NEXT;
    TitleScene.ringTimer = 4 * 17;
    TitleDraw(nullptr);
    // Drawing shows the turn but does not end it; moving the cursor is left to the update.
    EXPECT_EQ(TitleScene.cursor, 0);
    EXPECT_GT(std::abs(labelColumns() - still), 20);
}
