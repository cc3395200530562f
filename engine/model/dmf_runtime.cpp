// The dmf model made usable: key evaluation, resource binding, the packed vertices and
// 16-bit faces, material draw records and pose sets.
#include "engine/graphics/resource_tables.h"
#include "engine/model/dmf_effect.h"
#include "engine/model/dmf_model.h"
#include "engine/model/model_texture.h"
#include "platform/formats/byte_order.h"
#include "platform/formats/xfile_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void CopyKey(const CDmfKey& k, CDmfKey* out) {
    *out = k;
}

void Lerp(const float* a, const float* b, float t, float* out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

// The result points into name, or at a literal when there is no dot, so it must not outlive the
// string. "a.b.png" gives "png", and the case is kept.
const char* Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.c_str() + dot + 1;
}

// v x 255 truncated toward zero, low byte. Beyond 2^31 every float is a multiple of 256, so
// its low byte is 0 (and so is a NaN's); only the rest goes through an integer.
uint32_t ColourByte(float v) {
    const float x = v * 255.0f;
    // The negated comparison also catches NaN, for which every comparison is false. Converting
    // such values to int32_t would be undefined.
    if (!(std::fabs(x) < 2147483648.0f)) return 0;
    // Values wrap and are not clamped: 1.0 gives 255, but 2.0 gives 510, whose low byte is 254,
    // and -1.0 gives 1.
    return uint32_t(int32_t(x)) & 0xFF;
}

void Put(std::vector<uint8_t>& out, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

// Builds a second vertex stream without weights or bone indices. The order of the writes has to
// follow drawFvf: position, normal, colour, texture coordinates. With all four a vertex takes 12 +
// 12 + 4 + 8 = 36 bytes. The position is written even if the format lacks it.
void BuildDrawVertices(CDmfModel& m) {
    m.drawFvf = XFVF_XYZ | (m.vertexFormat & DMF_NORMAL ? XFVF_NORMAL : 0u) |
                (m.vertexFormat & DMF_COLOR ? XFVF_DIFFUSE : 0u) |
                (m.vertexFormat & DMF_TEXCOORD ? XFVF_TEX1 : 0u);
    m.drawVertexBytes.clear();
    for (const CDmfVertex& v : m.vertices) {
        Put(m.drawVertexBytes, v.position, 12);
        if (m.drawFvf & XFVF_NORMAL) Put(m.drawVertexBytes, v.normal, 12);
        if (m.drawFvf & XFVF_DIFFUSE) {
            const uint32_t c = DmfColourArgb(v.colour);
            Put(m.drawVertexBytes, &c, 4);
        }
        if (m.drawFvf & XFVF_TEX1) Put(m.drawVertexBytes, v.uv, 8);
    }
}

} // namespace

// Takes red, green, blue, alpha and puts alpha in the top byte: {1, 0, 0, 1} becomes 0xFFFF0000.
uint32_t DmfColourArgb(const float* c) {
    return ColourByte(c[3]) << 24 | ColourByte(c[0]) << 16 | ColourByte(c[1]) << 8 | ColourByte(c[2]);
}

// Gives the item's state at a frame by wrapping the time, then holding, copying or blending keys.
// The keys must be in ascending frame order, since the search stops at the first one past the
// frame.
bool EvaluateDmfItemKey(const CDmfObjectItem* item, float frame, CDmfKey* out) {
    if (!item || !out) return false;
    if (item->keys.empty()) {
        CDmfKey k{};
        memcpy(k.position, item->position, sizeof k.position);
        memcpy(k.angle, item->angle, sizeof k.angle);
        memcpy(k.scale, item->scale, sizeof k.scale);
        memcpy(k.colour, item->colour, sizeof k.colour);
        *out = k;
        return true;
    }
    const std::vector<CDmfKey>& keys = item->keys;
    const float last = float(keys.back().frame);
    // Time past the last key loops: with the last key at 30, frame 75 becomes 15. Frame 30 itself
    // is not wrapped and still shows the last key. The test for a positive last frame avoids
    // dividing by zero.
    if (last > 0.0f && frame > last) frame -= last * std::trunc(frame / last);
    if (frame < float(keys.front().frame)) {
        CopyKey(keys.front(), out);
        return true;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const float f = float(keys[i].frame);
        if (f == frame) {
            CopyKey(keys[i], out);
            return true;
        }
        // Exact hits have already returned, so the frame lies strictly between the two keys and
        // the divisor below is not zero. Between keys at 10 and 20, frame 15 gives t = 0.5.
        if (f > frame && i > 0) {
            const CDmfKey& a = keys[i - 1];
            const CDmfKey& b = keys[i];
            const float t = (frame - float(a.frame)) / (f - float(a.frame));
            out->frame = uint32_t(frame);
            Lerp(a.position, b.position, t, out->position, 3);
            Lerp(a.angle, b.angle, t, out->angle, 3);
            Lerp(a.scale, b.scale, t, out->scale, 3);
            Lerp(a.colour, b.colour, t, out->colour, 4);
            return true;
        }
    }
    // Reached, for example, with a single key at frame 0 and a later time: nothing is wrapped and
    // no key lies beyond, so the last key holds.
    CopyKey(keys.back(), out);
    return true;
}

