// The main menu: a ring of entry labels in front of the slowly panning title stage, the
// title voice, the idle movie after 97 s, and the way into the other scenes and the options.
#include "battle/effect_draw.h"
#include "battle/effect_instance.h"
#include "battle/stage_file.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/text_texture.h"
#include "engine/helpers/fade_step.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "platform/sys/sys.h"
#include "platform/window/window.h"
#include "shell/config_store.h"
#include "shell/game.h"
#include "shell/scene_draw.h"
#include "shell/scene_switch.h"
#include "shell/title_scene.h"
#include "shell/title_sprites.h"

namespace {
enum : uint16_t { FIRST_TITLE_VOICE = 75, TITLE_VOICE_COUNT = 19 };
enum : uint8_t { MENU_FADE = 5, MOVIE_STEP = 5 };
constexpr uint32_t kIdleMovieMs = 97001;
// "Ver1.70+"
const char VersionText[] = "Ver1.70+";

// Camera 0 at the origin looking along -z turned about y by the pan angle.
void SetPanCamera() {
    CkldMatrix turn;
    turn.SetRotationY(TitleScene.panAngle);
    CkldVector3 eye, target = CkldVector3::Make(0.0f, 0.0f, -1.0f).Transformed(turn);
    CkldVector3 up = CkldVector3::Make(0.0f, 1.0f, 0.0f);
    SetupCamera(0, 1, &eye, &target, &up, 0);
    SetProjection(60, -1.0f, 0.1f, 20000.0f, 0);
}

void TitleBackgroundUpdate() {
    TitleScene.panAngle += FrameSeconds * 15.0f;
    SetPanCamera();
    if (TitleScene.stage) TitleScene.stage->Update();
}

void Quit() {
    WindowPostQuitMessage(0);
}

// Step 2: the ring turns by left and right, button 1 starts the entry.
void MenuIdleStep() {
    TitleSceneState& t = TitleScene;
    t.timer += FrameMs;
    if (t.ringDirection == RING_STILL) {
        if (IsKeyDown(DIK_ESCAPE)) Quit();
        ButtonMask pressed = GetPlayerInput(0)->pressed;
        if (pressed & (BUTTON_LEFT | BUTTON_RIGHT)) {
            t.ringDirection = (pressed & BUTTON_LEFT) ? RING_PREVIOUS : RING_NEXT;
            t.ringTimer = 0;
            PlayTitleSound(TITLE_SOUND_CURSOR);
        } else if (pressed & BUTTON_0) {
            if (t.cursor + 1 >= TitleEntryCount()) {
                Quit();
            } else {
                PlayTitleSound(TITLE_SOUND_DECIDE);
                t.step = 3;
                t.timer = 0;
            }
        }
    } else {
        t.ringTimer += FrameMs;
    }
    if (t.step == 2 && t.timer >= kIdleMovieMs && GetConfig()->PlayMovie) t.step = 4;
}

void EnterOptions() {
    TitleSceneState& t = TitleScene;
    t.cursor = 0;
    t.step = 0;
    t.subState = TITLE_OPTIONS;
    FadeSound(TITLE_OPTIONS_MUSIC, 0, SOUND_FADE_IN, -10000, 0, 500);
    PlayStream(TITLE_OPTIONS_MUSIC, 0, 6.217f);
    CopyConfigToPending();
}

// Step 3 at the end of its fade: the chosen entry. A scene the game does not have yet keeps
// the title: the menu fades in again on the same entry.
int LeaveMenu() {
    TitleSceneState& t = TitleScene;
    StopSound(TITLE_MUSIC, 0, 1);
    uint8_t scene = TitleEntryScene(t.cursor);
    if (scene != 0xFF) {
        if (ChangeScene(scene)) return -1;
        ReturnToTitleMenu();
        return 0;
    }
    EnterOptions();
    return 0;
}
} // namespace

