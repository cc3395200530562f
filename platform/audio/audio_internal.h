// Shared between the audio modules of the platform: the mixer's conversion of PCM.
#pragma once

#include "platform/audio/audio.h"

#include <cstdint>
#include <vector>

// Mixer frames that srcFrames frames at the given rate become (rounded down).
uint32_t AudioMixFramesFor(uint32_t sampleRate, uint64_t srcFrames);
// Converts srcFrames frames of the format into dstFrames stereo 44100 Hz frames, with
// silence before and after the source. 1, or 0 for a format the buffers do not take.
int AudioConvertToMix(const AudioFormat* format, const uint8_t* src, uint32_t srcFrames, int16_t* dst,
                      uint32_t dstFrames);
// Whether the format is one the buffers take.
bool AudioFormatValid(const AudioFormat* format);

// A conversion that runs on from one piece to the next, for buffers refilled piece by piece
// in play order (streams). Each run gives the mixer frames that the source so far fully
// decides, exactly as a whole conversion of the same source gives them; the last few frames
// of a piece at another rate wait for the start of the next piece.
struct AudioConverter;
AudioConverter* AudioConverterNew(const AudioFormat* format);
void AudioConverterFree(AudioConverter* converter);
// What follows is converted as the start of a sound (silence before it).
void AudioConverterReset(AudioConverter* converter);
// Takes the next srcFrames frames; `out` gets the frames now decided (interleaved stereo)
// and `first` the number of the first of them, counted from the reset.
int AudioConverterRun(AudioConverter* converter, const uint8_t* src, uint32_t srcFrames,
                      std::vector<int16_t>* out, uint64_t* first);
