// The effect system's heavy moments: loading the 459 fixed definitions from the effect pack at
// start-up, and stepping 2,000 live particles every frame, alone and with their draw on the
// offscreen device (one whole frame: update, draw, present).
#include "battle/effect_draw.h"
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/pack_file.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"
#include "tests/support/offscreen_device.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/efc_writer.h"
#include "tools/writers/image_writer.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {
// A definition of the usual build: a keyed quad, a particle emitter and a ribbon.
TestEfc TypicalEffect(uint16_t particles) {
    TestEfc f;
    TestEfcEmitter quad;
    quad.flags = EFC_LERP_ALPHA | EFC_LERP_SCALE;
    quad.end = 1.5f;
    for (int k = 0; k < 6; ++k) {
        TestEfcKey key;
        key.time = 0.25f * float(k);
        key.alpha = uint8_t(40 * k);
        quad.keys.push_back(key);
    }
    TestEfcEmitter sparks = quad;
    sparks.particleFlag = 1;
    sparks.particleCount = particles;
    sparks.spawnMin = 1;
    sparks.spawnMax = 3;
    sparks.motion = EFC_MOVE_X | EFC_MOVE_Y | EFC_MOVE_Z | EFC_SPIN_Y;
    sparks.speed = 5;
    sparks.spinRate = 90;
    TestEfcEmitter ribbon = quad;
    ribbon.flags |= EFC_PATH;
    ribbon.segments = 20;
    ribbon.pathMode = EFC_PATH_CURVED;
    ribbon.pathEnd[2] = 40;
    f.emitters = {quad, sparks, ribbon};
    return f;
}

void BM_Load459Definitions(benchmark::State& state) {
    TempFolder dir(true);
    std::vector<TestPackEntry> entries;
    for (int i = 0; i < 459; ++i)
        entries.push_back({"Data\\Efc_" + std::to_string(i) + ".efc", MakeEfc(TypicalEffect(32))});
    WriteTestPack(dir.File("EffectData.gdp"), entries);
    CPackFile pack;
    pack.Open("EffectData.gdp");
    for (auto _ : state) {
        for (uint16_t i = 0; i < 459; ++i)
            LoadEffectDefinition(entries[i].name.c_str(), i, 0, "Effect\\", &pack);
    }
    FreeAllEffectDefinitions();
}
BENCHMARK(BM_Load459Definitions)->Unit(benchmark::kMillisecond);

void BM_Update2000Particles(benchmark::State& state) {
    TempFolder dir(true);
    WriteFileBytes(dir.File("e.efc"), MakeEfc(TypicalEffect(500)));
    LoadEffectDefinitionFile("e.efc", 0, 0, nullptr);
    InitEffectList();
    SysSrand(1);
    for (int i = 0; i < 4; ++i)
        SpawnEffect(nullptr, nullptr, 0, 0)->SetLoop(1);
    FrameSeconds = 1.0f / 60.0f;
    for (auto _ : state)
        UpdateEffects();
    state.counters["particles"] = 2000;
    ReleaseEffectList();
    FreeAllEffectDefinitions();
}
BENCHMARK(BM_Update2000Particles)->Unit(benchmark::kMicrosecond);

// Four looping instances of 500 particles each drawn as quads (with their quad and ribbon
// emitters) in front of the camera.
void BM_UpdateAndDraw2000Particles(benchmark::State& state) {
    if (!StartOffscreenDevice()) return state.SkipWithError("no device");
    ResetDevice();
    if (!InitEffectSystem()) return state.SkipWithError("no effect shader");
    TempFolder dir(true);
    ImageBytes image = WriteBmp24(16, 16, std::vector<uint32_t>(256, 0xFFFFFFFF));
    WriteFileBytes(dir.File("spark.bmp"), std::string(image.begin(), image.end()));
    LoadTextureFile("spark.bmp", 0);
    WriteFileBytes(dir.File("e.efc"), MakeEfc(TypicalEffect(500)));
    LoadEffectDefinitionFile("e.efc", 0, 0, nullptr);
    SysSrand(1);
    for (int i = 0; i < 4; ++i) {
        CkldVector3 at = CkldVector3::Make(float(i) * 10.0f - 15.0f, 0, 0);
        SpawnEffect(&at, nullptr, 0, 0)->SetLoop(1);
    }
    SetProjection(60, -1.0f, 0.1f, 1000.0f, 0);
    CkldVector3 eye = CkldVector3::Make(0, 0, -60), target, up = CkldVector3::Make(0, 1, 0);
    FrameSeconds = 1.0f / 60.0f;
    auto frame = [&] {
        UpdateEffects();
        BeginFrame();
        Set3DMode();
        SetupCamera(0, 1, &eye, &target, &up, 0);
        SetEffectShaderConstants();
        DrawEffects();
        GfxEndScene();
        GfxPresent();
    };
    frame(); // the programs of this frame are built once, outside the timing
    for (auto _ : state)
        frame();
    state.counters["particles"] = 2000;
    ReleaseEffectSystem();
    FreeAllTextures();
}
BENCHMARK(BM_UpdateAndDraw2000Particles)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
