// Custom effects from pack entries, and the custom effect that skins meshes.
#pragma once

#include <cstdint>

struct CPackFile;
struct ShaderFx;

// Reads the entry from the pack and makes it custom effect n. 1 or 0.
int LoadEffectPack(const CPackFile* pack, const char* entryName, uint8_t n);
// Makes custom effect n the skinning effect and returns it (null when n is out of range).
ShaderFx* SetSkinningEffect(uint8_t n);
