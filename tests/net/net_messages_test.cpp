// Message payloads: positions and angles as they travel, each record written and read back
// byte for byte, and payloads of the wrong size or with values outside their range refused.
#include "net/net_event_messages.h"
#include "net/net_messages.h"
#include "platform/formats/byte_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {
// The cast to a signed type matters: the wire holds unsigned bytes, and negative tenths such as
// 0xFF85 must read as -123 to compare with the rows.
int16_t At(const uint8_t* p, int i) {
    return int16_t(GetLe16(p + 2 * i));
}

// Each row goes through EncodeNetPosition, and what was sent is decoded again. Tenths are cut
// toward zero, not rounded: 12.34 is 123.4 tenths and travels as 123, -12.36 travels as -123, and
// -0.05 becomes 0. The limit itself is refused, although 32000 would still fit in 16 bits, and so
// are NaN and infinity.
TEST(NetMessages, PositionsTravelAsTenthsAndOnlyBelow3200) {
    struct Row {
        float x;
        bool sent;
        int16_t wire;
    };
    const Row rows[] = {
        {3199.5f, true, 31995},
        {3200.0f, false, 0},
        {-3200.0f, false, 0},
        {-3199.9f, true, -31999},
        {-0.05f, true, 0},
        {0.09f, true, 0},
        {12.34f, true, 123},
        {-12.36f, true, -123},
        {std::numeric_limits<float>::quiet_NaN(), false, 0},
        {std::numeric_limits<float>::infinity(), false, 0},
    };
    for (const Row& r : rows) {
        // The other two coordinates are well inside the range, so x alone decides whether the
        // position can be sent.
        const float xyz[3] = {r.x, 1.0f, -1.0f};
        uint8_t out[6] = {};
        EXPECT_EQ(EncodeNetPosition(xyz, out), r.sent) << r.x;
        // A refused position has no wire form, so the 0 in those rows is a filler that nothing
        // compares.
        if (!r.sent) continue;
        EXPECT_EQ(At(out, 0), r.wire) << r.x;
        float back[3];
        EXPECT_TRUE(DecodeNetPosition(out, back));
        // The value read back is the wire's tenths, not the float that went in: 12.34 comes back
        // as 12.3.
        EXPECT_FLOAT_EQ(back[0], float(r.wire) * 0.1f) << r.x;
        EXPECT_FLOAT_EQ(back[2], -1.0f);
    }
    // What no sender can write is refused on reading.
    const uint8_t far[6] = {0x00, 0x80, 0, 0, 0, 0};
    float back[3];
    // The bytes 00 80 are 0x8000 in little-endian order, which is -32768 tenths or -3276.8,
    // outside the range the encoder accepts.
    EXPECT_FALSE(DecodeNetPosition(far, back));
}

// The remainder takes the sign of the angle: 725 degrees is 7250 tenths and leaves 50, and -725
// leaves -50. The order of the steps shows at 4000 degrees: 40000 tenths wrap to -25536 as a
// 16-bit value, and the remainder of that is -3936. Reducing first would give 4000 instead.
TEST(NetMessages, AnglesTravelAsTenthsReducedModulo7200KeepingTheirSign) {
    struct Row {
        float degrees;
        int16_t wire;
    };
    const Row rows[] = {
        {725.0f, 50},
        {-725.0f, -50},
        {720.0f, 0},
        {719.95f, 7199},
        {-719.95f, -7199},
        {90.0f, 900},
        {0.04f, 0},
        // Past the 16-bit range the tenths wrap as a 16-bit value first.
        {4000.0f, -3936},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Row& r : rows) {
        const float angles[3] = {r.degrees, 0.0f, 0.0f};
        uint8_t out[6];
        // Unlike a position, an angle has no refusal: a NaN is written as 0, so there is no result
        // to test.
        EncodeNetRotation(angles, out);
        EXPECT_EQ(At(out, 0), r.wire) << r.degrees;
        float back[3];
        DecodeNetRotation(out, back);
        EXPECT_FLOAT_EQ(back[0], float(r.wire) * 0.1f) << r.degrees;
    }
}

