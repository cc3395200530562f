// The GL state the device last set, so a draw sends only what differs. One record: the
// device has one context, used by one thread at a time. Anything unknown (after a copy, a
// present or an effect pass touched GL directly) is sent again.
#include "platform/gfx/gfx_internal.h"

#include <array>
#include <cstring>

namespace {
// Filters GL calls: a setter compares its arguments with the record in gl and calls GL when they
// differ or the old value is unknown. Sent stores the new value as it reports the difference, so a
// caller that gets true must make the GL call. GfxForgetSentState drops the whole record and marks
// the device's state block dirty, while GfxForgetBoundTexture and a vertex array switch drop parts
// of it. Code that changes GL directly has to forget the matching part, or a later setter may skip
// a call that is needed.
template <typename T> struct Sent {
    T value{};
    bool known = false;
    // True when GL must be told: the value is new or unknown. Records it as sent.
    bool Differs(const T& v) {
        if (known && value == v) return false;
        value = v;
        known = true;
        return true;
    }
};

constexpr GLuint kAttributes = 8;
struct AttributeSent {
    bool known = false;
    GfxAttribute a{};
};

struct GlState {
    Sent<bool> caps[GFX_CAP_COUNT];
    Sent<GLuint> frameBuffer, program, texture, vertexArray, arrayBuffer, elementBuffer;
    // Groups of two or three values are padded with zeros to share this four-value type.
    Sent<std::array<GLint, 4>> viewport, scissor, blendFunc, stencilFunc, stencilOp;
    Sent<std::array<float, 2>> depthRange;
    Sent<GLenum> depthFunc, blendEquation, frontFace, polygonMode;
    Sent<bool> depthMask;
    Sent<uint32_t> colorMask;
    Sent<GLuint> stencilMask;
    AttributeSent attributes[kAttributes];
};
GlState gl;

// Indexed by GfxGlCap, so the order must follow that enum: depth, blend, stencil, cull, scissor.
const GLenum capNames[GFX_CAP_COUNT] = {GL_DEPTH_TEST, GL_BLEND, GL_STENCIL_TEST, GL_CULL_FACE,
                                        GL_SCISSOR_TEST};

bool SameAttribute(const GfxAttribute& a, const GfxAttribute& b) {
    if (a.array != b.array) return false;
    // Constants are compared as bytes, so 0.0 and -0.0 count as different, which costs just one
    // extra call.
    if (!a.array) return memcmp(a.constant, b.constant, sizeof(a.constant)) == 0;
    // The array buffer's name is not compared, though glVertexAttribPointer captures the bound
    // one. Draws take their arrays from the device's one vertex stream, so equal fields mean an
    // equal pointer.
    return a.size == b.size && a.type == b.type && a.normalized == b.normalized && a.stride == b.stride &&
           a.offset == b.offset;
}
} // namespace

void GfxForgetSentState() {
    gl = GlState{};
    // Clearing the cache alone would not be enough: the dirty bits make the next draw go through
    // the state block again and reach these setters.
    if (gfxDevice) gfxDevice->dirty = GFX_DIRTY_ALL;
}

void GfxForgetBoundTexture() {
    gl.texture.known = false;
}

void GfxGlEnable(GfxGlCap cap, bool on) {
    if (!gl.caps[cap].Differs(on)) return;
    if (on)
        glEnable(capNames[cap]);
    else
        glDisable(capNames[cap]);
}

void GfxGlBindFramebuffer(GLuint name) {
    // GL_FRAMEBUFFER binds the name for both drawing and reading.
    if (gl.frameBuffer.Differs(name)) glBindFramebuffer(GL_FRAMEBUFFER, name);
}

void GfxGlUseProgram(GLuint name) {
    if (gl.program.Differs(name)) glUseProgram(name);
}

void GfxGlBindTexture(GLuint name) {
    if (gl.texture.Differs(name)) glBindTexture(GL_TEXTURE_2D, name);
}

void GfxGlViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (gl.viewport.Differs({x, y, width, height})) glViewport(x, y, width, height);
}

void GfxGlScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (gl.scissor.Differs({x, y, width, height})) glScissor(x, y, width, height);
}

