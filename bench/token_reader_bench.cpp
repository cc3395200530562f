// Tokenising a 1 MiB script.
#include "engine/token_reader.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {
// Builds one script by repeating a small block and times the token reader over it in two ways. One
// benchmark counts raw tokens to the end; the other reads typed values block by block. Whole
// blocks are appended until 1 MiB is reached, so the text never ends inside a block. Each pass
// loads, reads and frees a reader of its own, all within the timing.
std::string MakeScript() {
    const std::string block = "BattleOption {\r\n"
                              "  // a stage of the story\r\n"
                              "  3 (12, 1, 0, 255, 2, 1) 1250.5 -300.25 48.0;\r\n"
                              "  Talk(\"A line of text\", 7);\r\n"
                              "}\r\n";
    std::string text;
    while (text.size() < (1u << 20))
        text += block;
    return text;
}
} // namespace

static void BM_TokeniseScript(benchmark::State& state) {
    const std::string text = MakeScript();
    char token[256];
    for (auto _ : state) {
        CTokenReader r;
        r.LoadMemory(text.data(), uint32_t(text.size()));
        r.SetSeparators(" \r\n\t,;()");
        int count = 0;
        while (r.NextToken(token, sizeof(token)) == 0)
            ++count;
        benchmark::DoNotOptimize(count);
        r.Free();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TokeniseScript)->Unit(benchmark::kMillisecond);

static void BM_ReadScriptValues(benchmark::State& state) {
    const std::string text = MakeScript();
    for (auto _ : state) {
        CTokenReader r;
        r.LoadMemory(text.data(), uint32_t(text.size()));
        r.SetSeparators(" \r\n\t,;()");
        float sum = 0;
        // One turn per block; a failed search for the next brace ends the loop. The reads below
        // must keep the order of the values in MakeScript: the 3, six integers, three floats, then
        // the quoted text.
        while (r.SkipPast("{") == 0) {
            sum += float(r.ReadByte());
            for (int i = 0; i < 6; ++i)
                sum += float(r.ReadInt());
            for (int i = 0; i < 3; ++i)
                sum += r.ReadFloat();
            // The returned string belongs to the caller.
            free(r.ReadQuotedString());
            // Passes over what was not read, such as the 7 after the text.
            r.SkipPast("}");
        }
        benchmark::DoNotOptimize(sum);
        r.Free();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadScriptValues)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
