// Triangle meshes from .x mesh data, subsets, bounding spheres and ray intersection.
#include "platform/formats/xfile_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Bytes per vertex for the four layout bits tested here; other bits add nothing. Position, normal
// and one texture coordinate pair make 12 + 12 + 8 = 32.
uint32_t XFvfStride(uint32_t fvf) {
    uint32_t s = 0;
    if (fvf & XFVF_XYZ) s += 12;
    if (fvf & XFVF_NORMAL) s += 12;
    if (fvf & XFVF_DIFFUSE) s += 4;
    if (fvf & XFVF_TEX1) s += 8;
    return s;
}

int XMeshBuild(const XMeshData& data, const XMatrix* world, XMesh& out, std::string* error,
               uint32_t maxVertices) {
    // Every failure empties the mesh again, so a caller never sees a partly built one.
    out = XMesh{};
    const bool hasNormals = !data.normalIndices.empty();
    out.fvf = XFVF_XYZ | (hasNormals ? XFVF_NORMAL : 0u) | (data.colors.empty() ? 0u : XFVF_DIFFUSE) |
              (data.texcoords.empty() ? 0u : XFVF_TEX1);
    out.materials = data.materials;
    // One vertex per distinct (position, normal) pair of the corners, numbered in the order
    // they first appear: each position keeps a chain of its vertices and their normals.
    const uint32_t kNone = 0xFFFFFFFFu;
    const size_t positionCount = data.positions.size() / 3;
    // firstOfPosition holds the newest vertex of a position, and nextOfPosition leads from each
    // vertex to an older one of the same position. The last two arrays grow in step with the
    // output vertices.
    std::vector<uint32_t> firstOfPosition(positionCount, kNone), nextOfPosition, normalOf;
    std::vector<uint32_t> polygon;
    // The cursor runs through the corners of all polygons and is never reset, because faceIndices
    // and normalIndices are flat lists in the same corner order.
    size_t cursor = 0;
    for (size_t f = 0; f < data.faceSizes.size(); ++f) {
        const uint32_t k = data.faceSizes[f];
        polygon.clear();
        for (uint32_t j = 0; j < k; ++j, ++cursor) {
            const uint32_t p = data.faceIndices[cursor];
            // Without normals every corner uses 0, so each position used yields just one vertex.
            const uint32_t n = hasNormals ? data.normalIndices[cursor] : 0;
            if (p >= positionCount) {
                if (error) *error = "face index out of range";
                out = XMesh{};
                return 0;
            }
            uint32_t v = firstOfPosition[p];
            // A cube corner shared by three faces with different normals ends up as three
            // vertices, while a corner repeating a known pair reuses its vertex.
            while (v != kNone && normalOf[v] != n)
                v = nextOfPosition[v];
            if (v == kNone) {
                v = uint32_t(out.sourceVertex.size());
                // Tested before anything is appended, so the mesh may hold exactly maxVertices
                // vertices but not one more.
                if (v >= maxVertices) {
                    if (error) *error = "too many vertices";
                    out = XMesh{};
                    return 0;
                }
                nextOfPosition.push_back(firstOfPosition[p]);
                normalOf.push_back(n);
                firstOfPosition[p] = v;
                out.sourceVertex.push_back(p);
                float pos[3] = {data.positions[p * 3], data.positions[p * 3 + 1], data.positions[p * 3 + 2]};
                if (world) {
                    float t[3];
                    XTransformPoint(*world, pos, t);
                    memcpy(pos, t, sizeof pos);
                }
                out.positions.insert(out.positions.end(), pos, pos + 3);
                if (hasNormals) {
                    float nn[3] = {data.normals[n * 3], data.normals[n * 3 + 1], data.normals[n * 3 + 2]};
                    if (world) {
                        float t[3];
                        XTransformNormal(*world, nn, t);
                        // Scale in the matrix changes a normal's length, so it is brought back to
                        // 1. A zero-length result is kept as it is to avoid dividing by zero.
                        const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
                        for (int i = 0; i < 3; ++i)
                            nn[i] = len > 0.0f ? t[i] / len : t[i];
                    }
                    out.normals.insert(out.normals.end(), nn, nn + 3);
                }
                // Texture coordinates and colours are looked up by position, so vertices split by
                // their normals carry the same values.
                if (!data.texcoords.empty()) {
                    out.texcoords.push_back(data.texcoords[p * 2]);
                    out.texcoords.push_back(data.texcoords[p * 2 + 1]);
                }
                if (!data.colors.empty()) out.colors.push_back(data.colors[p]);
            }
            polygon.push_back(v);
        }
        const uint32_t attrib = data.faceMaterials.empty() ? 0 : data.faceMaterials[f];
        // Each polygon becomes a fan around its first corner: corners 0 1 2 3 give triangles 0 1 2
        // and 0 2 3. Fewer than three corners give none. Each triangle repeats the polygon's
        // material, keeping attributes at one entry per triangle.
        for (uint32_t j = 2; j < k; ++j) {
            out.indices.push_back(polygon[0]);
            out.indices.push_back(polygon[j - 1]);
            out.indices.push_back(polygon[j]);
            out.attributes.push_back(attrib);
        }
    }
    return 1;
}

