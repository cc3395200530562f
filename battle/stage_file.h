// A battle stage: its box, models, collision mesh, objects, fog, light and 32 start points,
// read from its stage file; resources, quake and collision come from the stage_* modules.
#pragma once

#include "engine/math/vector.h"
#include "engine/model/mesh_record.h"

#include <cstddef>
#include <cstdint>

struct CDmfModel;
struct CPackFile;
struct CBattleCamera;
struct CCameraOverride;

enum : uint32_t {
    STAGE_NAME_SIZE = 260,
    STAGE_HEADER_BYTES = 836,
    STAGE_OBJECT_BYTES = 324,
    STAGE_TAIL_BYTES = 836, // half-extents to the last start direction
    STAGE_START_SLOTS = 32,
    STAGE_NO_SLOT = 255,
};
// The file size of a stage with n objects.
constexpr size_t StageFileSize(uint32_t n) {
    return STAGE_HEADER_BYTES + size_t(n) * STAGE_OBJECT_BYTES + STAGE_TAIL_BYTES;
}

enum StageObjectKind : uint8_t {
    STAGE_OBJECT_SPRITE = 0,
    STAGE_OBJECT_MESH = 1,
    STAGE_OBJECT_EFFECT = 2,
    STAGE_OBJECT_SUN_FLARE = 3,
    STAGE_OBJECT_SPINNING_MESH = 4,
};

struct CStageObject {
    char resourceFile[STAGE_NAME_SIZE]; // texture (0, 3), mesh (1, 4) or effect definition (2)
    uint8_t kind;
    uint16_t slot; // set by the resource load
    CkldVector3 position;
    CkldVector3 rotation; // degrees
    uint32_t blendMode;
    uint32_t colour;
    float offsetU, offsetV; // texture scroll so far
    float scrollU, scrollV; // per second
    float timer;
    float rate; // spawn interval (kind 2) or spin degrees per second (kind 4)
    uint32_t visible;
    uint8_t ownsSlot; // 1 when this stage's load put the resource into the slot
};

// A resource a text model names that the stage's load put into a slot (kind as for objects).
struct CStageOwnedSlot {
    uint16_t slot;
    uint8_t kind;
};

struct CStage {
    char modelFile[STAGE_NAME_SIZE];     // .x mesh, or a text model with the extension "dmf"
    char collisionFile[STAGE_NAME_SIZE]; // used only with the collision flag
    char shadedFile[STAGE_NAME_SIZE];    // drawn through the stage shader; empty = none
    uint16_t modelSlot;
    CDmfModel* textModel; // owned; null for a mesh stage
    uint16_t collisionSlot;
    uint16_t shadedSlot;
    uint32_t collisionFlag;
    uint8_t objectCount;
    CStageObject* objects; // owned; null when there are none
    uint32_t loaded;
    CkldVector3 halfExtents;
    uint32_t fogColour;
    float fogStart, fogEnd;
    float shadedFogStart, shadedFogEnd;
    CkldVector3 lightDirection;
    uint32_t lightDiffuse, lightSpecular, lightAmbient;
    uint32_t shakeStep;   // 0..10
    float quake;          // shake amplitude; decays by 0.5 per second
    uint32_t screenShake; // the setting copied at load
    float clock;          // seconds since the load
    CkldVector3 startPositions[STAGE_START_SLOTS];
    CkldVector3 startDirections[STAGE_START_SLOTS];
    CMeshVertexPositions collisionVertices; // copies of the collision mesh while loaded
    CMeshFaceIndices collisionIndices;
    CStageOwnedSlot* textModelSlots; // owned; what the text model's load took
    uint32_t textModelSlotCount;

    // Reads a loose stage file (a game path inside the game's folder); 0, with the record
    // untouched, when it does not open, is cut short or names a path outside the folder.
    int ReadFile(const char* path);
    // The same from the bytes of a whole file.
    int ReadBytes(const uint8_t* bytes, size_t size);

    int LoadResources(const CPackFile* pack, uint16_t* textureSlot, uint16_t* meshSlot, uint16_t* effectSlot,
                      uint32_t screenShake);
    void ReleaseResources();
    void Update();
    void StartQuake(float amount);
    void SetQuakeCamera(const CBattleCamera* camera, const CCameraOverride* override);
    void ShakeEyeAndTarget(uint8_t* out, const CBattleCamera* camera, const CCameraOverride* override,
                           uint32_t shakeOn);
    // Draws the stage (darkening 0..255 over it; shader level 2 = fixed function).
    void Draw(uint8_t darkening, uint8_t shaderLevel);
    // The stage box: the engine's unit box (mesh 0) scaled by the half-extents.
    void DrawBounds();
    // Releases the resources, then frees the object array.
    void Destroy();

    uint32_t Intersect(CkldVector3* position, const CkldVector3* direction);
    uint32_t Intersect(CBattleCamera* camera);
    uint32_t HasCollisionModel() const { return collisionFlag; }
    CMeshVertexPositions* GetCollisionVertices() { return &collisionVertices; }
    CMeshFaceIndices* GetCollisionIndices() { return &collisionIndices; }
    CkldVector3* GetHalfExtents() { return &halfExtents; }
    // The collision triangles walked in index order: their count (0 without a mesh), and the
    // corners of triangle i, false when i or one of its indices lies outside the arrays.
    uint32_t GetTriangleCount() const;
    bool GetTriangle(uint32_t i, CkldVector3* a, CkldVector3* b, CkldVector3* c) const;
    // Null for n of 32 or more.
    CkldVector3* GetStartPosition(uint8_t n) { return n < STAGE_START_SLOTS ? &startPositions[n] : nullptr; }
    CkldVector3* GetStartDirection(uint8_t n) {
        return n < STAGE_START_SLOTS ? &startDirections[n] : nullptr;
    }
};

uint32_t KeepInStage(CStage* stage, CkldVector3* centre, float radius);

// The rumble of a quake: a fixed sound slot of the resource catalogue.
constexpr uint16_t kStageRumbleSound = 13;
