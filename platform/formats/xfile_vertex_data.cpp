// Vertex data of DeclData and FVFData objects: element layouts and the values taken from
// the packed DWORDs.
#include "platform/formats/xfile.h"
#include "platform/formats/xfile_internal.h"

#include <cmath>
#include <cstring>

namespace {

// Decodes the packed vertex data that a mesh may carry in DeclData and FVFData objects.
// XFvfElements turns a flexible vertex format code into the same element list that a declaration
// gives, so both kinds go through XApplyVertexData. That function checks the layout against the
// amount of data, then copies normals, texture coordinates and colours into the mesh. The enums
// hold Direct3D's declaration type and usage numbers, which are stored in the file and must not be
// renumbered.
enum : uint32_t {
    DECL_FLOAT1 = 0,
    DECL_FLOAT2 = 1,
    DECL_FLOAT3 = 2,
    DECL_FLOAT4 = 3,
    DECL_COLOR = 4,
    DECL_UBYTE4 = 5,
    DECL_FLOAT16_2 = 15,
    DECL_UNUSED = 17,
};
enum : uint32_t {
    USE_POSITION = 0,
    USE_BLENDWEIGHT = 1,
    USE_BLENDINDICES = 2,
    USE_NORMAL = 3,
    USE_PSIZE = 4,
    USE_TEXCOORD = 5,
    USE_POSITIONT = 9,
    USE_COLOR = 10,
};

// DWORDs per element of each declaration type.
const uint8_t kTypeWords[DECL_UNUSED + 1] = {1, 2, 3, 4, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1, 2, 0};

// Reinterprets the bits, so 0x3F800000 gives 1.0; memcpy does this without breaking the aliasing
// rules.
float WordFloat(uint32_t w) {
    float f;
    memcpy(&f, &w, 4);
    return f;
}

// Expands a 16-bit float. A normal value is (1024 + man) * 2^(exp - 25), where 25 is the bias of
// 15 plus the 10 mantissa bits: 0x3C00 has exp 15 and man 0, giving 1024 / 1024 = 1. An exponent
// of 0 means no hidden bit, and 31 means infinity or NaN.
float HalfFloat(uint32_t h) {
    const uint32_t sign = h >> 15 & 1, exp = h >> 10 & 0x1F, man = h & 0x3FF;
    float v;
    if (exp == 0)
        v = std::ldexp(float(man), -24);
    else if (exp == 31)
        v = man ? NAN : INFINITY;
    else
        v = std::ldexp(float(man | 0x400), int(exp) - 25);
    return sign ? -v : v;
}

} // namespace

// Packs RGBA floats into one word with alpha in the top byte. {1, 0.5, 0, 1} becomes 0xFFFF8000,
// as 0.5 * 255 + 0.5 rounds to 128.
uint32_t XColourArgb(const float rgba[4]) {
    uint32_t argb = 0;
    const int order[4] = {3, 0, 1, 2};
    for (int k = 0; k < 4; ++k) {
        float v = rgba[order[k]];
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        // NaN fails both comparisons of the clamp and comes through unchanged, and converting it
        // to an integer would be undefined.
        if (!(v == v)) v = 0.0f;
        argb = (argb << 8) | uint32_t(v * 255.0f + 0.5f);
    }
    return argb;
}

// Adds elements in the order in which the format lays them out in memory, since XApplyVertexData
// works out offsets from that order. Code 0x112 gives position, normal and one pair of texture
// coordinates: 3 + 3 + 2 = 8 words. On false, `out` may hold part of a list.
bool XFvfElements(uint32_t fvf, std::vector<XVertexElement>& out) {
    out.clear();
    auto add = [&](uint32_t type, uint32_t usage, uint32_t index) { out.push_back({type, 0, usage, index}); };
    const uint32_t position = fvf & 0x400E;
    if (position == 0x002) {
        add(DECL_FLOAT3, USE_POSITION, 0);
    } else if (position == 0x004) {
        add(DECL_FLOAT4, USE_POSITIONT, 0);
    } else if (position == 0x4002) {
        add(DECL_FLOAT4, USE_POSITION, 0);
    } else if (position >= 0x006 && position <= 0x00E) {
        // XYZB1 .. XYZB5: position and one to five betas, the last maybe bone indices.
        add(DECL_FLOAT3, USE_POSITION, 0);
        // 0x006 means one beta and each further step of 2 adds one, up to five at 0x00E. For
        // 0x1008 there are two betas, of which the last is the packed indices, leaving one weight.
        uint32_t betas = (position - 0x006) / 2 + 1;
        const bool lastIndices = (fvf & 0x1000) || (fvf & 0x8000);
        if (lastIndices) --betas;
        for (uint32_t i = 0; i < betas; ++i)
            add(DECL_FLOAT1, USE_BLENDWEIGHT, i);
        if (lastIndices) add(fvf & 0x1000 ? DECL_UBYTE4 : DECL_COLOR, USE_BLENDINDICES, 0);
    } else if (position != 0) {
        // A code without any position bits is accepted, but a combination that is none of the
        // above is refused.
        return false;
    }
    if (fvf & 0x010) add(DECL_FLOAT3, USE_NORMAL, 0);
    if (fvf & 0x020) add(DECL_FLOAT1, USE_PSIZE, 0);
    if (fvf & 0x040) add(DECL_COLOR, USE_COLOR, 0);
    if (fvf & 0x080) add(DECL_COLOR, USE_COLOR, 1);
    const uint32_t sets = fvf >> 8 & 0xF;
    if (sets > 8) return false;
    // Two bits per set, from bit 16 up, choose its size. Value 0 means two floats, so a code with
    // those bits clear has ordinary UV pairs.
    const uint32_t sizeType[4] = {DECL_FLOAT2, DECL_FLOAT3, DECL_FLOAT4, DECL_FLOAT1};
    for (uint32_t i = 0; i < sets; ++i)
        add(sizeType[fvf >> (16 + 2 * i) & 3], USE_TEXCOORD, i);
    return true;
}

