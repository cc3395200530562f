// Skin info over built mesh vertices and CPU skinning (the reference other paths match).
#include "platform/formats/xfile_mesh.h"

#include <algorithm>
#include <cstring>

// Carries skin weights from file positions over to the vertices of a built mesh and deforms that
// mesh on the CPU. XSkinInfoBuild makes the per-bone lists that the other functions start from.
// XSkinUpdate applies them directly with any number of bones per vertex, while XSkinBuildBlend
// packs them into at most four influences per vertex for XSkinUpdateBlend. In both updates the
// caller supplies one matrix per bone, in the order of the bone list.
void XSkinInfoBuild(const XMeshData& data, const XMesh& mesh, XSkinInfo& out) {
    out = XSkinInfo{};
    out.vertexCount = mesh.VertexCount();
    // Built vertices of each file position (a position split by its normals has several).
    const size_t positions = data.positions.size() / 3;
    // A table in two passes: count the vertices of each position, then turn the counts into start
    // offsets. For sourceVertex {0, 1, 1, 2}, first becomes {0, 1, 3, 4}, so the vertices of
    // position 1 are list[1] and list[2]. Each sourceVertex must be below the number of positions.
    std::vector<uint32_t> first(positions + 1, 0), list(mesh.sourceVertex.size());
    for (uint32_t s : mesh.sourceVertex)
        ++first[s + 1];
    for (size_t i = 0; i < positions; ++i)
        first[i + 1] += first[i];
    // A moving copy of the starts, because first itself is still needed to find the ranges below.
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (uint32_t v = 0; v < mesh.sourceVertex.size(); ++v)
        list[fill[mesh.sourceVertex[v]]++] = v;
    for (const XSkinWeights& sw : data.skinWeights) {
        XSkinBone bone;
        bone.name = sw.boneName;
        bone.offset = sw.offset;
        for (size_t i = 0; i < sw.vertices.size(); ++i) {
            const uint32_t p = sw.vertices[i];
            // Every vertex made from the position receives the full weight, so the copies move
            // together and no seam opens.
            for (uint32_t k = first[p]; k < first[p + 1]; ++k) {
                bone.vertices.push_back(list[k]);
                bone.weights.push_back(sw.weights[i]);
            }
        }
        out.bones.push_back(std::move(bone));
    }
}

// Gives the largest number of bone entries that name one vertex, or 0 when there are none; it
// tells how many influences a full blend would need.
uint32_t XSkinMaxVertexInfluences(const XSkinInfo& skin) {
    std::vector<uint32_t> counts(skin.vertexCount, 0);
    uint32_t best = 0;
    for (const XSkinBone& b : skin.bones)
        for (uint32_t v : b.vertices)
            best = std::max(best, ++counts[v]);
    return best;
}

// Adds up, bone by bone, the weighted transformed position of each vertex. Weights are used as
// they stand, and bone offsets are not applied here: each matrix takes source positions straight
// to the output. The output must not share memory with the source, since it is cleared before the
// source is read.
void XSkinUpdate(const XSkinInfo& skin, const XMatrix* boneMatrices, const XMesh& source, float* outPositions,
                 float* outNormals) {
    const uint32_t n = source.VertexCount();
    if (n == 0) return;
    // When the source lacks one normal per vertex, outNormals is not written at all.
    const bool normals = outNormals && source.normals.size() == size_t(n) * 3;
    std::vector<uint8_t> moved(n, 0);
    memset(outPositions, 0, sizeof(float) * 3 * n);
    if (normals) memset(outNormals, 0, sizeof(float) * 3 * n);
    for (size_t b = 0; b < skin.bones.size(); ++b) {
        const XSkinBone& bone = skin.bones[b];
        const XMatrix& m = boneMatrices[b];
        for (size_t i = 0; i < bone.vertices.size(); ++i) {
            const uint32_t v = bone.vertices[i];
            const float w = bone.weights[i];
            float t[3];
            XTransformPoint(m, &source.positions[size_t(v) * 3], t);
            for (int k = 0; k < 3; ++k)
                outPositions[size_t(v) * 3 + k] += w * t[k];
            if (normals) {
                XTransformNormal(m, &source.normals[size_t(v) * 3], t);
                for (int k = 0; k < 3; ++k)
                    outNormals[size_t(v) * 3 + k] += w * t[k];
            }
            moved[v] = 1;
        }
    }
    for (uint32_t v = 0; v < n; ++v) {
        // Vertices that no bone lists would otherwise stay at the zero they were cleared to, so
        // they take their source values.
        if (moved[v]) continue;
        memcpy(&outPositions[size_t(v) * 3], &source.positions[size_t(v) * 3], sizeof(float) * 3);
        if (normals) memcpy(&outNormals[size_t(v) * 3], &source.normals[size_t(v) * 3], sizeof(float) * 3);
    }
}

