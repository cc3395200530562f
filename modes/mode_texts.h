// Texts of the mode screens drawn through the game's text texture: a text at a layout place,
// a label with its value, a message centred on a point (one line per line feed).
#pragma once

#include <cstdint>

// The text at (x, y) layout units, scaled, in the colour (the size factor 1.5 x scale).
void DrawModeText(float x, float y, float scale, uint32_t colour, const char* text);
// The label at x and its value 230 units to its right, both on row y.
void DrawLabelValue(float x, float y, float scale, uint8_t alpha, const char* label, const char* value);
// The message's lines centred on (x, y) layout units, 32 units apart.
void DrawCentredMessage(float x, float y, float scale, uint8_t alpha, const char* message);
