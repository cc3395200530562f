// Helpers of the sound tests: the sound module on a mixer that the test drives itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// InitSound with the given table size, the device silent and mixing left to MixFrames.
bool StartTestSound(uint16_t slots = 148);
void StopTestSound();
// Mixes frames of stereo output and returns them interleaved.
std::vector<int16_t> MixFrames(uint32_t frames);
// A 44100 Hz stereo 16-bit sound whose left sample is its frame number (mod 32768) and
// whose right sample is `right`.
std::vector<uint8_t> RampWave(uint32_t frames, int16_t right = 1000);