// Works in two passes: the first validates types and total size, and the second relies on that to
// index the type table and the words without further checks. The mesh's faces must have been read
// already, because normals copy their indices.
bool XApplyVertexData(const std::vector<XVertexElement>& elements, const std::vector<uint32_t>& words,
                      uint32_t vcount, XMeshData& mesh, std::string& error) {
    uint64_t stride = 0;
    for (const XVertexElement& e : elements) {
        if (e.type > DECL_UNUSED) {
            error = "unknown vertex element type";
            return false;
        }
        stride += kTypeWords[e.type];
    }
    // The product is taken in 64 bits so that a large vertex count cannot wrap round to a matching
    // size.
    if (uint64_t(vcount) * stride != words.size()) {
        error = "vertex data size differs from the vertex count";
        return false;
    }
    // Reached when the layout is empty or made up of unused elements; there is nothing to copy.
    if (stride == 0) return true;
    const uint32_t* w = words.data();
    uint64_t offset = 0;
    for (const XVertexElement& e : elements) {
        const uint32_t t = e.type;
        const uint32_t n = kTypeWords[t];
        const bool floats = t <= DECL_FLOAT4;
        // Only the first three floats of a four-float normal are used; the offset still moves on
        // by the full element.
        if (e.usage == USE_NORMAL && e.usageIndex == 0 && (t == DECL_FLOAT3 || t == DECL_FLOAT4)) {
            mesh.normals.resize(size_t(vcount) * 3);
            for (uint32_t v = 0; v < vcount; ++v)
                for (uint32_t k = 0; k < 3; ++k)
                    mesh.normals[size_t(v) * 3 + k] = WordFloat(w[v * stride + offset + k]);
            // Normals per position: every corner takes its position's normal.
            mesh.normalIndices = mesh.faceIndices;
        } else if (e.usage == USE_TEXCOORD && e.usageIndex == 0 && (floats || t == DECL_FLOAT16_2)) {
            mesh.texcoords.resize(size_t(vcount) * 2);
            for (uint32_t v = 0; v < vcount; ++v) {
                const uint32_t* p = &w[v * stride + offset];
                float* uv = &mesh.texcoords[size_t(v) * 2];
                if (t == DECL_FLOAT16_2) {
                    uv[0] = HalfFloat(p[0] & 0xFFFF);
                    uv[1] = HalfFloat(p[0] >> 16);
                } else {
                    uv[0] = WordFloat(p[0]);
                    // A one-float coordinate has no second word of its own, so V is set to 0
                    // rather than read from the next element.
                    uv[1] = n > 1 ? WordFloat(p[1]) : 0.0f;
                }
            }
        } else if (e.usage == USE_COLOR && e.usageIndex == 0 && (t == DECL_COLOR || t == DECL_FLOAT4)) {
            mesh.colors.resize(vcount);
            for (uint32_t v = 0; v < vcount; ++v) {
                const uint32_t* p = &w[v * stride + offset];
                if (t == DECL_COLOR) {
                    // A packed colour already has the layout that XColourArgb produces, so it is
                    // copied as it is.
                    mesh.colors[v] = p[0];
                } else {
                    const float rgba[4] = {WordFloat(p[0]), WordFloat(p[1]), WordFloat(p[2]),
                                           WordFloat(p[3])};
                    mesh.colors[v] = XColourArgb(rgba);
                }
            }
        }
        // Positions come from the mesh itself; weights, sizes and further sets have no place
        // in the mesh data and are passed over.
        offset += n;
    }
    return true;
}
