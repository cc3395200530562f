// Rendering 200 distinct strings a frame into the text cache with the installed CJK font:
// cold (the cache emptied every frame, every string rendered) and warm (every string found).
#include "engine/graphics/text_string_cache.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int STRINGS = 200;
constexpr uint32_t SIZE = 1024;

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
    CTextTexels texels{memory.data(), int(SIZE * 4), SIZE, SIZE};
    CTextStringCache cache;
    TextCacheReset(&cache, SIZE, SIZE);
    std::vector<std::string> strings = Strings();
    int64_t hits = 0, draws = 0;
    for (auto _ : state) {
        if (cold) TextCacheReset(&cache, SIZE, SIZE);
        for (const std::string& s : strings) {
            hits += TextCacheFind(&cache, s.c_str()) != nullptr;
            benchmark::DoNotOptimize(TextCacheRenderString(&cache, &source, &texels, s.c_str()));
            draws++;
        }
    }
    state.SetItemsProcessed(draws);
    state.counters["hit_ratio"] = draws ? double(hits) / double(draws) : 0.0;
    state.counters["per_string"] =
        benchmark::Counter(double(draws), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    FontDestroy(face);
}

void BM_TextStrings200Cold(benchmark::State& state) {
    RunFrames(state, true);
}
void BM_TextStrings200Warm(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_TextStrings200Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextStrings200Warm)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
