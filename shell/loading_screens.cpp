// The splash and loading-screen threads: every frame they draw is inside the loading lock.
#include "shell/loading_screens.h"
#include "battle/battle_resources.h"
#include "engine/config.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/device.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "engine/input/input.h"
#include "platform/sys/sys.h"
#include "platform/window/window.h"
#include "shell/game.h"
#include "shell/loading_lock.h"
#include "shell/scene_draw.h"
#include "shell/state_report.h"

const TexelRect LoadingPictureRect = {2, 0, 1020, 768};
const TexelRect LoadingLabelRect = {0, 769, 264, 833};
const TexelRect LoadingDotRect = {264, 769, 280, 833};
const TexelRect LoadingKeyPromptRect = {0, 833, 384, 889};

namespace {
enum : uint16_t { PICTURE_TEXTURE = 0 };
const char VersionText[] = "Ver1.70+";

struct ScreenLayout {
    TexelRect screen;
    float s;
};

ScreenLayout GetScreenLayout() {
    ScreenLayout l = {{0, 0, 1024, 768}, GetLayoutScale()};
    GetResolutionRect(&l.screen);
    return l;
}

void DrawPicture(const ScreenLayout& l) {
    DrawSpriteStretched(&l.screen, &LoadingPictureRect, 0xFFFFFFFF, 0, PICTURE_TEXTURE);
}

// The label and up to three dots; the counter returns to 0 once the third is shown.
void DrawLoadingLabel(const ScreenLayout& l, uint32_t alpha, uint32_t* dots) {
    uint32_t colour = alpha << 24 | 0xFFFFFF;
    DrawSpriteScaled(16 * l.s, 696 * l.s, &LoadingLabelRect, l.s, colour, 0, 0, PICTURE_TEXTURE);
    if (*dots >= 2)
        DrawSpriteScaled(272 * l.s, 736 * l.s, &LoadingDotRect, l.s, colour, 0, 0, PICTURE_TEXTURE);
    if (*dots >= 3)
        DrawSpriteScaled(288 * l.s, 736 * l.s, &LoadingDotRect, l.s, colour, 0, 0, PICTURE_TEXTURE);
    if (*dots >= 4) {
        DrawSpriteScaled(304 * l.s, 736 * l.s, &LoadingDotRect, l.s, colour, 0, 0, PICTURE_TEXTURE);
        *dots = 0;
    }
}

void WaitForDrawingThread() {
    while (GetLoaderState() != LOADER_ANSWERED)
        SysSleep(1);
}

// The drawing thread's side: until the loader is done, then the answer.
void WaitForDrawingThreadsTurn() {
    while (GetLoaderState() != LOADER_DONE)
        SysSleep(1);
    SetLoaderState(LOADER_ANSWERED);
}

void RunThread(void* arg) {
    reinterpret_cast<void (*)()>(arg)();
}
} // namespace

LoadingScreenTimes LoadingTimes = {1200, 17, 1800};

void DrawLoadingPicture() {
    ScreenLayout l = GetScreenLayout();
    uint32_t dots = 0;
    DrawPicture(l);
    DrawLoadingLabel(l, 255, &dots);
}

int ShowLoadingPicture() {
    uint8_t index = ChooseLoadingPicture(GetConfig()->LoadingPictures, GetGameProfile()->ClearedMissionCount);
    LoadingPicture picture = GetLoadingPicture(index);
    LoadTexturePack(&GetPackFiles()[picture.pack], picture.entry, 0);
    BeginFrame();
    Set2DMode();
    DrawLoadingPicture();
    return EndFrame();
}

uint32_t EndLoadingScreen() {
    // Every level the loader holds must go, or the drawing thread could never finish.
    LeaveLoadingLockFully();
    SetLoaderState(LOADER_DONE);
    WaitForDrawingThread();
    return LOADER_ANSWERED;
}

void WaitLoadingScreen() {
    SetLoaderState(LOADER_DONE);
    WaitForDrawingThread();
}

void SplashThread() {
    enum { LOADING, WAITING, FADING } phase = LOADING;
    uint32_t dots = 0;
    int fade = 255, prompt = 255;
    bool promptRising = false, promptReported = false;
    EnterLoadingLock();
    Set2DMode();
    LeaveLoadingLock();
    ReportSplashPhase("loading", false);
    for (;;) {
        if (phase == LOADING) {
            SysSleep(LoadingTimes.splashLoadingMs);
            ++dots;
        } else {
            UpdateInput();
            SysSleep(LoadingTimes.splashStepMs);
            // A player who closes the window (or a quit signal) is not kept waiting for a key.
            if (WindowQuitPending()) break;
            if (phase == FADING) {
                fade -= 5;
                if (prompt > 0) prompt -= 5;
                if (fade <= 0) break;
            } else {
                prompt += promptRising ? 5 : -5;
                if (prompt <= 0) prompt = 0, promptRising = true;
                if (prompt >= 255) prompt = 255, promptRising = false;
                if (GetPlayerInput(0)->pressed) {
                    phase = FADING;
                    ReportSplashPhase("fading", false);
                } else if (!promptReported) {
                    // The first poll of the prompt read the keys: from now on a press counts.
                    promptReported = true;
                    ReportSplashPhase("prompt", true);
                }
            }
        }
        EnterLoadingLock();
        ScreenLayout l = GetScreenLayout();
        BeginFrame();
        DrawPicture(l);
        if (CTextTexture* text = GetTextTexture())
            text->DrawStringOutlined(360 * l.s, 160 * l.s, 0xFFFFFFFF, 0xFF000000, l.s, 2 * l.s, 0,
                                     VersionText);
        if (phase == LOADING) {
            DrawLoadingLabel(l, uint32_t(fade), &dots);
            if (GetLoaderState() == LOADER_DONE) {
                phase = WAITING;
                // Keys already held become the base: only a press from now on counts.
                UpdateInput();
            }
        } else {
            DrawSpriteScaled(16 * l.s, 696 * l.s, &LoadingKeyPromptRect, l.s,
                             uint32_t(prompt) << 24 | 0xFFFFFF, 0, 0, PICTURE_TEXTURE);
        }
        EndFrame();
        LeaveLoadingLock();
    }
    SetLoaderState(LOADER_ANSWERED);
}

void LoadingScreenThread() {
    uint32_t dots = 0;
    for (;;) {
        EnterLoadingLock();
        ScreenLayout l = GetScreenLayout();
        BeginFrame();
        Set2DMode();
        DrawPicture(l);
        DrawLoadingLabel(l, 255, &dots);
        EndFrame();
        LeaveLoadingLock();
        if (GetLoaderState() == LOADER_DONE) break;
        SysSleep(LoadingTimes.battleLoadingMs);
        ++dots;
    }
    SetLoaderState(LOADER_ANSWERED);
}

void QuietLoadingThread() {
    WaitForDrawingThreadsTurn();
}

void (*StartupScreenThread)() = SplashThread;

int StartLoadingThread(void (*thread)()) {
    // The caller hands the device over, even when it drew after setting the loader word; it
    // takes it back inside the loading lock.
    ReleaseDeviceThread();
    SysThread* t = SysStartThread(RunThread, reinterpret_cast<void*>(thread));
    if (!t) return 0;
    SysDetachThread(t);
    return 1;
}
