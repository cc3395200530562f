// A static mesh: one .x file collapsed into one triangle mesh with its materials and
// textures, the object of a mesh slot of the resource tables.
#pragma once

#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "platform/formats/xfile_mesh.h"

#include <cstdint>

struct CPackFile;
struct GfxTexture;

// The material of one subset; ambient is the diffuse colour after a load.
struct CMeshMaterial {
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float emissive[4];
    float power;
};
// A material as a model file gives it: ambient from the diffuse colour, specular and
// emissive opaque.
void SetMeshMaterial(CMeshMaterial* m, const XMaterial& x);
// What a mesh without a material list draws with, static or skinned: opaque mid grey.
XMaterial DefaultMeshMaterial();

struct CMeshVertexPositions {
    CkldVector3* positions;
    uint32_t stride;
    uint32_t count;
};
struct CMeshFaceIndices {
    uint16_t* indices;
    uint32_t faceCount;
};

struct CMeshRecord {
    XMesh* mesh;                      // null when empty; faces sorted by attribute
    std::vector<uint8_t>* vertexData; // interleaved vertices of the mesh's layout
    char name[260];
    GfxTexture** currentTextures;
    GfxTexture** loadedTextures;
    CMeshMaterial* materials;
    uint32_t materialCount;
    uint32_t textureNameCount;
    char** textureNames;

    CMeshRecord();
    ~CMeshRecord();
    CMeshRecord(const CMeshRecord&) = delete;
    CMeshRecord& operator=(const CMeshRecord&) = delete;

    void Free();
    static void Destroy(CMeshRecord* record);
    bool ComputeBoundingSphere(CkldVector3* centre, float* radius) const;
    // The first vertex, the bytes per vertex and the vertex count; the data stays valid
    // until the record is freed or loaded again.
    bool LockVertices(const uint8_t** data, uint32_t* stride, uint32_t* count) const;
    bool GetVertexPositions(CMeshVertexPositions* out) const;
    bool GetFaceIndices(CMeshFaceIndices* out) const;
    uint32_t GetMaterialCount() const { return materialCount; }
    GfxTexture* GetCurrentTexture(uint32_t i) const {
        return i < materialCount ? currentTextures[i] : nullptr;
    }
    const CMeshMaterial* GetMaterial(uint32_t i) const { return i < materialCount ? &materials[i] : nullptr; }
    // Material `material` shows the mesh's own loaded texture number `choice`; indices
    // beyond the material count are ignored.
    void SetMaterialTexture(uint32_t choice, uint32_t material);
    void RestoreMaterialTextures();

    // Drawing: every material's subset once, after the world transform.
    void DrawSubset(uint32_t i) const;
    void Draw(const CkldMatrix* world) const;
    // Diffuse and specular alpha times alpha / 255, ambient alpha the new diffuse alpha.
    void DrawAlpha(const CkldMatrix* world, uint8_t alpha) const;
    // Diffuse times the colour's channels / 255, ambient equal to that diffuse.
    void DrawTinted(const CkldMatrix* world, uint32_t argb) const;
    // Through custom effect n with its current technique, every pass per material; the
    // caller sets the effect's world matrix. Nothing when the effect does not exist.
    void DrawCustomFx(uint8_t n) const;
};

bool MeshLoadFile(CMeshRecord* record, const char* path);
bool MeshLoadMemory(CMeshRecord* record, const CPackFile* pack, const char* entryName);
// Where a model's material textures come from: loose files or the entries of one pack.
struct CModelTextureSource {
    GfxTexture* (*load)(const void* context, const char* name);
    const void* context;
};
// The shared part of both loads: bytes of a .x file into the record.
bool MeshLoadBytes(CMeshRecord* record, const uint8_t* bytes, size_t size,
                   const CModelTextureSource& textures);
// Loose texture files.
CModelTextureSource ModelTexturesFromFiles();
// Entries of exactly the texture's name in one pack.
CModelTextureSource ModelTexturesFromPack(const CPackFile* pack);

// The interleaved vertex bytes of a mesh (position, normal, colour, texture coordinates),
// optionally with other positions and normals (a skinned pose).
void BuildInterleavedVertices(const XMesh& mesh, std::vector<uint8_t>& out, const float* positions = nullptr,
                              const float* normals = nullptr);
// Draws the faces of one attribute from vertices laid out as the device format fvf says.
void DrawMeshSubsetAs(const XMesh& mesh, const uint8_t* vertices, uint32_t attrib, uint32_t fvf);
struct GfxMaterial;
GfxMaterial ToGfxMaterial(const CMeshMaterial& material);
// Draws the subset of every material of a mesh with its material (adjusted by adjust when
// given) and texture.
void DrawMeshMaterials(const XMesh& mesh, const uint8_t* vertices, const CMeshMaterial* materials,
                       GfxTexture* const* textures, uint32_t count, void (*adjust)(GfxMaterial&, const void*),
                       const void* context);