// Must agree with the fields Build writes for the same format. Position, two weights, indices,
// normal and texture coordinates make 12 + 8 + 4 + 12 + 8 = 44 bytes.
uint32_t DmfVertexStride(uint32_t format) {
    uint32_t s = 0;
    if (format & DMF_POSITION) s += 12;
    s += 4 * DmfWeightCount(format);
    if (format & DMF_INDICES) s += 4;
    if (format & DMF_NORMAL) s += 12;
    if (format & DMF_COLOR) s += 4;
    if (format & DMF_TEXCOORD) s += 8;
    return s;
}

// Destroys what a resource record owns: its own texture or mesh, or its effect instance.
static void ReleaseOwnedObject(CDmfResource& r) {
    // A slot other than 0xFFFF means the texture or mesh sits in the shared table, so only the
    // pointer is dropped here. An effect instance is destroyed whatever its slot.
    if (!r.object) return;
    if (r.kind == 4) {
        if (GetDmfEffectHooks()->destroyInstance) GetDmfEffectHooks()->destroyInstance(r.object);
    } else if (r.slotId == 0xFFFF && r.kind == 1) {
        TextureDestroy(static_cast<CTextureRecord*>(r.object));
    } else if (r.slotId == 0xFFFF && r.kind == 2) {
        CMeshRecord::Destroy(static_cast<CMeshRecord*>(r.object));
    }
    r.object = nullptr;
}

bool LoadDmfResources(CDmfModel* m, char* errorText, size_t errorSize, int* failingObject, int count) {
    if (!m) return false;
    for (CDmfResource& r : m->resources)
        ReleaseOwnedObject(r);
    // The list is as long as objects, so both share one index. Entries skipped below, or beyond
    // count, keep a null object and slot 0xFFFF.
    m->resources.assign(m->objects.size(), CDmfResource{nullptr, 0xFFFF, 0});
    const size_t n = count < 0 ? m->objects.size() : std::min(m->objects.size(), size_t(count));
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = m->objects[i].name;
        if (name.empty()) continue;
        const std::string ext = Extension(name);
        CDmfResource& res = m->resources[i];
        // The comparison is case-sensitive, so "PNG" is passed over; only the mesh extension is
        // accepted in both cases.
        if (ext == "bmp" || ext == "jpg" || ext == "png" || ext == "dds") {
            res.slotId = FindTexture(name.c_str());
            res.kind = 1;
            res.object = GetTexture(uint16_t(res.slotId));
        } else if (ext == "x" || ext == "X") {
            res.slotId = FindMesh(name.c_str());
            res.kind = 2;
            res.object = GetMesh(uint16_t(res.slotId));
        } else if (ext == "efc") {
            const CDmfEffectHooks* fx = GetDmfEffectHooks();
            res.kind = 4;
            res.slotId = fx->findDefinition ? fx->findDefinition(name.c_str()) : 0xFFFF;
            if (res.slotId != 0xFFFF && fx->makeInstance) res.object = fx->makeInstance(uint16_t(res.slotId));
        } else {
            continue;
        }
        // A missing resource stops the load only if the caller supplied a buffer for the message.
        // Build passes none, so there the loop goes on with the next object.
        if (res.slotId == 0xFFFF && errorText && errorSize) {
            // "相关素材[%s]未找到"
            snprintf(errorText, errorSize, "\xCF\xE0\xB9\xD8\xCB\xD8\xB2\xC4[%s]\xCE\xB4\xD5\xD2\xB5\xBD",
                     name.c_str());
            if (failingObject) *failingObject = int(i);
            return false;
        }
    }
    return true;
}

// Only grows: asking for fewer sets than exist returns false, and asking for the same number
// changes nothing. It needs the vertices and the base translations from LinkBones for the starting
// distances.
bool CDmfModel::CreatePoseSets(uint32_t n) {
    if (n < poseSets.size()) return false;
    while (poseSets.size() < n) {
        std::vector<CDmfBonePose> set(bones.size());
        for (size_t b = 0; b < bones.size(); ++b) {
            set[b].matrix.SetIdentity();
            for (const CDmfGravity& g : bones[b].gravity) {
                CDmfGravityState s{};
                // Entries whose first vertex is missing keep a zero state.
                if (!g.vertices.empty() && g.vertices[0] < vertices.size()) {
                    memcpy(s.position, vertices[g.vertices[0]].position, sizeof s.position);
                    const float dx = s.position[0] - bones[b].baseTranslation.x;
                    const float dy = s.position[1] - bones[b].baseTranslation.y;
                    const float dz = s.position[2] - bones[b].baseTranslation.z;
                    s.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
                }
                // The state is added even when it is all zero, so states and gravity keep matching
                // indices.
                set[b].states.push_back(s);
            }
        }
        poseSets.push_back(std::move(set));
    }
    return true;
}

