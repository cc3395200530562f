// Writers of small image files for tests and fuzz seeds. Pixels are ARGB words, top row first.
#pragma once

#include <cstdint>
#include <vector>

using ImageBytes = std::vector<uint8_t>;

ImageBytes WriteBmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
ImageBytes WriteTga32(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
ImageBytes WritePng32(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
// Uncompressed DDS with the given bit count and channel masks (level 0 only).
ImageBytes WriteDdsMasked(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb,
                          uint32_t bitCount, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
// DDS with a four-character code and the level-0 blocks as given.
ImageBytes WriteDdsBlocks(uint32_t width, uint32_t height, uint32_t fourCC, const ImageBytes& blocks);
// One DXT1 colour block: two 565 end colours and sixteen 2-bit indices (texel 0 in the low bits).
ImageBytes Dxt1Block(uint16_t c0, uint16_t c1, uint32_t indices);
