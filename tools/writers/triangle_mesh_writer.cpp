// One frame, one mesh, faces in the given order.
#include "tools/writers/triangle_mesh_writer.h"
#include "tools/writers/xfile_writer.h"

namespace {
// The text file of one frame holding the mesh.
std::string OneMeshX(const XMeshData& m) {
    // The mesh gets index 0 and the root frame refers to it by that index; the identity transform
    // leaves the positions as given.
    XFileData d;
    XFrame f;
    f.name = "Root";
    f.transform = XMatrixIdentity();
    d.meshes.push_back(m);
    f.meshes.push_back(0);
    d.frames.push_back(f);
    d.rootFrame = 0;
    std::vector<uint8_t> bytes = XWriteText(d);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

std::string MakeTriangleMeshX(const std::vector<float>& positions, const std::vector<uint32_t>& triangles) {
    XMeshData m;
    m.name = "Collision";
    m.positions = positions;
    // The face count comes from whole triples, so triangles should hold a multiple of three
    // indices.
    m.faceSizes.assign(triangles.size() / 3, 3);
    m.faceIndices = triangles;
    return OneMeshX(m);
}

std::string MakeTexturedQuadX(float halfWidth, float halfHeight,
                              const std::vector<std::string>& textureFiles) {
    XFileData d;
    XFrame f;
    f.name = "Root";
    f.transform = XMatrixIdentity();
    XMeshData m;
    m.name = "Quad";
    m.positions = {-halfWidth, -halfHeight, 0, halfWidth,  -halfHeight, 0,
                   halfWidth,  halfHeight,  0, -halfWidth, halfHeight,  0};
    // Both windings, so it shows whatever the cull mode.
    m.faceSizes = {4, 4};
    m.faceIndices = {0, 3, 2, 1, 0, 1, 2, 3};
    m.normals = {0, 0, -1};
    // Eight face corners, four for each face, share the single normal.
    m.normalIndices.assign(8, 0);
    // v falls as y grows: corner 0 at the lowest x and y gets (0, 1), the opposite corner 2 gets
    // (1, 0).
    m.texcoords = {0, 1, 1, 1, 1, 0, 0, 0};
    // Both faces use material 0. With no texture files there is no material, and WriteMesh then
    // leaves out the list together with these indices.
    m.faceMaterials = {0, 0};
    for (const std::string& file : textureFiles) {
        XMaterial white{};
        for (float& c : white.diffuse)
            c = 1.0f;
        white.textureFile = file;
        m.materials.push_back(white);
    }
    return OneMeshX(m);
}
