// The engine's own text model format: vertices, materials with their faces, a skeleton,
// bone animations, animated placed objects and hit geometry. The parsed part of a model
// and its reader; the runtime part (binding and the device form) follows it.
#pragma once

#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/model/mesh_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CPackFile;
struct CTokenReader;
struct GfxTexture;

// Vertex format bits.
enum : uint32_t {
    DMF_POSITION = 0x1,
    DMF_NORMAL = 0x2,
    DMF_COLOR = 0x4,
    DMF_TEXCOORD = 0x8,
    DMF_WEIGHTS = 0x70, // 0x10 .. 0x40: 1 to 4 weights
    DMF_INDICES = 0x80,
    DMF_TANGENT = 0x100,
    DMF_OBJECT = 0x200,
};
// Weights a format carries (0 to 4).
uint32_t DmfWeightCount(uint32_t format);

struct CDmfVertex {
    float position[3];
    float normal[3];
    float tangent[3];
    float colour[4];
    uint8_t indices[4];
    float weights[4];
    float uv[2];
    uint16_t object;
};

struct CDmfFace {
    std::vector<uint32_t> indices;
};

struct CDmfMaterial {
    std::string name;
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float power;
    uint32_t blending;
    std::string textureName;
    std::string techniqueName;
    std::vector<CDmfFace> faces;
    std::vector<uint32_t> extra;
};

struct CDmfBoneWeight {
    float weight;
    uint32_t vertex;
};
struct CDmfGravityPair {
    uint32_t index;
    float value;
};
struct CDmfGravity {
    std::vector<uint32_t> vertices;
    std::vector<CDmfGravityPair> pairs;
};

struct CDmfBone {
    std::string name;
    std::string parentName;
    CDmfBone* firstChild;
    CDmfBone* nextSibling;
    CkldMatrix transform;
    CkldMatrix offset;
    CkldVector3 baseTranslation;
    CkldVector3 baseScale;
    CkldVector4 baseRotation;
    uint32_t index;
    uint32_t number;
    std::vector<CDmfBoneWeight> weights;
    std::vector<CDmfGravity> gravity;
};

struct CDmfPositionKey {
    uint32_t frame;
    float value[3];
};
struct CDmfRotationKey {
    uint32_t frame;
    float value[4];
};
struct CDmfBoneTrack {
    std::string boneName;
    CDmfBone* bone;
    std::vector<CDmfPositionKey> positionKeys;
    std::vector<CDmfRotationKey> rotationKeys;
    std::vector<CDmfPositionKey> scaleKeys;
};
struct CDmfAnimation {
    std::string name;
    std::vector<CDmfBoneTrack> tracks; // allocated by ANIMATIONBONE
    uint32_t filledTracks;
};

struct CDmfKey {
    uint32_t frame;
    float position[3];
    float angle[3];
    float scale[3];
    float colour[4];
};
struct CDmfObjectItem {
    float position[3];
    float angle[3];
    float scale[3];
    float colour[4];
    uint32_t blending;
    uint32_t viewSort;
    uint32_t billboard;
    std::vector<CDmfKey> keys; // allocated by KEYS
    uint32_t filledKeys;
};
struct CDmfObject {
    std::string name;
    std::vector<CDmfObjectItem> items;
};

struct CDmfHitData {
    std::string name;
    std::string boneName;
    uint8_t type;
    // type 0: point, radius; type 1: two points; type 2: two points, radius.
    float points[6];
    float radius;
    bool hasShape;
};
struct CDmfHitSector {
    std::string name;
    std::vector<CDmfFace> faces;
    std::vector<CDmfHitData> data;
    float rangeMin[3];
    float rangeMax[3];
};
struct CDmfHit {
    std::vector<std::array<float, 3>> vertices;
    std::vector<CDmfHitSector> sectors;
    std::vector<CDmfHitData> data;
};

// One resource an object is bound to (kind 1 texture, 2 mesh, 4 effect, 0 none).
struct CDmfResource {
    void* object;
    uint32_t slotId; // 0xFFFF when the record owns its object
    uint32_t kind;
};

struct CDmfMaterialDraw {
    uint32_t firstFace;
    GfxTexture* texture; // owned; null when the material has none or it failed
    uint32_t faceCount;
    CMeshMaterial material; // ambient equal to the diffuse colour
};

// One gravity entry's state in a pose set.
struct CDmfGravityState {
    float position[3];
    float distance;
};
struct CDmfBonePose {
    std::vector<CDmfGravityState> states;
    CkldMatrix matrix;
};

struct CDmfModel {
    // Parsed part.
    float version;
    std::string name;
    std::string shaderName;
    uint32_t vertexFormat;
    uint32_t vertexStride;
    std::vector<CDmfVertex> vertices;
    std::vector<CDmfMaterial> materials;
    uint32_t declaredMaterials;
    std::vector<CDmfBone> bones;
    uint32_t declaredBones;
    CDmfBone* firstRootBone;
    std::vector<CDmfAnimation> animations;
    uint32_t animationSecondValue;
    uint32_t readAnimations;
    std::vector<CDmfObject> objects;
    uint32_t declaredObjects;
    uint32_t objectRate;
    CDmfHit hit;

    // Runtime part: the device form of the vertices and faces, the material draw records,
    // the bound resources and the pose sets.
    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> indexBytes;
    std::vector<CDmfMaterialDraw> materialDraws;
    std::vector<CDmfResource> resources;
    std::vector<std::vector<CDmfBonePose>> poseSets;
    std::vector<CkldMatrix> boneMatrices;
    // The drawn form of the vertices: position, normal, colour, coordinates as the format
    // holds them (weights and indices play no part in drawing).
    std::vector<uint8_t> drawVertexBytes;
    uint32_t drawFvf;

    CDmfModel();
    // Draws the materials, then every object item at the frame objectRate x time. 1.
    int Draw(const CkldMatrix* world, float time);
    bool LoadFile(const char* path);
    bool LoadPack(const CPackFile* pack, const char* entryName);
    CDmfBone* FindBone(const char* boneName);
    void LinkBones();
    bool Build();
    bool CreatePoseSets(uint32_t n);
    void FreePoseSets();
    void FreeResources();
    void FreeDeviceObjects();
    void Free();
};

bool CheckDmfHeader(CTokenReader* reader, CDmfModel* model);
bool ReadDmfModel(CTokenReader* reader, CDmfModel* model, const char* name);
void ClearDmfModel(CDmfModel* model);

// The value of an item at a frame: its own values without keys; with keys the frame wraps
// at the last key's frame and the values are interpolated linearly between keys.
bool EvaluateDmfItemKey(const CDmfObjectItem* item, float frame, CDmfKey* out);
// An r g b a colour of 0..1 as ARGB, each channel times 255 truncated.
uint32_t DmfColourArgb(const float* rgba);
// Bytes per vertex of a format: position, weights, indices, normal, colour, coordinates.
uint32_t DmfVertexStride(uint32_t format);
// Binds each object to the engine resource of its name by the name's extension. With an
// error buffer, the first object whose resource is missing is reported and the call fails.
bool LoadDmfResources(CDmfModel* model, char* errorText, size_t errorSize, int* failingObject, int count);
