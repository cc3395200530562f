// One frame, one mesh, faces in the given order.
#include "tests/support/triangle_mesh_writer.h"
#include "tests/support/xfile_writer.h"

// Every three indices make one face: 12 indices give four face sizes of 3. The index count should
// be a multiple of three, since the division drops a remainder while the indices are copied whole.
std::string MakeTriangleMeshX(const std::vector<float>& positions, const std::vector<uint32_t>& triangles) {
    XFileData d;
    XFrame f;
    f.name = "Root";
    f.transform = XMatrixIdentity();
    XMeshData m;
    m.name = "Collision";
    m.positions = positions;
    m.faceSizes.assign(triangles.size() / 3, 3);
    m.faceIndices = triangles;
    d.meshes.push_back(m);
    // The frame refers to its mesh by position in the list of meshes, here the first.
    f.meshes.push_back(0);
    d.frames.push_back(f);
    d.rootFrame = 0;
    std::vector<uint8_t> bytes = XWriteText(d);
    return std::string(bytes.begin(), bytes.end());
}
