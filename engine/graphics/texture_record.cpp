// Loading, creation, clearing, filling, movie-frame upload, restore and release of textures.
#include "engine/graphics/texture_record.h"
#include "engine/graphics/device.h"
#include "engine/graphics/graphics_messages.h"
#include "engine/pack_file.h"
#include "platform/gfx/gfx.h"
#include "platform/formats/image.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Gives texture records their pixels and takes them away again. File, memory and pack loads end in
// LoadBytes, which decodes the image, applies the colour key and creates the texture;
// TextureCreate makes an empty one from a given size and format. Both release the old texture
// first and fill in name, size, format and pool only once the new one exists. TextureRestore
// depends on those fields: the name decides between creating again and reading the file again.
// OnLostDevice therefore drops the texture and leaves the rest of the record alone.
void ReleaseTexture(CTextureRecord* r) {
    r->surface = nullptr;
    GfxReleaseTexture(r->texture);
    r->texture = nullptr;
}

// Cuts names that do not fit. strncpy adds no terminator when it fills the space, so the last byte
// is set by hand; a null name becomes an empty one.
void SetName(CTextureRecord* r, const char* name) {
    strncpy(r->name, name ? name : "", sizeof(r->name) - 1);
    r->name[sizeof(r->name) - 1] = 0;
}

// Decodes, keys and uploads; the record keeps the image's own size.
int LoadBytes(CTextureRecord* r, const uint8_t* bytes, size_t size, const char* name) {
    ReleaseTexture(r);
    ImageData image;
    int result = ImageDecode(bytes, size, &image, IMAGE_KEEP_BLOCKS);
    if (result == IMAGE_OK) {
        bool keyed = ImageApplyColorKey(&image, kTextureColorKey) != 0;
        r->texture = ImageCreateTexture(&image, keyed);
    }
    // The texture was released at the top, so null here covers both a failed decode and a failed
    // creation. The old name and size remain in the record.
    if (!r->texture) {
        ShowGraphicsError(ImageReadFailedText);
        return 0;
    }
    SetName(r, name);
    r->width = image.info.width;
    r->height = image.info.height;
    r->usage = 0;
    r->format = image.info.format;
    r->pool = GFXPOOL_MANAGED;
    return 1;
}

// Returns true only if the whole file was read. An empty file also counts as read and gives an
// empty vector.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out) {
    FILE* f = SysOpenFile(path, "rb");
    if (!f) return false;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    // ftell gives -1 on failure, which the size check below turns into a false result before the
    // resize.
    long size = ok ? ftell(f) : -1;
    ok = ok && size >= 0 && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(size_t(size));
        ok = fread(out.data(), 1, out.size(), f) == out.size();
    }
    fclose(f);
    return ok;
}

template <typename Lock> int WithLockedLevel0(GfxTexture* t, Lock body) {
    GfxLockedRect r;
    // Tries a discarding lock first and a plain one if that is refused. Discarding gives up the
    // old texels, so the body should write the whole level.
    if (!GfxLockRect(t, 0, &r, GFXLOCK_DISCARD) && !GfxLockRect(t, 0, &r, 0)) return 0;
    body(r);
    GfxUnlockRect(t, 0);
    return 1;
}
} // namespace

CTextureRecord::CTextureRecord()
    : texture(nullptr), surface(nullptr), name{}, width(0), height(0), usage(0), format(0), pool(0) {}

// The surface is only a second pointer to the texture, not a separate object. ReleaseTexture
// clears both, so it must not be released by itself.
GfxTexture* CTextureRecord::GetSurface() {
    if (!surface) surface = texture;
    return surface;
}

// An unreadable file still costs the record its old texture, while a null record returns 0 without
// a message.
int TextureLoadFile(CTextureRecord* r, const char* path) {
    if (!r) return 0;
    std::vector<uint8_t> bytes;
    if (!path || !ReadWholeFile(path, bytes)) {
        ReleaseTexture(r);
        ShowGraphicsError(ImageReadFailedText);
        return 0;
    }
    return LoadBytes(r, bytes.data(), bytes.size(), path);
}

int TextureLoadFileInMemory(CTextureRecord* r, const uint8_t* bytes, size_t size, const char* name) {
    if (!r || !bytes || !size) return 0;
    return LoadBytes(r, bytes, size, name);
}

// A missing pack, entry or buffer returns 0 early, with the old texture kept and no message shown.
// The buffer from ReadEntry is freed here once LoadBytes is done with it.
int TextureLoadMemory(CTextureRecord* r, const CPackFile* pack, const char* entryName) {
    if (!r || !pack || !entryName) return 0;
    const tag_KLDPACKENTRY* entry = pack->FindEntry(entryName);
    if (!entry) return 0;
    uint8_t* bytes = pack->ReadEntry(entry);
    if (!bytes) return 0;
    int result = LoadBytes(r, bytes, entry->size, entryName);
    free(bytes);
    return result;
}

