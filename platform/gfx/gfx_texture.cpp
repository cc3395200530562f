// Textures: creation in the game's formats, lock and unlock of a level, compressed upload,
// fill, binding, and the copy of the back buffer into a render target.
#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/gfx_rect.h"

#include <algorithm>
#include <set>

namespace {
// Holds each texture from its creation until its last release, so that GfxDestroyTextureObjects
// can reach the GL names while others still keep pointers to the structs.
std::set<GfxTexture*> liveTextures;

// How a format is stored in GL, how its texels lie in memory, and which channels a shader reads.
// CreateTexture takes a bytesPerTexel of 0 as the sign of a compressed format.
struct FormatInfo {
    uint32_t format;
    GLint internalFormat;
    GLenum dataFormat, dataType;
    uint32_t bytesPerTexel; // 0 for block formats
    GLint swizzle[4];
};
// The X formats read alpha as GL_ONE, so whatever their unused bits hold never shows. A8 is kept
// in the red channel and moved to alpha by its swizzle, with colour reading as 0; the float
// formats read 1 in the channels they lack.
const FormatInfo formats[] = {
    {GFXFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {GFXFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {GFXFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {GFXFMT_X1R5G5B5,
     GL_RGB5_A1,
     GL_BGRA,
     GL_UNSIGNED_SHORT_1_5_5_5_REV,
     2,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {GFXFMT_A1R5G5B5,
     GL_RGB5_A1,
     GL_BGRA,
     GL_UNSIGNED_SHORT_1_5_5_5_REV,
     2,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {GFXFMT_A4R4G4B4,
     GL_RGBA4,
     GL_BGRA,
     GL_UNSIGNED_SHORT_4_4_4_4_REV,
     2,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {GFXFMT_X4R4G4B4,
     GL_RGBA4,
     GL_BGRA,
     GL_UNSIGNED_SHORT_4_4_4_4_REV,
     2,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {GFXFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {GFXFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    {GFXFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, 4, {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    {GFXFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {GFXFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {GFXFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
};

// Null for a format that is not in the table. A texture is only created once its format was found,
// so the functions that look up t->desc.format use the result unchecked.
const FormatInfo* Find(uint32_t format) {
    for (const FormatInfo& f : formats)
        if (f.format == format) return &f;
    return nullptr;
}

// Halves and rounds down, but never below 1: an 8x2 texture has the levels 8x2, 4x1, 2x1 and 1x1.
uint32_t LevelSize(uint32_t size, uint32_t level) {
    return std::max(1u, size >> level);
}

// Sides are rounded up to whole 4x4 blocks: 10x6 texels take 3 * 2 = 6 blocks, so 48 bytes in DXT1
// and 96 in the others. It is meant for block formats only, as anything but DXT1 counts 16 bytes a
// block.
size_t BlockBytes(uint32_t format, uint32_t width, uint32_t height) {
    size_t blocks = size_t((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format == GFXFMT_DXT1 ? 8 : 16);
}

// Reverses the order of `rows` rows of `rowBytes` bytes in place.
void FlipRows(uint8_t* bits, size_t rowBytes, uint32_t rows) {
    std::vector<uint8_t> row(rowBytes);
    // The ends move towards each other, so the middle row of an odd count stays where it is. With
    // no rows both start at 0 and the loop does not run.
    for (uint32_t top = 0, bottom = rows ? rows - 1 : 0; top < bottom; ++top, --bottom) {
        uint8_t* a = bits + top * rowBytes;
        uint8_t* b = bits + bottom * rowBytes;
        std::copy(a, a + rowBytes, row.data());
        std::copy(b, b + rowBytes, a);
        std::copy(row.begin(), row.end(), b);
    }
}

// Unit 0 is selected first because glBindTexture acts on the active unit. The binding a draw may
// have left is replaced, hence the call to GfxForgetBoundTexture.
void Bind(GfxTexture* t) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t->name);
    GfxForgetBoundTexture();
}
} // namespace

namespace {
// A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. Zero passes
// as well, but CreateTexture has turned away empty sizes by then.
bool PowerOfTwo(uint32_t n) {
    return (n & (n - 1)) == 0;
}

// The rounded-up mean of each byte of a and b.
uint32_t MeanBytes(uint32_t a, uint32_t b) {
    // Works on the four bytes at once. For the bytes 5 and 2, a | b is 7 and half of a ^ b is 3,
    // which leaves 4, the mean 3.5 rounded up. The mask drops the bit that the shift brings in
    // from the byte above, and no byte borrows from the next because half the differing bits never
    // exceeds a | b.
    return (a | b) - ((a ^ b) >> 1 & 0x7F7F7F7Fu);
}

// The next level of a 32-bit level of power-of-two sides: each texel the mean of its two
// columns' means (rounded up at each step), a side of 1 taken twice. This is the chain the
// driver's own generation gives, made without its per-level passes.
void HalveLevel(const uint32_t* src, uint32_t w, uint32_t h, uint32_t* dst) {
    const uint32_t dw = std::max(1u, w / 2), dh = std::max(1u, h / 2);
    // Serves both as the shift from a target column to its source column and as the step to the
    // right neighbour. At a width of 1 it is 0, so the single column is read twice and nothing
    // past the row is touched.
    const uint32_t dx = w > 1 ? 1 : 0;
    for (uint32_t y = 0; y < dh; ++y) {
        // A level one row high has no second row, so top and bottom are then the same row. For 4x1
        // the output is 2x1, and its texel 1 is made from source texels 2 and 3.
        const uint32_t* top = src + size_t(h > 1 ? 2 * y : y) * w;
        const uint32_t* bottom = h > 1 ? top + w : top;
        uint32_t* out = dst + size_t(y) * dw;
        for (uint32_t x = 0; x < dw; ++x) {
            const uint32_t sx = x << dx;
            out[x] = MeanBytes(MeanBytes(top[sx], top[sx + dx]), MeanBytes(bottom[sx], bottom[sx + dx]));
        }
    }
}

// A new texture; a compressed one holds `blocks` (its whole level 0) when given, zeros else;
// an uncompressed one of 32-bit texels holds `texels` in level 0 and its chain below when
// given, nothing defined else.
GfxTexture* CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                          uint32_t pool, const uint8_t* blocks, const void* texels = nullptr) {
    // All checks come before anything is allocated, so an early return has nothing to undo.
    if (!GfxUseContext()) return nullptr;
    const FormatInfo* f = Find(format);
    const GfxCaps& caps = gfxDevice->caps;
    if (!f || width == 0 || height == 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight)
        return nullptr;
    bool compressed = f->bytesPerTexel == 0;
    // GL cannot draw into a compressed texture, so the two are not allowed together.
    if (compressed && (!caps.compressedTextures || (usage & GFXUSAGE_RENDERTARGET))) return nullptr;
    // Counts the levels down to 1x1 along the longer side: for 8x2 the shifts by 1, 2 and 3 still
    // leave something and the shift by 4 does not, which gives 4.
    uint32_t fullChain = 1;
    while ((width >> fullChain) || (height >> fullChain))
        fullChain++;
    // Zero asks for the whole chain, and a number beyond it is cut back.
    if (levels == 0 || levels > fullChain) levels = fullChain;
    // Only level 0 of a compressed texture is ever uploaded, so it has no others.
    if (compressed) levels = 1;

    auto* t = new GfxTexture;
    t->desc = GfxTextureDesc{width, height, levels, usage, format, pool};
    t->compressed = compressed;
    t->rowsUp = (usage & GFXUSAGE_RENDERTARGET) != 0;
    glGenTextures(1, &t->name);
    Bind(t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL expects levels down to 1x1 unless told otherwise. A shorter chain would count as
    // incomplete and could not be sampled with a mip filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    // Render targets hold the screen's colour only: their alpha reads as 1.
    GLint swizzle[4] = {f->swizzle[0], f->swizzle[1], f->swizzle[2], f->swizzle[3]};
    if (usage & GFXUSAGE_RENDERTARGET) swizzle[3] = GL_ONE;
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // Clears errors left by earlier calls, so that the check after the uploads answers for the
    // uploads alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (compressed) {
        const size_t bytes = BlockBytes(format, width, height);
        // Filled only when no blocks were given; otherwise it stays empty and the caller's memory
        // is uploaded directly.
        std::vector<uint8_t> zero(blocks ? 0 : bytes);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, GLenum(f->internalFormat), GLsizei(width), GLsizei(height),
                               0, GLsizei(bytes), blocks ? blocks : zero.data());
    } else if (texels) {
        // The unsized form lets the driver keep 8-bit texels in the order given, so each level
        // is copied as it stands (a sized RGBA8 has the software driver swap every texel).
        const GLint internal =
            f->bytesPerTexel == 4 && f->dataType == GL_UNSIGNED_BYTE ? GL_RGBA : f->internalFormat;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, GLsizei(width), GLsizei(height), 0, f->dataFormat,
                     f->dataType, texels);
        if (levels > 1 && PowerOfTwo(width) && PowerOfTwo(height)) {
            // Two halves, each as large as level 1, the biggest level made here: for 64x32 that is
            // 32 * 16 * 2 = 1024 texels.
            std::vector<uint32_t> chain(size_t(std::max(1u, width / 2)) * std::max(1u, height / 2) * 2);
            // The first source is the caller's own memory, which is only read; from level 2 on it
            // is the half written in the round before.
            const uint32_t* above = static_cast<const uint32_t*>(texels);
            uint32_t* level = chain.data();
            uint32_t* spare = level + chain.size() / 2;
            for (uint32_t l = 1; l < levels; l++) {
                HalveLevel(above, LevelSize(width, l - 1), LevelSize(height, l - 1), level);
                glTexImage2D(GL_TEXTURE_2D, GLint(l), internal, GLsizei(LevelSize(width, l)),
                             GLsizei(LevelSize(height, l)), 0, f->dataFormat, f->dataType, level);
                above = level;
                // The level just written is now the source, so the next one must go into the other
                // half. Without the swap HalveLevel would overwrite the texels it is reading.
                std::swap(level, spare);
            }
        } else if (levels > 1) {
            // HalveLevel is right only for power-of-two sides. Otherwise the driver builds the
            // chain from level 0, within the range set by GL_TEXTURE_MAX_LEVEL.
            for (uint32_t l = 1; l < levels; l++)
                glTexImage2D(GL_TEXTURE_2D, GLint(l), internal, GLsizei(LevelSize(width, l)),
                             GLsizei(LevelSize(height, l)), 0, f->dataFormat, f->dataType, nullptr);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
    } else {
        // A null pointer makes GL reserve the level without defining its texels.
        for (uint32_t l = 0; l < levels; l++)
            glTexImage2D(GL_TEXTURE_2D, GLint(l), f->internalFormat, GLsizei(LevelSize(width, l)),
                         GLsizei(LevelSize(height, l)), 0, f->dataFormat, f->dataType, nullptr);
    }
    // An upload can fail, for lack of memory for instance. The texture is not yet in liveTextures,
    // so the GL name and the struct are all there is to give back.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &t->name);
        delete t;
        return nullptr;
    }
    liveTextures.insert(t);
    return t;
}
} // namespace

GfxTexture* GfxCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                             uint32_t format, uint32_t pool) {
    return CreateTexture(width, height, levels, usage, format, pool, nullptr);
}

// Four bytes per texel are required because the chain is built from whole uint32_t texels. The
// texels must cover all of level 0 without padding between rows; they are only read during the
// call.
GfxTexture* GfxCreateTextureOfTexels(uint32_t width, uint32_t height, uint32_t format, const void* texels) {
    const FormatInfo* f = Find(format);
    if (!texels || !f || f->bytesPerTexel != 4) return nullptr;
    return CreateTexture(width, height, 0, 0, format, GFXPOOL_MANAGED, nullptr, texels);
}

// The size has to match the block count exactly, since GL is told that many bytes and reads them
// from `blocks`.
GfxTexture* GfxCreateCompressedTexture(uint32_t width, uint32_t height, uint32_t format,
                                       const uint8_t* blocks, size_t size) {
    const FormatInfo* f = Find(format);
    if (!blocks || !f || f->bytesPerTexel != 0 || size != BlockBytes(format, width, height)) return nullptr;
    return CreateTexture(width, height, 1, 0, format, GFXPOOL_MANAGED, blocks);
}

void GfxAddRefTexture(GfxTexture* t) {
    if (t) t->references++;
}

// The last release frees the struct even when there is no device any more; the GL texture is
// deleted only if its name is still set and the context can be used.
void GfxReleaseTexture(GfxTexture* t) {
    if (!t || --t->references > 0) return;
    if (gfxDevice) {
        // The device holds a plain pointer without a reference of its own, so it must let go
        // before the struct is deleted.
        if (gfxDevice->state.texture == t) GfxSetTexture(0, nullptr);
        if (t->name && GfxUseContext()) glDeleteTextures(1, &t->name);
        GfxForgetBoundTexture();
    }
    liveTextures.erase(t);
    delete t;
}

// Deletes the GL textures but keeps the structs, as their holders still have references to
// release. With the name at 0, locking, filling and uploading return 0, and a later release skips
// the GL deletion.
void GfxDestroyTextureObjects() {
    for (GfxTexture* t : liveTextures) {
        if (t->name) glDeleteTextures(1, &t->name);
        t->name = 0;
    }
    if (gfxDevice) GfxSetTexture(0, nullptr);
    GfxForgetBoundTexture();
}

void GfxGetTextureDesc(const GfxTexture* t, GfxTextureDesc* desc) {
    if (desc) *desc = t ? t->desc : GfxTextureDesc{};
}

int GfxTextureRowsUp(const GfxTexture* t) {
    return t && t->rowsUp ? 1 : 0;
}

// Hands out a copy in memory, not GL's own storage, so writes take effect only at GfxUnlockRect.
// One level can be locked at a time, and the pointer is good until the unlock.
int GfxLockRect(GfxTexture* t, uint32_t level, GfxLockedRect* out, uint32_t flags) {
    if (!t || !out || t->locked || t->compressed || level >= t->desc.levels || !t->name || !GfxUseContext())
        return 0;
    const FormatInfo* f = Find(t->desc.format);
    uint32_t w = LevelSize(t->desc.width, level), h = LevelSize(t->desc.height, level);
    // With GFXLOCK_DISCARD the caller sees these zeros. The whole level is still written back, so
    // texels it leaves alone become zero.
    t->lockBuffer.assign(size_t(w) * h * f->bytesPerTexel, 0);
    if (!(flags & GFXLOCK_DISCARD)) {
        Bind(t);
        glGetTexImage(GL_TEXTURE_2D, GLint(level), f->dataFormat, f->dataType, t->lockBuffer.data());
        // GL returns the bottom row first for such a texture, while callers expect the top row
        // first; the unlock turns it back.
        if (t->rowsUp) FlipRows(t->lockBuffer.data(), size_t(w) * f->bytesPerTexel, h);
    }
    t->locked = true;
    t->lockLevel = level;
    out->pitch = int(w * f->bytesPerTexel);
    out->bits = t->lockBuffer.data();
    return 1;
}

// Fails without effect unless the level is the one that was locked, and the texture then stays
// locked.
int GfxUnlockRect(GfxTexture* t, uint32_t level) {
    if (!t || !t->locked || level != t->lockLevel || !GfxUseContext()) return 0;
    const FormatInfo* f = Find(t->desc.format);
    uint32_t w = LevelSize(t->desc.width, level), h = LevelSize(t->desc.height, level);
    Bind(t);
    if (t->rowsUp) FlipRows(t->lockBuffer.data(), size_t(w) * f->bytesPerTexel, h);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(w), GLsizei(h), f->dataFormat, f->dataType,
                    t->lockBuffer.data());
    // Levels below are rebuilt from level 0, which overwrites anything written to them by hand, so
    // lower levels have to be filled after it. Unlocking a lower level leaves the rest as they
    // are.
    if (level == 0 && t->desc.levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
    t->locked = false;
    // clear alone would keep the memory, and each texture would go on holding a copy of its last
    // locked level.
    t->lockBuffer.clear();
    t->lockBuffer.shrink_to_fit();
    return 1;
}

// Replaces the whole of level 0; a part cannot be given, as the size must be that of all its
// blocks.
int GfxUploadCompressed(GfxTexture* t, const uint8_t* blocks, size_t size) {
    if (!t || !blocks || !t->compressed || !t->name || !GfxUseContext()) return 0;
    if (size != BlockBytes(t->desc.format, t->desc.width, t->desc.height)) return 0;
    const FormatInfo* f = Find(t->desc.format);
    Bind(t);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(t->desc.width), GLsizei(t->desc.height),
                              GLenum(f->internalFormat), GLsizei(size), blocks);
    return 1;
}

int GfxFillTexture(GfxTexture* t, uint32_t argb) {
    if (!t || t->compressed || !t->name || !GfxUseContext()) return 0;
    if (t->desc.format != GFXFMT_A8R8G8B8 && t->desc.format != GFXFMT_X8R8G8B8) {
        // Other formats: clear to zero only.
        if (argb != 0) return 0;
    }
    const FormatInfo* f = Find(t->desc.format);
    Bind(t);
    // Each level is written outright. The chain of a single colour is that colour throughout, so
    // no mipmap generation is needed.
    for (uint32_t l = 0; l < t->desc.levels; l++) {
        uint32_t w = LevelSize(t->desc.width, l), h = LevelSize(t->desc.height, l);
        std::vector<uint8_t> texels(size_t(w) * h * f->bytesPerTexel, 0);
        if (f->bytesPerTexel == 4)
            for (size_t i = 0; i < texels.size(); i += 4) {
                // Lowest byte first, which is the B, G, R, A order that GL_BGRA reads: 0x80FF4020
                // becomes 20, 40, FF, 80.
                texels[i] = uint8_t(argb);
                texels[i + 1] = uint8_t(argb >> 8);
                texels[i + 2] = uint8_t(argb >> 16);
                texels[i + 3] = uint8_t(argb >> 24);
            }
        glTexSubImage2D(GL_TEXTURE_2D, GLint(l), 0, 0, GLsizei(w), GLsizei(h), f->dataFormat, f->dataType,
                        texels.data());
    }
    return 1;
}

// Takes no reference, so whoever sets the texture must keep it alive; GfxReleaseTexture unsets it
// when the last reference goes. Stages other than 0 are ignored.
void GfxSetTexture(uint32_t stage, GfxTexture* t) {
    if (!gfxDevice || stage != 0) return;
    // Which program draws depends on whether there is a texture, not on which.
    if ((gfxDevice->state.texture != nullptr) != (t != nullptr)) gfxDevice->dirty |= GFX_DIRTY_TEXTURE;
    // Stored even when no bit was set: going from one texture to another keeps the same program
    // but must still change what is drawn with.
    gfxDevice->state.texture = t;
}

GfxTexture* GfxGetTexture(uint32_t stage) {
    return gfxDevice && stage == 0 ? gfxDevice->state.texture : nullptr;
}

// The target must be an uncompressed texture made with GFXUSAGE_RENDERTARGET; for any other the
// result is 0 and nothing is copied.
int GfxCopyBackBuffer(GfxTexture* target) {
    // The whole back buffer into the whole target, the right way up.
    return GfxStretchBackBuffer(target, nullptr, nullptr);
}
