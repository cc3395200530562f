// A short MPEG-1 movie made with libavcodec's encoders, for the movie player's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `frames` frames of width x height at 25 per second to an MPEG program stream:
// the top half of every frame red, the bottom half blue, and the frame number i shown as
// the grey level 16 + 8 i (video levels) of the bottom-left 16 x 16 block. With sound, an MP2 soundtrack of
// the same length (a 440 Hz tone). True on success.
bool WriteTestMovie(const std::string& path, int width, int height, int frames, bool sound);

// Sets the channel mode of MP2 frame `frame` (0 first) of the soundtrack of a movie that
// WriteTestMovie wrote to one channel, as one damaged byte of its header would. False when
// the movie has no such frame.
bool SetSoundFrameMono(std::vector<uint8_t>* movie, int frame);
