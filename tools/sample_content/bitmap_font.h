// The built-in 5x7 bitmap font of the sample pictures: capitals (small letters draw as
// capitals), digits and a little punctuation.
#pragma once

#include <cstdint>

constexpr uint32_t kGlyphWidth = 5, kGlyphHeight = 7;
// Seven rows of five bits, the leftmost pixel highest; null for a character without a glyph
// (a space draws nothing).
const uint8_t* GlyphRows(char c);
