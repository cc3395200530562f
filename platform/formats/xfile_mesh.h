// Triangle meshes built from .x mesh data: vertices split where a corner's normal
// differs, polygons as fans, one attribute (material index) per face, attribute subsets,
// bounding spheres and ray intersection. Skin info over the built vertices and CPU skinning.
#pragma once

#include "platform/formats/xfile.h"

#include <cstdint>
#include <string>
#include <vector>

// Vertex layout bits, as the flexible vertex format numbers them.
const uint32_t XFVF_XYZ = 0x002;
const uint32_t XFVF_NORMAL = 0x010;
const uint32_t XFVF_DIFFUSE = 0x040;
const uint32_t XFVF_TEX1 = 0x100;
// Bytes per vertex of a layout made of the bits above.
uint32_t XFvfStride(uint32_t fvf);

struct XAttributeRange {
    uint32_t attribId;
    uint32_t faceStart;
    uint32_t faceCount;
    uint32_t vertexStart;
    uint32_t vertexCount;
};

struct XMesh {
    uint32_t fvf = XFVF_XYZ;
    std::vector<float> positions;                // 3 per vertex
    std::vector<float> normals;                  // 3 per vertex when fvf has XFVF_NORMAL
    std::vector<float> texcoords;                // 2 per vertex when fvf has XFVF_TEX1
    std::vector<uint32_t> colors;                // ARGB per vertex when fvf has XFVF_DIFFUSE
    std::vector<uint32_t> sourceVertex;          // the file position each vertex came from
    std::vector<uint32_t> indices;               // 3 per face
    std::vector<uint32_t> attributes;            // material index per face
    std::vector<XMaterial> materials;            // in file order; may be empty
    std::vector<XAttributeRange> attributeTable; // after XMeshAttributeSort

    uint32_t VertexCount() const { return uint32_t(positions.size() / 3); }
    uint32_t FaceCount() const { return uint32_t(attributes.size()); }
};

// The largest vertex count of a 16-bit indexed mesh.
const uint32_t kXMaxVertices16 = 65535;

// Builds the triangle mesh of one file mesh, transformed by world when given.
// 0 when the result would need more than maxVertices vertices.
int XMeshBuild(const XMeshData& data, const XMatrix* world, XMesh& out, std::string* error,
               uint32_t maxVertices = kXMaxVertices16);
// All meshes of the file in one, each placed by its frame chain, materials appended in
// file order (the static loader's form).
int XMeshBuildCollapsed(const XFileData& file, XMesh& out, std::string* error);
// Makes each attribute's faces contiguous (stable) and fills the attribute table.
void XMeshAttributeSort(XMesh& mesh);
// Faces of one attribute after the sort; 0 when the attribute has none.
int XMeshSubset(const XMesh& mesh, uint32_t attribId, uint32_t* faceStart, uint32_t* faceCount);
// The whole range of one attribute (its faces and the vertices they use); null when it has none.
const XAttributeRange* XMeshSubsetRange(const XMesh& mesh, uint32_t attribId);

// Centre = mean of the positions, radius = largest distance from it. Positions are read
// every strideBytes bytes. 0 for a null output or no vertices.
int XComputeBoundingSphere(const void* firstPosition, uint32_t count, uint32_t strideBytes, float centre[3],
                           float* radius);

struct XRayHit {
    int hit = 0;
    uint32_t face = 0;
    float u = 0.0f, v = 0.0f; // barycentric weights of the face's second and third vertex
    float distance = 0.0f;    // along the direction, in its units
    uint32_t hitCount = 0;
};
// The nearest face the ray (origin, direction) meets in front of the origin.
void XMeshIntersect(const XMesh& mesh, const float origin[3], const float direction[3], XRayHit& out);

// Bone influences over the vertices of a built mesh.
struct XSkinBone {
    std::string name;
    XMatrix offset;
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
};
struct XSkinInfo {
    std::vector<XSkinBone> bones; // in file order
    uint32_t vertexCount = 0;
};
void XSkinInfoBuild(const XMeshData& data, const XMesh& mesh, XSkinInfo& out);
// Most bones influencing one vertex.
uint32_t XSkinMaxVertexInfluences(const XSkinInfo& skin);

// Software skinning: each vertex = sum of weight x (vertex x bone matrix) over its bones,
// normals likewise by the matrices' 3x3 parts. Vertices no bone moves keep their place.
void XSkinUpdate(const XSkinInfo& skin, const XMatrix* boneMatrices, const XMesh& source, float* outPositions,
                 float* outNormals);

// The vertex-blending form: up to 4 bones per vertex, the strongest first, where only
// influences - 1 weights are stored and the last one is 1 minus their sum.
struct XBlendVertices {
    uint32_t influences = 0;    // weights per vertex (1..4), the last implied
    std::vector<uint8_t> bones; // 4 per vertex (unused slots 0)
    std::vector<float> weights; // influences - 1 per vertex
};
void XSkinBuildBlend(const XSkinInfo& skin, XBlendVertices& out);
// Skins with the blending form (what a vertex shader does), for comparison with XSkinUpdate.
void XSkinUpdateBlend(const XBlendVertices& blend, const XMatrix* boneMatrices, const XMesh& source,
                      float* outPositions);
