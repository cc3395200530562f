/*
 * Fills the render queue with callbacks, alpha meshes and effect meshes, flushes it, and compares
 * what was drawn and in which order. The fixture installs stub sources that note each draw in
 * file-level variables, and aims the camera along +z so that a world z is directly the depth used
 * for sorting. A test queues entries, calls FlushRenderQueue, then reads those variables, the
 * queue count and the device state. Queue and sources are global, so tear-down empties the one and
 * removes the other.
 */
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"

#include <vector>

namespace {
// These sit at file scope because the stub lambdas capture nothing and Record is a plain function,
// so neither has an object to write into.
std::vector<uintptr_t> drawn;
std::vector<int> meshesDrawn;
std::vector<uint8_t> fxChoices;
float fxUv[2];

void Record(uintptr_t word) {
    drawn.push_back(word);
}

class RenderQueueTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        drawn.clear();
        meshesDrawn.clear();
        fxChoices.clear();
        CRenderQueueSources s{};
        // Four slots, ids 0 to 3, with a hole at id 2: enough to tell an empty slot from an id
        // beyond the table.
        s.meshCount = [] { return 4u; };
        s.meshExists = [](uint16_t id) { return id != 2; };
        s.drawMeshAlpha = [](uint16_t id, const CkldMatrix*, uint8_t alpha) {
            // Packs both arguments into one number: mesh 3 with alpha 0x40 gives 3064. An alpha
            // stays below 1000, so pairs cannot collide.
            meshesDrawn.push_back(id * 1000 + alpha);
        };
        s.drawMeshFx = [](const CkldMatrix*, uint32_t, const uint8_t* c, uint8_t n, const float* uv,
                          uint16_t) {
            fxChoices.assign(c, c + n);
            fxUv[0] = uv[0], fxUv[1] = uv[1];
        };
        SetRenderQueueSources(&s);
        // Camera at the origin looking along +z: view z is the world z.
        SetProjection(60, -1.0f, 1.0f, 1000.0f, 0);
        CkldVector3 eye, at = CkldVector3::Make(0, 0, 1), up = CkldVector3::Make(0, 1, 0);
        SetupCamera(0, 1, &eye, &at, &up, 0);
    }
    void TearDown() override {
        // Drops entries a test left unflushed, for example after a failed assertion, so that they
        // cannot show up in the next test.
        RenderQueue.count = 0;
        SetRenderQueueSources(nullptr);
        GraphicsTest::TearDown();
    }
    // The point lies on the view axis, so the sort key is simply z + size; word identifies the
    // entry in drawn.
    static void Callback(float z, float size, uintptr_t word) {
        CkldVector3 p = CkldVector3::Make(0, 0, z);
        QueueCallback(&p, size, Record, word);
    }
};

TEST_F(RenderQueueTest, FarToNearByDepthPlusSizeAndEqualKeysInQueueOrder) {
    // Each word equals its key, except that the two entries at 30 are 31 and 32 so they can be
    // told apart. The entry at z 20 is nearer than the one at 50; only its size of 40 brings it to
    // the front.
    Callback(10.0f, 0.0f, 10);
    Callback(50.0f, 0.0f, 50);
    Callback(20.0f, 40.0f, 60); // key 60
    Callback(30.0f, 0.0f, 31);
    Callback(30.0f, 0.0f, 32);
    FlushRenderQueue();
    EXPECT_EQ(drawn, (std::vector<uintptr_t>{60, 50, 31, 32, 10}));
    EXPECT_EQ(RenderQueue.count, 0u);
}

TEST_F(RenderQueueTest, CapacityIsTheFirst1024Entries) {
    // All keys are equal, so drawing follows queue order. A last word of 1023 shows that the six
    // surplus calls were refused and did not overwrite older entries.
    for (uintptr_t i = 0; i < 1030; i++)
        Callback(10.0f, 0.0f, i);
    EXPECT_EQ(RenderQueue.count, 1024u);
    FlushRenderQueue();
    ASSERT_EQ(drawn.size(), 1024u);
    EXPECT_EQ(drawn.back(), 1023u);
}

