// A skinned model: one .x file's frame hierarchy with its mesh containers and animation
// sets, the object of a skin slot. Every user owns an instance (its own controller and
// time); an instance's pose is applied to the shared frames right before it is measured
// or drawn.
#pragma once

#include "engine/math/matrix.h"
#include "engine/model/mesh_record.h"
#include "platform/formats/xfile_anim.h"
#include "platform/formats/xfile_mesh.h"

#include <cstdint>
#include <deque>
#include <vector>

struct CSkinBone;
struct CHierarchyMeshContainer;

struct CHierarchyFrame {
    char* name;
    CkldMatrix transformation;
    CHierarchyMeshContainer* meshContainer; // first container
    CHierarchyFrame* sibling;
    CHierarchyFrame* firstChild;
    CkldMatrix combined;
    CSkinBone* bone; // null when no bone names the frame
};

struct CHierarchyMeshContainer {
    char* name;
    XMesh* mesh; // the mesh as loaded (with normals), faces sorted by attribute
    CMeshMaterial* materials;
    char** textureFiles; // per material, null where none
    uint32_t materialCount;
    GfxTexture** textures;
    XSkinInfo* skinInfo; // null for a rigid container
    CHierarchyMeshContainer* next;
    uint32_t maxInfluences;
    XBlendVertices* blend;     // the vertex-blending form for the skinning effects
    CkldMatrix** boneMatrices; // per bone: the combined matrix of its frame
    CkldMatrix* boneOffsets;   // per bone, copied from the skin info
    uint32_t paletteSize;
    std::vector<float>* skinnedPositions; // software skinning output
    std::vector<float>* skinnedNormals;
};

struct CSkinBone {
    char* name;
    CHierarchyFrame* frame;
    CHierarchyMeshContainer* meshContainer;
    CkldMatrix* offsetMatrix;
    CkldMatrix* combinedMatrix;
    CkldMatrix adjustment; // multiplied in front of the frame's combined matrix
    XSkinInfo* skinInfo;
    uint32_t index;
};

struct CSkinHitSphere {
    float centre[3];
    float radius;
    char* boneName;
    CkldMatrix* offsetMatrix;
    CkldMatrix* combinedMatrix;
    uint8_t flag;
};

struct CSkinInstance {
    XAnimController* controller;
    uint32_t inUse;
    uint32_t currentSet;
    double time;
    uint32_t currentTrack;
};

// How a container reaches the device when drawn; empty hooks draw nothing (the pose and
// the software skinning still run).
struct CSkinDeviceHooks {
    void (*drawContainer)(CHierarchyMeshContainer* container, CHierarchyFrame* frame);
};
void SetSkinDeviceHooks(const CSkinDeviceHooks* hooks);

// The cross-fade length in seconds.
const double kSkinBlendSeconds = double(0.15f);

struct CSkinMeshRecord {
    char name[260];
    CHierarchyFrame* rootFrame;
    CHierarchyFrame* frames; // one per file frame, in file order
    uint32_t frameCount;
    uint32_t animationSetCount;
    XAnimController* masterController;
    uint32_t instanceCount;
    std::deque<CSkinInstance>* instances; // stable: instances never move
    uint32_t boneCount;
    CSkinBone* bones;
    uint32_t hitSphereCount;
    CSkinHitSphere* hitSpheres;
    uint32_t textureNameCount;
    char** textureNames;
    uint32_t meshContainerCount;
    CHierarchyMeshContainer** meshContainers;
    std::vector<XMatrix>* poseScratch; // frame transforms between controller and frames

    CSkinMeshRecord();
    ~CSkinMeshRecord();
    CSkinMeshRecord(const CSkinMeshRecord&) = delete;
    CSkinMeshRecord& operator=(const CSkinMeshRecord&) = delete;

    void Free();
    static void Destroy(CSkinMeshRecord* record);

    int CreateInstance();
    int CreateInstanceEx(int maxOutputs, int maxSets, int maxTracks, int maxEvents);
    void SetInstanceInUse(uint32_t flag, int instance);
    int FindFreeInstance() const;
    CSkinInstance* GetInstance(int index);

    int BlendToAnimation(int instance, int set);
    int SetTrackAnimation(int instance, int track, int set);
    int EnableTrack(int instance, int track, int enable);
    int SetTrackPosition(int instance, int track, float position);
    int SetInstanceAnimation(int instance, int set);
    void AdvanceTime(int instance, double delta);
    void SetInstanceTime(int instance, double time);
    void ResetInstanceTime(int instance);
    double GetAnimationLength(int set) const;

    void UpdateInstancePose(const CkldMatrix* world, int instance);
    void UpdateFrameMatrices(CHierarchyFrame* frame, const CkldMatrix* parent);
    CSkinBone* GetBone(uint8_t index);
    CSkinBone* FindBone(const char* boneName);
    void SetHitSphereCount(uint32_t n);
    bool SetHitSphere(const char* boneName, float radius, uint8_t flag, uint32_t index);
    CSkinHitSphere* GetHitSpheres() { return hitSpheres; }
    void CopyHitSphereCentres(float* out) const;
    CHierarchyFrame* GetRootFrame() { return rootFrame; }
    CHierarchyMeshContainer** GetMeshContainers() { return meshContainers; }
    CSkinMeshRecord* ReturnSelf() { return this; }

    void DrawFrame(CHierarchyFrame* frame);
};

bool SkinLoadFile(CSkinMeshRecord* record, const char* path);
// From a pack entry; the material textures come from entries of the same pack.
bool SkinLoadMemory(CSkinMeshRecord* record, const CPackFile* pack, const char* entryName);
// The shared part of the file and pack loads.
bool SkinLoadBytes(CSkinMeshRecord* record, const uint8_t* bytes, size_t size, const char* name,
                   const CModelTextureSource& textures);
// Advances (or, for a delta of exactly 0, re-applies) the instance, poses the frames from
// world and draws every container. A re-applied pose is drawn only: the record's frames and
// the instance are left as they were.
void DrawSkin(CSkinMeshRecord* record, const CkldMatrix* world, int instance, double delta);
// What posing an instance changes in its record: the shared frames' local matrices, the
// instance's controller (due events, track positions) and its time. A draw keeps them and puts
// them back once it has drawn, so the pose the battle measures next is the same whether a frame
// was drawn or not, or drawn twice.
struct CSkinPoseKeep {
    CSkinMeshRecord* record = nullptr;
    CSkinInstance* instance = nullptr;
    std::vector<CkldMatrix> transformations;
    XAnimController controller;
    double time = 0.0;
};
void KeepSkinPose(CSkinPoseKeep* keep, CSkinMeshRecord* record, int instance);
// Puts the kept state back; nothing when nothing was kept.
void RestoreSkinPose(CSkinPoseKeep* keep);
// One container: rigid ones with their frame's matrix, skinned ones in software skinning
// (the device hook, when set, draws instead).
void DrawSkinContainer(CHierarchyMeshContainer* container, CHierarchyFrame* frame);
// Software skinning of one container from its frames' current combined matrices.
void SkinContainerCpu(CHierarchyMeshContainer* container);
// The skinning-effect methods: the bone palette and the blend vertices through the skin
// effect (method 3) or the custom skinning effect (method 4); nothing without the effect.
// False when the container has more bones than the palette holds: it is skinned in software.
bool DrawSkinContainerFx(CHierarchyMeshContainer* container);
