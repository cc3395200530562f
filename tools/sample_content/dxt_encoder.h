// A small DXT encoder for the sample pictures: opaque pictures become DXT1, pictures with
// clear parts DXT5. Each 4x4 block takes its darkest and brightest texels as end colours,
// which is exact for the one- and two-colour blocks placeholder art is made of.
#pragma once

#include <cstdint>
#include <vector>

uint16_t To565(uint32_t argb);
// The 565 colour decoded back to eight bits a channel, as a DXT decoder gives it.
uint32_t From565(uint16_t c);
// A DDS of the ARGB pixels (top row first); width and height multiples of 4.
std::vector<uint8_t> EncodeDxtDds(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
