// Skinned models: loading, bones, instances, cross-fades, poses and hit spheres.
#include "engine/model/mesh_record.h"
#include "engine/model/skin_mesh_record.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/xfile_writer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

std::string SamplePath() {
    static const std::string path = WriteTempFile("sample_skin.x", XWriteText(XSampleModel()));
    return path;
}

struct Loaded {
    CSkinMeshRecord r;
    Loaded() { EXPECT_TRUE(SkinLoadFile(&r, SamplePath().c_str())); }
    CHierarchyFrame* Frame(int i) { return &r.frames[i]; }
};

CkldMatrix Identity() {
    CkldMatrix m;
    m.SetIdentity();
    return m;
}

} // namespace

TEST(SkinMeshRecord, LoadsHierarchyBonesAndOneInstance) {
    Loaded l;
    CSkinMeshRecord& r = l.r;
    EXPECT_EQ(std::string(r.name), SamplePath());
    ASSERT_EQ(r.frameCount, 4u);
    EXPECT_STREQ(r.rootFrame->name, "Root");
    EXPECT_STREQ(r.rootFrame->sibling->name, "Tail");
    EXPECT_STREQ(r.rootFrame->firstChild->name, "Body");
    EXPECT_STREQ(r.rootFrame->firstChild->sibling->name, "Arm");
    ASSERT_EQ(r.meshContainerCount, 1u);
    EXPECT_EQ(r.meshContainers[0]->materialCount, 2u);
    // Texture names are kept also when the texture cannot be made.
    ASSERT_EQ(r.textureNameCount, 1u);
    EXPECT_STREQ(r.textureNames[0], "red.png");
    ASSERT_EQ(r.boneCount, 2u);
    EXPECT_STREQ(r.bones[0].name, "Body");
    EXPECT_STREQ(r.bones[1].name, "Arm");
    EXPECT_EQ(r.bones[1].frame, l.Frame(2));
    EXPECT_EQ(l.Frame(2)->bone, &r.bones[1]);
    EXPECT_EQ(r.bones[1].index, 1u);
    EXPECT_FLOAT_EQ(r.bones[1].offsetMatrix->m[12], -1.0f);
    EXPECT_EQ(r.FindBone("Arm"), &r.bones[1]);
    EXPECT_EQ(r.FindBone("arm"), nullptr);
    EXPECT_EQ(r.GetBone(2), nullptr);
    EXPECT_EQ(r.animationSetCount, 2u);
    EXPECT_EQ(r.instanceCount, 1u);
    EXPECT_NEAR(r.GetAnimationLength(0), 0.9999, 1e-9);
    EXPECT_NEAR(r.GetAnimationLength(1), 1.9999, 1e-9);
    EXPECT_EQ(r.GetAnimationLength(2), 0.0);
    r.Free();
    r.Free();
    EXPECT_EQ(r.frameCount, 0u);
}

TEST(SkinMeshRecord, FailedLoads) {
    CSkinMeshRecord r;
    // Bones that name no frame (the real file's hierarchy lacks two of its four bones).
    const std::string anim = std::string(getenv("QZV_TESTDATA")) + "/x/anim_test.x";
    EXPECT_FALSE(SkinLoadFile(&r, anim.c_str()));
    EXPECT_EQ(r.frameCount, 4u); // what was built stays until freed
    // No animation, no controller, no load.
    XFileData still = XSampleModel();
    still.animationSets.clear();
    EXPECT_FALSE(SkinLoadFile(&r, WriteTempFile("still.x", XWriteText(still)).c_str()));
    EXPECT_EQ(r.masterController, nullptr);
    EXPECT_FALSE(SkinLoadFile(&r, "/nonexistent/model.x"));
    EXPECT_EQ(r.frameCount, 0u);
    // One set gives a set count of 1.
    XFileData one = XSampleModel();
    one.animationSets.resize(1);
    EXPECT_TRUE(SkinLoadFile(&r, WriteTempFile("one.x", XWriteBinary(one)).c_str()));
    EXPECT_EQ(r.animationSetCount, 1u);
}

TEST(SkinMeshRecord, MeshWithoutMaterialsLooksLikeTheStaticOne) {
    XFileData d = XSampleModel();
    d.meshes[0].materials.clear();
    d.meshes[0].faceMaterials.clear();
    const std::string path = WriteTempFile("no_materials.x", XWriteText(d));
    CSkinMeshRecord skin;
    ASSERT_TRUE(SkinLoadFile(&skin, path.c_str()));
    CMeshRecord mesh;
    ASSERT_TRUE(MeshLoadFile(&mesh, path.c_str()));
    ASSERT_EQ(skin.meshContainers[0]->materialCount, 1u);
    ASSERT_EQ(mesh.GetMaterialCount(), 1u);
    const CMeshMaterial& a = skin.meshContainers[0]->materials[0];
    const CMeshMaterial& b = *mesh.GetMaterial(0);
    EXPECT_FLOAT_EQ(a.diffuse[3], 1.0f); // seen, not fully transparent
    EXPECT_FLOAT_EQ(a.diffuse[0], 0.5f);
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
    mesh.Free();
}