int TextureCreate(CTextureRecord* r, uint32_t width, uint32_t height, uint32_t usage, uint32_t format,
                  uint32_t pool) {
    if (!r) return 0;
    ReleaseTexture(r);
    r->texture = GfxCreateTexture(width, height, 0, usage, format, pool);
    if (!r->texture) {
        ShowGraphicsError(TextureCreateFailedText);
        return 0;
    }
    // This name marks the texture as made in code; TextureRestore compares against it.
    SetName(r, kCreatedTextureName);
    r->width = width;
    r->height = height;
    r->usage = usage;
    r->format = format;
    r->pool = pool;
    // Render targets are filled through GfxFillTexture and the others through a lock. If that step
    // fails the result is 0, but the new texture stays in the record.
    if (usage & GFXUSAGE_RENDERTARGET) return r->Fill(0) ? 1 : 0;
    return r->Clear();
}

int CTextureRecord::Clear() {
    if (!texture) return 0;
    return WithLockedLevel0(texture, [&](GfxLockedRect& rect) {
        GfxTextureDesc desc;
        GfxGetTextureDesc(texture, &desc);
        // Uses the pitch and not the width, so padding at the end of each row is covered as well.
        memset(rect.bits, 0, size_t(desc.height) * size_t(rect.pitch));
    });
}

bool CTextureRecord::Fill(uint32_t argb) {
    return texture && GfxFillTexture(texture, argb);
}

// Writes four bytes per texel, so the texture must have a 32-bit format. A 320 by 240 frame sent
// to a 256 by 256 texture fills 256 columns and 240 rows; the rest is not written.
int CTextureRecord::UploadRGB24(uint32_t sourceWidth, uint32_t rows, const uint8_t* pixels,
                                uint32_t sourceStride) {
    if (!texture || !pixels) return 0;
    // A stride of 0 means tightly packed rows: 100 pixels take 300 bytes.
    if (sourceStride == 0) sourceStride = sourceWidth * 3;
    // Rows past the texture and texels past a row are not written.
    uint32_t count = rows < height ? rows : height;
    uint32_t columns = sourceWidth < width ? sourceWidth : width;
    // A shorter stride would make a row read into the next one and the last row read past the
    // pixels.
    if (sourceStride < columns * 3) return 0;
    GfxLockedRect rect;
    if (!GfxLockRect(texture, 0, &rect, 0)) return 0;
    for (uint32_t y = 0; y < count; y++) {
        const uint8_t* src = pixels + size_t(y) * sourceStride;
        uint8_t* dst = static_cast<uint8_t*>(rect.bits) + size_t(y) * size_t(rect.pitch);
        for (uint32_t x = 0; x < columns; x++) {
            dst[x * 4] = src[x * 3];
            dst[x * 4 + 1] = src[x * 3 + 1];
            dst[x * 4 + 2] = src[x * 3 + 2];
            // The source has no alpha, so each texel is made opaque; the three colour bytes keep
            // their order.
            dst[x * 4 + 3] = 255;
        }
    }
    GfxUnlockRect(texture, 0);
    return 1;
}

int CTextureRecord::OnLostDevice() {
    ReleaseTexture(this);
    return 1;
}

int TextureRestore(CTextureRecord* r) {
    // An empty name means nothing was ever loaded or created here, which counts as success.
    if (!r || r->name[0] == 0) return 1;
    if (strcmp(r->name, kCreatedTextureName) != 0) {
        // A file texture keeps its image through a reset; only a released one is read again.
        if (r->texture) return 1;
        char path[sizeof(r->name)];
        // Loading writes the name back into the record, and strncpy must not copy a buffer onto
        // itself, so the path is copied out first.
        memcpy(path, r->name, sizeof(path));
        if (!TextureLoadFile(r, path)) {
            ShowGraphicsError(TextureRestoreFailedText);
            return 0;
        }
        return 1;
    }
    // Passes the recorded values back in, and the texture comes out blank; its owner has to draw
    // the contents again.
    if (!TextureCreate(r, r->width, r->height, r->usage, r->format, r->pool)) {
        ShowGraphicsError(TextureRecreateFailedText);
        return 0;
    }
    return 1;
}

// Deletes the record as well as its texture, so the record must come from new.
void TextureDestroy(CTextureRecord* r) {
    if (!r) return;
    ReleaseTexture(r);
    delete r;
}