TEST(NetMessages, EveryKindHasItsFixedSize) {
    struct Row {
        uint32_t kind;
        int32_t size;
    };
    // A size of 0 belongs to a kind that carries no payload, while -1 marks a number that is no
    // kind at all. The numbers have gaps, so 30 and 1025 are tried next to kinds that exist.
    const Row rows[] = {{0, 0},      {1, 94},  {2, 1},     {3, 6},     {4, 260},    {5, 1},    {6, 2},
                        {7, 27},     {8, 129}, {9, 135},   {10, 21},   {11, 12},    {12, 12},  {13, 1},
                        {14, 2},     {15, 2},  {16, 24},   {17, 2},    {18, 32},    {19, 2},   {20, 2},
                        {21, 2},     {22, 28}, {23, 3},    {24, 16},   {25, 29},    {26, 1},   {27, 4},
                        {28, 43},    {29, 1},  {1008, 4},  {1016, 4},  {1021, 281}, {1022, 4}, {1026, 25},
                        {1027, 658}, {30, -1}, {1025, -1}, {32767, -1}};
    for (const Row& r : rows)
        EXPECT_EQ(NetMessageSize(r.kind), r.size) << r.kind;
}

// Builds a table the decoder accepts, with several fields at the edge of their range, so that the
// refusals below each come from one changed byte. The damage level of 5 and the stage count and
// position of 10 are the highest values taken. Each row gets its own team number, which makes a
// mix-up of rows visible.
NetPlayerTable SampleTable() {
    NetPlayerTable t{};
    t.playerCount = 2;
    for (uint32_t i = 0; i < NET_SLOTS; ++i) {
        NetPlayerRow& r = t.rows[i];
        r.team = uint8_t(i);
        r.damageLevel = 5;
        r.characterCount = 3;
        r.characters[0] = 7;
        r.listPosition = 3;
    }
    strcpy(t.rows[0].name, "host");
    t.rows[0].state = 2;
    const uint8_t address[4] = {192, 168, 0, 9};
    memcpy(t.rows[1].address, address, 4);
    // Sixteen characters and the NUL fill the name field exactly; a longer text would run past it,
    // because strcpy checks no size.
    strcpy(t.rows[1].name, "sixteen-bytes-ok");
    t.rows[1].state = 1;
    t.rows[1].ready = 1;
    t.rows[1].screenShake = 1;
    t.rows[1].cameraBits = 5;
    t.teamsInPlay = 2;
    t.playersPerTeam[0] = t.playersPerTeam[1] = 1;
    t.stageCount = 10;
    t.stagePosition = 10;
    // The last of the ten stage cells is filled, so the layout test can see where the list ends.
    t.stages[9] = 42;
    t.musicPosition = 3;
    t.timeSetting = 4;
    t.computerLevel = 2;
    t.magicLevel = t.burstLevel = 1;
    t.lives = 3;
    t.ruleByte1 = t.ruleByte2 = 1;
    return t;
}

TEST(NetMessages, ThePlayerTableKeepsItsLayout) {
    NetPlayerTable t = SampleTable();
    uint8_t wire[NET_TABLE_SIZE];
    EncodeNetPlayerTable(t, wire);
    EXPECT_EQ(wire[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(wire + 4)), "host");
    // Rows start at byte 4 and take 56 bytes each, so 4 + 56 + 17 is the address of row 1, right
    // behind its 17-byte name. Four rows end at 4 + 4 * 56 = 228, where the number of teams
    // stands.
    EXPECT_EQ(wire[4 + 56 + 17], 192);
    EXPECT_EQ(wire[4 + 56 + 21], 1);
    EXPECT_EQ(wire[4 + 56 + 44], 1);
    EXPECT_EQ(wire[4 + 56 + 52], 5);
    EXPECT_EQ(wire[4 + 3 * 56 + 41], 3);
    EXPECT_EQ(wire[228], 2);
    // The stage cells run from 238 to 247, so the tenth one sits just before the stage count at
    // 248.
    EXPECT_EQ(wire[247], 42);
    EXPECT_EQ(wire[248], 10);
    EXPECT_EQ(wire[249], 3);
    EXPECT_EQ(wire[252], 4);
    EXPECT_EQ(wire[256], 3);
    NetPlayerTable back{};
    ASSERT_TRUE(DecodeNetPlayerTable(wire, NET_TABLE_SIZE, &back));
    uint8_t again[NET_TABLE_SIZE];
    EncodeNetPlayerTable(back, again);
    // The two encodings are compared rather than the two records, whose padding could differ. Both
    // buffers start out unset, so this also needs the encoder to write every byte, unused ones
    // included.
    EXPECT_EQ(memcmp(wire, again, NET_TABLE_SIZE), 0);
}

