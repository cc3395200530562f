// Low-poly meshes for the sample models: boxes and lofts (rings of points joined side to side)
// with a texture rectangle on each part, every vertex bound wholly to one bone, written as one
// .x mesh with its skin weights.
#pragma once

#include "platform/formats/xfile.h"

#include <cstdint>
#include <string>
#include <vector>

struct Vec3 {
    float x, y, z;
};

// A rectangle of texture coordinates: u0, v0 top left, u1, v1 bottom right.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// One ring of a loft: its centre and its half widths across (x) and deep (z); `sides` points
// round it, the first at the front (-z).
struct LoftRing {
    Vec3 centre;
    float rx, rz;
};

class FigureMesh {
  public:
    // Bones in skin-weight order; a bone without vertices still takes its place.
    explicit FigureMesh(const std::vector<std::string>& bones);

    // A box of half sizes h about c; its faces take the rectangle (the front one `front`
    // when given, for a picture painted on it).
    void Box(uint32_t bone, uint32_t material, Vec3 c, Vec3 h, UvRect uv = {});
    void BoxFront(uint32_t bone, uint32_t material, uint32_t frontMaterial, Vec3 c, Vec3 h, UvRect uv,
                  UvRect front);
    // A box whose top face is scaled by `top` (x and z) against its bottom: a wedge or a taper.
    void Taper(uint32_t bone, uint32_t material, Vec3 c, Vec3 h, float topX, float topZ, UvRect uv = {});
    // Rings joined by quads, closed at both ends. Quads facing forward (normal z below
    // -frontLimit) take `frontMaterial` with coordinates projected from the front onto
    // `front` over the loft's width and height; the others take `material` and `uv`, round
    // its sides.
    // The side quads of the segments below ring `split` take `lowerMaterial` instead.
    void Loft(uint32_t bone, uint32_t material, const std::vector<LoftRing>& rings, uint32_t sides,
              UvRect uv = {}, int32_t frontMaterial = -1, UvRect front = {}, float frontLimit = 0.45f,
              size_t split = 0, uint32_t lowerMaterial = 0);
    // One quad, its corners bottom left, top left, top right, bottom right as seen from the
    // side it shows to.
    void Panel(uint32_t bone, uint32_t material, Vec3 bl, Vec3 tl, Vec3 tr, Vec3 br, UvRect uv = {});
    // A pyramid of `sides` from a base ring to an apex: spikes, horns, blade tips.
    void Cone(uint32_t bone, uint32_t material, LoftRing base, Vec3 apex, uint32_t sides, UvRect uv = {});
    // A flat polygon (convex, points in order) with its thickness along its normal: plates,
    // fins and shields.
    void Plate(uint32_t bone, uint32_t material, const std::vector<Vec3>& outline, Vec3 normal,
               float thickness, UvRect uv = {});

    // Parts added from now on are given in a frame of their own: a point (x, y, z) lands at
    // origin + x * ax + y * ay + z * az (the axes a rotation, so that windings keep).
    void SetFrame(Vec3 ax, Vec3 ay, Vec3 az, Vec3 origin);
    void ClearFrame() { SetFrame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}); }

    // The mesh with its materials' textures and the skin weights of every bone, whose offsets
    // are the inverse of the bones' rest positions (given in the same order, model space).
    XMeshData Finish(const std::string& name, const std::vector<std::string>& textures,
                     const std::vector<Vec3>& restPositions);
    size_t PositionCount() const { return positions_.size() / 3; }
    // The light the materials give of their own (0 to 1).
    void SetEmissive(float e) { emissive_ = e; }

  private:
    uint32_t Point(Vec3 p, float u, float v, uint32_t bone);
    void Face(const std::vector<uint32_t>& corners, Vec3 normal, uint32_t material);
    void Quad(uint32_t bone, uint32_t material, const Vec3 (&q)[4], const UvRect& uv);

    Vec3 Place(Vec3 p) const;
    Vec3 Direct(Vec3 d) const;

    float emissive_ = 0.25f;
    Vec3 ax_{1, 0, 0}, ay_{0, 1, 0}, az_{0, 0, 1}, origin_{0, 0, 0};
    std::vector<std::string> bones_;
    std::vector<float> positions_, texcoords_, normals_;
    std::vector<uint32_t> faceSizes_, faceIndices_, normalIndices_, faceMaterials_;
    std::vector<std::vector<uint32_t>> boneVertices_;
};

// A static model's file: one frame "Root" holding the mesh, the mesh's skin weights dropped.
XFileData StaticModelData(XMeshData mesh);

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Normalised(Vec3 a);
