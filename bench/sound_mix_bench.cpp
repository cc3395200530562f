// Mixing cost: 148 voices playing at once, 10 seconds of output per run.
#include "platform/audio/audio.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {
// Fills 148 looping buffers with generated bytes in three formats, then times AudioMix as it pulls
// their mixed output chunk by chunk. Manual mixing is switched on before the buffers are created,
// and they are released only after the timed loop.
void BM_Mix148Voices(benchmark::State& state) {
    AudioSetManualMixing(1);
    const AudioFormat formats[] = {{2, 16, 44100}, {1, 16, 22050}, {1, 8, 11025}};
    std::vector<AudioBuffer*> voices;
    for (int i = 0; i < 148; ++i) {
        const AudioFormat& f = formats[i % 3];
        const uint32_t bytes = f.sampleRate * f.channels * (f.bitsPerSample / 8) * 2; // 2 s
        AudioBuffer* b = AudioCreateBuffer(&f, bytes);
        void* p = nullptr;
        AudioLock(b, 0, bytes, &p);
        for (uint32_t k = 0; k < bytes; ++k)
            static_cast<uint8_t*>(p)[k] = uint8_t(k * 31 + i);
        AudioUnlock(b, 0, bytes);
        AudioSetVolume(b, -(i * 50));
        // A buffer holds 2 s but a run mixes 10 s, so without looping the voices would run out
        // early.
        AudioPlay(b, AUDIO_PLAY_LOOPING);
        voices.push_back(b);
    }
    const uint32_t seconds = 10, chunk = 1024;
    std::vector<int16_t> out(chunk * 2);
    for (auto _ : state) {
        // The last chunk overshoots a little: 431 calls of 1024 frames make 441344, not 441000.
        for (uint32_t done = 0; done < seconds * 44100; done += chunk)
            AudioMix(out.data(), chunk);
        benchmark::DoNotOptimize(out.data());
    }
    // CPU time per second of sound.
    state.counters["sec_per_sound_sec"] = benchmark::Counter(
        double(state.iterations()) * seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (AudioBuffer* b : voices)
        AudioReleaseBuffer(b);
}
BENCHMARK(BM_Mix148Voices)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
} // namespace

BENCHMARK_MAIN();