TEST(SkinMeshRecord, ASetWithAllKeysAtZeroHasNoLength) {
    XFileData d = XSampleModel();
    for (XAnimation& a : d.animationSets[1].animations) {
        for (XRotationKey& k : a.rotation)
            k.time = 0;
        for (XVectorKey& k : a.scale)
            k.time = 0;
        for (XVectorKey& k : a.position)
            k.time = 0;
    }
    CSkinMeshRecord r;
    ASSERT_TRUE(SkinLoadFile(&r, WriteTempFile("still_set.x", XWriteText(d)).c_str()));
    EXPECT_NEAR(r.GetAnimationLength(0), 0.9999, 1e-9);
    EXPECT_EQ(r.GetAnimationLength(1), 0.0);
    r.Free();
}

TEST(SkinMeshRecord, InstancesAndTheirFlags) {
    Loaded l;
    CSkinMeshRecord& r = l.r;
    CSkinInstance* first = r.GetInstance(0);
    EXPECT_EQ(r.CreateInstance(), 1);
    EXPECT_EQ(r.CreateInstanceEx(-1, -1, 6, -1), 2);
    EXPECT_EQ(r.GetInstance(0), first); // instances never move
    EXPECT_EQ(r.GetInstance(2)->controller->tracks.size(), 6u);
    EXPECT_EQ(r.FindFreeInstance(), 0);
    for (int i = 0; i < 3; ++i)
        r.SetInstanceInUse(1, i);
    EXPECT_EQ(r.FindFreeInstance(), -1);
    r.SetInstanceInUse(0, 1);
    EXPECT_EQ(r.FindFreeInstance(), 1);
    EXPECT_EQ(r.GetInstance(3), nullptr);
}

