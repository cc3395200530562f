// Quiet texture loads for model materials, and the model load message.
#include "engine/model/model_texture.h"

#include "engine/pack_file.h"
#include "platform/gfx/gfx.h"
#include "platform/formats/image.h"
#include "platform/sys/sys.h"
#include "platform/window/window.h"

#include <cstdio>
#include <cstdlib>

// Turns image bytes, from a loose file or a pack entry, into a texture for a model material. Both
// loaders end in this function, and a failure on the way gives null without a message. The caller
// that read the bytes drops them once the texture is made. The whole-file reader also serves the
// model loads.
GfxTexture* LoadModelTextureBytes(const uint8_t* bytes, size_t size) {
    ImageData image;
    if (ImageDecode(bytes, size, &image, IMAGE_KEEP_BLOCKS) != IMAGE_OK) return nullptr;
    const bool keyed = ImageApplyColorKey(&image, 0xFF00FF00u) != 0;
    return ImageCreateTexture(&image, keyed);
}

// An empty file returns true with no bytes, so callers must test for that. A read error returns
// false but leaves the part already read in out.
bool ReadModelFile(const char* path, std::vector<unsigned char>& out) {
    out.clear();
    FILE* f = path ? SysOpenFile(path, "rb") : nullptr;
    if (!f) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

GfxTexture* LoadModelTextureFile(const char* path) {
    std::vector<unsigned char> bytes;
    if (!path || !*path || !ReadModelFile(path, bytes) || bytes.empty()) return nullptr;
    return LoadModelTextureBytes(bytes.data(), bytes.size());
}

GfxTexture* LoadModelTexturePack(const CPackFile* pack, const char* name) {
    if (!pack || !name || !*name) return nullptr;
    const tag_KLDPACKENTRY* entry = pack->FindEntry(name);
    if (!entry) return nullptr;
    uint8_t* bytes = pack->ReadEntry(entry);
    if (!bytes) return nullptr;
    GfxTexture* t = LoadModelTextureBytes(bytes, entry->size);
    free(bytes);
    return t;
}

void ReleaseModelTexture(GfxTexture* texture) {
    if (texture) GfxReleaseTexture(texture);
}

void ShowModelLoadError() {
    // "X无法打开文件" / "错误"
    ShowMessageBox("X\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE", "\xB4\xED\xCE\xF3");
}
