// A fighter's state and delta records: their bytes, the delta's watched values, a copy that
// follows its host fighter, and damaged records from a peer refused whole.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Puts two little-endian bytes back together. The sum goes through uint16_t first, so a set top
// bit comes back as a negative number: 0x85 0xFF reads as -123.
int16_t I16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// Rebuilds a little-endian float from its bit pattern. Each byte is widened to uint32_t before its
// shift, because a promoted int shifted by 24 would run into the sign bit for bytes of 128 and up.
float F32(const uint8_t* p) {
    uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// The inverse of F32. It stores the bits rather than a converted number, so NaN and infinity reach
// the record unchanged.
void PutF32(uint8_t* p, float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

struct NetState : ::testing::Test {
    FighterKit kit;
    void SetUp() override { ASSERT_TRUE(kit.Load(FighterKit::Chara())); }
    // Packs the state record alone: with a null delta, no change detection takes part. The record
    // starts zeroed, so nothing left from an earlier pack can satisfy a check.
    tag_KLDCHARANETSTATE Pack(CChara* f) {
        tag_KLDCHARANETSTATE s{};
        f->PackNetState(&s, nullptr, nullptr, nullptr, nullptr, 0);
        return s;
    }
};
} // namespace

// Each row packs one fighter, checks the raw bytes, then applies the record to a second fighter to
// see what survives the rounding. MP is scaled by 2.55 and cut to a byte: 37.5 gives 95.625,
// stored as 95, and comes back as about 37.25. Angles are kept in tenths, cut toward zero, so
// -12.34 becomes -123.
TEST_F(NetState, StateRecordBytes) {
    const struct {
        const char* row;
        float mp, pitch, yaw;
        uint8_t mpByte;
        // The expected angles fit a remainder of 720 degrees that keeps its sign: 3300 leaves 420,
        // stored as 4200, and -7205 leaves -5, stored as -50. In tenths, 3300 would be 33000, more
        // than an int16_t holds.
        int16_t pitchTenths, yawTenths;
        float mpBack, pitchBack;
    } rows[] = {
        {"full", 100, 0, 359.95f, 255, 0, 3599, 100, 0},
        {"part", 37.5f, -12.34f, 720.5f, 95, -123, 5, 95 / 2.55f, -12.3f},
        {"past the 16-bit range", 150, 3300, 4000.5f, 255, 4200, 4005, 100, 420},
        {"below", -3, -7205, -360, 0, -50, -3600, 0, -5},
    };
    for (const auto& r : rows) {
        CChara* f = kit.Fighter();
        f->mp = r.mp;
        f->facing.Set(r.pitch, r.yaw, 0);
        const tag_KLDCHARANETSTATE s = Pack(f);
        EXPECT_EQ(s.bytes[0], r.mpByte) << r.row;
        EXPECT_EQ(I16(s.bytes + 15), r.pitchTenths) << r.row;
        EXPECT_EQ(I16(s.bytes + 17), r.yawTenths) << r.row;
        CChara* copy = kit.Fighter();
        ASSERT_EQ(copy->ApplyNetState(&s, nullptr), 1u) << r.row;
        EXPECT_NEAR(copy->mp, r.mpBack, 1e-4) << r.row;
        EXPECT_NEAR(copy->facing.x, r.pitchBack, 1e-4) << r.row;
    }
}

// Both target references share byte 19, a nibble each, and the byte is 0xFF while neither is set.
// The receiver turns them back into pointers through the fighter table it is given, so the table
// must be in the same index order on both sides.
TEST_F(NetState, TargetsByteByFighterIndex) {
    CChara* fighters[4];
    for (uint32_t i = 0; i < 4; ++i)
        fighters[i] = kit.Fighter(1u << i);
    CChara* f = fighters[1];
    EXPECT_EQ(Pack(f).bytes[19], 0xFF);
    f->target = fighters[2];
    f->nearTarget = fighters[0];
    tag_KLDCHARANETSTATE s = Pack(f);
    EXPECT_EQ(s.bytes[19], 0x12);
    CChara* copy = kit.Fighter(1u << 1);
    ASSERT_EQ(copy->ApplyNetState(&s, fighters), 1u);
    EXPECT_EQ(copy->GetTarget(), fighters[2]);
    EXPECT_EQ(copy->nearTarget.Get(), fighters[0]);
    // Nibbles outside the four fighters name nobody.
    s.bytes[19] = 0x5A;
    // The record is still accepted here, unlike one with a bad motion or position. The two
    // references set by the previous record are cleared rather than kept.
    ASSERT_EQ(copy->ApplyNetState(&s, fighters), 1u);
    EXPECT_EQ(copy->GetTarget(), nullptr);
    EXPECT_EQ(copy->nearTarget.Get(), nullptr);
}

// Motion time travels as a full float and comes back exactly, and the motion clock is set to the
// same value. The skill meter is a byte: 0.5 x 255 is cut to 127, hence the tolerance, while a
// full gauge maps to 255 and returns as exactly 1.
TEST_F(NetState, CopyTakesPlaceMotionAndTimeAtOnce) {
    CChara* f = kit.Fighter();
    f->position.Set(12.5f, -3, 40);
    f->SetMotion(5, 1, 1);
    f->motionTime = 1.75f;
    f->skillMeter = 0.5f;
    f->escapeGauge = 1;
    const tag_KLDCHARANETSTATE s = Pack(f);
    EXPECT_EQ(F32(s.bytes + 3), 12.5f);
    EXPECT_EQ(s.bytes[20], 5);
    CChara* copy = kit.Fighter();
    ASSERT_EQ(copy->ApplyNetState(&s, nullptr), 1u);
    EXPECT_EQ(copy->position.x, 12.5f);
    EXPECT_EQ(copy->position.z, 40.0f);
    EXPECT_EQ(copy->motion, 5);
    EXPECT_EQ(copy->motionTime, 1.75f);
    EXPECT_EQ(copy->motionClock, 1.75f);
    EXPECT_NEAR(copy->skillMeter, 127 / 255.0f, 1e-6);
    EXPECT_EQ(copy->escapeGauge, 1.0f);
}

// The caller's delta record doubles as the memory of what was last sent. Packing compares against
// it, returns 1 and rewrites it on a watched change, and otherwise returns 0 and leaves its bytes
// alone, so the same record has to be passed every time.
TEST_F(NetState, DeltaOnlyWhenAWatchedValueChanged) {
    CChara* f = kit.Fighter(1u << 3);
    f->hp = 432.19f;
    f->burstGauge = 99.99f;
    f->state = CHARA_GUARD;
    f->alpha = 0.5f;
    f->swingValue = 45.25f;
    f->barrierOffset.y = 3.5f;
    f->displayTime = 4.26f;
    f->skillTimedFlag = 1;
    tag_KLDCHARANETSTATE s{};
    tag_KLDCHARANETDELTA d{};
    ASSERT_EQ(f->PackNetState(&s, &d, nullptr, nullptr, nullptr, 0), 1u);
    EXPECT_EQ(d.bytes[0], 3);
    // Scaled values are cut, not rounded: 432.19 x 10 gives 4321, and 99.99 x 2.55 gives 254 in
    // byte 6. Barrier height is kept in hundredths, so 3.5 becomes 350.
    EXPECT_EQ(I16(d.bytes + 1), 4321);
    EXPECT_EQ(d.bytes[6], 254);
    EXPECT_EQ(d.bytes[9], CHARA_GUARD);
    EXPECT_EQ(d.bytes[13], 1);
    EXPECT_EQ(d.bytes[14], 127);
    EXPECT_EQ(I16(d.bytes + 15), 452);
    EXPECT_EQ(I16(d.bytes + 17), 350);
    EXPECT_EQ(d.bytes[20], 42);
    // Gauges, barrier height and display time are written but not watched.
    const tag_KLDCHARANETDELTA before = d;
    f->skillGauges[0] = 0.5f;
    f->barrierOffset.y = 9;
    f->displayTime = 1;
    f->burstGauge = 100;
    EXPECT_EQ(f->PackNetState(&s, &d, nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(memcmp(&before, &d, sizeof d), 0);
    // The hit count is watched, so this change sends the whole record, and the gauge changes held
    // back above go out with it.
    f->hitCount = 2;
    EXPECT_EQ(f->PackNetState(&s, &d, nullptr, nullptr, nullptr, 0), 1u);
    EXPECT_EQ(d.bytes[6], 255);
    EXPECT_EQ(d.bytes[3], 127);
    // HP past the 16-bit range is held at its end.
    f->hp = 5000;
    // 5000 x 10 would be 50000, which wraps to a negative HP in 16 bits if it is not clamped.
    f->PackNetState(&s, &d, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(I16(d.bytes + 1), 32767);
}

TEST_F(NetState, DeltaStateChangesGiveShortInvincibility) {
    const struct {
        uint8_t from, to;
        float invincible;
    } rows[] = {{CHARA_BLOWN_AWAY, CHARA_FREE, 0.7f}, {CHARA_HIT_STUN, CHARA_BLOWN_AWAY, 0},
                {CHARA_HIT_STUN, CHARA_FREE, 0.3f},   {CHARA_MAGIC_BURST, CHARA_FREE, 0.4f},
                {CHARA_ESCAPE, CHARA_SHOT, 0.4f},     {CHARA_ESCAPE, CHARA_ESCAPE, 0},
                {CHARA_FREE, CHARA_SHOT, 0}};
    for (const auto& r : rows) {
        CChara* host = kit.Fighter();
        host->state = r.to;
        tag_KLDCHARANETSTATE s{};
        tag_KLDCHARANETDELTA d{};
        // Packing writes the delta only on a difference. This value matches none of the states in
        // the rows, so the state byte is sure to differ.
        d.bytes[9] = 0xEE; // something differs
        host->PackNetState(&s, &d, nullptr, nullptr, nullptr, 0);
        CChara* copy = kit.Fighter();
        copy->state = r.from;
        copy->expression[0] = copy->expression[2] = 5;
        ASSERT_EQ(copy->ApplyNetDelta(&d), 1u);
        EXPECT_EQ(copy->state, r.to) << int(r.from) << " -> " << int(r.to);
        EXPECT_FLOAT_EQ(copy->invincibleTime, r.invincible) << int(r.from) << " -> " << int(r.to);
    }
}

// The history points take the position of the trail's head, so the new trail does not stretch from
// where an older one ended.
TEST_F(NetState, DeltaRestartsTheTrailsWhenAnAttackBegins) {
    CChara* host = kit.Fighter();
    host->state = CHARA_MELEE;
    host->trailOn = 1;
    host->hitCount = 3;
    tag_KLDCHARANETSTATE s{};
    tag_KLDCHARANETDELTA d{};
    host->PackNetState(&s, &d, nullptr, nullptr, nullptr, 0);
    CChara* copy = kit.Fighter();
    copy->trails[0].firstHead.Set(1, 2, 3);
    copy->trails[1].secondHead.Set(4, 5, 6);
    ASSERT_EQ(copy->ApplyNetDelta(&d), 1u);
    EXPECT_EQ(copy->trails[0].firstEdge[5].z, 3.0f);
    EXPECT_EQ(copy->trails[1].secondEdge[3].z, 6.0f);
    EXPECT_EQ(copy->hitCount, 3);
    EXPECT_EQ(copy->hitCountTime, 1.2f);
}

// A peer's damaged record changes nothing on the copy.
TEST_F(NetState, DamagedRecordsAreRefusedWhole) {
    CChara* host = kit.Fighter();
    host->position.Set(1, 2, 3);
    host->SetMotion(4, 1, 1);
    host->motionTime = 0.1f;
    const tag_KLDCHARANETSTATE good = Pack(host);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A motion of 0 or more replaces byte 20; with -1 the float is written at the given offset
    // instead. Offsets 3 and 11 are position x and z, and 21 is the motion time.
    struct Damage {
        const char* row;
        uint8_t at;
        float value;
        int motion;
    } damaged[] = {{"position NaN", 3, nan, -1},        {"position infinite", 11, inf, -1},
                   {"time NaN", 21, nan, -1},           {"negative time", 21, -1, -1},
                   {"motion past the model", 0, 0, 10}, {"motion 255", 0, 0, 255}};
    for (const Damage& m : damaged) {
        tag_KLDCHARANETSTATE bad = good;
        if (m.motion >= 0)
            bad.bytes[20] = uint8_t(m.motion);
        else
            PutF32(bad.bytes + m.at, m.value);
        CChara* copy = kit.Fighter();
        copy->position.Set(9, 9, 9);
        // The MP byte in the record is intact, so MP still being 50 afterwards shows that the
        // checks come before the first write.
        copy->mp = 50;
        EXPECT_EQ(copy->ApplyNetState(&bad, nullptr), 0u) << m.row;
        EXPECT_EQ(copy->position.x, 9.0f) << m.row;
        EXPECT_EQ(copy->mp, 50.0f) << m.row;
        EXPECT_EQ(copy->motion, copy->motionTable[0]) << m.row;
    }
    const struct {
        const char* row;
        uint8_t at, value;
    } deltas[] = {{"state 7", 9, 7},     {"state 20", 9, 20},     {"state 27", 9, 27},
                  {"state 255", 9, 255}, {"reaction 17", 19, 17}, {"skill slot 16", 8, 16}};
    for (const auto& r : deltas) {
        tag_KLDCHARANETDELTA d{};
        d.bytes[r.at] = r.value;
        CChara* copy = kit.Fighter();
        // The zeroed delta carries an HP of 0, so a partly applied record would show up as a lost
        // 77.
        copy->hp = 77;
        copy->state = CHARA_SHOT;
        EXPECT_EQ(copy->ApplyNetDelta(&d), 0u) << r.row;
        EXPECT_EQ(copy->hp, 77.0f) << r.row;
        EXPECT_EQ(copy->state, CHARA_SHOT) << r.row;
    }
    CChara* copy = kit.Fighter();
    EXPECT_EQ(copy->ApplyNetState(nullptr, nullptr), 0u);
    EXPECT_EQ(copy->ApplyNetDelta(nullptr), 0u);
}
