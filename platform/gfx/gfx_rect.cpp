// Rectangle copies: the back buffer into render targets through a framebuffer blit, memory
// into a texture level.
#include "platform/gfx/gfx_rect.h"

#include "platform/gfx/gfx_internal.h"

#include <cstring>
#include <vector>

namespace {
bool Inside(const GfxRect& r, uint32_t width, uint32_t height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && uint32_t(r.right) <= width &&
           uint32_t(r.bottom) <= height;
}
} // namespace

int GfxStretchBackBuffer(GfxTexture* target, const GfxRect* source, const GfxRect* dest) {
    if (!target || !target->name || target->compressed || !(target->desc.usage & GFXUSAGE_RENDERTARGET) ||
        !GfxUseContext())
        return 0;
    GfxDevice* d = gfxDevice;
    const uint32_t tw = target->desc.width, th = target->desc.height;
    GfxRect src = source ? *source : GfxRect{0, 0, int32_t(d->width), int32_t(d->height)};
    GfxRect dst = dest ? *dest : GfxRect{0, 0, int32_t(tw), int32_t(th)};
    if (!Inside(src, d->width, d->height) || !Inside(dst, tw, th)) return 0;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->readFrameBuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->name, 0);
    bool ok = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d->frameBuffer);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The back buffer keeps its top row last in GL. A render target keeps its rows the same
        // way, so a copy at the same size needs no flip (a plain copy, not a drawn one); any
        // other texture keeps its top row first.
        const GLint h = GLint(d->height), th2 = GLint(th);
        if (target->rowsUp)
            glBlitFramebuffer(src.left, h - src.bottom, src.right, h - src.top, dst.left, th2 - dst.bottom,
                              dst.right, th2 - dst.top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        else
            glBlitFramebuffer(src.left, h - src.bottom, src.right, h - src.top, dst.left, dst.bottom,
                              dst.right, dst.top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, d->frameBuffer);
    GfxForgetSentState();
    return ok ? 1 : 0;
}

int GfxUploadRect(GfxTexture* t, const GfxRect* rect, const void* bits, int pitch) {
    if (!t || !rect || !bits || !t->name || t->compressed || t->locked || !GfxUseContext()) return 0;
    if (!Inside(*rect, t->desc.width, t->desc.height)) return 0;
    if (t->desc.format != GFXFMT_A8R8G8B8 && t->desc.format != GFXFMT_X8R8G8B8) return 0;
    if (pitch < (rect->right - rect->left) * 4 || pitch % 4 != 0) return 0;
    const int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
    std::vector<uint8_t> flipped;
    int32_t y = rect->top;
    if (t->rowsUp) {
        // Bottom row first, where such a texture keeps it.
        flipped.resize(size_t(w) * 4 * size_t(h));
        for (int32_t r = 0; r < h; ++r)
            memcpy(&flipped[size_t(h - 1 - r) * size_t(w) * 4],
                   static_cast<const uint8_t*>(bits) + size_t(r) * size_t(pitch), size_t(w) * 4);
        bits = flipped.data();
        pitch = w * 4;
        y = int32_t(t->desc.height) - rect->bottom;
    }
    glBindTexture(GL_TEXTURE_2D, t->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect->left, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bits);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GfxForgetBoundTexture();
    return 1;
}
