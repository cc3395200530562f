// The shot list's set-up and release, the shared tube and ribbon buffers, serials, creation
// and its refusals, aiming, the update walk and what the peers are told.
#include "battle/shot_list.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"
#include "tests/support/shot_kit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {
// Checks the shot list through its public calls, and for everything here that list, its buffers
// and the serial counter are state shared by the whole program. The first tests only set the list
// up and release it, reading the buffers back as raw bytes, which is why an index count is the
// byte size halved. The later ones run on the shot kit's fixture, create shots through CreateShot
// or the kit's Make, and then read the list, the fighters' slots or the recorded messages. Since
// one set-up serves the whole list, each test must begin from a fresh one and leave nothing live
// behind.
std::vector<uint16_t> IndicesOf(const CShotBuffer* b) {
    const uint16_t* p = reinterpret_cast<const uint16_t*>(b->data);
    return std::vector<uint16_t>(p, p + b->size / 2);
}

class ShotListTest : public ::testing::Test {
  protected:
    // A fatal failure here skips the test body, so no test reads a list that was not set up.
    // TearDown still runs then, which is fine because releasing such a list does nothing.
    void SetUp() override { ASSERT_EQ(InitShots(), 1); }
    void TearDown() override { ReleaseShots(); }
};

TEST_F(ShotListTest, StartsEmptyWithBuffersOfTheirSizesAndFormats) {
    CShot* head = GetShotListHead();
    CShot* tail = GetShotListTail();
    ASSERT_NE(head, nullptr);
    ASSERT_NE(tail, nullptr);
    // Head and tail are nodes of their own and never null while the list is set up, so an empty
    // list is the two linked to each other, and linking or unlinking a shot needs no special case
    // at the ends.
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
    // Sizes are in bytes. A tube vertex takes 12 for its position and 8 for its texture pair, so
    // 80 vertices give 1600; a ribbon vertex adds 4 for its colour, so 40 give 960. The 16-bit
    // indices cover 19 segments: 19 * 24 * 2 = 912 for the tube and 19 * 12 * 2 = 456 for the
    // ribbon.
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
    // Each ring has four vertices, and a segment joins ring n to ring n + 1 with two separate
    // strips, one on corners 0 and 1 and one on corners 2 and 3. A strip takes two triangles for
    // each side, so a segment has 24 indices.
    const std::vector<uint16_t> tubeFirst = {0, 4, 1, 4, 5, 1, 0, 1, 4, 4, 1, 5,
                                             2, 6, 3, 6, 7, 3, 2, 3, 6, 6, 3, 7};
    // Segment 18 starts at vertex 18 * 4 = 72 and ends at 79, the last one in the buffer.
    const std::vector<uint16_t> tubeLast = {72, 76, 73, 76, 77, 73, 72, 73, 76, 76, 73, 77,
                                            74, 78, 75, 78, 79, 75, 74, 75, 78, 78, 75, 79};
    EXPECT_EQ(std::vector<uint16_t>(tube.begin(), tube.begin() + 24), tubeFirst);
    EXPECT_EQ(std::vector<uint16_t>(tube.end() - 24, tube.end()), tubeLast);
    const std::vector<uint16_t> ribbon = IndicesOf(GetShotRibbonIndexBuffer());
    // The ribbon has two vertices to a cross-section, so it needs a single strip and 12 indices a
    // segment; the last segment starts at 18 * 2 = 36.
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
        // The corners are stored in drawing order, unsorted, because the order is what tells one
        // side of a triangle from the other.
        std::set<std::array<uint16_t, 3>> triangles;
        std::set<uint16_t> used(r.indices.begin(), r.indices.end());
        for (size_t i = 0; i < r.indices.size(); i += 3)
            triangles.insert({r.indices[i], r.indices[i + 1], r.indices[i + 2]});
        for (const auto& t : triangles) {
            // Swapping two corners turns a triangle round, and the three possible swaps are the
            // three starting corners of the same reversed triangle. For 0, 4, 1 they are 0, 1, 4
            // then 1, 4, 0 then 4, 0, 1, so the match does not depend on which corner comes first.
            std::array<uint16_t, 3> reversed[3] = {
                {t[0], t[2], t[1]}, {t[2], t[1], t[0]}, {t[1], t[0], t[2]}};
            bool found = false;
            for (const auto& rt : reversed)
                found = found || triangles.count(rt);
            EXPECT_TRUE(found) << t[0] << " " << t[1] << " " << t[2];
        }
        // As many distinct indices as vertices, with the highest at the last vertex, together
        // prove that the indices run from 0 without a gap.
        EXPECT_EQ(used.size(), r.vertices);
        EXPECT_EQ(*used.rbegin(), r.vertices - 1);
    }
}

