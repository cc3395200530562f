/*
 * Turns boxes, lofts, cones and plates into the flat arrays of a .x mesh. Each shape works out its
 * corners in local coordinates and appends them through Point, which applies the current frame and
 * records the bone, then passes the indices to Face, which settles the winding and adds a normal.
 * Boxes and panels get there through Quad, and tapers through Loft. A frame affects just the parts
 * added after it is set. Finish copies out what has been gathered, so it comes after the parts,
 * and StaticModelData can then wrap the result for a model without bones.
 */
#include "tools/sample_content/figure_mesh.h"

#include <cmath>

Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector of no length gives straight up instead of a division by zero, so a collapsed face still
// gets a unit normal.
Vec3 Normalised(Vec3 a) {
    const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return n > 0 ? a * (1.0f / n) : Vec3{0, 1, 0};
}

namespace {
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
const float kTau = 6.2831853f;
} // namespace

FigureMesh::FigureMesh(const std::vector<std::string>& bones) : bones_(bones), boneVertices_(bones.size()) {}

void FigureMesh::SetFrame(Vec3 ax, Vec3 ay, Vec3 az, Vec3 origin) {
    ax_ = ax, ay_ = ay, az_ = az, origin_ = origin;
}

// Leaves the origin out, so that a normal is turned with its part but not shifted by where the
// part stands.
Vec3 FigureMesh::Direct(Vec3 d) const {
    return ax_ * d.x + ay_ * d.y + az_ * d.z;
}

Vec3 FigureMesh::Place(Vec3 p) const {
    return origin_ + Direct(p);
}

// Appends a new vertex even where one already stands, so positions and texture coordinates share
// one index and neighbouring faces can differ in their coordinates. The index is the count before
// the append: with 12 floats stored, the new point is 4. A bone number out of range falls back to
// bone 0, so the bone list needs at least one entry.
uint32_t FigureMesh::Point(Vec3 local, float u, float v, uint32_t bone) {
    const Vec3 p = Place(local);
    const uint32_t index = uint32_t(positions_.size() / 3);
    positions_.insert(positions_.end(), {p.x, p.y, p.z});
    texcoords_.insert(texcoords_.end(), {u, v});
    boneVertices_[bone < boneVertices_.size() ? bone : 0].push_back(index);
    return index;
}

