// Ogg Vorbis fixtures encoded with libvorbisenc.
#pragma once

#include <cstdint>
#include <vector>

// Encodes interleaved 16-bit samples; empty on failure.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                               float quality = 0.3f);