// Each row spoils one byte of a good table. Damage level and lives are tried at both ends, 0 and
// 6, because zero is refused there too; a table that was merely cleared would therefore not
// decode.
TEST(NetMessages, TablesWithOutOfRangeBytesAreRefusedWhole) {
    struct Row {
        const char* name;
        int offset;
        uint8_t value;
    };
    const Row rows[] = {
        {"player count", 0, 5},
        {"row state", 4 + 21, 4},
        {"choosable count", 4 + 22, 17},
        {"list position", 4 + 39, 4},
        {"colour", 4 + 40, 5},
        {"team", 4 + 56 + 41, 4},
        {"damage level 0", 4 + 42, 0},
        {"damage level 6", 4 + 42, 6},
        {"teams in play", 228, 5},
        {"players per team", 229, 5},
        {"stage position", 237, 11},
        {"stage count", 248, 11},
        {"lives rule", 250, 2},
        {"items", 251, 4},
        {"time", 252, 5},
        {"computer level", 253, 5},
        {"lives 0", 256, 0},
        {"lives 6", 256, 6},
        {"rule byte 2", 258, 3},
        {"training", 259, 2},
    };
    uint8_t good[NET_TABLE_SIZE];
    EncodeNetPlayerTable(SampleTable(), good);
    for (const Row& r : rows) {
        // A fresh copy for each row keeps one bad byte from causing the refusal of the next case.
        uint8_t bad[NET_TABLE_SIZE];
        memcpy(bad, good, sizeof bad);
        bad[r.offset] = r.value;
        NetPlayerTable out = SampleTable();
        // A count of 99 cannot come from the wire, where 5 is already refused. If it survives, the
        // decoder has not stored the count before finding the bad byte.
        out.playerCount = 99;
        EXPECT_FALSE(DecodeNetPlayerTable(bad, NET_TABLE_SIZE, &out)) << r.name;
        EXPECT_EQ(out.playerCount, 99) << r.name << ": the record is left as it was";
    }
    NetPlayerTable out;
    // The contents are still good here, so the missing byte alone causes the refusal.
    EXPECT_FALSE(DecodeNetPlayerTable(good, NET_TABLE_SIZE - 1, &out));
    // A name without its NUL is cut at its last byte.
    memset(good + 4, 'x', NET_NAME_SIZE);
    ASSERT_TRUE(DecodeNetPlayerTable(good, NET_TABLE_SIZE, &out));
    // All 17 bytes of the name were set to x. The decoder puts a NUL in the last one, which leaves
    // 16 characters.
    EXPECT_EQ(strlen(out.rows[0].name), 16u);
}

TEST(NetMessages, TextsAreTerminatedAndSlotsChecked) {
    uint8_t wire[94];
    // With A in every byte neither text has a NUL, so both must get one from the decoder. The
    // first byte is then replaced, since A is 65 and names no slot.
    memset(wire, 'A', sizeof wire);
    wire[0] = 3;
    NetChatLine line;
    ASSERT_TRUE(DecodeNetChatLine(wire, 94, &line));
    EXPECT_EQ(strlen(line.text), size_t(NET_CHAT_TEXT - 1));
    EXPECT_EQ(strlen(line.name), size_t(NET_NAME_SIZE - 1));
    wire[0] = 4;
    EXPECT_FALSE(DecodeNetChatLine(wire, 94, &line));
    EXPECT_FALSE(DecodeNetChatLine(wire, 93, &line));

    NetChatMacro macro{1, 1, "gg"};
    uint8_t m[43];
    EncodeNetChatMacro(macro, m);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m + 2)), "gg");
    // This overwrites the whole text behind the two leading bytes, so no NUL is left in it; the
    // team flag in byte 1 stays 1.
    memset(m + 2, 'z', 41);
    NetChatMacro back;
    ASSERT_TRUE(DecodeNetChatMacro(m, 43, &back));
    EXPECT_EQ(strlen(back.text), size_t(NET_MACRO_TEXT - 1));
    EXPECT_EQ(back.teamOnly, 1);

    struct Row {
        uint32_t kind;
        uint8_t value;
        bool ok;
    };
    // Which values pass depends on the kind. Kind 2 lets any number tried here through, even 200;
    // kinds 5 and 13 refuse 4; kind 26 also takes 0xFF, which kind 29 refuses.
    const Row rows[] = {{2, 3, true},   {2, 4, true},     {2, 200, true}, {5, 3, true},  {5, 4, false},
                        {13, 4, false}, {26, 0xFF, true}, {26, 9, false}, {29, 0, true}, {29, 0xFF, false}};
    for (const Row& r : rows) {
        // The 77 shows that a refused byte leaves the caller's variable untouched.
        uint8_t slot = 77;
        EXPECT_EQ(DecodeNetSlotByte(r.kind, &r.value, 1, &slot), r.ok) << r.kind << " " << int(r.value);
        EXPECT_EQ(slot, r.ok ? r.value : 77);
    }
    // The size has to be checked before anything is read or stored: there is one byte behind the
    // pointer, not two, and the output is null.
    EXPECT_FALSE(DecodeNetSlotByte(5, &rows[0].value, 2, nullptr));
}

