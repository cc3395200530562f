// Reader of DirectX .x model files (text, binary and MSZip-compressed), keeping
// everything in file order: frames, meshes, materials within a mesh, skin weights and
// animation sets. Matrices are row-major for row vectors (translation in the last row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct XMatrix {
    float m[16];
};
XMatrix XMatrixIdentity();
// a x b: a applied first (row-vector order).
XMatrix XMatrixMultiply(const XMatrix& a, const XMatrix& b);
void XTransformPoint(const XMatrix& m, const float in[3], float out[3]);
void XTransformNormal(const XMatrix& m, const float in[3], float out[3]);
// Scale (row lengths), rotation as the file stores quaternions (w x y z, the conjugate of
// the rotation the rows describe) and translation (last row) of a matrix.
void XMatrixDecompose(const XMatrix& m, float scale[3], float q[4], float translation[3]);

struct XMaterial {
    float diffuse[4]; // r g b a
    float power;
    float specular[3];
    float emissive[3];
    std::string textureFile; // empty when the material names none
};

// One SkinWeights object: the bone's frame name, its influences and its offset matrix.
struct XSkinWeights {
    std::string boneName;
    std::vector<uint32_t> vertices; // indices into the mesh's positions
    std::vector<float> weights;
    XMatrix offset;
};

// One Mesh object as the file gives it: polygons over positions, per-corner normals
// through their own face list, per-position texture coordinates and colours.
struct XMeshData {
    std::string name;
    std::vector<float> positions;          // 3 per position
    std::vector<uint32_t> faceSizes;       // corners per polygon
    std::vector<uint32_t> faceIndices;     // all corners, polygon after polygon
    std::vector<float> normals;            // 3 per normal
    std::vector<uint32_t> normalIndices;   // one per corner when present, else empty
    std::vector<float> texcoords;          // 2 per position, or empty
    std::vector<uint32_t> colors;          // ARGB per position, or empty
    std::vector<uint32_t> faceMaterials;   // one per polygon, or empty
    std::vector<XMaterial> materials;      // in file order
    std::vector<XSkinWeights> skinWeights; // in file order
    uint32_t maxWeightsPerVertex = 0;      // from XSkinMeshHeader, 0 when absent
    uint32_t maxWeightsPerFace = 0;
};

// Frames form a tree by index; top-level frames are siblings in file order.
struct XFrame {
    std::string name;
    XMatrix transform;
    int parent = -1;
    int firstChild = -1;
    int sibling = -1;
    std::vector<int> meshes; // indices into XFileData::meshes
};

struct XRotationKey {
    uint32_t time;
    float q[4]; // w x y z as the file stores it
};
struct XVectorKey {
    uint32_t time;
    float v[3];
};

// Keys of one animated frame. Matrix keys are decomposed into the three lists at load.
struct XAnimation {
    std::string frameName;
    std::vector<XRotationKey> rotation;
    std::vector<XVectorKey> scale;
    std::vector<XVectorKey> position;
    uint32_t openClosed = 1; // 1 closed: the animation loops
};

struct XAnimationSet {
    std::string name;
    std::vector<XAnimation> animations;
    uint32_t lastKeyTime = 0; // largest key time of any animation, in ticks
};

struct XFileData {
    std::vector<XFrame> frames; // in file order, parents before children
    int rootFrame = -1;         // first top-level frame
    std::vector<XMeshData> meshes;
    std::vector<XAnimationSet> animationSets; // in file order
    double ticksPerSecond = 4800.0;           // AnimTicksPerSecond, 4800 when absent
};

// Parses a whole file. 1 on success; 0 with a reason in *error for anything malformed
// (bad header, truncated data, counts beyond what the file holds, indices out of range).
int XFileRead(const void* data, size_t size, XFileData& out, std::string* error);
int XFileReadPath(const char* path, XFileData& out, std::string* error);

// Index of the first frame with exactly this name, -1 when none.
int XFileFindFrame(const XFileData& file, const char* name);