void XSkinBuildBlend(const XSkinInfo& skin, XBlendVertices& out) {
    out = XBlendVertices{};
    const uint32_t n = skin.vertexCount;
    struct Influence {
        uint32_t bone;
        float weight;
    };
    // Each vertex's influences together, in bone order, then the heaviest first (ties keep
    // their bone order) and at most four kept.
    const uint32_t bones = uint32_t(std::min<size_t>(skin.bones.size(), 256));
    std::vector<uint32_t> first(size_t(n) + 1, 0);
    for (uint32_t b = 0; b < bones; ++b)
        for (uint32_t v : skin.bones[b].vertices)
            ++first[size_t(v) + 1];
    for (uint32_t v = 0; v < n; ++v)
        first[v + 1] += first[v];
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    std::vector<Influence> all(first[n]);
    for (uint32_t b = 0; b < bones; ++b)
        for (size_t i = 0; i < skin.bones[b].vertices.size(); ++i)
            all[fill[skin.bones[b].vertices[i]]++] = {b, skin.bones[b].weights[i]};
    // Starts at 1 so that most - 1, the number of weights stored per vertex, cannot wrap below
    // zero.
    uint32_t most = 1;
    for (uint32_t v = 0; v < n; ++v) {
        Influence* p = all.data() + first[v];
        const uint32_t count = first[v + 1] - first[v];
        for (uint32_t i = 1; i < count; ++i) {
            const Influence x = p[i];
            uint32_t j = i;
            // The strict comparison is what keeps equal weights in bone order.
            for (; j > 0 && x.weight > p[j - 1].weight; --j)
                p[j] = p[j - 1];
            p[j] = x;
        }
        most = std::max(most, std::min<uint32_t>(count, 4));
    }
    out.influences = most;
    out.bones.assign(size_t(n) * 4, 0);
    // The last weight is not stored, because XSkinUpdateBlend takes it as one minus the others.
    // With weights 0.4, 0.3, 0.15, 0.1 and 0.05, the first three are stored, the fifth bone is
    // dropped, and the fourth bone gets 0.15.
    out.weights.assign(size_t(n) * (most - 1), 0.0f);
    for (uint32_t v = 0; v < n; ++v) {
        const Influence* p = all.data() + first[v];
        const uint32_t count = std::min<uint32_t>(first[v + 1] - first[v], 4);
        for (uint32_t k = 0; k < count; ++k)
            out.bones[size_t(v) * 4 + k] = uint8_t(p[k].bone);
        for (uint32_t k = 0; k + 1 < most && k < count; ++k)
            out.weights[size_t(v) * (most - 1) + k] = p[k].weight;
    }
}

// Blends positions from the packed form. Unused bone slots hold 0, so boneMatrices must have at
// least one entry.
void XSkinUpdateBlend(const XBlendVertices& blend, const XMatrix* boneMatrices, const XMesh& source,
                      float* outPositions) {
    const uint32_t n = source.VertexCount();
    const uint32_t stored = blend.influences - 1;
    for (uint32_t v = 0; v < n; ++v) {
        float sum = 0.0f, acc[3] = {0, 0, 0};
        for (uint32_t k = 0; k < blend.influences; ++k) {
            // With a single influence nothing is stored and the weight is simply 1.
            const float w = k < stored ? blend.weights[size_t(v) * stored + k] : 1.0f - sum;
            if (k < stored) sum += w;
            float t[3];
            XTransformPoint(boneMatrices[blend.bones[size_t(v) * 4 + k]], &source.positions[size_t(v) * 3],
                            t);
            for (int i = 0; i < 3; ++i)
                acc[i] += w * t[i];
        }
        memcpy(&outPositions[size_t(v) * 3], acc, sizeof acc);
    }
}
