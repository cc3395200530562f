/*
 * Runs the sound module with mixing driven by the test, and makes a wave whose samples tell their
 * own position.
 */
#include "tests/support/sound_harness.h"
#include "engine/sound/sound.h"
#include "platform/audio/audio.h"
#include "tools/writers/wave_writer.h"

bool StartTestSound(uint16_t slots) {
    // Set before the sound module starts.
    AudioSetManualMixing(1);
    return InitSound(nullptr, 0, slots) != 0;
}

void StopTestSound() {
    ShutdownSound();
}

std::vector<int16_t> MixFrames(uint32_t frames) {
    // Two samples a frame: 100 frames return 200 values.
    std::vector<int16_t> out(size_t(frames) * 2);
    AudioMix(out.data(), frames);
    return out;
}

std::vector<uint8_t> RampWave(uint32_t frames, int16_t right) {
    std::vector<int16_t> s(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // The mask keeps the value from going negative; frame 32768 gives 0 again.
        s[size_t(i) * 2] = static_cast<int16_t>(i & 0x7FFF);
        s[size_t(i) * 2 + 1] = right;
    }
    WaveSpec spec;
    spec.data = Pcm16Bytes(s);
    return WriteWave(spec);
}
