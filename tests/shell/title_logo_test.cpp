// The start-up logos: their times and sounds, the skip, and the way to the menu.
#include "engine/sound/sound.h"
#include "platform/input_keys.h"
#include "shell/config.h"
#include "shell/title_scene.h"
#include "tests/support/title_fixture.h"

using TitleLogo = TitleTest;

TEST_F(TitleLogo, LogosFadeWaitAndEndInTheMenuOrTheMovie) {
    for (uint32_t movie : {0u, 1u}) {
        SCOPED_TRACE(movie);
        SetUp();
        GetConfig()->PlayMovie = movie;
        // Frames of 17 ms: a fade of step 5 takes 51 frames, the waits round up to whole frames.
        struct Stage {
            uint8_t step;
            int frames;
        };
        const Stage stages[] = {{0, 51}, {1, 118}, {2, 51}, {3, 59}, {4, 51}, {5, 118}, {6, 51}};
        for (const Stage& s : stages) {
            SCOPED_TRACE(int(s.step));
            ASSERT_EQ(TitleScene.step, s.step);
            for (int i = 0; i < s.frames; ++i)
                Frame();
            if (s.step == 0) {
                EXPECT_TRUE(Playing(0)) << "the logo music plays with the first logo";
            }
            if (s.step == 2) {
                EXPECT_FALSE(Playing(0)) << "and stops when it has faded out";
            }
            EXPECT_EQ(TitleScene.alphaB, TitleScene.alphaA) << "each logo fades with its fill";
        }
        if (movie) {
            // The movie runs in step 7; without a movie in the player it has ended at once.
            EXPECT_EQ(TitleScene.step, 7);
            EXPECT_EQ(TitleScene.subState, TITLE_LOGO);
            Frame();
        }
        EXPECT_EQ(TitleScene.subState, TITLE_MENU);
        EXPECT_EQ(TitleScene.step, 0);
        EXPECT_EQ(TitleLogoSeen, 1u);
        EXPECT_EQ(GetSoundRecord(0), nullptr) << "the logo music is freed";
        EXPECT_TRUE(Playing(1)) << "the title music starts";
        TearDown();
    }
    SetUp();
}

TEST_F(TitleLogo, AnyButtonSkipsToTheMenuUntilTheMovie) {
    struct Row {
        uint8_t step;
        uint8_t key;
    };
    const Row rows[] = {{0, DIK_Z}, {1, DIK_X}, {3, DIK_LEFT}, {5, DIK_RETURN}, {6, DIK_S}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.step));
        SetUp();
        ASSERT_TRUE(RunTo(TITLE_LOGO, r.step));
        Frame();
        Frame({r.key});
        EXPECT_EQ(TitleScene.subState, TITLE_MENU);
        EXPECT_EQ(TitleScene.step, 0);
        EXPECT_EQ(TitleScene.alphaA, 0);
        EXPECT_EQ(TitleScene.alphaB, 0);
        EXPECT_EQ(TitleLogoSeen, 1u);
        EXPECT_TRUE(Playing(1));
        EXPECT_EQ(GetSoundRecord(0), nullptr);
        TearDown();
    }
    SetUp();
}

TEST_F(TitleLogo, SeenLogosGoStraightToTheMenu) {
    TitleLogoSeen = 1;
    Frame();
    EXPECT_EQ(TitleScene.subState, TITLE_MENU);
    EXPECT_EQ(TitleScene.step, 0);
    EXPECT_TRUE(Playing(1));
    EXPECT_FALSE(Playing(0));
}
