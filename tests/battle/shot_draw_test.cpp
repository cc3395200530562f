// Shots drawn on the offscreen device from the sample data: each category as its mesh, beam,
// figure or billboard with its trail, or queued; the trail tube's vertices; the categories
// that draw nothing themselves.
#include "battle/shot_draw.h"
#include "battle/shot_list.h"
#include "engine/data_packs.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "fighter/player_chara.h"
#include "platform/gfx/gfx.h"
#include "shell/resource_catalogue.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/shot_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// The catalogue's meshes and textures as well: what the shots draw with.
class ShotPictures : public BattleFixture {
  protected:
    static void SetUpTestSuite() {
        BattleFixture::SetUpTestSuite();
        const CatalogueEntry* entries = GetCatalogueEntries();
        for (size_t i = 0; i < GetCatalogueEntryCount(); ++i)
            if (entries[i].kind == CAT_MESH || entries[i].kind == CAT_TEXTURE)
                LoadCatalogueEntry(entries[i], GetPackFiles());
        InstallResourceTableQueueSources();
    }
    void SetUp() override {
        BattleFixture::SetUp();
        LookAtOriginFrom(-30); // looking along +z at the origin
        // White ambient light shows every face in its material's colour.
        GfxSetRenderState(GFXRS_AMBIENT, 0xFFFFFFFF);
        GfxSetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
        keptSkinning = GetSkinningMethod();
        SetSkinningMethod(SKINNING_SOFTWARE);
        ClearRenderQueue();
    }
    void TearDown() override {
        SetSkinningMethod(keptSkinning);
        ClearRenderQueue();
        BattleFixture::TearDown();
    }
    static CShot* Make(uint8_t type, CChara* owner = nullptr) {
        const CkldVector3 at = V(0, 0, 0), dir = V(1, 0, 0);
        return CreateShot(&at, &dir, 0, type, owner, nullptr, 0xFFFF);
    }
    // Pixels that differ from black in the middle of the view.
    static uint32_t LitPixels() {
        const std::vector<uint32_t> frame = ReadFrame();
        uint32_t n = 0;
        for (int y = 140; y < 340; ++y)
            for (int x = 220; x < 420; ++x)
                n += (PixelAt(frame, x, y) & 0xFFFFFF) != 0;
        return n;
    }
    static void Clear() {
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        GfxClear(GFXCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    // Draws the shot alone on a cleared frame, its queue flushed.
    uint32_t LitBy(CShot* s) {
        Clear();
        s->Draw(2);
        FlushRenderQueue();
        return LitPixels();
    }
    uint32_t keptSkinning = 0;
};
} // namespace

TEST_F(ShotPictures, EachCategoryDrawsOrLeavesItToItsEffects) {
    CChara* owner = AddFighter(0, 0, 0);
    owner->position.Set(0, -5, 0);
    owner->UpdatePose();
    struct Row {
        uint8_t type;
        bool drawn;
    } rows[] = {
        {63, true},  // a mesh turned to its flight
        {0, true},   // a billboard with its trail, queued
        {4, true},   // a beam mesh along its length, queued
        {7, true},   // a spinning mesh with its trail
        {62, true},  // a shield on its owner
        {74, true},  // the walking figure
        {125, true}, // a figure of skin 2
        {86, true},  // a mesh with its trail
        {144, true}, // a marker mesh
        {11, false}, // seen only through its effects
        {129, false} // an area burst
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        CShot* s = Make(r.type, owner);
        if (r.type == 4) s->step = V(10, 0, 0);
        if (s->param.category == SHOT_CAT_WALKER || s->param.category == SHOT_CAT_SUMMON)
            s->position.Set(0, -40, 40);
        const uint32_t lit = LitBy(s);
        EXPECT_EQ(lit > 0, r.drawn) << lit;
        ClearShots();
    }
}

// Queued shots go into the translucent queue: a triple burst at size 2000 and from there only
// its trail; a shot ended before the queue is drawn draws nothing.
TEST_F(ShotPictures, QueuedShotsDrawFromTheQueue) {
    CShot* burst = Make(114);
    Clear();
    burst->Draw(2);
    ASSERT_EQ(RenderQueue.count, 1u);
    EXPECT_EQ(RenderQueue.entries[0].size, 2000.0f);
    EXPECT_EQ(RenderQueue.entries[0].kind, QUEUE_CALLBACK);
    ClearRenderQueue();
    CShot* ball = Make(0);
    Clear();
    ball->Draw(2);
    EXPECT_EQ(RenderQueue.entries[0].size, ball->GetRadius());
    ball->Destroy();
    FlushRenderQueue();
    EXPECT_EQ(LitPixels(), 0u);
}

// The tube: four corners a trail point, as wide as the shot and narrowing by the taper, turned
// by the point's angles; a trail of one point has no segment to draw.
TEST_F(ShotPictures, TrailTubeVertices) {
    CShot* s = Make(0); // radius 0.5, five points, taper 0.7
    for (uint32_t i = 0; i < 5; ++i) {
        s->trail.points[i] = V(float(i) * 2, 0, 0);
        s->trail.angles[i] = V(0, 0, 0);
    }
    CShotTubeVertex v[SHOT_TUBE_VERTICES];
    uint32_t triangles = 0;
    ASSERT_EQ(BuildShotTubeVertices(s, SHOT_TUBE_ALTERNATE, v, &triangles), 20u);
    EXPECT_EQ(triangles, 32u);
    const float h = std::sqrt(0.5f);
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const float w = 0.5f * std::pow(0.7f, float(i));
        EXPECT_NEAR(v[i * 4].x, float(i) * 2 + h * w, 1e-5f);
        EXPECT_NEAR(v[i * 4].y, h * w, 1e-5f);
        EXPECT_NEAR(v[i * 4 + 1].x, float(i) * 2 - h * w, 1e-5f);
        EXPECT_EQ(v[i * 4].u, 1.0f);
        EXPECT_EQ(v[i * 4 + 1].u, 0.0f);
        EXPECT_EQ(v[i * 4].v, float(i & 1));
    }
    BuildShotTubeVertices(s, SHOT_TUBE_ALONG, v, &triangles);
    EXPECT_NEAR(v[0].v, 0.05f, 1e-6f);
    EXPECT_NEAR(v[16].v, 4.0f / 6.0f + 0.05f, 1e-6f);
    // Turned a quarter about y, the tube's width lies along z.
    s->trail.angles[0] = V(0, 90, 0);
    BuildShotTubeVertices(s, SHOT_TUBE_ALTERNATE, v, &triangles);
    EXPECT_NEAR(std::fabs(v[0].z), h * 0.5f, 1e-5f);
    EXPECT_NEAR(v[0].x, 0.0f, 1e-5f);
    s->trail.count = 1;
    EXPECT_EQ(BuildShotTubeVertices(s, SHOT_TUBE_ALTERNATE, v, &triangles), 4u);
    EXPECT_EQ(triangles, 0u);
}

// A beam is stretched to its current length; one of no length covers nothing.
TEST_F(ShotPictures, BeamsStretchToTheirLength) {
    CShot* beam = Make(94);
    beam->position.Set(-20, 0, 0);
    beam->step = V(0, 0, 0);
    EXPECT_EQ(LitBy(beam), 0u);
    beam->step = V(40, 0, 0);
    EXPECT_GT(LitBy(beam), 0u);
}