namespace {

void CollapseFrame(const XFileData& file, int frame, const XMatrix& parent, XMesh& out, std::string* error,
                   int& ok) {
    // Siblings are walked in this loop and children by recursion. The shared ok flag stops both as
    // soon as one piece fails.
    for (int f = frame; f >= 0 && ok; f = file.frames[size_t(f)].sibling) {
        const XFrame& fr = file.frames[size_t(f)];
        // The frame's own transform applies first, then its parent's, so the vertices arrive in
        // the space of the root.
        const XMatrix world = XMatrixMultiply(fr.transform, parent);
        for (int m : fr.meshes) {
            XMesh part;
            if (!XMeshBuild(file.meshes[size_t(m)], &world, part, error)) {
                ok = 0;
                return;
            }
            // Both offsets must be taken before this piece is appended, since they count what the
            // earlier pieces added.
            const uint32_t base = out.VertexCount();
            const uint32_t matBase = uint32_t(out.materials.size());
            if (base + part.VertexCount() > kXMaxVertices16) {
                if (error) *error = "too many vertices";
                ok = 0;
                return;
            }
            // Pieces without a layout bit the others have get zeros there, and the reverse.
            const uint32_t fvf = out.fvf | part.fvf;
            // The first piece with vertices sets the layout alone; later ones can only add bits to
            // it.
            if (base == 0)
                out.fvf = part.fvf;
            else
                out.fvf = fvf;
            // If this piece brings in a new attribute, the vertices already stored are padded up
            // to base first. Otherwise its values would land on the earlier vertices.
            if ((out.fvf & XFVF_NORMAL) && out.normals.size() < size_t(base) * 3)
                out.normals.resize(size_t(base) * 3);
            if ((out.fvf & XFVF_TEX1) && out.texcoords.size() < size_t(base) * 2)
                out.texcoords.resize(size_t(base) * 2);
            if ((out.fvf & XFVF_DIFFUSE) && out.colors.size() < base) out.colors.resize(base, 0xFFFFFFFFu);
            out.positions.insert(out.positions.end(), part.positions.begin(), part.positions.end());
            out.sourceVertex.insert(out.sourceVertex.end(), part.sourceVertex.begin(),
                                    part.sourceVertex.end());
            const uint32_t total = base + part.VertexCount();
            if (out.fvf & XFVF_NORMAL) {
                out.normals.insert(out.normals.end(), part.normals.begin(), part.normals.end());
                // Has an effect only when the piece has no normals of its own: the insert added
                // nothing, and this fills its vertices with zeros.
                out.normals.resize(size_t(total) * 3);
            }
            if (out.fvf & XFVF_TEX1) {
                out.texcoords.insert(out.texcoords.end(), part.texcoords.begin(), part.texcoords.end());
                out.texcoords.resize(size_t(total) * 2);
            }
            if (out.fvf & XFVF_DIFFUSE) {
                out.colors.insert(out.colors.end(), part.colors.begin(), part.colors.end());
                // Missing colours become opaque white rather than zero.
                out.colors.resize(total, 0xFFFFFFFFu);
            }
            // Piece-local numbers are moved past the earlier pieces. After 4 vertices and 2
            // materials, index 3 becomes 7 and material 0 becomes 2.
            for (uint32_t i : part.indices)
                out.indices.push_back(base + i);
            for (uint32_t a : part.attributes)
                out.attributes.push_back(matBase + a);
            out.materials.insert(out.materials.end(), part.materials.begin(), part.materials.end());
        }
        if (fr.firstChild >= 0) CollapseFrame(file, fr.firstChild, world, out, error, ok);
    }
}

} // namespace

