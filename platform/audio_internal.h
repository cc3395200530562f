// Shared between the audio modules of the platform: the mixer's conversion of PCM.
#pragma once

#include "platform/audio.h"

#include <cstdint>

// Mixer frames that srcFrames frames at the given rate become (rounded down).
uint32_t AudioMixFramesFor(uint32_t sampleRate, uint64_t srcFrames);
// Converts srcFrames frames of the format into exactly dstFrames stereo 44100 Hz frames
// (a short conversion is padded with its last frame). 1, or 0 when the converter fails.
int AudioConvertToMix(const AudioFormat* format, const uint8_t* src, uint32_t srcFrames, int16_t* dst,
                      uint32_t dstFrames);
// Whether the format is one the buffers take.
bool AudioFormatValid(const AudioFormat* format);

// A conversion that runs on from one call to the next, for buffers refilled piece by piece
// in play order (streams): the resampler's state carries over, so the pieces join without
// a seam. The first piece after a reset starts with the resampler's few frames of delay.
struct AudioConverter;
AudioConverter* AudioConverterNew(const AudioFormat* format);
void AudioConverterFree(AudioConverter* converter);
void AudioConverterReset(AudioConverter* converter);
int AudioConverterRun(AudioConverter* converter, const uint8_t* src, uint32_t srcFrames, int16_t* dst,
                      uint32_t dstFrames);
