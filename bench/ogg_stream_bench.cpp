// A 3-minute Ogg decoded through the streaming path (one second per refill) against a
// straight decode through libvorbisfile; the ratio is reported as a counter.
#include "engine/sound/mem_file.h"
#include "engine/sound/ogg_stream.h"
#include "engine/sound/wave_reader.h"
#include "tools/writers/ogg_writer.h"
#include "tools/writers/wave_writer.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {
// Encoded on the first call and kept for the life of the process, so both benchmarks decode the
// same bytes: 44100 * 180 frames, three minutes of stereo at 44.1 kHz.
const std::vector<uint8_t>& Music() {
    static const std::vector<uint8_t> ogg = EncodeOgg(TestSignal(44100 * 180, 2, 44100), 2, 44100, 0.0f);
    return ogg;
}

double Straight() {
    const auto& ogg = Music();
    WaveFormat wf;
    std::vector<uint8_t> pcm;
    // The clock starts after Music() has returned, so the encoding stays out of the figure even on
    // a first call.
    const auto t0 = std::chrono::steady_clock::now();
    DecodeOggWhole(MemFileOpen(ogg.data(), uint32_t(ogg.size())), &wf, &pcm);
    benchmark::DoNotOptimize(pcm.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Streamed() {
    const auto& ogg = Music();
    const auto t0 = std::chrono::steady_clock::now();
    OggDecoder* vf = OggOpenMemory(MemFileOpen(ogg.data(), uint32_t(ogg.size())));
    // One second of sound: 44100 frames * 2 channels * 2 bytes per sample = 176400 bytes, reused
    // for each refill.
    std::vector<uint8_t> half(176400);
    // Any result other than OGG_READ_FULL ends the loop, so the last, shorter refill is still
    // decoded inside the timed span.
    while (ReadOggStream(half.data(), uint32_t(half.size()), -1.0f, vf) == OGG_READ_FULL)
        benchmark::DoNotOptimize(half.data());
    OggClose(vf);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_OggStraight(benchmark::State& state) {
    Music();
    for (auto _ : state)
        state.SetIterationTime(Straight());
}
BENCHMARK(BM_OggStraight)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OggStreamed(benchmark::State& state) {
    Music();
    double streamed = 0, straight = 0;
    for (auto _ : state) {
        const double t = Streamed();
        state.SetIterationTime(t);
        streamed += t;
        // Runs beside each streamed pass but goes only into the ratio, not into the reported
        // iteration time.
        straight += Straight();
    }
    state.counters["streamed_over_straight"] = straight > 0 ? streamed / straight : 0;
}
BENCHMARK(BM_OggStreamed)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