TEST_F(ShotListTest, TubeCornersAreOppositePairsOfUnitDirections) {
    const CkldVector3* c = GetShotTubeCorners();
    const float h = std::sqrt(0.5f);
    // Corners 0 and 1 face each other, as do 2 and 3, matching the pairs that the tube indices
    // join, so the two strips cross at right angles. Reordering the corners without the indices
    // would break that.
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
        // The new shot takes its links first, and the tail's own link changes last, because the
        // line before still reaches the old last shot through it.
        s->prev = tail->prev;
        s->next = tail;
        tail->prev->next = s;
        tail->prev = s;
    }
    tail->prev->trail.count = 3;
    // The test hands the two shots and this block over to the list and frees none of them itself.
    tail->prev->trail.points = static_cast<CkldVector3*>(calloc(3, sizeof(CkldVector3)));
    // Any value but 0 would do here; it makes the reset visible.
    ShotSerialCounter = 17;
    ClearShots();
    // Clearing keeps the two end nodes, so a tail pointer taken earlier still holds; only a
    // release drops them.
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

namespace {
using ShotLife = ShotTest;

// Automatic serials run 0 to 32766 and start again; an explicit serial, a refused type, a
// value that is not finite and a full list leave the counter alone.
TEST_F(ShotLife, SerialsCountOnlyAutomaticCreations) {
    const CkldVector3 at = V(0, 0, 0), dir = V(0, 0, -1);
    // The serial 0xFFFF asks for an automatic one. Each shot is destroyed at once, so that the
    // limit on live shots does not stop the count before it comes round.
    for (uint32_t i = 0; i < 32767; ++i) {
        CShot* s = CreateShot(&at, &dir, 0, 0, nullptr, nullptr, 0xFFFF);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->GetSerial(), i);
        s->Destroy();
    }
    EXPECT_EQ(ShotSerialCounter, 0);
    EXPECT_EQ(Make(0, at, dir)->GetSerial(), 0);
    EXPECT_EQ(ShotSerialCounter, 1);

    const float nan = std::nanf("");
    const CkldVector3 bad = V(nan, 0, 0);
    // The counter stands at 1 before every row. The refused rows ask for an automatic serial, so a
    // refusal that used one up would show as 2.
    struct Row {
        const char* name;
        const CkldVector3* position;
        const CkldVector3* direction;
        float value;
        uint8_t type;
        uint16_t serial;
        bool made;
    } rows[] = {
        {"explicit serial equal to the counter", &at, &dir, 0, 0, 1, true},
        {"explicit serial far off", &at, &dir, 0, 0, 30000, true},
        {"type 149", &at, &dir, 0, 149, 0xFFFF, false},
        {"type 255", &at, &dir, 0, 255, 0xFFFF, false},
        {"position not finite", &bad, &dir, 0, 0, 0xFFFF, false},
        {"direction not finite", &at, &bad, 0, 0, 0xFFFF, false},
        {"value not finite", &at, &dir, std::numeric_limits<float>::infinity(), 4, 0xFFFF, false},
    };
    for (const Row& r : rows) {
        CShot* s = CreateShot(r.position, r.direction, r.value, r.type, nullptr, nullptr, r.serial);
        EXPECT_EQ(s != nullptr, r.made) << r.name;
        if (s) {
            EXPECT_EQ(s->GetSerial(), r.serial) << r.name;
        }
        EXPECT_EQ(ShotSerialCounter, 1) << r.name;
    }
    // The list holds its limit and no more.
    while (GetLiveShotCount() < SHOT_LIVE_LIMIT)
        ASSERT_NE(Make(0, at, dir), nullptr);
    // The limit counts live shots, including those the rows above left behind, and a full list
    // answers null. After the clearing below there is room again.
    EXPECT_EQ(Make(0, at, dir), nullptr);
    EXPECT_EQ(GetLiveShotCount(), uint32_t(SHOT_LIVE_LIMIT));
    ClearShots();
    EXPECT_EQ(GetLiveShotCount(), 0u);
    EXPECT_EQ(ShotSerialCounter, 0);
    EXPECT_NE(Make(0, at, dir), nullptr);
}

TEST_F(ShotLife, FindsTheFirstShotOfASerialInCreationOrder) {
    const CkldVector3 at = V(0, 0, 0), dir = V(0, 0, -1);
    // An explicit serial is not checked against those in use, so two live shots may share one, and
    // the second is found only once the first is gone.
    CShot* a = CreateShot(&at, &dir, 0, 2, nullptr, nullptr, 7);
    CShot* b = CreateShot(&at, &dir, 0, 3, nullptr, nullptr, 7);
    CShot* c = Make(2, at, dir);
    EXPECT_EQ(LiveShots(), (std::vector<CShot*>{a, b, c}));
    EXPECT_EQ(FindShotBySerial(7), a);
    EXPECT_EQ(FindShotBySerial(c->GetSerial()), c);
    EXPECT_EQ(FindShotBySerial(8), nullptr);
    a->Destroy();
    EXPECT_EQ(FindShotBySerial(7), b);
    ReleaseShots();
    EXPECT_EQ(FindShotBySerial(7), nullptr);
    // Without a list, creation answers null just as the search does.
    EXPECT_EQ(CreateShot(&at, &dir, 0, 2, nullptr, nullptr, 0xFFFF), nullptr);
}

