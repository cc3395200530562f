// The HUD's shot marks: which view edges a threat lies beyond, where each edge's mark sits and
// how it flashes, which shots and bits count as threats, and the radar dots of markers.
#include "battle/shot_effects.h"
#include "battle/shot_list.h"
#include "battle/shot_marks.h"
#include "fighter/battle_camera.h"
#include "fighter/chara.h"
#include "tests/support/shot_kit.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::string Sides(const uint32_t* s) {
    std::string out;
    const char* names[4] = {"left ", "right ", "top ", "bottom "};
    for (int k = 0; k < 4; ++k)
        if (s[k]) out += names[k];
    return out;
}
} // namespace

TEST(ShotMarks, SideRule) {
    struct Row {
        CkldVector3 v;
        const char* sides;
    } rows[] = {
        {V(0, 0, 1), "bottom "},
        {V(0, 0, -1), "top "},
        {V(-1, 0, 0), "left top "},
        {V(1, 0, 0.2f), "right bottom "},
        {V(0, 0.7f, 0.5f), "top bottom "},
        {V(0, -0.7f, -0.5f), "top bottom "},
        {V(0.6f, 0, 0.1f), ""},
        {V(0.5f, 0.3f, 140), "bottom "},
    };
    for (const Row& r : rows) {
        uint32_t s[4] = {};
        MarkThreatSides(r.v, s);
        EXPECT_EQ(Sides(s), r.sides) << r.v.x << " " << r.v.y << " " << r.v.z;
    }
}

TEST(ShotMarks, PlacesAndFlashes) {
    struct Row {
        int32_t rect[4];
        uint32_t side;
        float x, y;
    } rows[] = {
        {{0, 0, 640, 480}, THREAT_LEFT, 8, 216},       {{0, 0, 640, 480}, THREAT_RIGHT, 568, 216},
        {{0, 0, 640, 480}, THREAT_TOP, 288, 8},        {{0, 0, 640, 480}, THREAT_BOTTOM, 288, 400},
        {{0, 240, 640, 480}, THREAT_LEFT, 8, 96},      {{0, 240, 640, 480}, THREAT_TOP, 288, 248},
        {{0, 240, 640, 480}, THREAT_BOTTOM, 288, 400},
    };
    for (const Row& r : rows) {
        float x, y;
        GetThreatMarkPosition(r.side, r.rect, &x, &y);
        EXPECT_EQ(x, r.x) << r.side << " " << r.rect[1];
        EXPECT_EQ(y, r.y) << r.side << " " << r.rect[1];
    }
    struct Flash {
        uint16_t clock;
        int32_t left; // left edge of the left mark's picture
    } flashes[] = {{0, 120}, {100, 120}, {101, 448}, {150, 448}, {199, 448}, {200, 120}, {65535, 448}};
    for (const Flash& f : flashes)
        EXPECT_EQ(GetThreatMarkRect(THREAT_LEFT, f.clock).left, f.left) << f.clock;
    EXPECT_EQ(GetThreatMarkRect(THREAT_BOTTOM, 150).top, 360);
}

TEST(ShotMarks, RadarDotsWithin800) {
    float x = 0, y = 0;
    EXPECT_EQ(GetMarkerDotOffset(V(100, 50, 200), V(0, 0, 0), 1.0f, &x, &y), 1u);
    EXPECT_FLOAT_EQ(x, -100 * 0.0625f);
    EXPECT_FLOAT_EQ(y, 200 * 0.0625f);
    EXPECT_EQ(GetMarkerDotOffset(V(799, 900, 0), V(0, 0, 0), 0.7f, &x, &y), 1u);
    EXPECT_FLOAT_EQ(x, -799 * 0.7f * 0.0625f);
    EXPECT_EQ(GetMarkerDotOffset(V(800, 0, 0), V(0, 0, 0), 1.0f, &x, &y), 0u);
    EXPECT_EQ(GetMarkerDotOffset(V(0, 0, -800), V(0, 0, 0), 1.0f, &x, &y), 0u);
}

namespace {
struct Threats : ShotTest {
    CChara* viewer = nullptr;
    CChara* foe = nullptr;
    CBattleCamera view{};
    void SetUp() override {
        ShotTest::SetUp();
        viewer = FighterAt(0, 0, 0, 0, 0);
        foe = FighterAt(0, 0, -300, 1, 1);
    }
    std::string Marks(CShot* s) {
        uint32_t sides[4] = {};
        s->MarkThreat(&view, viewer, sides);
        return Sides(sides);
    }
};
} // namespace

// A threat is another's shot within 200 units, heading at the fighter and not yet at it, whose
// whole remaining flight reaches it; the mark shows where it comes from in the view.
TEST_F(Threats, OnlyShotsAboutToReachTheFighterMark) {
    struct Row {
        const char* name;
        uint8_t type;
        CkldVector3 from, dir;
        bool own;
        float lifetime; // < 0: the row's own
        const char* marks;
    } rows[] = {
        {"from the viewer's left", 0, V(100, 4, 0), V(-1, 0, 0), false, -1, "left top "},
        {"from in front", 0, V(0, 4, -100), V(0, 0, 1), false, -1, "top "},
        {"from behind", 0, V(0, 4, 100), V(0, 0, -1), false, -1, "bottom "},
        {"moving away", 0, V(100, 4, 0), V(1, 0, 0), false, -1, ""},
        {"too far", 0, V(201, 4, 0), V(-1, 0, 0), false, -1, ""},
        {"already there", 0, V(7, 4, 0), V(-1, 0, 0), false, -1, ""},
        {"its own shot", 0, V(100, 4, 0), V(-1, 0, 0), true, -1, ""},
        {"falls short of it", 0, V(100, 4, 0), V(-1, 0, 0), false, 0.4f, ""},
        {"a marker", 144, V(100, 4, 0), V(-1, 0, 0), false, -1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CShot* s = Make(r.type, r.from, r.dir, 0, r.own ? viewer : foe);
        if (r.lifetime >= 0) s->param.lifetime = r.lifetime;
        EXPECT_EQ(Marks(s), r.marks);
        s->Destroy();
    }
    // The marks turn with the view's heading: a quarter turn brings the shot from the left round behind.
    view.angles.y = 90;
    CShot* s = Make(0, V(100, 4, 0), V(-1, 0, 0), 0, foe);
    EXPECT_EQ(Marks(s), "bottom ");
}
