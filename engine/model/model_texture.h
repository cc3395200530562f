// Textures named by model materials, loaded quietly: a texture that cannot be made leaves
// its material untextured, with no message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CPackFile;
struct GfxTexture;

// From a loose file (a game path); null when missing, unreadable or not an image.
GfxTexture* LoadModelTextureFile(const char* path);
// From the bytes of an image file; null when not an image.
GfxTexture* LoadModelTextureBytes(const uint8_t* bytes, size_t size);
// From the pack entry of exactly that name; null when absent or not an image.
GfxTexture* LoadModelTexturePack(const CPackFile* pack, const char* name);
void ReleaseModelTexture(GfxTexture* texture);

// "X无法打开文件" / "错误": a model file that does not load.
void ShowModelLoadError();
// Whole loose file; false when it does not open.
bool ReadModelFile(const char* path, std::vector<unsigned char>& out);
