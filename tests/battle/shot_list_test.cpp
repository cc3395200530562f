// The shot list's set-up and release and the shared tube and ribbon buffers.
#include "battle/shot_list.h"
#include "platform/gfx.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {
std::vector<uint16_t> IndicesOf(const CShotBuffer* b) {
    const uint16_t* p = reinterpret_cast<const uint16_t*>(b->data);
    return std::vector<uint16_t>(p, p + b->size / 2);
}

class ShotListTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(InitShots(), 1); }
    void TearDown() override { ReleaseShots(); }
};

TEST_F(ShotListTest, StartsEmptyWithBuffersOfTheirSizesAndFormats) {
    CShot* head = GetShotListHead();
    CShot* tail = GetShotListTail();
    ASSERT_NE(head, nullptr);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(head->next, tail);
    EXPECT_EQ(tail->prev, head);
    EXPECT_EQ(head->prev, nullptr);
    EXPECT_EQ(tail->next, nullptr);
    EXPECT_EQ(head->alpha, 255);

    struct Row {
        const char* name;
        const CShotBuffer* buffer;
        uint32_t format, size;
    };
    const Row rows[] = {
        {"tube vertices", GetShotTubeVertexBuffer(), GFXFVF_XYZ | GFXFVF_TEX1, 1600},
        {"tube indices", GetShotTubeIndexBuffer(), 0, 912},
        {"ribbon vertices", GetShotRibbonVertexBuffer(), GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1, 960},
        {"ribbon indices", GetShotRibbonIndexBuffer(), 0, 456},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.buffer, nullptr);
        EXPECT_EQ(r.buffer->format, r.format);
        EXPECT_EQ(r.buffer->size, r.size);
        ASSERT_NE(r.buffer->data, nullptr);
    }
}

TEST_F(ShotListTest, IndexPatternsJoinEachSegmentTwoSided) {
    // The first segments as written out, and the last tube segment.
    const std::vector<uint16_t> tube = IndicesOf(GetShotTubeIndexBuffer());
    const std::vector<uint16_t> tubeFirst = {0, 4, 1, 4, 5, 1, 0, 1, 4, 4, 1, 5,
                                             2, 6, 3, 6, 7, 3, 2, 3, 6, 6, 3, 7};
    const std::vector<uint16_t> tubeLast = {72, 76, 73, 76, 77, 73, 72, 73, 76, 76, 73, 77,
                                            74, 78, 75, 78, 79, 75, 74, 75, 78, 78, 75, 79};
    EXPECT_EQ(std::vector<uint16_t>(tube.begin(), tube.begin() + 24), tubeFirst);
    EXPECT_EQ(std::vector<uint16_t>(tube.end() - 24, tube.end()), tubeLast);
    const std::vector<uint16_t> ribbon = IndicesOf(GetShotRibbonIndexBuffer());
    const std::vector<uint16_t> ribbonFirst = {0, 2, 1, 2, 3, 1, 0, 1, 2, 2, 1, 3};
    const std::vector<uint16_t> ribbonLast = {36, 38, 37, 38, 39, 37, 36, 37, 38, 38, 37, 39};
    EXPECT_EQ(std::vector<uint16_t>(ribbon.begin(), ribbon.begin() + 12), ribbonFirst);
    EXPECT_EQ(std::vector<uint16_t>(ribbon.end() - 12, ribbon.end()), ribbonLast);

    // Every triangle is also drawn the other way round, and every vertex is used.
    struct Row {
        const char* name;
        std::vector<uint16_t> indices;
        uint32_t vertices;
    };
    const Row rows[] = {{"tube", tube, SHOT_TUBE_VERTICES}, {"ribbon", ribbon, SHOT_RIBBON_VERTICES}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.indices.size() % 3, 0u);
        std::set<std::array<uint16_t, 3>> triangles;
        std::set<uint16_t> used(r.indices.begin(), r.indices.end());
        for (size_t i = 0; i < r.indices.size(); i += 3)
            triangles.insert({r.indices[i], r.indices[i + 1], r.indices[i + 2]});
        for (const auto& t : triangles) {
            std::array<uint16_t, 3> reversed[3] = {
                {t[0], t[2], t[1]}, {t[2], t[1], t[0]}, {t[1], t[0], t[2]}};
            bool found = false;
            for (const auto& rt : reversed)
                found = found || triangles.count(rt);
            EXPECT_TRUE(found) << t[0] << " " << t[1] << " " << t[2];
        }
        EXPECT_EQ(used.size(), r.vertices);
        EXPECT_EQ(*used.rbegin(), r.vertices - 1);
    }
}

TEST_F(ShotListTest, TubeCornersAreOppositePairsOfUnitDirections) {
    const CkldVector3* c = GetShotTubeCorners();
    const float h = std::sqrt(0.5f);
    const float expected[4][2] = {{h, h}, {-h, -h}, {-h, h}, {h, -h}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, expected[i][0], 1e-6f) << i;
        EXPECT_NEAR(c[i].y, expected[i][1], 1e-6f) << i;
        EXPECT_EQ(c[i].z, 0.0f) << i;
    }
}

TEST(ShotListLifeTest, ReleaseDestroysLiveShotsAndClearsEverything) {
    ASSERT_EQ(InitShots(), 1);
    // Two shots linked before the tail, one with a trail of its own.
    CShot* tail = GetShotListTail();
    for (int i = 0; i < 2; ++i) {
        CShot* s = new CShot();
        s->prev = tail->prev;
        s->next = tail;
        tail->prev->next = s;
        tail->prev = s;
    }
    tail->prev->trail.count = 3;
    tail->prev->trail.points = static_cast<CkldVector3*>(calloc(3, sizeof(CkldVector3)));
    ShotSerialCounter = 17;
    ClearShots();
    EXPECT_EQ(GetShotListHead()->next, tail);
    EXPECT_EQ(tail->prev, GetShotListHead());
    EXPECT_EQ(ShotSerialCounter, 0);

    ReleaseShots();
    EXPECT_EQ(GetShotListHead(), nullptr);
    EXPECT_EQ(GetShotListTail(), nullptr);
    EXPECT_EQ(GetShotTubeVertexBuffer(), nullptr);
    EXPECT_EQ(GetShotTubeIndexBuffer(), nullptr);
    EXPECT_EQ(GetShotRibbonVertexBuffer(), nullptr);
    EXPECT_EQ(GetShotRibbonIndexBuffer(), nullptr);
    // Clearing or releasing a list that is not set up does nothing.
    ClearShots();
    ReleaseShots();
}
} // namespace
