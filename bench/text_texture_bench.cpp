// 200 distinct strings a frame with the installed CJK font, cold (the cache emptied every
// frame, every string rendered) and warm (every string found): packing into memory alone, and
// drawing through the text texture on the offscreen device.
#include "engine/app_window.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/text_string_cache.h"
#include "engine/graphics/text_texture.h"
#include "platform/gfx/gfx.h"
#include "platform/window/window.h"
#include "tests/support/offscreen_device.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Measures the string cache at two levels with the same strings. RunFrames packs them into a plain
// memory block through a cache of its own, while DrawFrames goes through the shared text texture
// and draws whole frames. Both empty the cache at the start of each frame when cold, look each
// string up before using it, and report the hit ratio and the time per string. The benchmarks are
// run even when main could not start a device.
constexpr int STRINGS = 200;
constexpr uint32_t SIZE = 1024;

// The number keeps the strings distinct: it goes from 0 to 199 * 37 = 7363, so no string can hit
// another's entry.
std::vector<std::string> Strings() {
    std::vector<std::string> out;
    for (int i = 0; i < STRINGS; i++) {
        char buf[64];
        // "伤害" (CP936) and a number: a typical HUD string.
        snprintf(buf, sizeof(buf), "\xC9\xCB\xBA\xA6 %d HP", i * 37);
        out.push_back(buf);
    }
    return out;
}

void RunFrames(benchmark::State& state, bool cold) {
    FontFace* face = FontCreate("SIMHEI", 22);
    if (!face) {
        state.SkipWithError("no font");
        return;
    }
    CTextGlyphSource source = TextGlyphSourceOfFont(face);
    std::vector<uint8_t> memory(size_t(SIZE) * SIZE * 4);
    // This points into memory, which must therefore outlive the loop. A row takes 1024 * 4 = 4096
    // bytes, the whole block 4 MiB.
    CTextTexels texels{memory.data(), int(SIZE * 4), SIZE, SIZE};
    CTextStringCache cache;
    TextCacheReset(&cache, SIZE, SIZE);
    std::vector<std::string> strings = Strings();
    int64_t hits = 0, draws = 0;
    for (auto _ : state) {
        if (cold) TextCacheReset(&cache, SIZE, SIZE);
        for (const std::string& s : strings) {
            // The lookup has to come before the render, or it would find what was just rendered.
            // It is part of the timed work. The cache starts empty, so even a warm run misses
            // throughout its first frame: 10 frames give at best 1800 / 2000 = 0.9.
            hits += TextCacheFind(&cache, s.c_str()) != nullptr;
            benchmark::DoNotOptimize(TextCacheRenderString(&cache, &source, &texels, s.c_str()));
            draws++;
        }
    }
    state.SetItemsProcessed(draws);
    state.counters["hit_ratio"] = draws ? double(hits) / double(draws) : 0.0;
    // Inverting the rate of strings per second gives seconds per string.
    state.counters["per_string"] =
        benchmark::Counter(double(draws), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The glyph source was made from this face, so the face goes only after the last render.
    FontDestroy(face);
}

void DrawFrames(benchmark::State& state, bool cold) {
    if (!InitTextTexture(SIZE, SIZE, "SIMHEI", 22)) {
        state.SkipWithError("no text texture");
        return;
    }
    CTextTexture* text = GetTextTexture();
    std::vector<std::string> strings = Strings();
    // Fills the cache before timing starts, so that a warm run can hit from its first frame,
    // unlike in RunFrames.
    for (const std::string& s : strings)
        text->RenderString(s.c_str());
    int64_t hits = 0, draws = 0;
    for (auto _ : state) {
        if (cold) text->ClearCache();
        BeginFrame();
        Set2DMode();
        for (size_t i = 0; i < strings.size(); i++) {
            hits += text->FindString(strings[i].c_str()) != nullptr;
            // Lays the strings out in 8 columns and 25 rows; i / 8 is a whole-number division.
            // String 199 lands at x = 7 * 80 = 560, y = 24 * 18 = 432.
            text->DrawString(float(i % 8) * 80, float(i / 8) * 18, 0xFFFFFFFF, 0.8f, 0, strings[i].c_str());
            draws++;
        }
        EndFrame();
    }
    state.SetItemsProcessed(draws);
    state.counters["hit_ratio"] = draws ? double(hits) / double(draws) : 0.0;
    state.counters["per_string"] =
        benchmark::Counter(double(draws), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    FreeTextTexture();
}

void BM_PackStrings200Cold(benchmark::State& state) {
    RunFrames(state, true);
}
void BM_PackStrings200Warm(benchmark::State& state) {
    RunFrames(state, false);
}
void BM_DrawStrings200Cold(benchmark::State& state) {
    DrawFrames(state, true);
}
void BM_DrawStrings200Warm(benchmark::State& state) {
    DrawFrames(state, false);
}
BENCHMARK(BM_PackStrings200Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackStrings200Warm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawStrings200Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawStrings200Warm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bool device = StartOffscreenDevice(1024, 768);
    if (!device) fprintf(stderr, "no device: the drawing benchmarks are skipped\n");
    benchmark::RunSpecifiedBenchmarks();
    if (device) ShutdownGraphics();
    WindowDestroy();
    benchmark::Shutdown();
    return 0;
}