int XMeshBuildCollapsed(const XFileData& file, XMesh& out, std::string* error) {
    out = XMesh{};
    if (file.meshes.empty()) {
        if (error) *error = "no mesh";
        return 0;
    }
    int ok = 1;
    CollapseFrame(file, file.rootFrame, XMatrixIdentity(), out, error, ok);
    // Pieces merged before the failure are discarded as well.
    if (!ok) out = XMesh{};
    return ok;
}

void XMeshAttributeSort(XMesh& mesh) {
    const uint32_t faces = mesh.FaceCount();
    std::vector<uint32_t> order(faces);
    for (uint32_t i = 0; i < faces; ++i)
        order[i] = i;
    // Triangle numbers are sorted rather than the triangles themselves, so indices and attributes
    // can be rearranged alike. The stable sort keeps triangles of one material in their earlier
    // order.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return mesh.attributes[a] < mesh.attributes[b]; });
    std::vector<uint32_t> indices(size_t(faces) * 3), attributes(faces);
    for (uint32_t i = 0; i < faces; ++i) {
        attributes[i] = mesh.attributes[order[i]];
        for (int k = 0; k < 3; ++k)
            indices[size_t(i) * 3 + k] = mesh.indices[size_t(order[i]) * 3 + k];
    }
    mesh.indices.swap(indices);
    mesh.attributes.swap(attributes);
    mesh.attributeTable.clear();
    // After sorting, each material is one unbroken run, so it gets exactly one table entry. The
    // inner loop moves i on, and it always takes at least one triangle.
    for (uint32_t i = 0; i < faces;) {
        XAttributeRange r{mesh.attributes[i], i, 0, 0, 0};
        uint32_t lo = UINT32_MAX, hi = 0;
        while (i < faces && mesh.attributes[i] == r.attribId) {
            for (int k = 0; k < 3; ++k) {
                lo = std::min(lo, mesh.indices[size_t(i) * 3 + k]);
                hi = std::max(hi, mesh.indices[size_t(i) * 3 + k]);
            }
            ++r.faceCount;
            ++i;
        }
        r.vertexStart = lo;
        // The range spans the lowest to the highest vertex used, both included: 4 to 9 gives 6.
        // Vertices are not reordered, so it may cover some this material does not use, and ranges
        // can overlap.
        r.vertexCount = hi - lo + 1;
        mesh.attributeTable.push_back(r);
    }
}

// Searches the table that XMeshAttributeSort fills. The pointer leads into that table and does not
// survive the next sort.
const XAttributeRange* XMeshSubsetRange(const XMesh& mesh, uint32_t attribId) {
    for (const XAttributeRange& r : mesh.attributeTable)
        if (r.attribId == attribId) return &r;
    return nullptr;
}

