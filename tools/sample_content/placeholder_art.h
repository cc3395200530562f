// Placeholder pictures: a flat colour chosen from the picture's name, a border, and the
// name itself written in the built-in bitmap font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Width*height two-colour pixels (1 = text or border) showing text.
std::vector<uint8_t> RenderLabel(uint32_t width, uint32_t height, const std::string& text);
// Width*height pixels (1 = ink) of the text alone on one line, centred, at the largest whole
// scale that fits with a pixel to spare; empty when even the smallest does not fit.
std::vector<uint8_t> RenderCellText(uint32_t width, uint32_t height, const std::string& text);
// The background colour of a name (opaque, never the colour key green), and its ink colour.
uint32_t LabelBackground(const std::string& name);
uint32_t LabelInk(uint32_t background);
// A DXT1 DDS of the label (width and height multiples of 4).
std::vector<uint8_t> LabelDds(uint32_t width, uint32_t height, const std::string& name);
// A 24-bit BMP of the label.
std::vector<uint8_t> LabelBmp(uint32_t width, uint32_t height, const std::string& name);