TEST(NetMessages, SceneStatesRowsSnapshotsAndInputRoundTrip) {
    NetSceneState st;
    // The first byte selects which of two values is set, and the range of the second depends on
    // it: 253 passes for selector 1, while for selector 0 the highest is 10. Selector 2 does not
    // exist.
    const uint8_t states[][2] = {{0, 10}, {1, 253}, {0, 11}, {2, 0}};
    EXPECT_TRUE(DecodeNetSceneState(states[0], 2, &st));
    EXPECT_TRUE(DecodeNetSceneState(states[1], 2, &st));
    EXPECT_FALSE(DecodeNetSceneState(states[2], 2, &st)); // no state 11
    EXPECT_FALSE(DecodeNetSceneState(states[3], 2, &st));

    NetPlayerRowUpdate row{2, 1, 4, 3, 5, 1, 2, 16, 1, 8, 1, {}};
    // The sixteenth character goes into byte 26, the last of the record, so a list cut short or
    // shifted would show.
    row.characters[15] = 17;
    uint8_t rw[27];
    EncodeNetPlayerRowUpdate(row, rw);
    EXPECT_EQ(rw[26], 17);
    NetPlayerRowUpdate rb;
    ASSERT_TRUE(DecodeNetPlayerRowUpdate(rw, 27, &rb));
    // Comparing the raw records works as long as the struct has no padding; a wider field added to
    // it could break this check without any fault in the codec.
    EXPECT_EQ(memcmp(&rb, &row, sizeof row), 0);
    rw[0] = 4;
    EXPECT_FALSE(DecodeNetPlayerRowUpdate(rw, 27, &rb));

    // The four states of 25 bytes follow 29 bytes of frame and view, so states[3][24] lands at 29
    // + 3 * 25 + 24 = 128. The clock adds six bytes, which takes 129 to 135.
    NetSnapshot snap{};
    snap.frame = 0x01020304;
    snap.view.eye[1] = 2.5f;
    snap.view.look[2] = -10000;
    snap.view.stageValue = 1;
    snap.states[3][24] = 0xEE;
    snap.hasClock = true;
    snap.screenTimer = 0xBEEF;
    snap.seconds = -3;
    snap.screenAlpha = 200;
    uint8_t sw[135];
    ASSERT_EQ(EncodeNetSnapshot(snap, sw), 135);
    EXPECT_EQ(sw[0], 4);
    EXPECT_EQ(sw[128], 0xEE);
    NetSnapshot sb;
    ASSERT_TRUE(DecodeNetSnapshot(NET_MSG_SNAPSHOT_CLOCK, sw, 135, &sb));
    EXPECT_EQ(sb.frame, snap.frame);
    EXPECT_EQ(sb.view.look[2], -10000);
    EXPECT_EQ(sb.seconds, -3);
    EXPECT_EQ(sb.screenTimer, 0xBEEF);
    // The kind fixes the size, so the long form is refused under the plain kind. Its first 129
    // bytes are a complete plain snapshot, because the clock comes last.
    EXPECT_FALSE(DecodeNetSnapshot(NET_MSG_SNAPSHOT, sw, 135, &sb));
    ASSERT_TRUE(DecodeNetSnapshot(NET_MSG_SNAPSHOT, sw, 129, &sb));
    // The record is used again after a decode with a clock, so the plain kind has to clear the
    // flag itself.
    EXPECT_FALSE(sb.hasClock);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Bytes 4 to 7, right after the frame number, hold the first coordinate of the eye.
    memcpy(sw + 4, &nan, 4);
    EXPECT_FALSE(DecodeNetSnapshot(NET_MSG_SNAPSHOT, sw, 129, &sb));

    NetPadInput pad{0x2011, -1799, 3, 77};
    uint8_t pw[12];
    EncodeNetPadInput(pad, pw);
    NetPadInput pb;
    ASSERT_TRUE(DecodeNetPadInput(pw, 12, &pb));
    EXPECT_EQ(pb.direction, -1799);
    EXPECT_EQ(pb.sequence, 77u);
    // Byte 4 is the slot, and 4 is the first number past the last slot.
    pw[4] = 4;
    EXPECT_FALSE(DecodeNetPadInput(pw, 12, &pb));
}

