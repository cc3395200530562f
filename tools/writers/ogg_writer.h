// Ogg Vorbis fixtures encoded with libvorbisenc.
#pragma once

#include <cstdint>
#include <vector>

// Encodes interleaved 16-bit samples as one logical stream of that serial number; empty on
// failure. Files of different serial numbers joined end to end make a chained file.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                               float quality = 0.3f, uint32_t serial = 1234);
