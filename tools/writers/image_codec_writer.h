// Image files written through the codec libraries, in the layouts other tools write: PNG in
// any colour type, depth and interlace, JPEG baseline or progressive in grey, colour or CMYK.
#pragma once

#include "tools/writers/image_writer.h"

#include <cstdint>
#include <vector>

// The colour types of the PNG format, by their numbers in the file.
enum PngColorType {
    PNG_LAYOUT_GREY = 0,
    PNG_LAYOUT_RGB = 2,
    PNG_LAYOUT_PALETTE = 3,
    PNG_LAYOUT_GREY_ALPHA = 4,
    PNG_LAYOUT_RGBA = 6,
};

struct PngLayout {
    int colorType;   // PngColorType
    int bitDepth;    // 1, 2, 4, 8 or 16
    bool interlaced; // Adam7
    // Samples of every texel in file order (one per channel, or the palette index), already
    // in the range of the bit depth.
    std::vector<uint16_t> samples;
    std::vector<uint32_t> palette = {};     // RGB words, for palette files
    std::vector<uint8_t> paletteAlpha = {}; // tRNS entries of a palette file
    int transparentGrey = -1;               // tRNS of a grey file, -1 for none
};
ImageBytes WritePngLayout(uint32_t width, uint32_t height, const PngLayout& layout);

enum JpegColors { JPEG_GREY, JPEG_COLOR, JPEG_CMYK };
// The texels' colours (alpha is dropped); grey takes the green byte, CMYK is stored the way
// Adobe's tools store it (inverted inks, with the Adobe marker).
ImageBytes WriteJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, JpegColors colors,
                     bool progressive, int quality = 95);