// A polygon over existing points, its winding turned to face the side of `normal`.
void FigureMesh::Face(const std::vector<uint32_t>& corners, Vec3 normal, uint32_t material) {
    // The stored corners are already in model space, while `normal` is in the part's own frame;
    // that is why it goes through Direct before the two are compared.
    Vec3 n{0, 0, 0};
    for (size_t i = 0; i < corners.size(); ++i) {
        const float* a = &positions_[size_t(corners[i]) * 3];
        const float* b = &positions_[size_t(corners[(i + 1) % corners.size()]) * 3];
        n.x += (a[1] - b[1]) * (a[2] + b[2]);
        n.y += (a[2] - b[2]) * (a[0] + b[0]);
        n.z += (a[0] - b[0]) * (a[1] + b[1]);
    }
    // Newell's normal: the side from which the order runs counter-clockwise (right-handed),
    // which is the side the device draws.
    const bool flip = Dot(n, Direct(normal)) < 0;
    // Normal and corner order turn together, or lighting and visible side would disagree: corners
    // 4, 5, 6 become 6, 5, 4. The argument decides the side alone; the stored normal comes from
    // the corners, one for the whole face, which gives flat shading.
    const Vec3 out = Normalised(flip ? n * -1.0f : n);
    const uint32_t ni = uint32_t(normals_.size() / 3);
    normals_.insert(normals_.end(), {out.x, out.y, out.z});
    faceSizes_.push_back(uint32_t(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i) {
        faceIndices_.push_back(flip ? corners[corners.size() - 1 - i] : corners[i]);
        normalIndices_.push_back(ni);
    }
    faceMaterials_.push_back(material);
}

// Corners bottom left, top left, top right, bottom right as seen from outside.
void FigureMesh::Quad(uint32_t bone, uint32_t material, const Vec3 (&q)[4], const UvRect& uv) {
    const float us[4] = {uv.u0, uv.u0, uv.u1, uv.u1}, vs[4] = {uv.v1, uv.v0, uv.v0, uv.v1};
    std::vector<uint32_t> c;
    for (int k = 0; k < 4; ++k)
        c.push_back(Point(q[k], us[k], vs[k], bone));
    // Two opposite corners are summed, so a quad with one collapsed edge still has a direction. It
    // follows the corner order, so Face cannot correct corners listed the wrong way round: such a
    // quad faces inward.
    const Vec3 outward = Cross(q[1] - q[0], q[2] - q[1]) + Cross(q[3] - q[2], q[0] - q[3]);
    Face(c, outward, material);
}

void FigureMesh::Panel(uint32_t bone, uint32_t material, Vec3 bl, Vec3 tl, Vec3 tr, Vec3 br, UvRect uv) {
    const Vec3 q[4] = {bl, tl, tr, br};
    Quad(bone, material, q, uv);
}

void FigureMesh::BoxFront(uint32_t bone, uint32_t material, uint32_t frontMaterial, Vec3 c, Vec3 h, UvRect uv,
                          UvRect front) {
    const float x0 = c.x - h.x, x1 = c.x + h.x, y0 = c.y - h.y, y1 = c.y + h.y, z0 = c.z - h.z,
                z1 = c.z + h.z;
    // Each row starts at the bottom left as seen from outside, since Quad takes the outward side
    // from this order. The front must stay row 0, which the loop below gives the front material.
    const Vec3 faces[6][4] = {
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, // front (-z)
        {{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}}, // back
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, // left (+x)
        {{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}}, // right (-x)
        {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, // top
        {{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}, // bottom
    };
    for (int f = 0; f < 6; ++f)
        Quad(bone, f == 0 ? frontMaterial : material, faces[f], f == 0 ? front : uv);
}

void FigureMesh::Box(uint32_t bone, uint32_t material, Vec3 c, Vec3 h, UvRect uv) {
    BoxFront(bone, material, material, c, h, uv, uv);
}

void FigureMesh::Taper(uint32_t bone, uint32_t material, Vec3 c, Vec3 h, float topX, float topZ, UvRect uv) {
    // With four sides Loft puts the corners exactly at the half sizes: h.x = 2 and topX = 0.5 give
    // a top reaching 1 to each side. Both factors at 0 make a pyramid, without a top cap.
    Loft(bone, material, {{{c.x, c.y - h.y, c.z}, h.x, h.z}, {{c.x, c.y + h.y, c.z}, h.x * topX, h.z * topZ}},
         4, uv);
}

void FigureMesh::Loft(uint32_t bone, uint32_t material, const std::vector<LoftRing>& rings, uint32_t sides,
                      UvRect uv, int32_t frontMaterial, UvRect front, float frontLimit, size_t split,
                      uint32_t lowerMaterial) {
    if (rings.size() < 2 || sides < 3) return;
    // Four sides make a box: its corners sit on the diagonals.
    const float turn = sides == 4 ? 0.125f : 0.0f;
    std::vector<std::vector<Vec3>> points(rings.size());
    for (size_t r = 0; r < rings.size(); ++r)
        for (uint32_t k = 0; k < sides; ++k) {
            const float a = kTau * (float(k) / float(sides) + turn);
            // On the diagonals sine and cosine are about 0.707 in size; times the square root of 2
            // that is 1, so rx and rz are the box's true half widths. With rx = 3, corner 0 lies 3
            // to the +x side of the centre.
            const float scale = sides == 4 ? 1.41421356f : 1.0f;
            const LoftRing& g = rings[r];
            points[r].push_back({g.centre.x + g.rx * scale * std::sin(a), g.centre.y,
                                 g.centre.z - g.rz * scale * std::cos(a)});
        }
    // Points outward when the rings run upward in y. Face takes it as the side to show, so rings
    // listed from top to bottom would turn the walls inward.
    const auto quadNormal = [&](size_t r, uint32_t k) {
        const uint32_t k1 = (k + 1) % sides;
        const Vec3 q[4] = {points[r][k], points[r + 1][k], points[r + 1][k1], points[r][k1]};
        return Normalised(Cross(q[1] - q[0], q[2] - q[1]) + Cross(q[3] - q[2], q[0] - q[3]));
    };
    // The picture on the front spans the quads that face forward.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t k = 0; k < sides; ++k)
            if (quadNormal(r, k).z < -frontLimit)
                for (const Vec3& p : {points[r][k], points[r + 1][k], points[r][(k + 1) % sides],
                                      points[r + 1][(k + 1) % sides]}) {
                    minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
                    minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
                }
    // The floor of 1e-4 keeps the divisions below finite. With no forward quad the limits stay
    // crossed, but then nothing uses them.
    const float w = std::fmax(maxX - minX, 1e-4f), hgt = std::fmax(maxY - minY, 1e-4f);
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t k = 0; k < sides; ++k) {
            const uint32_t k1 = (k + 1) % sides;
            const Vec3 q[4] = {points[r][k], points[r + 1][k], points[r + 1][k1], points[r][k1]};
            const Vec3 n = quadNormal(r, k);
            std::vector<uint32_t> c;
            // Tested before `split`, so a forward quad takes the front picture even in the lower
            // segments. With a front from x = -2 to 2, a corner at x = 1 lies 3/4 of the way from
            // u0 to u1; the highest corner gets v0.
            if (frontMaterial >= 0 && n.z < -frontLimit) {
                for (const Vec3& p : q)
                    c.push_back(Point(p, front.u0 + (front.u1 - front.u0) * (p.x - minX) / w,
                                      front.v0 + (front.v1 - front.v0) * (maxY - p.y) / hgt, bone));
                Face(c, n, uint32_t(frontMaterial));
            } else {
                // The rectangle goes once round the sides and climbs from v1 to v0. With 8 sides,
                // 3 rings and the full rectangle, side 2 of segment 0 takes u from 0.25 to 0.375
                // and v from 1 at its bottom to 0.5.
                const float u0 = uv.u0 + (uv.u1 - uv.u0) * float(k) / float(sides);
                const float u1 = uv.u0 + (uv.u1 - uv.u0) * float(k + 1) / float(sides);
                const float v0 = uv.v1 - (uv.v1 - uv.v0) * float(r + 1) / float(rings.size() - 1);
                const float v1 = uv.v1 - (uv.v1 - uv.v0) * float(r) / float(rings.size() - 1);
                const float us[4] = {u0, u0, u1, u1}, vs[4] = {v1, v0, v0, v1};
                for (int i = 0; i < 4; ++i)
                    c.push_back(Point(q[i], us[i], vs[i], bone));
                Face(c, n, r < split ? lowerMaterial : material);
            }
        }
    // The end caps.
    for (int end = 0; end < 2; ++end) {
        const std::vector<Vec3>& ring = points[end == 0 ? 0 : rings.size() - 1];
        const LoftRing& g = rings[end == 0 ? 0 : rings.size() - 1];
        // A ring shrunk to a point has nothing to close.
        if (g.rx <= 0 && g.rz <= 0) continue;
        std::vector<uint32_t> c;
        for (const Vec3& p : ring)
            c.push_back(Point(p, (uv.u0 + uv.u1) / 2, (uv.v0 + uv.v1) / 2, bone));
        const Vec3 axis = rings.back().centre - rings.front().centre;
        Face(c, end == 0 ? axis * -1.0f : axis, material);
    }
}

void FigureMesh::Cone(uint32_t bone, uint32_t material, LoftRing base, Vec3 apex, uint32_t sides, UvRect uv) {
    std::vector<Vec3> ring;
    for (uint32_t k = 0; k < sides; ++k) {
        // There is no eighth of a turn here as in Loft: four sides give a diamond with its corners
        // on the axes.
        const float a = kTau * float(k) / float(sides);
        ring.push_back(
            {base.centre.x + base.rx * std::sin(a), base.centre.y, base.centre.z - base.rz * std::cos(a)});
    }
    const Vec3 axis = apex - base.centre;
    for (uint32_t k = 0; k < sides; ++k) {
        const Vec3 a = ring[k], b = ring[(k + 1) % sides];
        std::vector<uint32_t> c = {Point(a, uv.u0, uv.v1, bone),
                                   Point(apex, (uv.u0 + uv.u1) / 2, uv.v0, bone),
                                   Point(b, uv.u1, uv.v1, bone)};
        const Vec3 mid = (a + b) * 0.5f - base.centre;
        // A rough outward direction is enough, as Face uses it just to choose the side. Leaning
        // towards the apex, it also holds for a spike pointing straight down.
        Face(c, Normalised(mid) + Normalised(axis) * 0.2f, material);
    }
    std::vector<uint32_t> cap;
    for (const Vec3& p : ring)
        cap.push_back(Point(p, uv.u0, uv.v1, bone));
    Face(cap, axis * -1.0f, material);
}

void FigureMesh::Plate(uint32_t bone, uint32_t material, const std::vector<Vec3>& outline, Vec3 normal,
                       float thickness, UvRect uv) {
    if (outline.size() < 3) return;
    // The outline lies in the middle of the plate: a thickness of 0.1 puts the faces 0.05 to
    // either side.
    const Vec3 n = Normalised(normal), half = n * (thickness / 2);
    // Texture coordinates from the outline's extent in its own plane.
    const Vec3 ax = Normalised(outline[1] - outline[0]), ay = Cross(n, ax);
    float a0 = 1e9f, a1 = -1e9f, b0 = 1e9f, b1 = -1e9f;
    for (const Vec3& p : outline) {
        a0 = std::fmin(a0, Dot(p, ax)), a1 = std::fmax(a1, Dot(p, ax));
        b0 = std::fmin(b0, Dot(p, ay)), b1 = std::fmax(b1, Dot(p, ay));
    }
    const auto at = [&](Vec3 p, Vec3 off) {
        const float u = uv.u0 + (uv.u1 - uv.u0) * (Dot(p, ax) - a0) / std::fmax(a1 - a0, 1e-4f);
        const float v = uv.v0 + (uv.v1 - uv.v0) * (b1 - Dot(p, ay)) / std::fmax(b1 - b0, 1e-4f);
        return Point(p + off, u, v, bone);
    };
    std::vector<uint32_t> top, bottom;
    for (const Vec3& p : outline) {
        top.push_back(at(p, half));
        bottom.push_back(at(p, half * -1.0f));
    }
    Face(top, n, material);
    Face(bottom, n * -1.0f, material);
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vec3 a = outline[i], b = outline[(i + 1) % outline.size()];
        std::vector<uint32_t> c = {at(a, half * -1.0f), at(a, half), at(b, half), at(b, half * -1.0f)};
        Vec3 centre{0, 0, 0};
        for (const Vec3& p : outline)
            centre = centre + p * (1.0f / float(outline.size()));
        // The mean of the corners lies inside a convex outline, so the line from it to an edge's
        // midpoint leads outward. A dented outline could turn a rim face inward.
        Face(c, (a + b) * 0.5f - centre, material);
    }
}

// Faces name their material by number, so `textures` needs an entry for each number used, in that
// order. The emissive value is read here for all the materials at once and must be set beforehand.
XMeshData FigureMesh::Finish(const std::string& name, const std::vector<std::string>& textures,
                             const std::vector<Vec3>& restPositions) {
    XMeshData m;
    m.name = name;
    m.positions = positions_;
    m.texcoords = texcoords_;
    m.normals = normals_;
    m.normalIndices = normalIndices_;
    m.faceSizes = faceSizes_;
    m.faceIndices = faceIndices_;
    m.faceMaterials = faceMaterials_;
    for (const std::string& t : textures) {
        XMaterial mat{};
        mat.diffuse[0] = mat.diffuse[1] = mat.diffuse[2] = mat.diffuse[3] = 1.0f;
        mat.power = 8.0f;
        // A little light of their own, so that the sides away from the light keep their colours.
        mat.emissive[0] = mat.emissive[1] = mat.emissive[2] = emissive_;
        mat.textureFile = t;
        m.materials.push_back(mat);
    }
    for (size_t b = 0; b < bones_.size(); ++b) {
        XSkinWeights w;
        w.boneName = bones_[b];
        w.vertices = boneVertices_[b];
        w.weights.assign(w.vertices.size(), 1.0f);
        w.offset = XMatrixIdentity();
        // Rest poses have no rotation, so the inverse is the negated position: for a bone at y =
        // 1.5, a vertex at 1.7 comes to 0.2 in the bone's space. A bone beyond the list rests at
        // the origin.
        const Vec3 rest = b < restPositions.size() ? restPositions[b] : Vec3{0, 0, 0};
        w.offset.m[12] = -rest.x, w.offset.m[13] = -rest.y, w.offset.m[14] = -rest.z;
        m.skinWeights.push_back(w);
    }
    m.maxWeightsPerVertex = 1;
    // Holds because each shape gives all its points one bone; a face joining two bones would need
    // a higher count.
    m.maxWeightsPerFace = 1;
    return m;
}

XFileData StaticModelData(XMeshData mesh) {
    XFileData d;
    XFrame f;
    f.name = "Root";
    f.transform = XMatrixIdentity();
    // Names the mesh before it is stored; 0 is right because it is the one mesh the file gets.
    f.meshes.push_back(0);
    d.frames.push_back(f);
    d.rootFrame = 0;
    mesh.skinWeights.clear();
    mesh.maxWeightsPerVertex = mesh.maxWeightsPerFace = 0;
    d.meshes.push_back(std::move(mesh));
    return d;
}
