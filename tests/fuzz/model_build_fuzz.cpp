// Any bytes made a static mesh and a skinned model, as the mesh and skin slots load them
// (materials with texture names asked of a source that has none), then used: bounds, vertex
// and face reads, texture choices; instances blended, advanced, posed, skinned in software
// and given hit spheres.
#include "engine/math/matrix.h"
#include "engine/model/mesh_record.h"
#include "engine/model/skin_mesh_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
GfxTexture* NoTexture(const void*, const char*) {
    return nullptr;
}
const CModelTextureSource NoTextures{NoTexture, nullptr};

// Containers are "drawn" by the software skinning alone.
void SkinOnly(CHierarchyMeshContainer* c, CHierarchyFrame*) {
    SkinContainerCpu(c);
}

void UseMesh(const uint8_t* data, size_t size) {
    CMeshRecord mesh;
    if (!MeshLoadBytes(&mesh, data, size, NoTextures)) return;
    CkldVector3 centre;
    float radius;
    mesh.ComputeBoundingSphere(&centre, &radius);
    const uint8_t* vertices;
    uint32_t stride, count;
    mesh.LockVertices(&vertices, &stride, &count);
    // The collision copies the stages take, theirs to free.
    CMeshVertexPositions positions;
    if (mesh.GetVertexPositions(&positions)) delete[] positions.positions;
    CMeshFaceIndices faces;
    if (mesh.GetFaceIndices(&faces)) free(faces.indices);
    mesh.SetMaterialTexture(0, mesh.GetMaterialCount() - 1);
    mesh.RestoreMaterialTextures();
}

void UseSkin(const uint8_t* data, size_t size) {
    CSkinMeshRecord skin;
    if (!SkinLoadBytes(&skin, data, size, "fuzz", NoTextures)) return;
    CkldMatrix world;
    world.SetIdentity();
    const int instance = skin.CreateInstanceEx(2, 4, 2, 4);
    const int sets = int(skin.animationSetCount);
    for (int set = -1; set <= sets; ++set) {
        skin.BlendToAnimation(instance, set);
        skin.SetTrackPosition(instance, 1, 0.25f);
        DrawSkin(&skin, &world, instance, 0.37);
        skin.GetAnimationLength(set);
    }
    skin.SetInstanceAnimation(instance, 0);
    skin.SetInstanceTime(instance, 1e6);
    DrawSkin(&skin, &world, instance, 0.0);
    skin.SetHitSphereCount(3);
    for (uint8_t i = 0; i < 3; ++i)
        if (CSkinBone* bone = skin.GetBone(i)) skin.SetHitSphere(bone->name, 1.5f, i, i);
    skin.UpdateInstancePose(&world, instance);
    std::vector<float> centres(size_t(skin.hitSphereCount) * 3);
    skin.CopyHitSphereCentres(centres.data());
    skin.ResetInstanceTime(instance);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const CSkinDeviceHooks hooks{SkinOnly};
    SetSkinDeviceHooks(&hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    UseMesh(data, size);
    UseSkin(data, size);
    return 0;
}