int TitleMenuUpdate() {
    TitleSceneState& t = TitleScene;
    if (t.step != MOVIE_STEP) {
        TitleBackgroundUpdate();
        if (t.step >= 2) UpdateEffects();
    }
    if (t.step <= 1 && IsKeyDown(DIK_ESCAPE)) Quit();
    switch (t.step) {
    case 0:
        if (FadeInStep(&t.alphaA, &t.timer, MENU_FADE)) {
            PlaySoundFree(uint16_t(FIRST_TITLE_VOICE + uint32_t(SysRand()) % TITLE_VOICE_COUNT), 0, 1);
            t.step = 1;
        }
        break;
    case 1:
        if (FadeInStep(&t.alphaB, &t.timer, MENU_FADE)) t.step = 2;
        break;
    case 2:
        MenuIdleStep();
        break;
    case 3: {
        bool done = FadeOutStep(&t.alphaB, &t.timer, MENU_FADE);
        t.alphaA = t.alphaB;
        if (done) return LeaveMenu();
        break;
    }
    case 4:
        if (FadeOutStep(&t.alphaB, &t.timer, MENU_FADE)) {
            StopSound(TITLE_MUSIC, 0, 1);
            StartTitleMovie();
            t.step = MOVIE_STEP;
        }
        t.alphaA = t.alphaB;
        break;
    case MOVIE_STEP:
        if (GetPlayerInput(0)->pressed || TitleMovieEnded()) ReturnToTitleMenu();
        break;
    default:
        break;
    }
    return 0;
}

namespace {
void DrawStageLayer() {
    SetPanCamera();
    Set3DMode();
    if (TitleScene.stage) TitleScene.stage->Draw(0, GetShaderLevel());
    DrawEffects();
    FlushRenderQueue();
    Set2DMode();
    TexelRect screen = {0, 0, 1024, 768};
    GetResolutionRect(&screen);
    DrawAfterimage(&screen, 0);
}

void DrawLogoLayer() {
    const float s = GetLayoutScale();
    const uint32_t white = 0xFFFFFFFF;
    DrawTitleSprite(TitleLogo.x, TitleLogo.y, &TitleLogo.rect, white, TITLE_TEXTURE);
    if (CTextTexture* text = GetTextTexture())
        text->DrawStringOutlined(784 * s, 280 * s, white, 0xFF000050, 1.5f * s, 2 * s, 0, VersionText);
    DrawTitleSprite(TitleFooter.x, TitleFooter.y, &TitleFooter.rect, white, TITLE_TEXTURE);
}

void DrawRing() {
    ClearDepth();
    Set3DMode();
    CkldVector3 eye, target = CkldVector3::Make(0.0f, 0.0f, 1.0f), up = CkldVector3::Make(0.0f, 1.0f, 0.0f);
    SetupCamera(0, 1, &eye, &target, &up, 0);
    const TitleSceneState& t = TitleScene;
    const float turn = TurnTitleRing();
    const uint8_t n = TitleEntryCount();
    const float between = 360.0f / float(n);
    const uint32_t colour = uint32_t(t.alphaB) << 24 | 0xFFFFFF;
    for (uint8_t i = 0; i < n; ++i) {
        float angle = float(int(t.cursor) - int(i)) * between;
        if (t.ringDirection == RING_NEXT) angle += turn;
        if (t.ringDirection == RING_PREVIOUS) angle -= turn;
        CkldMatrix aroundY, tilt, scale, move;
        aroundY.SetRotationY(angle);
        tilt.SetRotationX(-10.0f);
        CkldVector3 p = CkldVector3::Make(0.0f, 0.0f, -4.2f).Transformed(aroundY).Transformed(tilt);
        p.x *= 2.5f;
        p.AddAssign(CkldVector3::Make(0.0f, -5.0f, 20.0f));
        const TitleMenuLabel& label = TitleMenuLabels[TitleEntryLabel(i)];
        const TexelRect& rect = i == t.cursor ? label.selected : label.normal;
        CkldVector3 size = CkldVector3::Make(float(rect.right - rect.left) / 100.0f * 1.3f, 0.7f, 0.7f);
        scale.SetScaling(&size);
        move.SetTranslation(&p);
        CkldMatrix world = scale * move;
        DrawSprite3D(&world, &rect, colour, TITLE_TEXTURE);
    }
}
} // namespace

void TitleMenuDraw() {
    const TitleSceneState& t = TitleScene;
    SetModelShaderConstants();
    SetEffectShaderConstants();
    if (t.step == MOVIE_STEP) {
        Set2DMode();
        DrawTitleMovieFrame();
        return;
    }
    DrawStageLayer();
    DrawLogoLayer();
    DrawRing();
    Set2DMode();
    TexelRect screen = {0, 0, 1024, 768};
    GetResolutionRect(&screen);
    FillScreenRect(&screen, uint32_t(255 - t.alphaA) << 24);
}
