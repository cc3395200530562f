// The weapon trails and the afterimage as they are written into the shot system's shared
// buffers, and a trail behind a swinging weapon on the offscreen device.
#include "battle/shot_list.h"
#include "engine/graphics/render_state.h"
#include "fighter/chara_draw_vertices.h"
#include "fighter/player_chara.h"
#include "platform/gfx/gfx.h"
#include "tests/support/battle_view_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Each test hands known points or a posed weapon to a fighter and checks what its draw methods
// leave behind. The buffer tests first fill a shared shot buffer with NaN, then draw, count the
// draw calls and the vertices that now hold a number, and read the geometry back. The last test
// renders whole frames instead and counts their red pixels. All of them use the one fighter that
// SetUp places at the origin.
class TrailDraw : public BattleView {
  protected:
    CPlayerChara* f = nullptr;
    void SetUp() override {
        BattleView::SetUp();
        f = AddFighter(0, 0, 0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use f without
        // checking it.
        ASSERT_NE(f, nullptr);
    }
    // Marks every vertex of a shared buffer unwritten.
    static void Unwrite(CShotBuffer* b) {
        float* v = reinterpret_cast<float*>(b->data);
        // The size is in bytes, so a quarter of it is the number of floats.
        for (uint32_t i = 0; i < b->size / 4; ++i)
            v[i] = std::numeric_limits<float>::quiet_NaN();
    }
    static uint32_t Written(const CShotBuffer* b, uint32_t stride) {
        uint32_t n = 0;
        // Only the first float of each vertex is tested, so stride must be the exact vertex size;
        // otherwise the test lands in the middle of a vertex.
        for (uint32_t i = 0; i < b->size / stride; ++i)
            n += !std::isnan(*reinterpret_cast<const float*>(b->data + i * stride));
        return n;
    }
    uint32_t Draws(const std::function<void()>& draw) {
        // The device's count keeps running, so only the difference belongs to this draw.
        const uint32_t before = GfxGetDrawCallCount();
        draw();
        return GfxGetDrawCallCount() - before;
    }
};
} // namespace

TEST_F(TrailDraw, TrailVerticesFadeFromTheNewestPoint) {
    CkldVector3 first[25], second[25];
    for (int i = 0; i < 25; ++i) {
        first[i].Set(float(i), 1, 0);
        second[i].Set(float(i), -1, 0);
    }
    CShotBuffer* vb = GetShotRibbonVertexBuffer();
    ASSERT_NE(vb, nullptr);
    // Each point gives two vertices, one from each array: 20 points write 40. The row of 25 must
    // write 40 as well.
    const struct {
        const char* name;
        uint8_t count;
        uint32_t draws, points;
    } rows[] = {
        {"20 points", 20, 1, 20},
        {"a definition longer than the buffer keeps its newest 20", 25, 1, 20},
        {"two points", 2, 1, 2},
        {"one point draws nothing", 1, 0, 0},
    };
    for (const auto& row : rows) {
        Unwrite(vb);
        EXPECT_EQ(Draws([&] { f->DrawTrail(first, second, row.count); }), row.draws) << row.name;
        EXPECT_EQ(Written(vb, sizeof(CTrailVertex)), 2 * row.points) << row.name;
        const CTrailVertex* v = reinterpret_cast<const CTrailVertex*>(vb->data);
        for (uint32_t i = 0; i < row.points; ++i) {
            // Alpha falls by 12 a point over white: 255 at point 0, 243 at point 1.
            EXPECT_EQ(v[2 * i].colour, uint32_t(255 - 12 * i) << 24 | 0xFFFFFF) << row.name << " " << i;
            EXPECT_EQ(v[2 * i + 1].colour, v[2 * i].colour);
            // The divisor is the point count, not one less, so the last of 20 points has u 0.95
            // and never reaches 1.
            EXPECT_FLOAT_EQ(v[2 * i].u, float(i) / float(row.points));
            EXPECT_EQ(v[2 * i].v, 1.0f);
            EXPECT_EQ(v[2 * i + 1].v, 0.0f);
            EXPECT_EQ(v[2 * i].x, float(i));
            EXPECT_EQ(v[2 * i + 1].y, -1.0f);
        }
    }
    const CTrailVertex* v = reinterpret_cast<const CTrailVertex*>(vb->data);
    Unwrite(vb);
    f->DrawTrail(first, second, 20);
    // Vertex 38 is the first of point 19's pair: 255 - 12 * 19 = 27.
    EXPECT_EQ(v[38].colour >> 24, 27u) << "the oldest of 20";
}