TEST_F(RenderQueueTest, EntriesBelowTheNearPlaneAreDroppedButAlphaMeshesAreKept) {
    CkldMatrix behind;
    behind.SetTranslationXYZ(0, 0, 0.2f);
    CkldVector3 p = CkldVector3::Make(0, 0, 0.2f);
    Callback(0.2f, 0.5f, 1); // 0.7 < near 1
    Callback(0.2f, 0.8f, 2); // 1.0 = near: kept
    QueueMeshAlpha(&p, &behind, 0.0f, 0x40, BLEND_ALPHA, 3);
    QueueMeshAlpha(&p, &behind, 0.0f, 0x40, BLEND_ALPHA, 2); // queued, but the slot is empty at the flush
    QueueMeshAlpha(&p, &behind, 0.0f, 0x40, BLEND_ALPHA, 9); // beyond the table: not queued
    // The three are callback 2 and meshes 3 and 2. The mesh keys are 0.2, below the near plane,
    // which would have dropped a callback.
    EXPECT_EQ(RenderQueue.count, 3u);
    FlushRenderQueue();
    EXPECT_EQ(drawn, (std::vector<uintptr_t>{2}));
    EXPECT_EQ(meshesDrawn, (std::vector<int>{3000 + 0x40}));
}

TEST_F(RenderQueueTest, CallbackOnlyFlushSendsNoBlendStateAndRestoresThePreset) {
    SetBlendMode(BLEND_ADD);
    Callback(5.0f, 0.0f, 1);
    // Neither an entry without a position nor one without a function may reach Record: drawn ends
    // up holding only word 1.
    QueueCallback(nullptr, 0.0f, Record, 2);
    CkldVector3 p = CkldVector3::Make(0, 0, 6);
    QueueCallback(&p, 0.0f, nullptr, 3);
    // Read after the queueing and after SetBlendMode, so the difference counts the flush alone.
    uint32_t before = GfxGetRenderStateSetCount();
    FlushRenderQueue();
    // Only the depth-write state is sent.
    EXPECT_EQ(GfxGetRenderStateSetCount(), before + 1);
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(GetBlendMode(), uint32_t(BLEND_ADD));
    EXPECT_EQ(drawn, (std::vector<uintptr_t>{1}));
    // A callback that changes the preset is followed; the preset of the frame comes back.
    RenderQueue.count = 0;
    CkldVector3 q = CkldVector3::Make(0, 0, 9);
    QueueCallback(
        &q, 0.0f, [](uintptr_t) { SetBlendMode(BLEND_SUBTRACT); }, 0);
    FlushRenderQueue();
    EXPECT_EQ(GetBlendMode(), uint32_t(BLEND_ADD));
    // The flush leaves depth writes off, so code drawing solid geometry afterwards has to enter 3D
    // mode first.
    Set3DMode();
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZWRITEENABLE), 1u) << "3D mode turns depth writes on again";
}

TEST_F(RenderQueueTest, MeshFxKeepsTwelveChoicesAndCopiesTheUvOffset) {
    // Each value equals its index, so a twelfth value of 11 shows that the first twelve were kept,
    // in order.
    uint8_t choices[20];
    for (int i = 0; i < 20; i++)
        choices[i] = uint8_t(i);
    CkldMatrix world;
    world.SetIdentity();
    CkldVector3 p = CkldVector3::Make(0, 0, 5);
    {
        float uv[2] = {0.25f, 0.5f};
        QueueMeshFx(&p, &world, 0.0f, 0xFFFFFFFF, choices, 20, uv, BLEND_ALPHA, 1);
        uv[0] = 9.0f; // the caller's floats may change or vanish before the flush
    }
    FlushRenderQueue();
    ASSERT_EQ(fxChoices.size(), 12u);
    EXPECT_EQ(fxChoices[11], 11);
    EXPECT_EQ(fxUv[0], 0.25f);
    EXPECT_EQ(fxUv[1], 0.5f);
}

TEST_F(RenderQueueTest, EmptyFlushChangesNothing) {
    SetBlendMode(BLEND_ONE_ONE);
    // Taken after the preset has sent its own states. With nothing queued, even the depth-write
    // state of a normal flush must not be sent.
    uint32_t before = GfxGetRenderStateSetCount();
    FlushRenderQueue();
    EXPECT_EQ(GfxGetRenderStateSetCount(), before);
}
} // namespace