// Both outputs are written even when the material has no triangles, as 0 and 0, so neither pointer
// may be null.
int XMeshSubset(const XMesh& mesh, uint32_t attribId, uint32_t* faceStart, uint32_t* faceCount) {
    const XAttributeRange* r = XMeshSubsetRange(mesh, attribId);
    *faceStart = r ? r->faceStart : 0;
    *faceCount = r ? r->faceCount : 0;
    return r ? 1 : 0;
}

int XComputeBoundingSphere(const void* firstPosition, uint32_t count, uint32_t strideBytes, float centre[3],
                           float* radius) {
    // A centre and radius need at least one point; on this refusal the outputs stay untouched.
    if (!firstPosition || !centre || !radius || count == 0) return 0;
    const uint8_t* base = static_cast<const uint8_t*>(firstPosition);
    // Summing in double keeps small coordinates from being lost in a large float total.
    double sum[3] = {0, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
        float p[3];
        // The stride steps over other data in an interleaved buffer, and copying the bytes out
        // means positions need no float alignment.
        memcpy(p, base + size_t(i) * strideBytes, sizeof p);
        for (int k = 0; k < 3; ++k)
            sum[k] += p[k];
    }
    // The centre is the average of the points, so the sphere holds them all but need not be the
    // smallest. Points at x = 0, 0 and 6 give centre 2 and radius 4, where 3 would do.
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = float(sum[k] / count);
    // Squared distances are compared, leaving a single square root at the end.
    float best = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        float p[3];
        memcpy(p, base + size_t(i) * strideBytes, sizeof p);
        const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
        best = std::max(best, dx * dx + dy * dy + dz * dz);
    }
    memcpy(centre, c, sizeof c);
    *radius = std::sqrt(best);
    return 1;
}

// Tests each triangle with the Möller-Trumbore method, counting all hits and keeping the nearest.
// A miss leaves out in its reset state.
void XMeshIntersect(const XMesh& mesh, const float o[3], const float d[3], XRayHit& out) {
    out = XRayHit{};
    for (uint32_t f = 0; f < mesh.FaceCount(); ++f) {
        const float* v0 = &mesh.positions[size_t(mesh.indices[size_t(f) * 3]) * 3];
        const float* v1 = &mesh.positions[size_t(mesh.indices[size_t(f) * 3 + 1]) * 3];
        const float* v2 = &mesh.positions[size_t(mesh.indices[size_t(f) * 3 + 2]) * 3];
        const float e1[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
        const float e2[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
        const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                            d[0] * e2[1] - d[1] * e2[0]};
        const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        // A determinant near 0 means the ray runs along the triangle's plane or the triangle has
        // no area. Its sign is not looked at, so triangles are hit from both sides.
        if (std::fabs(det) < 1e-12f) continue;
        const float inv = 1.0f / det;
        const float t0[3] = {o[0] - v0[0], o[1] - v0[1], o[2] - v0[2]};
        const float u = (t0[0] * p[0] + t0[1] * p[1] + t0[2] * p[2]) * inv;
        if (u < 0.0f || u > 1.0f) continue;
        const float q[3] = {t0[1] * e1[2] - t0[2] * e1[1], t0[2] * e1[0] - t0[0] * e1[2],
                            t0[0] * e1[1] - t0[1] * e1[0]};
        const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
        // u and v are the shares of the second and third corners and the first has 1 - u - v, so a
        // sum above 1 lies outside. Points exactly on an edge count as hits.
        if (v < 0.0f || u + v > 1.0f) continue;
        // The distance is measured in lengths of d, which need not be a unit vector: with d = (0,
        // 0, 2), a surface 10 units ahead gives 5.
        const float t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
        if (t < 0.0f) continue;
        ++out.hitCount;
        // Of several hits at the same distance, the lowest face number stays.
        if (!out.hit || t < out.distance) {
            out.hit = 1;
            out.face = f;
            out.u = u;
            out.v = v;
            out.distance = t;
        }
    }
}
