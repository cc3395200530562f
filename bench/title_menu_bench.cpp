// CPU time of one title frame (update, then draw and present) on the offscreen device with
// the title textures: the menu with its ring turning, and the settings page.
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "engine/input/input.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#include "shell/config_store.h"
#include "shell/title_scene.h"
#include "tests/support/offscreen_device.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/xfile_writer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Drives the title scene through whole frames without the rest of the game's loop. main prepares
// the offscreen device, the projection, the text texture and single-colour textures, and turns on
// injected input; RunFrames then puts the scene straight into one sub-state and repeats update and
// draw. Loading stops at the first slot that fails, but main only reports this and still runs the
// benchmarks.
bool LoadTitleTextures() {
    const uint16_t slots[] = {0, 1, 2, 20, 21};
    for (uint16_t slot : slots) {
        // Each slot gets its own shade: slot 21 is filled with 0xFF406095.
        const std::vector<uint32_t> pixels(1024 * 1024, 0xFF406080u + slot);
        const std::string path =
            WriteTempFile("bench_title" + std::to_string(slot) + ".png", WritePng32(1024, 1024, pixels));
        if (!LoadTextureFile(path.c_str(), slot)) return false;
    }
    return true;
}

void RunFrames(benchmark::State& state, uint8_t subState, uint8_t step) {
    if (!GetDevice()) {
        state.SkipWithError("no device");
        return;
    }
    GetGameProfile()->TitleMenuCount = 8;
    // The scene state is global, so it is cleared whole, or a run would start where the last one
    // stopped. The fields below must be set after this.
    TitleScene = TitleSceneState{};
    TitleScene.subState = subState;
    TitleScene.step = step;
    TitleScene.alphaA = TitleScene.alphaB = 255;
    // Both values state the same step and must agree. Fixing them keeps the frame time given to
    // the scene independent of how fast the loop runs.
    FrameMs = 17;
    FrameSeconds = 0.017f;
    int64_t frames = 0;
    for (auto _ : state) {
        // Keep the ring turning: right is pressed again whenever it has stopped.
        const bool press =
            subState == TITLE_MENU && TitleScene.ringDirection == RING_STILL && frames % 2 == 0;
        InputInjectKey(DIK_RIGHT, press);
        TitleUpdate(nullptr);
        BeginFrame();
        TitleDraw(nullptr);
        EndFrame();
        ++frames;
    }
    // Leaves the key up, so that a press on the last frame does not carry over into the next run.
    InputInjectKey(DIK_RIGHT, false);
    state.SetItemsProcessed(frames);
}

void BM_TitleMenuFrame(benchmark::State& state) {
    RunFrames(state, TITLE_MENU, 2);
}
void BM_TitleSettingsPageFrame(benchmark::State& state) {
    RunFrames(state, TITLE_OPTIONS, 1);
}
BENCHMARK(BM_TitleMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TitleSettingsPageFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bool device = StartOffscreenDevice();
    if (device) {
        SetProjection(60, -1.0f, 0.1f, 20000.0f, 0);
        InitTextTexture(1024, 1024, "SIMHEI", 22);
        if (!LoadTitleTextures()) fprintf(stderr, "title textures did not load\n");
    } else {
        fprintf(stderr, "no device: the frames are skipped\n");
    }
    InputInjectEnable(true);
    InitInput(nullptr);
    benchmark::RunSpecifiedBenchmarks();
    ShutdownInput();
    if (device) {
        // The text texture is freed while the graphics device still exists.
        FreeTextTexture();
        ShutdownGraphics();
    }
    WindowDestroy();
    benchmark::Shutdown();
    return 0;
}