TEST_F(TrailDraw, AfterimageRingsNarrowToThePoint) {
    CShotBuffer* vb = GetShotTubeVertexBuffer();
    ASSERT_NE(vb, nullptr);
    const CkldVector3* corners = GetShotTubeCorners();
    f->radius = 2;
    f->facing.Set(0, 90, 0);
    for (int i = 0; i < CHARA_AFTERIMAGE_POINTS; ++i)
        f->afterimagePoints[i].Set(0, 0, -3.0f * float(i)); // moving along +z
    for (uint8_t n : {18, 5, 1, 0}) {
        f->afterimageCount = n;
        Unwrite(vb);
        const uint32_t draws = Draws([&] { f->DrawAfterimage(); });
        EXPECT_EQ(draws, n >= 2 ? 1u : 0u) << int(n);
        EXPECT_EQ(Written(vb, sizeof(CTubeVertex)), n >= 2 ? 4u * n : 0u) << int(n);
        // Besides having no rings to check, a count of 1 would divide by zero below.
        if (n < 2) continue;
        const CTubeVertex* v = reinterpret_cast<const CTubeVertex*>(vb->data);
        for (uint32_t i = 0; i < n; ++i) {
            const CkldVector3& p = f->afterimagePoints[i];
            // With 5 points the radii are 2, 1.5, 1, 0.5 and 0.
            const float r = 2.0f * (1.0f - float(i) / float(n - 1));
            for (uint32_t k = 0; k < 4; ++k) {
                const CTubeVertex& t = v[4 * i + k];
                EXPECT_NEAR(std::hypot(t.x - p.x, t.y - p.y, t.z - p.z), r, 1e-4) << int(n) << " ring " << i;
                EXPECT_EQ(t.u, corners[k].x >= 0 ? 1.0f : 0.0f);
                // With 5 points v runs 0.03, 0.28, 0.53, 0.78, and the last, 1.03, is held at
                // 0.97.
                EXPECT_FLOAT_EQ(t.v, std::fmin(float(i) / float(n - 1) + 0.03f, 0.97f));
            }
        }
        // Ring 0 is turned by the fighter's facing: a quarter turn about y.
        CkldMatrix turn;
        turn.SetRotationXYAngles(0, 90);
        // This is an offset from the ring's centre; it compares directly with the vertex because
        // point 0 lies at the origin.
        const CkldVector3 want = (corners[0] * 2.0f).Transformed(turn);
        EXPECT_NEAR(v[0].x, want.x, 1e-4);
        EXPECT_NEAR(v[0].z, want.z, 1e-4);
    }
}

// A melee swing leaves a bright trail behind the weapon's blade; without the trail on, nothing.
TEST_F(TrailDraw, TrailBehindASwingingWeapon) {
    f->position.Set(0, -4, 0);
    // From above and in front: the level swing's fan faces the camera.
    LookAt(CkldVector3::Make(0, 12, -12), CkldVector3::Make(0, 2, 0));
    auto swingAndDraw = [&](uint8_t trailOn) {
        f->state = CHARA_MELEE;
        f->trailOn = trailOn;
        f->SetMotion(f->motionTable[51], 1, 1);
        for (int i = 0; i < 20; ++i) {
            f->AdvanceAnimation(1.0f);
            f->UpdatePose();
        }
        // Clearing to black just before the draw means that red pixels can come only from the
        // extras.
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // The cast to the base comes first, so that the integer holds the address of the CChara
        // part.
        DrawFighterExtras(reinterpret_cast<uintptr_t>(static_cast<CChara*>(f)));
        return ReadFrame();
    };
    const std::vector<uint32_t> lit = swingAndDraw(1);
    const int bright = Count(lit, 0, 0, 640, 480, [](uint32_t p) { return Red(p) > 60; });
    EXPECT_GT(bright, 100) << "the trail shows";
    // This must be asked before the second swing, which turns the trail off.
    EXPECT_TRUE(f->IsTrailShown());
    // The fan lies at the right arm: on the left of the picture, seen from in front.
    EXPECT_GT(Count(lit, 0, 0, 320, 480, [](uint32_t p) { return Red(p) > 60; }), bright * 3 / 4);
    // The same swing without the trail must give no red at all, which ties the bright pixels above
    // to the trail.
    const std::vector<uint32_t> dark = swingAndDraw(0);
    EXPECT_EQ(Count(dark, 0, 0, 640, 480, [](uint32_t p) { return Red(p) > 60; }), 0);
}