TEST(NetEventMessages, EventsRoundTripAndRefuseBadFightersAndFloats) {
    NetSoundEvent sound{2, 300, {1.5f, -2.0f, 3199.0f}, 1, 0};
    uint8_t s[12];
    ASSERT_TRUE(EncodeNetSoundEvent(sound, s));
    EXPECT_EQ(s[0], 2);
    EXPECT_EQ(GetLe16(s + 2), 300);
    NetSoundEvent sb;
    ASSERT_TRUE(DecodeNetSoundEvent(s, 12, &sb));
    EXPECT_FLOAT_EQ(sb.position[2], 3199.0f);
    sound.position[0] = 3200.0f;
    // The encoder itself refuses a position at the limit, so a sender has to look at the result
    // before it sends the bytes.
    EXPECT_FALSE(EncodeNetSoundEvent(sound, s));

    NetEffectSpawnEvent fx{};
    fx.hasRotation = true;
    fx.rotation[0] = 725.0f;
    fx.effect = 513;
    fx.startTime = 0.25f;
    fx.attachTarget = 255;
    fx.fighter = 1;
    uint8_t e[24];
    ASSERT_TRUE(EncodeNetEffectSpawnEvent(fx, e));
    EXPECT_EQ(e[0] | e[1], 0); // no position: zeros
    NetEffectSpawnEvent eb;
    ASSERT_TRUE(DecodeNetEffectSpawnEvent(e, 24, &eb));
    // Event rotations go through the same reduction as plain angles: 725 degrees travel as 50
    // tenths and come back as 5.
    EXPECT_FLOAT_EQ(eb.rotation[0], 5.0f);
    EXPECT_EQ(eb.effect, 513);
    EXPECT_EQ(eb.attachTarget, 255);

    NetShotCreateEvent shot{{1, 2, 3}, {0, 0, 1}, 2.0f, 148, 3, NET_NO_FIGHTER, 0xBEEF};
    uint8_t w[32];
    ASSERT_TRUE(EncodeNetShotCreateEvent(shot, w));
    EXPECT_EQ(GetLe16(w + 28), 0xBEEF);
    NetShotCreateEvent wb;
    ASSERT_TRUE(DecodeNetShotCreateEvent(w, 32, &wb));
    EXPECT_EQ(wb.target, NET_NO_FIGHTER);
    w[25] = 9; // a byte of 4 or more names no fighter
    // An owner out of range does not spoil the shot: the record is accepted and the owner reads as
    // nobody.
    ASSERT_TRUE(DecodeNetShotCreateEvent(w, 32, &wb));
    EXPECT_EQ(wb.owner, NET_NO_FIGHTER);

    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        uint32_t kind;
        std::vector<uint8_t> bytes;
        // Lambdas without captures convert to this plain function pointer, so decoders with
        // different record types fit in one table. The kind is passed along for those that serve
        // more than one kind.
        bool (*decode)(uint32_t kind, const uint8_t*, int32_t);
    };
    // The shot payloads are copied after the owner byte was set to 9, so the good row also relies
    // on that owner being accepted.
    auto shotType149 = std::vector<uint8_t>(w, w + 32);
    shotType149[24] = 149;
    auto shotInf = std::vector<uint8_t>(w, w + 32);
    memcpy(shotInf.data() + 20, &inf, 4);
    auto bitGood = std::vector<uint8_t>(28, 0);
    bitGood[25] = 3;
    // A target of 0xFF means none and passes, whereas 5 is refused; a shot's owner is read more
    // leniently.
    bitGood[26] = 0xFF;
    auto bitBadTarget = bitGood;
    bitBadTarget[26] = 5;
    auto childGood = std::vector<uint8_t>(29, 0);
    auto childIndex2 = childGood;
    childIndex2[26] = 2;
    auto partnerGood = std::vector<uint8_t>(16, 0);
    auto partnerNan = partnerGood;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    memcpy(partnerNan.data() + 4, &nan, 4);
    const Row rows[] = {
        {"shot type 148", 18, std::vector<uint8_t>(w, w + 32),
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetShotCreateEvent m;
             return DecodeNetShotCreateEvent(p, n, &m);
         }},
        {"shot type 149", 18, shotType149,
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetShotCreateEvent m;
             return DecodeNetShotCreateEvent(p, n, &m);
         }},
        {"shot strength infinite", 18, shotInf,
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetShotCreateEvent m;
             return DecodeNetShotCreateEvent(p, n, &m);
         }},
        {"bit state", 22, bitGood,
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetBitStateEvent m;
             return DecodeNetBitStateEvent(p, n, &m);
         }},
        {"bit target 5", 22, bitBadTarget,
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetBitStateEvent m;
             return DecodeNetBitStateEvent(p, n, &m);
         }},
        {"child state", 25, childGood,
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetChildStateEvent m;
             return DecodeNetChildStateEvent(p, n, &m);
         }},
        {"child index 2", 25, childIndex2,
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetChildStateEvent m;
             return DecodeNetChildStateEvent(p, n, &m);
         }},
        {"partner", 24, partnerGood,
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetSpawnPartnerEvent m;
             return DecodeNetSpawnPartnerEvent(p, n, &m);
         }},
        {"partner position NaN", 24, partnerNan,
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetSpawnPartnerEvent m;
             return DecodeNetSpawnPartnerEvent(p, n, &m);
         }},
        {"voice fighter 3",
         14,
         {0, 3},
         [](uint32_t k, const uint8_t* p, int32_t n) {
             NetVoiceEvent m;
             return DecodeNetVoiceEvent(k, p, n, &m);
         }},
        {"stop voice fighter 4",
         15,
         {0xFF, 4},
         [](uint32_t k, const uint8_t* p, int32_t n) {
             NetVoiceEvent m;
             return DecodeNetVoiceEvent(k, p, n, &m);
         }},
        {"weapon fighter 4",
         23,
         {4, 0, 0},
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetWeaponAnimationEvent m;
             return DecodeNetWeaponAnimationEvent(p, n, &m);
         }},
        {"effect release",
         17,
         {9, 0},
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetEffectReleaseEvent m;
             return DecodeNetEffectReleaseEvent(p, n, &m);
         }},
        {"model change fighter 0xFF",
         21,
         {1, 0xFF},
         [](uint32_t, const uint8_t* p, int32_t n) {
             NetModelChangeEvent m;
             return DecodeNetModelChangeEvent(p, n, &m);
         }},
        {"shot serial",
         20,
         {1, 2},
         [](uint32_t k, const uint8_t* p, int32_t n) {
             uint16_t v;
             return DecodeNetShotSerial(k, p, n, &v);
         }},
    };
    // These results match the rows by position alone. A row added, moved or removed above needs
    // the same change here, or later rows are checked against the wrong result.
    const bool expected[] = {true,  false, false, true,  false, true,  false, true,
                             false, true,  false, false, true,  false, true};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(r.decode(r.kind, r.bytes.data(), int32_t(r.bytes.size())), expected[i]) << r.name;
        // One byte short or long is always refused.
        std::vector<uint8_t> longer = r.bytes;
        longer.push_back(0);
        EXPECT_FALSE(r.decode(r.kind, longer.data(), int32_t(longer.size()))) << r.name;
        // The buffer keeps its full length and just the stated size shrinks, so a refusal must
        // come from the size check.
        EXPECT_FALSE(r.decode(r.kind, r.bytes.data(), int32_t(r.bytes.size()) - 1)) << r.name;
    }
}
} // namespace