// Aimed shots: no direction and no target stays zero; a target gives the unit vector to its
// body sphere turned by the three scatter draws (the first about z, the last about x).
TEST_F(ShotLife, AimingScattersTowardTheTargetsBodySphere) {
    CChara* target = FighterAt(0, 0, -100, 1);
    CShot* plain = CreateShot(nullptr, nullptr, 0, 2, nullptr, nullptr, 0xFFFF);
    EXPECT_EQ(plain->direction.LengthSq(), 0.0f);
    EXPECT_EQ(plain->position.LengthSq(), 0.0f);

    for (uint32_t seed : {1u, 2u, 99u}) {
        // The same seed is set twice: once to draw the angles here and once for the creation to
        // draw them again. Any further draw before the scatter, or another order, would change the
        // expected direction.
        SysSrand(seed);
        // The remainder runs from 0 to 14, so an angle lies between -7.5 and 6.5 degrees in whole
        // steps, and the range is not centred on zero.
        const float z = float(SysRand() % 15) - 7.5f, y = float(SysRand() % 15) - 7.5f,
                    x = float(SysRand() % 15) - 7.5f;
        for (float a : {x, y, z}) {
            EXPECT_GE(a, -7.5f);
            EXPECT_LE(a, 6.5f);
            EXPECT_EQ(a + 7.5f, std::floor(a + 7.5f));
        }
        CkldMatrix m;
        m.SetRotationAngles(x, y, z);
        // The body sphere's centre lies 4 above the fighter's position. A rotation keeps the
        // length, so the turned vector is still a unit vector.
        const CkldVector3 expected = V(0, 4, -100).Normalized().Transformed(m);
        SysSrand(seed);
        CShot* s = Make(2, V(0, 0, 0), nullptr, 0, nullptr, target);
        EXPECT_NEAR(s->direction.x, expected.x, 1e-6f) << seed;
        EXPECT_NEAR(s->direction.y, expected.y, 1e-6f) << seed;
        EXPECT_NEAR(s->direction.z, expected.z, 1e-6f) << seed;
        EXPECT_NEAR(s->direction.Length(), 1.0f, 1e-5f) << seed;
        EXPECT_EQ(s->GetTarget(), target);
    }
}

// Shots that end in the walk are gone at once, the others are all updated; an ended shot
// leaves its owner's and its target's lists.
TEST_F(ShotLife, UpdateWalksPastShotsThatEndAndTheirFightersForgetThem) {
    CChara* owner = FighterAt(0, 0, 0, 0);
    CChara* target = FighterAt(0, 0, -300, 1);
    std::vector<CShot*> shots;
    for (int i = 0; i < 6; ++i)
        shots.push_back(Make(2, V(float(i), 0, 0), V(0, 0, -1), 0, owner, target));
    // One shot fills two slots of its owner and one of its target, so stopping at the first match
    // would leave a stale pointer. Slot 3 holds a survivor and must stay.
    owner->shots[0] = shots[1];
    owner->shots[5] = shots[1];
    target->shots[2] = shots[1];
    owner->shots[3] = shots[2];
    // These cover the first shot, two in a row, one between survivors and the last, the places
    // where a walk could lose its next link.
    for (int i : {0, 1, 3, 5})
        shots[i]->Kill();
    UpdateShots();
    EXPECT_EQ(LiveShots(), (std::vector<CShot*>{shots[2], shots[4]}));
    EXPECT_EQ(owner->shots[0], nullptr);
    EXPECT_EQ(owner->shots[5], nullptr);
    EXPECT_EQ(target->shots[2], nullptr);
    EXPECT_EQ(owner->shots[3], shots[2]);
    for (CShot* s : LiveShots())
        EXPECT_GT(s->step.Length(), 0.0f);
}

// The host tells its peers of every creation with the serial and of every end.
TEST_F(ShotLife, CreationsAndEndsAreSentWithTheirSerials) {
    CChara* owner = FighterAt(0, 0, 0, 2);
    CShot* a = Make(2, V(1, 2, 3), V(0, 0, -1), 0.5f, owner);
    CShot* b = Make(0, V(0, 0, 0), V(1, 0, 0));
    ASSERT_EQ(sent.Count(SENT_SHOT_CREATE), 2u);
    const SentEvent first = sent.Of(SENT_SHOT_CREATE)[0];
    EXPECT_EQ(first.id, a->GetSerial());
    EXPECT_EQ(first.codes[0], 2);
    EXPECT_EQ(first.fighter, 2);
    EXPECT_FLOAT_EQ(first.value, 0.5f);
    EXPECT_FLOAT_EQ(first.position.z, 3.0f);
    b->Destroy();
    ClearShots();
    const std::vector<SentEvent> ends = sent.Of(SENT_SHOT_DESTROY);
    ASSERT_EQ(ends.size(), 2u);
    // The second shot, serial 1, was destroyed singly and the first went with the clearing, so the
    // ends arrive in that order and both ways are reported.
    EXPECT_EQ(ends[0].id, 1);
    EXPECT_EQ(ends[1].id, 0);
}
} // namespace
