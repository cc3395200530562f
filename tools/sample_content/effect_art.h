// The sample pictures of effects and shots: glows, sparks, rings, smoke and beams of light on
// black (the effects add their light to the view), their colour and shape taken from what the
// entry's name says it is; and the stage obstacles' plating.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// True for the entries these pictures stand for: effect sprites and the textures of effect
// and shot models, shot sprites, and the stage obstacles.
bool IsEffectPicture(const std::string& entry);
// The picture (a DDS of size x size) of such an entry.
std::vector<uint8_t> EffectPicture(const std::string& entry, uint32_t size);
