// The start-up logos: their times and sounds, the skip, and the way to the menu.
#include "engine/sound/sound.h"
#include "platform/gfx/gfx.h"
#include "platform/window/input_keys.h"
#include "shell/config_store.h"
#include "shell/title_scene.h"
#include "tests/support/scene_draw_fixture.h"
#include "tests/support/title_fixture.h"

#include <iostream>
#include <vector>

using TitleLogo = TitleTest;

TEST_F(TitleLogo, LogosFadeWaitAndEndInTheMenuOrTheMovie) {
    for (uint32_t movie : {0u, 1u}) {
        SCOPED_TRACE(movie);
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
        // A fresh start for the next row.
        TearDown();
        SetUp();
    }
}

TEST_F(TitleLogo, AnyButtonSkipsToTheMenuUntilTheMovie) {
    struct Row {
        uint8_t step;
        uint8_t key;
    };
    const Row rows[] = {{0, DIK_Z}, {1, DIK_X}, {3, DIK_LEFT}, {5, DIK_RETURN}, {6, DIK_S}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.step));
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
        SetUp();
    }
}

TEST_F(TitleLogo, SeenLogosGoStraightToTheMenu) {
    TitleLogoSeen = 1;
    Frame();
    EXPECT_EQ(TitleScene.subState, TITLE_MENU);
    EXPECT_EQ(TitleScene.step, 0);
    EXPECT_TRUE(Playing(1));
    EXPECT_FALSE(Playing(0));
}

using LogoPixels = SceneDrawTest;

TEST_F(LogoPixels, LogoOverItsWhiteFill) {
    struct Row {
        uint8_t step, alphaA, alphaB;
        uint32_t logo; // the texture colour the logo area shows
    };
    const Row rows[] = {
        {1, 255, 255, kTitle}, {2, 128, 128, kTitle}, {5, 255, 255, kMessage}, {4, 60, 60, kMessage}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.step));
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        TitleScene = TitleSceneState{};
        TitleScene.step = r.step;
        TitleScene.alphaA = r.alphaA;
        TitleScene.alphaB = r.alphaB;
        TitleDraw(nullptr);
        std::vector<uint32_t> f = ReadFrame();
        // The fill over black; inside the logo (from (280, 248) of the layout) the logo at
        // alpha B over the fill.
        const uint32_t fill = Scaled(0xFFFFFFFF, r.alphaA);
        EXPECT_TRUE(Near(PixelAt(f, At(200), At(200)), fill)) << std::hex << PixelAt(f, At(200), At(200));
        EXPECT_TRUE(Near(PixelAt(f, At(700), At(240)), fill)) << "above the logo";
        uint32_t logo = 0xFF000000;
        for (int shift : {16, 8, 0}) {
            const uint32_t over = ((r.logo >> shift) & 0xFF) * r.alphaB / 255;
            const uint32_t under = ((fill >> shift) & 0xFF) * (255u - r.alphaB) / 255;
            logo |= (over + under) << shift;
        }
        for (float x : {290.0f, 500.0f, 700.0f})
            EXPECT_TRUE(Near(PixelAt(f, At(x), At(400)), logo))
                << x << " " << std::hex << PixelAt(f, At(x), At(400));
    }
}
