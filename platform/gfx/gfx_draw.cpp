// Draws from caller memory: the vertex layout read from the format bits, primitive counts
// turned into vertex counts, vertices and indices streamed into shared buffers.
#include "platform/gfx/gfx_internal.h"

namespace {
struct Layout {
    uint32_t size;
    int position, positionComponents, normal, diffuse, specular, texCoord; // byte offsets, -1 absent
    int blendWeights, blendIndices;
};

Layout LayoutOf(uint32_t fvf) {
    Layout l{0, -1, 0, -1, -1, -1, -1, -1, -1};
    uint32_t at = 0;
    if (fvf & GFXFVF_XYZRHW) {
        l.position = int(at);
        l.positionComponents = 4;
        at += 16;
    } else if (fvf & GFXFVF_XYZ) {
        l.position = int(at);
        l.positionComponents = 3;
        at += 12;
    }
    if (fvf & GFXFVF_BLEND4) {
        l.blendWeights = int(at);
        l.blendIndices = int(at + 16);
        at += 20;
    }
    if (fvf & GFXFVF_NORMAL) {
        l.normal = int(at);
        at += 12;
    }
    if (fvf & GFXFVF_DIFFUSE) {
        l.diffuse = int(at);
        at += 4;
    }
    if (fvf & GFXFVF_SPECULAR) {
        l.specular = int(at);
        at += 4;
    }
    if (fvf & GFXFVF_TEX1) {
        l.texCoord = int(at);
        at += 8;
    }
    l.size = at;
    return l;
}

GLenum ModeOf(uint32_t type) {
    switch (type) {
    case GFXPT_POINTLIST:
        return GL_POINTS;
    case GFXPT_LINELIST:
        return GL_LINES;
    case GFXPT_LINESTRIP:
        return GL_LINE_STRIP;
    case GFXPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case GFXPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Where each attribute comes from for this layout; attributes the layout lacks read the
// constant a missing field stands for.
void BindLayout(const Layout& l, uint32_t stride) {
    auto from = [stride](int at, GLint size, GLenum type, bool normalized) {
        return GfxAttribute{true, size, type, normalized, GLsizei(stride), uintptr_t(at), {}};
    };
    auto constant = [](float x, float y, float z, float w) {
        return GfxAttribute{false, 0, 0, false, 0, 0, {x, y, z, w}};
    };
    GfxGlAttribute(0, from(l.position, l.positionComponents, GL_FLOAT, false));
    GfxGlAttribute(1, l.normal >= 0 ? from(l.normal, 3, GL_FLOAT, false) : constant(0, 0, 0, 1));
    // Colours are ARGB words: B, G, R, A bytes in memory.
    GfxGlAttribute(2,
                   l.diffuse >= 0 ? from(l.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, true) : constant(1, 1, 1, 1));
    GfxGlAttribute(3, l.specular >= 0 ? from(l.specular, GL_BGRA, GL_UNSIGNED_BYTE, true)
                                      : constant(0, 0, 0, 0));
    GfxGlAttribute(4, l.texCoord >= 0 ? from(l.texCoord, 2, GL_FLOAT, false) : constant(0, 0, 0, 1));
    // Bone indices stay whole numbers (not normalised); without blend data one bone, 0.
    if (l.blendWeights >= 0) {
        GfxGlAttribute(5, from(l.blendWeights, 4, GL_FLOAT, false));
        GfxGlAttribute(6, from(l.blendIndices, 4, GL_UNSIGNED_BYTE, false));
    } else {
        GfxGlAttribute(5, constant(1, 0, 0, 0));
        GfxGlAttribute(6, constant(0, 0, 0, 0));
    }
}

// Checks the call, sends state and streams the vertices; false when nothing can be drawn.
// `first` is the number of the first vertex in the stream buffer.
bool Prepare(uint32_t vertexCount, const void* vertices, uint32_t& stride, GLint* first) {
    if (!vertices || vertexCount == 0 || !GfxUseContext()) return false;
    GfxDevice* d = gfxDevice;
    uint32_t fvf = d->state.fvf;
    Layout l = LayoutOf(fvf);
    if (l.position < 0) return false;
    if (stride == 0) stride = l.size;
    if (stride < l.size) return false;
    if (!GfxApplyState(fvf)) return false;
    GfxGlBindVertexArray(d->vertexArray);
    // Starting on a whole vertex lets every draw of this layout share one set of pointers.
    size_t at = GfxStream(&d->vertices, vertices, size_t(vertexCount - 1) * stride + l.size, stride);
    BindLayout(l, stride);
    *first = GLint(at / stride);
    d->drawCalls++;
    return true;
}
} // namespace

void GfxSetVertexFormat(uint32_t fvf) {
    if (gfxDevice) gfxDevice->state.fvf = fvf;
}

uint32_t GfxGetVertexFormat() {
    return gfxDevice ? gfxDevice->state.fvf : 0;
}

uint32_t GfxVertexSize(uint32_t fvf) {
    return LayoutOf(fvf).size;
}

uint32_t GfxPrimitiveVertexCount(uint32_t type, uint32_t count) {
    if (count == 0) return 0;
    switch (type) {
    case GFXPT_POINTLIST:
        return count;
    case GFXPT_LINELIST:
        return count * 2;
    case GFXPT_LINESTRIP:
        return count + 1;
    case GFXPT_TRIANGLELIST:
        return count * 3;
    case GFXPT_TRIANGLESTRIP:
    case GFXPT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}

int GfxDrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    if (primitiveCount > (1u << 24)) return 0;
    uint32_t n = GfxPrimitiveVertexCount(type, primitiveCount);
    GLint first = 0;
    if (!Prepare(n, vertices, stride, &first)) return 0;
    glDrawArrays(ModeOf(type), first, GLsizei(n));
    return 1;
}

int GfxDrawIndexedPrimitiveUP(uint32_t type, uint32_t vertexCount, uint32_t primitiveCount,
                              const uint16_t* indices, const void* vertices, uint32_t stride) {
    if (!indices || primitiveCount > (1u << 24)) return 0;
    uint32_t n = GfxPrimitiveVertexCount(type, primitiveCount);
    if (n == 0) return 0;
    // Indices past the vertices given would read outside the caller's memory.
    for (uint32_t i = 0; i < n; i++)
        if (indices[i] >= vertexCount) return 0;
    GLint first = 0;
    if (!Prepare(vertexCount, vertices, stride, &first)) return 0;
    size_t at = GfxStream(&gfxDevice->indices, indices, size_t(n) * 2, 4);
    glDrawElementsBaseVertex(ModeOf(type), GLsizei(n), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(at),
                             first);
    return 1;
}

void GfxCreateStream(GfxStreamBuffer* b, GLenum target, size_t capacity) {
    glGenBuffers(1, &b->name);
    b->target = target;
    b->capacity = capacity;
    b->used = 0;
    GfxGlBindBuffer(target, b->name);
    glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
}

void GfxDestroyStream(GfxStreamBuffer* b) {
    if (b->name) glDeleteBuffers(1, &b->name);
    *b = GfxStreamBuffer{};
}

size_t GfxStream(GfxStreamBuffer* b, const void* data, size_t bytes, size_t align) {
    GfxGlBindBuffer(b->target, b->name);
    size_t at = (b->used + align - 1) / align * align;
    if (at + bytes > b->capacity) {
        // A full stream is written again from its start: the driver orders the write after the
        // draws that read it. New storage is made only to grow (a fresh store each time it
        // fills costs the software renderer a zero-filled allocation of the whole store).
        if (b->capacity < bytes) {
            while (b->capacity < bytes)
                b->capacity *= 2;
            glBufferData(b->target, GLsizeiptr(b->capacity), nullptr, GL_STREAM_DRAW);
        }
        at = 0;
    }
    glBufferSubData(b->target, GLintptr(at), GLsizeiptr(bytes), data);
    b->used = at + bytes;
    return at;
}