void CDmfModel::FreePoseSets() {
    poseSets.clear();
}

// Rebuilds everything derived from the model and may be called again, as the old objects are
// released first. When it returns false, the draw records and resources made so far remain until
// FreeDeviceObjects.
bool CDmfModel::Build() {
    // Material draw records, with their textures from loose files.
    FreeDeviceObjects();
    uint32_t first = 0;
    for (const CDmfMaterial& mat : materials) {
        CDmfMaterialDraw d{};
        // Each material covers one run of faces: materials with 10 and 4 faces start at 0 and 10.
        // This holds because the index loop below visits the materials in the same order.
        d.firstFace = first;
        d.faceCount = uint32_t(mat.faces.size());
        memcpy(d.material.diffuse, mat.diffuse, sizeof d.material.diffuse);
        memcpy(d.material.ambient, mat.diffuse, sizeof d.material.ambient);
        memcpy(d.material.specular, mat.specular, sizeof d.material.specular);
        memcpy(d.material.emissive, mat.emissive, sizeof d.material.emissive);
        d.material.power = mat.power;
        d.texture = mat.textureName.empty() ? nullptr : LoadModelTextureFile(mat.textureName.c_str());
        materialDraws.push_back(d);
        first += d.faceCount;
    }
    LoadDmfResources(this, nullptr, 0, nullptr, -1);
    // Faces must be triangles over existing vertices that 16-bit indices reach.
    if (vertices.size() > 65536) return false;
    for (const CDmfMaterial& mat : materials)
        for (const CDmfFace& f : mat.faces) {
            // Three indices are required and only the first three are used.
            if (f.indices.size() < 3) return false;
            for (int k = 0; k < 3; ++k)
                if (f.indices[size_t(k)] >= vertices.size()) return false;
            for (int k = 0; k < 3; ++k)
                indexBytes.push_back(uint16_t(f.indices[size_t(k)]));
        }
    vertexStride = DmfVertexStride(vertexFormat);
    const uint32_t weights = DmfWeightCount(vertexFormat);
    vertexBytes.reserve(size_t(vertexStride) * vertices.size());
    for (const CDmfVertex& v : vertices) {
        if (vertexFormat & DMF_POSITION) Put(vertexBytes, v.position, 12);
        Put(vertexBytes, v.weights, 4 * weights);
        if (vertexFormat & DMF_INDICES) Put(vertexBytes, v.indices, 4);
        if (vertexFormat & DMF_NORMAL) Put(vertexBytes, v.normal, 12);
        if (vertexFormat & DMF_COLOR) {
            const uint32_t argb = DmfColourArgb(v.colour);
            uint8_t b[4];
            // Written as little-endian on every host, so the bytes in memory are blue, green, red,
            // alpha.
            PutLe32(b, argb);
            Put(vertexBytes, b, 4);
        }
        if (vertexFormat & DMF_TEXCOORD) Put(vertexBytes, v.uv, 8);
    }
    BuildDrawVertices(*this);
    if (!bones.empty()) {
        CreatePoseSets(1);
        boneMatrices.assign(bones.size(), CkldMatrix());
    }
    return true;
}

// Goes further than FreeDeviceObjects: it also frees the shared table slots that the resources
// refer to. The entries stay in the list, but with null objects, so a second call does nothing.
void CDmfModel::FreeResources() {
    for (CDmfResource& r : resources) {
        if (!r.object) continue;
        const uint32_t slot = r.slotId;
        const uint32_t kind = r.kind;
        // The effect instance goes before its definition, which it points into.
        if (kind == 4) ReleaseOwnedObject(r);
        if (slot != 0xFFFF) {
            if (kind == 1) FreeTexture(uint16_t(slot));
            if (kind == 2) FreeMesh(uint16_t(slot));
            if (kind == 4 && GetDmfEffectHooks()->freeDefinition)
                GetDmfEffectHooks()->freeDefinition(uint16_t(slot));
        }
        // An effect instance is already gone by now and its null object makes this a no-op. For a
        // texture or mesh with a slot it only clears the pointer, since the table has freed the
        // object.
        ReleaseOwnedObject(r);
        r.object = nullptr;
    }
}

// Releases the model's own objects but leaves shared table slots in use. Textures are released
// before their records are cleared, as the records hold the pointers needed for that.
void CDmfModel::FreeDeviceObjects() {
    for (CDmfMaterialDraw& d : materialDraws)
        ReleaseModelTexture(d.texture);
    materialDraws.clear();
    for (CDmfResource& r : resources)
        ReleaseOwnedObject(r);
    resources.clear();
    FreePoseSets();
    boneMatrices.clear();
    vertexBytes.clear();
    indexBytes.clear();
    drawVertexBytes.clear();
}

// Empties the resource list and with it the slot numbers, so FreeResources has to be called before
// this if the shared slots are to be freed too.
void CDmfModel::Free() {
    FreeDeviceObjects();
    ClearDmfModel(this);
}