TEST(SkinMeshRecord, CrossFadesSwapTracksAndBlendOverTime) {
    Loaded l;
    CSkinMeshRecord& r = l.r;
    CSkinInstance* in = r.GetInstance(0);
    r.ResetInstanceTime(0);
    EXPECT_EQ(r.BlendToAnimation(0, 1), 1);
    EXPECT_EQ(in->currentTrack, 1u);
    EXPECT_EQ(in->currentSet, 1u);
    // Walk (track 0) holds the arm at x 1 and fades out; Run (track 1) starts at 5 and
    // moves 3 per second; each frame's pose is the weighted mean of the two.
    struct Row {
        double time;
        float oldWeight, newWeight;
    };
    const Row rows[] = {{0.05, 2 / 3.0f, 1.0f}, {0.10, 1 / 3.0f, 1.0f}, {0.15, 0.0f, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        r.AdvanceTime(0, 0.05);
        EXPECT_NEAR(in->time, row.time, 1e-9);
        EXPECT_NEAR(in->controller->tracks[0].weight, row.oldWeight, 1e-5);
        const float run = 5.0f + 3.0f * float(row.time);
        const float expect = (row.oldWeight * 1.0f + row.newWeight * run) / (row.oldWeight + row.newWeight);
        EXPECT_NEAR(l.Frame(2)->transformation.m[12], expect, 1e-4);
    }
    // The old track is switched off at 0.15f s, just after 0.15.
    EXPECT_TRUE(in->controller->tracks[0].enabled);
    r.AdvanceTime(0, 0.001);
    EXPECT_FALSE(in->controller->tracks[0].enabled);
    // The second fade goes back to track 0, the track the first one started from.
    r.ResetInstanceTime(0);
    EXPECT_EQ(r.BlendToAnimation(0, 0), 1);
    EXPECT_EQ(in->currentTrack, 0u);
    EXPECT_TRUE(in->controller->tracks[0].enabled);
    EXPECT_EQ(r.BlendToAnimation(0, 7), 0);
    EXPECT_EQ(r.BlendToAnimation(5, 0), 0);
}

TEST(SkinMeshRecord, SetAnimationTimeAndPose) {
    Loaded l;
    CSkinMeshRecord& r = l.r;
    EXPECT_EQ(r.SetInstanceAnimation(0, 0), 0); // already playing set 0
    r.AdvanceTime(0, 0.1);
    EXPECT_NEAR(r.GetInstance(0)->time, 0.1, 1e-12);
    EXPECT_EQ(r.SetInstanceAnimation(0, 1), 1);
    EXPECT_EQ(r.GetInstance(0)->time, 0.0);
    r.SetInstanceTime(0, 1.0); // Run at 1 s: arm x 8
    const CkldMatrix world = Identity();
    r.UpdateInstancePose(&world, 0);
    // Arm combined = its transformation x Root (0 1 0).
    EXPECT_NEAR(l.Frame(2)->combined.m[12], 8.0f, 1e-4);
    EXPECT_NEAR(l.Frame(2)->combined.m[13], 1.0f, 1e-6);
    // A bone's adjustment goes in front of its combined matrix.
    r.bones[1].adjustment.SetTranslationXYZ(0, 0, 4);
    r.UpdateFrameMatrices(r.rootFrame, &world);
    EXPECT_NEAR(l.Frame(2)->combined.m[14], 4.0f, 1e-6);
    // A root frame without a bone keeps its combined matrix when there is no parent.
    l.Frame(0)->combined.m[13] = 42.0f;
    r.UpdateFrameMatrices(r.rootFrame, nullptr);
    EXPECT_FLOAT_EQ(l.Frame(0)->combined.m[13], 42.0f);
    // Software skinning: vertex 0 hangs on Body alone (offset identity).
    r.UpdateFrameMatrices(r.rootFrame, &world);
    CHierarchyMeshContainer* c = r.meshContainers[0];
    SkinContainerCpu(c);
    EXPECT_NEAR((*c->skinnedPositions)[0], l.Frame(1)->combined.m[12], 1e-5);
    EXPECT_NEAR((*c->skinnedPositions)[2], l.Frame(1)->combined.m[14], 1e-5);
}

TEST(SkinMeshRecord, HitSpheresFollowTheirBones) {
    Loaded l;
    CSkinMeshRecord& r = l.r;
    r.SetHitSphereCount(2);
    EXPECT_TRUE(r.SetHitSphere("Arm", 0.5f, 7, 0));
    EXPECT_TRUE(r.SetHitSphere("Body", 0.0f, 1, 1));
    EXPECT_FALSE(r.SetHitSphere("Nobody", 1.0f, 0, 0));
    EXPECT_FALSE(r.SetHitSphere("Arm", 1.0f, 0, 2));
    EXPECT_FALSE(r.SetHitSphere(nullptr, 1.0f, 0, 0));
    EXPECT_FLOAT_EQ(r.hitSpheres[0].radius, 0.5f);
    EXPECT_EQ(r.hitSpheres[0].flag, 7);
    // Radius 0: the bounding radius of the whole container.
    const XMesh& m = *r.meshContainers[0]->mesh;
    float c[3], radius;
    XComputeBoundingSphere(m.positions.data(), m.VertexCount(), 12, c, &radius);
    EXPECT_FLOAT_EQ(r.hitSpheres[1].radius, radius);
    const CkldMatrix world = Identity();
    r.SetInstanceTime(0, 0.25); // Walk: arm x 2
    r.UpdateInstancePose(&world, 0);
    float centres[6];
    r.CopyHitSphereCentres(centres);
    EXPECT_NEAR(centres[0], 2.0f, 1e-4);
    EXPECT_NEAR(centres[1], 1.0f, 1e-6);
}

TEST(SkinMeshRecord, PartTracksPlayBesideTheMainTrack) {
    Loaded l;
    CSkinMeshRecord& r = l.r;
    const int in = r.CreateInstanceEx(-1, -1, 4, -1);
    ASSERT_EQ(in, 1);
    // Track 2 plays Run at weight 1 beside Walk on track 0: the arm, which both animate,
    // takes the mean of the two (1 and 5 at time 0); the body follows Walk alone.
    EXPECT_EQ(r.SetTrackAnimation(in, 2, 1), 1);
    r.AdvanceTime(in, 0.0);
    EXPECT_NEAR(l.Frame(2)->transformation.m[12], 3.0f, 1e-5);
    EXPECT_NEAR(l.Frame(1)->transformation.m[14], 2.0f, 1e-6);
    EXPECT_EQ(r.GetInstance(in)->currentTrack, 0u);
    // Moving the part track alone: Run at 1 s gives 8, so the mean is (1 + 8) / 2.
    EXPECT_EQ(r.SetTrackPosition(in, 2, 1.0f), 1);
    r.AdvanceTime(in, 0.0);
    EXPECT_NEAR(l.Frame(2)->transformation.m[12], 4.5f, 1e-4);
    EXPECT_EQ(r.EnableTrack(in, 2, 0), 1);
    r.AdvanceTime(in, 0.0);
    EXPECT_NEAR(l.Frame(2)->transformation.m[12], 1.0f, 1e-5);
    EXPECT_EQ(r.SetTrackAnimation(in, 2, 9), 0);
    EXPECT_EQ(r.EnableTrack(7, 0, 1), 0);
}

TEST(SkinMeshRecord, LongSiblingChainsLoadWalkAndDraw) {
    // 100,000 frames beside Arm: the bone walks and the draw go along the chain, not down a
    // recursion as deep as it.
    XFileData d = XSampleModel();
    int last = 2; // Arm
    for (int i = 0; i < 100000; ++i) {
        XFrame f;
        f.name = "F" + std::to_string(i);
        f.transform = XMatrixIdentity();
        f.parent = 0;
        d.frames.push_back(f);
        d.frames[size_t(last)].sibling = int(d.frames.size()) - 1;
        last = int(d.frames.size()) - 1;
    }
    CSkinMeshRecord r;
    ASSERT_TRUE(SkinLoadFile(&r, WriteTempFile("wide.x", XWriteBinary(d)).c_str()));
    EXPECT_EQ(r.frameCount, 100004u);
    EXPECT_EQ(r.boneCount, 2u);
    CkldMatrix world = Identity();
    DrawSkin(&r, &world, 0, 0.1);
    EXPECT_NEAR(r.frames[2].combined.m[13], 1.0f, 1e-6);
}

// The battle's step (advance, then pose) with draws of the re-applied pose between two steps
// or none: the next step's pose is the same. Mid cross-fade the pose samples the new track
// where its speed ramp left it and only then puts it at the instance's time, so a draw
// samples another time; Walk alone animates the body, and once Run plays nothing writes it
// again.
TEST(SkinMeshRecord, ADrawLeavesTheNextPoseAsItWas) {
    struct Pose {
        CkldMatrix body, arm;
        double time, trackPosition;
    };
    auto play = [](int draws) {
        Loaded l;
        CSkinMeshRecord& r = l.r;
        const CkldMatrix world = Identity();
        // Run fades in on track 1 and Walk's track 0 stops; then Walk fades back in on track 0
        // from that stop, its speed ramping up from 0.
        EXPECT_EQ(r.BlendToAnimation(0, 1), 1);
        r.AdvanceTime(0, 0.2);
        r.ResetInstanceTime(0);
        EXPECT_EQ(r.BlendToAnimation(0, 0), 1);
        r.AdvanceTime(0, 0.05);
        r.UpdateInstancePose(&world, 0);
        for (int i = 0; i < draws; ++i)
            DrawSkin(&r, &world, 0, 0.0);
        EXPECT_EQ(r.SetInstanceAnimation(0, 1), 1);
        r.AdvanceTime(0, 0.05);
        r.UpdateInstancePose(&world, 0);
        const CSkinInstance* in = r.GetInstance(0);
        return Pose{l.Frame(1)->combined, l.Frame(2)->combined, in->time,
                    in->controller->tracks[in->currentTrack].position};
    };
    const Pose undrawn = play(0);
    for (int draws : {1, 2}) {
        SCOPED_TRACE(draws);
        const Pose drawn = play(draws);
        EXPECT_EQ(memcmp(&drawn.body, &undrawn.body, sizeof(CkldMatrix)), 0);
        EXPECT_EQ(memcmp(&drawn.arm, &undrawn.arm, sizeof(CkldMatrix)), 0);
        EXPECT_EQ(drawn.time, undrawn.time);
        EXPECT_EQ(drawn.trackPosition, undrawn.trackPosition);
    }
}

// The draw shows the pose at the instance's kept time, and a draw that advances the instance
// keeps the advance.
TEST(SkinMeshRecord, ADrawShowsThePoseAtTheKeptTime) {
    Loaded l;
    CSkinMeshRecord& r = l.r;
    const CkldMatrix world = Identity();
    r.SetInstanceTime(0, 0.25); // Walk: arm x 2
    l.Frame(2)->transformation.m[12] = 42.0f;
    DrawSkin(&r, &world, 0, 0.0);
    EXPECT_NEAR(l.Frame(2)->combined.m[12], 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(l.Frame(2)->transformation.m[12], 42.0f);
    DrawSkin(&r, &world, 0, 0.25); // arm x 3 at 0.5 s
    EXPECT_NEAR(r.GetInstance(0)->time, 0.5, 1e-12);
    EXPECT_NEAR(l.Frame(2)->transformation.m[12], 3.0f, 1e-4);
}
