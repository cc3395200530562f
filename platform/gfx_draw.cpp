// Draws from caller memory: the vertex layout read from the format bits, primitive counts
// turned into vertex counts, one streamed buffer per draw.
#include "platform/gfx_internal.h"

namespace {
// Where each element of one vertex starts, as read from a format word. An offset of -1 tells
// BindLayout to feed that shader input a constant instead.
struct Layout {
    uint32_t size;
    int position, positionComponents, normal, diffuse, specular, texCoord; // byte offsets, -1 absent
    int blendWeights, blendIndices;
};

// Adds the elements up in a fixed order, so memory order never depends on the caller. A format of
// XYZ, NORMAL and TEX1 gives position 0, normal 12, texCoord 24 and size 32. With no position bit,
// position stays -1 and Prepare refuses the draw.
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
    // Four float weights take 16 bytes and the four index bytes follow them, 20 in all.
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

// The default covers triangle lists. Unknown types land there too, but the draw functions stop
// earlier because GfxPrimitiveVertexCount gives them 0 vertices.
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

// Points the shader inputs 0 to 6 into the bound vertex buffer. GL records that buffer and the
// enables in the vertex array object, so both must be bound first. Absent elements must be
// disabled explicitly, or the previous draw's pointer would stay in use.
void BindLayout(const Layout& l, uint32_t stride) {
    auto offset = [](int at) { return reinterpret_cast<const void*>(uintptr_t(at)); };
    glEnableVertexAttribArray(0);
    // With three components GL fills in w as 1.
    glVertexAttribPointer(0, l.positionComponents, GL_FLOAT, GL_FALSE, GLsizei(stride), offset(l.position));
    if (l.normal >= 0) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), offset(l.normal));
    } else {
        glDisableVertexAttribArray(1);
        glVertexAttrib3f(1, 0, 0, 0);
    }
    // Colours are ARGB words: B, G, R, A bytes in memory.
    if (l.diffuse >= 0) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), offset(l.diffuse));
    } else {
        glDisableVertexAttribArray(2);
        glVertexAttrib4f(2, 1, 1, 1, 1);
    }
    if (l.specular >= 0) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), offset(l.specular));
    } else {
        glDisableVertexAttribArray(3);
        glVertexAttrib4f(3, 0, 0, 0, 0);
    }
    if (l.texCoord >= 0) {
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), offset(l.texCoord));
    } else {
        glDisableVertexAttribArray(4);
        glVertexAttrib2f(4, 0, 0);
    }
    // Bone indices stay whole numbers (not normalised); without blend data one bone, 0.
    if (l.blendWeights >= 0) {
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, GLsizei(stride), offset(l.blendWeights));
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_UNSIGNED_BYTE, GL_FALSE, GLsizei(stride), offset(l.blendIndices));
    } else {
        glDisableVertexAttribArray(5);
        glVertexAttrib4f(5, 1, 0, 0, 0);
        glDisableVertexAttribArray(6);
        glVertexAttrib4f(6, 0, 0, 0, 0);
    }
}

// Checks the call and sends vertices and state; false when nothing can be drawn.
bool Prepare(uint32_t vertexCount, const void* vertices, uint32_t& stride) {
    // A count of 0 also means an unknown primitive type, and it must stop here because vertexCount
    // - 1 below would wrap.
    if (!vertices || vertexCount == 0 || !GfxUseContext()) return false;
    GfxDevice* d = gfxDevice;
    uint32_t fvf = d->state.fvf;
    Layout l = LayoutOf(fvf);
    if (l.position < 0) return false;
    // A stride of 0 means tightly packed vertices. A stride below the layout's size is refused, as
    // elements would run into the next vertex.
    if (stride == 0) stride = l.size;
    if (stride < l.size) return false;
    if (!GfxApplyState(fvf)) return false;
    glBindVertexArray(d->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, d->vertexBuffer);
    // The last vertex contributes only its own size, so padding after it is not read from the
    // caller. Three 28-byte vertices at stride 32 copy 2 * 32 + 28 = 92 bytes. The 64-bit product
    // keeps large draws from wrapping.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uint64_t(vertexCount - 1) * stride + l.size), vertices,
                 GL_STREAM_DRAW);
    BindLayout(l, stride);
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

// Strips and fans share vertices between neighbours: 4 triangles need 6 vertices in a strip but 12
// in a list. The arithmetic is 32-bit, so callers must bound count first, as both draw functions
// do.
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
    // At this limit a triangle list needs 50331648 vertices, which still fits the 32-bit count and
    // GLsizei.
    if (primitiveCount > (1u << 24)) return 0;
    uint32_t n = GfxPrimitiveVertexCount(type, primitiveCount);
    if (!Prepare(n, vertices, stride)) return 0;
    glDrawArrays(ModeOf(type), 0, GLsizei(n));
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
    if (!Prepare(vertexCount, vertices, stride)) return 0;
    GfxDevice* d = gfxDevice;
    // The index buffer binding belongs to the vertex array object, so it has to follow Prepare,
    // which binds that object.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->indexBuffer);
    // The indices are 16-bit, hence two bytes each. The null pointer in the draw below means
    // offset 0 in this buffer.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(n * 2), indices, GL_STREAM_DRAW);
    glDrawElements(ModeOf(type), GLsizei(n), GL_UNSIGNED_SHORT, nullptr);
    return 1;
}