void GfxGlDepthRange(float nearZ, float farZ) {
    if (gl.depthRange.Differs({nearZ, farZ})) glDepthRange(nearZ, farZ);
}

void GfxGlDepthFunc(GLenum func) {
    if (gl.depthFunc.Differs(func)) glDepthFunc(func);
}

void GfxGlDepthMask(bool on) {
    if (gl.depthMask.Differs(on)) glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GfxGlBlendFunc(GLenum source, GLenum destination) {
    if (gl.blendFunc.Differs({GLint(source), GLint(destination), 0, 0})) glBlendFunc(source, destination);
}

void GfxGlBlendEquation(GLenum op) {
    if (gl.blendEquation.Differs(op)) glBlendEquation(op);
}

void GfxGlColorMask(uint32_t bits) {
    // Bits above the low four are dropped before comparing, so they cannot cause a resend. Bits 1,
    // 2, 4 and 8 are red, green, blue and alpha: 0x7 writes colour and leaves alpha alone.
    if (!gl.colorMask.Differs(bits & 0xF)) return;
    glColorMask(bits & 1 ? GL_TRUE : GL_FALSE, bits & 2 ? GL_TRUE : GL_FALSE, bits & 4 ? GL_TRUE : GL_FALSE,
                bits & 8 ? GL_TRUE : GL_FALSE);
}

void GfxGlStencilFunc(GLenum func, GLint ref, GLuint mask) {
    // The casts only fit the values into the record; a mask of 0xFFFFFFFF is stored as -1 and
    // still compares equal to itself.
    if (gl.stencilFunc.Differs({GLint(func), ref, GLint(mask), 0})) glStencilFunc(func, ref, mask);
}

void GfxGlStencilOp(GLenum fail, GLenum zfail, GLenum pass) {
    if (gl.stencilOp.Differs({GLint(fail), GLint(zfail), GLint(pass), 0})) glStencilOp(fail, zfail, pass);
}

void GfxGlStencilMask(GLuint mask) {
    if (gl.stencilMask.Differs(mask)) glStencilMask(mask);
}

// Takes the winding that counts as front, not the face to cull. Back faces are the culled ones,
// and culling itself is switched through GFX_CAP_CULL.
void GfxGlCullFace(GLenum frontFace) {
    if (gl.frontFace.Differs(frontFace)) {
        glCullFace(GL_BACK);
        glFrontFace(frontFace);
    }
}

void GfxGlPolygonMode(GLenum mode) {
    if (gl.polygonMode.Differs(mode)) glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void GfxGlBindVertexArray(GLuint name) {
    if (!gl.vertexArray.Differs(name)) return;
    glBindVertexArray(name);
    // The element buffer and the attribute arrays belong to the vertex array.
    gl.elementBuffer.known = false;
    for (AttributeSent& a : gl.attributes)
        a.known = false;
}

void GfxGlBindBuffer(GLenum target, GLuint name) {
    // Any target other than the element buffer shares the array buffer's record, so this suits
    // those two targets. The array buffer binding is not part of the vertex array and stays known
    // across a switch.
    Sent<GLuint>& sent = target == GL_ELEMENT_ARRAY_BUFFER ? gl.elementBuffer : gl.arrayBuffer;
    if (sent.Differs(name)) glBindBuffer(target, name);
}

void GfxGlAttribute(GLuint index, const GfxAttribute& a) {
    if (index >= kAttributes) return;
    AttributeSent& sent = gl.attributes[index];
    if (sent.known && SameAttribute(sent.a, a)) return;
    if (a.array) {
        // The enable switch is sent when the attribute was a constant or unknown; a changed offset
        // or stride alone needs just the new pointer.
        if (!sent.known || !sent.a.array) glEnableVertexAttribArray(index);
        const void* offset = reinterpret_cast<const void*>(a.offset);
        glVertexAttribPointer(index, a.size, a.type, a.normalized ? GL_TRUE : GL_FALSE, a.stride, offset);
    } else {
        if (!sent.known || sent.a.array) glDisableVertexAttribArray(index);
        // The current value is set again after the attribute was an array: drawing from an
        // array may leave it undefined.
        glVertexAttrib4fv(index, a.constant);
    }
    sent.known = true;
    sent.a = a;
}
