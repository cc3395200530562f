// The start-up logos: two logos faded in and out over a white fill, then the opening movie
// or the menu; any button skips.
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "engine/helpers/fade_step.h"
#include "engine/input/input.h"
#include "engine/movie/movie_player.h"
#include "engine/sound/sound.h"
#include "shell/config_store.h"
#include "shell/game.h"
#include "shell/title_scene.h"
#include "shell/title_sprites.h"

namespace {
enum : uint8_t { LOGO_FADE = 5, MOVIE_STEP = 7 };

// Waits the given time in the timer, then goes to the next step.
void WaitThenNext(uint32_t ms) {
    TitleScene.timer += FrameMs;
    if (TitleScene.timer < ms) return;
    TitleScene.timer = 0;
    ++TitleScene.step;
}
} // namespace

int TitleLogoUpdate() {
    TitleSceneState& t = TitleScene;
    if (TitleLogoSeen) {
        PickTitleStage();
        StartTitleMusic();
        t.step = 0;
        t.subState = TITLE_MENU;
        return 0;
    }
    if (t.step < MOVIE_STEP && GetPlayerInput(0)->pressed) {
        PickTitleStage();
        t.timer = 0;
        EnterTitleMenu();
        t.alphaA = t.alphaB = 0;
        return 0;
    }
    // The logo (alpha B) fades with the white fill (alpha A).
    switch (t.step) {
    case 0:
        if (!IsSoundPlaying(TITLE_LOGO_MUSIC, 0)) PlaySoundFree(TITLE_LOGO_MUSIC, 0, 1);
        if (FadeInStep(&t.alphaA, &t.timer, LOGO_FADE)) t.step = 1;
        t.alphaB = t.alphaA;
        break;
    case 1:
        WaitThenNext(2000);
        break;
    case 2:
        if (FadeOutStep(&t.alphaA, &t.timer, LOGO_FADE)) {
            StopSoundAll(TITLE_LOGO_MUSIC);
            t.step = 3;
        }
        t.alphaB = t.alphaA;
        break;
    case 3:
        WaitThenNext(1000);
        break;
    case 4:
        if (FadeInStep(&t.alphaA, &t.timer, LOGO_FADE)) t.step = 5;
        t.alphaB = t.alphaA;
        break;
    case 5:
        WaitThenNext(2000);
        if (t.step == 6) PickTitleStage();
        break;
    case 6:
        if (FadeOutStep(&t.alphaA, &t.timer, LOGO_FADE)) {
            if (GetConfig()->PlayMovie) {
                StartTitleMovie();
                t.step = MOVIE_STEP;
            } else {
                EnterTitleMenu();
            }
        }
        t.alphaB = t.alphaA;
        break;
    case MOVIE_STEP:
        if (GetPlayerInput(0)->pressed || TitleMovieEnded()) {
            EnterTitleMenu();
            StopMovie(0);
        }
        break;
    default:
        break;
    }
    return 0;
}

void TitleLogoDraw() {
    const TitleSceneState& t = TitleScene;
    Set2DMode();
    if (t.step == MOVIE_STEP) {
        DrawTitleMovieFrame();
        return;
    }
    TexelRect screen = {0, 0, 1024, 768};
    GetResolutionRect(&screen);
    FillScreenRect(&screen, uint32_t(t.alphaA) << 24 | 0xFFFFFF);
    const TitleSprite& logo = t.step <= 2 ? FirstLogo : SecondLogo;
    const uint16_t texture = t.step <= 2 ? TITLE_TEXTURE : TITLE_MESSAGE_TEXTURE;
    DrawTitleSprite(logo.x, logo.y, &logo.rect, uint32_t(t.alphaB) << 24 | 0xFFFFFF, texture);
}
