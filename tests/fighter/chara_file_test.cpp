// Reading character definition files: the fixed block at its offsets, the lists in order, and
// damaged files refused with the record left as it was.
#include "fighter/chara_record.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/chara_file_writer.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Each test gets its own zeroed record, and whatever a read allocated into it is released in
// TearDown, which also runs after a failed ASSERT. A test may call Read several times on the same
// record; the damaged-file test depends on that to see what a refused read leaves behind.
struct CharaFile : ::testing::Test {
    CCharaRecord record{};
    void TearDown() override { FreeCharaRecord(&record); }
    // Returns the reader's result, 1 for an accepted file and 0 for a refused one. The index does
    // not come from the bytes: it ends up in the record's formId, as the fixed block test shows by
    // passing 9.
    int Read(const std::string& bytes, uint8_t index = 0) {
        // The length is passed explicitly because the bytes contain zeros, so the string cannot be
        // treated as terminated text.
        return ReadCharaRecordBytes(&record, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                    index);
    }
};

// A file with something in every list.
TestChara FullChara() {
    // Three tests share this character, and their expected values are literals. Changing a value,
    // a list length or the order here means changing those checks too, including the two byte
    // positions the damaged-file test works out from the voices and the last expression list.
    TestChara c;
    SetCharaHead(&c, "Orvela", "Model\\Chara01\\Orvela.x", 3);
    // The two counts must agree with the table below: 2 rows of 3 motions.
    SetCharaParts(&c, 2, 3);
    // All six numbers differ, so a reader that swapped rows and columns would be caught: entry
    // [0][2] must be 3 and entry [1][0] must be 4.
    c.partMotions = {{1, 2, 3}, {4, 5, 6}};
    // Only the first and last of the seven variant lists are filled, which makes the reader step
    // over five empty lists before it reaches Gun.dds.
    c.variants[0] = {"Own.dds", "Red.dds"};
    c.variants[6] = {"Gun.dds"};
    TestCharaHitSphere h;
    h.bone = "mune";
    h.radius = 29;
    h.mask = 6;
    h.centre[1] = 4;
    // The second sphere sets a different axis from the first (z is 2, where the first has y at 4),
    // so a wrong row size or a mixed-up axis shows in the checks.
    c.hitSpheres = {h, TestCharaHitSphere{"atama", 19, 1, {0, 0, 2}}};
    c.attachPoints = {TestCharaAttachPoint{7, {1, 2, 3}}};
    TestCharaWeapon w;
    w.model = "Model\\Chara01\\Rod.x";
    w.handBone = 9;
    w.secondHandBone = 10;
    w.grip[0] = 1.5f;
    w.gripAngles[1] = 90;
    w.attachAngles[2] = -45;
    w.animated = 1;
    // The second weapon gives only its model and leaves the rest at the defaults, so its animated
    // flag must read as 0 right after a row where it is 1.
    c.weapons = {w, TestCharaWeapon{"Model\\Chara01\\Form.x"}};
    TestCharaBit b;
    b.bone = "bit01";
    b.aimOffset[0] = 5;
    b.angleOffset[2] = 30;
    b.speed = 250;
    b.turnRate = 180;
    b.shotType = 42;
    b.fireTime = 0.75f;
    c.bits = {b};
    TestCharaVoice v;
    v.file = "Sound\\Chara01\\Vo_01.wav";
    v.priority = 3;
    v.expression[0] = 1;
    v.expression[2] = 2;
    v.partnerVoice = 53;
    // The damaged-file test expects a count of exactly 2 just before the first voice's file name,
    // so a third voice here would fail its assertion.
    c.voices = {v, TestCharaVoice{"Sound\\Chara01\\Vo_02.wav"}};
    // The entries run from 0 to 198, which still fits a byte, and no two are equal, so a table
    // read from the wrong place cannot match at both ends.
    for (int i = 0; i < 100; ++i)
        c.motionTable[i] = uint8_t(i * 2);
    // This covers three shapes of list: slot 0 has one item with three keys and one with none,
    // slot 1 has no items, and slot 2 has a single item with a single key.
    c.expressions[0] = {{{1, 0}, {2, 0.1f}, {0, 0.2f}}, {}};
    // The damaged-file test finds this item's key count by stepping back from the end of the file,
    // so another key or a later filled slot would move it.
    c.expressions[2] = {{{3, 0.5f}}};
    return c;
}
} // namespace

TEST_F(CharaFile, FixedBlockFieldsAtTheirOffsets) {
    // U16 serves signed and unsigned fields alike, so a row's value must follow the type of the
    // record's field: -1 for introEffect, but 0xFFFF for meleeSwingEffect, although both are
    // stored as the same two bytes.
    enum Kind { U8, U16, F32 };
    // One value is both written at the offset and expected from the field, so a row fails if the
    // reader takes that field from anywhere else.
    struct Row {
        size_t at;
        Kind kind;
        double value;
        std::function<double(const CCharaRecord&)> field;
    };
    // Arrays are mostly sampled at an end or at both, which pins the element size as well as the
    // start. meleeDamage begins at 348 and its entry 13 lies at 348 + 13 * 2 = 374. skillTableA
    // has entries of 16 bytes, so entry 2 is at 1128 + 32 = 1160, and skillTableB follows the
    // third entry at 1176. Rows must not overlap, or a later one would overwrite an earlier one.
    const Row rows[] = {
        {292, U8, 17, [](const CCharaRecord& r) { return r.rosterIndex; }},
        {293, U8, 5, [](const CCharaRecord& r) { return r.rosterFlags; }},
        {294, U8, 4, [](const CCharaRecord& r) { return r.charaType; }},
        {298, U16, -1234, [](const CCharaRecord& r) { return r.maxHp; }},
        {308, F32, 0.25, [](const CCharaRecord& r) { return r.skillGaugeRates[2]; }},
        {312, F32, 410, [](const CCharaRecord& r) { return r.moveSpeed; }},
        {316, F32, 1.5, [](const CCharaRecord& r) { return r.dashSpeed; }},
        {320, F32, 12.5, [](const CCharaRecord& r) { return r.dashDrain; }},
        {324, U8, 1, [](const CCharaRecord& r) { return r.startWeapon; }},
        {325, U8, 2, [](const CCharaRecord& r) { return r.nearWeapon; }},
        {326, U8, 3, [](const CCharaRecord& r) { return r.introWeapon; }},
        {327, U8, 4, [](const CCharaRecord& r) { return r.burstWeapon; }},
        {328, U16, 458, [](const CCharaRecord& r) { return r.burstEffect; }},
        {330, U8, 26, [](const CCharaRecord& r) { return r.revertForm; }},
        {331, U8, 25, [](const CCharaRecord& r) { return r.burstForm; }},
        {332, U16, -1, [](const CCharaRecord& r) { return r.introEffect; }},
        {336, U8, 255, [](const CCharaRecord& r) { return r.introEffectAttach[2]; }},
        {340, F32, 0.8, [](const CCharaRecord& r) { return r.introWeaponTime; }},
        {344, U8, 5, [](const CCharaRecord& r) { return r.comboLength; }},
        {345, U8, 6, [](const CCharaRecord& r) { return r.comboLengthBurst; }},
        {346, U16, 77, [](const CCharaRecord& r) { return r.finisherChargeEffect; }},
        {348, U16, 100, [](const CCharaRecord& r) { return r.meleeDamage[0]; }},
        {374, U16, -7, [](const CCharaRecord& r) { return r.meleeDamage[13]; }},
        {376, F32, 3.5, [](const CCharaRecord& r) { return r.meleeKnockback[0]; }},
        {432, F32, 0.125, [](const CCharaRecord& r) { return r.meleeWindowStart[0]; }},
        {540, F32, 0.375, [](const CCharaRecord& r) { return r.meleeRecovery[13]; }},
        {544, F32, -10, [](const CCharaRecord& r) { return r.meleeMpCost[0]; }},
        {613, U8, 9, [](const CCharaRecord& r) { return r.meleeHitMask[13]; }},
        {614, U8, 3, [](const CCharaRecord& r) { return r.meleeMaxHits[0]; }},
        {628, F32, 0.0625, [](const CCharaRecord& r) { return r.meleeRehitTime[0]; }},
        {684, U8, 11, [](const CCharaRecord& r) { return r.meleeAttackKind[0]; }},
        {711, U8, 255, [](const CCharaRecord& r) { return r.meleeWeapon[13]; }},
        {712, U16, 24, [](const CCharaRecord& r) { return r.meleeHitSound[0]; }},
        {740, U16, 315, [](const CCharaRecord& r) { return r.meleeHitEffect[0]; }},
        {768, U16, 0xFFFF, [](const CCharaRecord& r) { return r.meleeSwingEffect[0]; }},
        {822, U16, 255, [](const CCharaRecord& r) { return r.meleeSwingSound[13]; }},
        {837, U8, 1, [](const CCharaRecord& r) { return r.meleeTrail[13]; }},
        {840, U16, 3, [](const CCharaRecord& r) { return r.shotLimit; }},
        {842, U16, 5, [](const CCharaRecord& r) { return r.shotLimitBurst; }},
        {844, F32, 8, [](const CCharaRecord& r) { return r.shotMpCost; }},
        {848, F32, 0.5, [](const CCharaRecord& r) { return r.shotInterval; }},
        {852, F32, 0.25, [](const CCharaRecord& r) { return r.shotLead; }},
        {856, U8, 1, [](const CCharaRecord& r) { return r.moveShotEnabled; }},
        {860, U8, 2, [](const CCharaRecord& r) { return r.shotMotionMode; }},
        {861, U8, 33, [](const CCharaRecord& r) { return r.shotType; }},
        {862, U8, 1, [](const CCharaRecord& r) { return r.shotWeapon; }},
        {928, U8, 10, [](const CCharaRecord& r) { return r.guardType; }},
        {932, F32, 15, [](const CCharaRecord& r) { return r.guardDrain; }},
        {936, F32, 60, [](const CCharaRecord& r) { return r.guardArc; }},
        {940, F32, 40, [](const CCharaRecord& r) { return r.guardSize; }},
        {944, F32, 1, [](const CCharaRecord& r) { return r.guardOffset.x; }},
        {952, F32, -3, [](const CCharaRecord& r) { return r.guardOffset.z; }},
        {956, F32, 0.2, [](const CCharaRecord& r) { return r.guardRepelTime; }},
        {960, U16, 44, [](const CCharaRecord& r) { return r.guardEffect; }},
        {962, U16, 45, [](const CCharaRecord& r) { return r.guardLoopEffect; }},
        {964, U16, 46, [](const CCharaRecord& r) { return r.guardEndEffect; }},
        {1032, F32, 0.5, [](const CCharaRecord& r) { return r.swingAxisA.x; }},
        {1044, F32, 2, [](const CCharaRecord& r) { return r.swingScaleA; }},
        {1120, F32, -1, [](const CCharaRecord& r) { return r.swingAxisB.z; }},
        {1124, F32, 4, [](const CCharaRecord& r) { return r.swingScaleB; }},
        {1128, U8, 12, [](const CCharaRecord& r) { return r.skillTableA[0].routineId; }},
        {1129, U8, 3, [](const CCharaRecord& r) { return r.skillTableA[0].startKind; }},
        {1130, U8, 7, [](const CCharaRecord& r) { return r.skillTableA[0].skillKind; }},
        {1132, F32, 300, [](const CCharaRecord& r) { return r.skillTableA[0].comRange; }},
        {1136, F32, 0.5, [](const CCharaRecord& r) { return r.skillTableA[0].chargeRate; }},
        {1140, U16, 9, [](const CCharaRecord& r) { return r.skillTableA[0].guardPoints; }},
        {1160, U8, 255, [](const CCharaRecord& r) { return r.skillTableA[2].routineId; }},
        {1176, U8, 40, [](const CCharaRecord& r) { return r.skillTableB[0].routineId; }},
        {1188, U16, 12, [](const CCharaRecord& r) { return r.skillTableB[0].guardPoints; }},
        {1200, F32, 0.75, [](const CCharaRecord& r) { return r.skillTableB[1].chargeRate; }},
        {1208, U8, 20, [](const CCharaRecord& r) { return r.trailDefs[0].pointCount; }},
        {1209, U8, 8, [](const CCharaRecord& r) { return r.trailDefs[0].firstBone; }},
        {1212, F32, 1.25, [](const CCharaRecord& r) { return r.trailDefs[0].firstOffset.x; }},
        {1224, U8, 9, [](const CCharaRecord& r) { return r.trailDefs[0].secondBone; }},
        {1236, F32, -2.5, [](const CCharaRecord& r) { return r.trailDefs[0].secondOffset.z; }},
        {1240, U8, 12, [](const CCharaRecord& r) { return r.trailDefs[1].pointCount; }},
        {1268, F32, 6, [](const CCharaRecord& r) { return r.trailDefs[1].secondOffset.z; }},
        {1272, U8, 2, [](const CCharaRecord& r) { return r.extraPointSources[0]; }},
        {1276, U8, 3, [](const CCharaRecord& r) { return r.extraPointSources[4]; }},
        {1277, U8, 155, [](const CCharaRecord& r) { return r.trailTexture; }},
        {1280, F32, 90, [](const CCharaRecord& r) { return r.height; }},
        {1284, F32, 15, [](const CCharaRecord& r) { return r.radius; }},
        {1288, F32, 14, [](const CCharaRecord& r) { return r.shadowSize.x; }},
        {1296, F32, 16, [](const CCharaRecord& r) { return r.shadowSize.z; }},
    };
    TestChara c;
    SetCharaHead(&c, "Orvela", "Model\\Chara01\\Orvela.x", 0);
    // The three bone names are 64 bytes wide and fit between the numeric rows: the first covers
    // 863 to 926, and the next row starts at 928. A wider name would be damaged by the rows
    // written after it.
    SetCharaName(&c, 863, 64, "aim_bone");
    SetCharaName(&c, 966, 64, "swing_a");
    SetCharaName(&c, 1048, 64, "swing_b");
    for (const Row& row : rows) {
        // A negative value goes through int32_t first, because converting a negative double
        // straight to an unsigned type is undefined. So -1234 is stored as 64302 and reads back as
        // -1234 from a signed field.
        if (row.kind == U8)
            SetCharaU8(&c, row.at, uint8_t(row.value));
        else if (row.kind == U16)
            SetCharaU16(&c, row.at, uint16_t(int32_t(row.value)));
        else
            SetCharaF32(&c, row.at, float(row.value));
    }
    // If the file were refused, the rows below would only compare against an empty record, so the
    // test stops here.
    ASSERT_EQ(Read(MakeCharaFile(c), 9), 1);
    // Float rows are rounded to float before the comparison, which lets it be exact: 0.8 has no
    // exact float, and the record can only hold the nearest one.
    for (const Row& row : rows)
        EXPECT_EQ(row.field(record), row.kind == F32 ? double(float(row.value)) : row.value)
            << "at " << row.at;
    EXPECT_STREQ(record.characterName, "Orvela");
    EXPECT_STREQ(record.modelFile, "Model\\Chara01\\Orvela.x");
    EXPECT_STREQ(record.aimBoneName, "aim_bone");
    EXPECT_STREQ(record.swingBoneNameA, "swing_a");
    EXPECT_STREQ(record.swingBoneNameB, "swing_b");
    EXPECT_EQ(record.formId, 9);
    // Reading the bytes only fills in the definition; the record must not claim that its resources
    // are loaded.
    EXPECT_EQ(record.resourcesLoaded, 0u);
}

TEST_F(CharaFile, ListsAreReadInFileOrder) {
    ASSERT_EQ(Read(MakeCharaFile(FullChara())), 1);
    const CCharaRecord& r = record;
    EXPECT_EQ(r.partCount, 2);
    EXPECT_EQ(r.partMotionCount, 3);
    ASSERT_NE(r.partMotionTables, nullptr);
    EXPECT_EQ(r.partMotionTables[0][2], 3);
    EXPECT_EQ(r.partMotionTables[1][0], 4);

    // The counts expected for the seven variant lists, matching the two that FullChara fills.
    const uint8_t counts[7] = {2, 0, 0, 0, 0, 0, 1};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(r.textureVariantCounts[k], counts[k]) << k;
        // An empty list must leave a null pointer, not an allocation of length zero, so pointer
        // and count always have to agree.
        EXPECT_EQ(r.textureVariants[k] == nullptr, counts[k] == 0) << k;
    }
    EXPECT_STREQ(r.textureVariants[0][1].fileName, "Red.dds");
    // Only the file name comes from the file; the texture pointer starts out null.
    EXPECT_EQ(r.textureVariants[0][1].texture, nullptr);
    EXPECT_STREQ(r.textureVariants[6][0].fileName, "Gun.dds");

    // The list counts are asserted before indexing, since a short list would otherwise be read
    // past its end.
    ASSERT_EQ(r.hitSphereCount, 2);
    EXPECT_STREQ(r.hitSpheres[0].boneName, "mune");
    EXPECT_EQ(r.hitSpheres[0].radius, 29.0f);
    EXPECT_EQ(r.hitSpheres[0].mask, 6);
    EXPECT_EQ(r.hitSpheres[0].centreOffset.y, 4.0f);
    EXPECT_EQ(r.hitSpheres[1].centreOffset.z, 2.0f);

    ASSERT_EQ(r.attachPointCount, 1);
    EXPECT_EQ(r.attachPoints[0].bone, 7);
    EXPECT_EQ(r.attachPoints[0].offset.z, 3.0f);

    ASSERT_EQ(r.weaponCount, 2);
    const tag_KLDWEAPON& w = r.weapons[0];
    EXPECT_STREQ(w.modelFile, "Model\\Chara01\\Rod.x");
    EXPECT_EQ(w.handBone, 9);
    EXPECT_EQ(w.secondHandBone, 10);
    EXPECT_EQ(w.gripOffset.x, 1.5f);
    EXPECT_EQ(w.gripAngles.y, 90.0f);
    EXPECT_EQ(w.attachAngles.z, -45.0f);
    EXPECT_EQ(w.animated, 1u);
    // What the file holds in the loader's fields is not taken.
    EXPECT_EQ(w.hasBones, 0u);
    EXPECT_EQ(w.modelId, 0);
    EXPECT_EQ(r.weapons[1].animated, 0u);

    ASSERT_EQ(r.bitCount, 1);
    const tag_KLDBITDEF& b = r.bitDefs[0];
    EXPECT_STREQ(b.boneName, "bit01");
    // The bone is known by name alone at this stage, so both pointers in the row must be null
    // whatever bytes the file has in their place.
    EXPECT_EQ(b.bone, nullptr);
    EXPECT_EQ(b.model, nullptr);
    EXPECT_EQ(b.bitAimOffset.x, 5.0f);
    EXPECT_EQ(b.bitAngleOffset.z, 30.0f);
    EXPECT_EQ(b.bitSpeed, 250.0f);
    EXPECT_EQ(b.bitTurnRate, 180.0f);
    EXPECT_EQ(b.bitShotType, 42);
    EXPECT_EQ(b.bitFireTime, 0.75f);

    ASSERT_EQ(r.voiceCount, 2);
    const tag_KLDVOICEENTRY& v = r.voices[0];
    EXPECT_STREQ(v.fileName, "Sound\\Chara01\\Vo_01.wav");
    EXPECT_EQ(v.priority, 3.0f);
    EXPECT_EQ(v.expression[0], 1);
    EXPECT_EQ(v.expression[2], 2);
    EXPECT_EQ(v.partnerVoice, 53);
    EXPECT_STREQ(r.voices[1].fileName, "Sound\\Chara01\\Vo_02.wav");

    EXPECT_EQ(r.motionTable[0], 0);
    EXPECT_EQ(r.motionTable[99], 198);

    EXPECT_EQ(r.expressionTrackCounts[0], 2);
    EXPECT_EQ(r.expressionTrackCounts[1], 0);
    // As with the variants, a slot without items has no array; the same holds one level down,
    // where an item without keys has a null key pointer.
    EXPECT_EQ(r.expressionTracks[1], nullptr);
    ASSERT_EQ(r.expressionTrackCounts[2], 1);
    const tag_KLDEXPRESSIONITEM& blink = r.expressionTracks[0][0];
    ASSERT_EQ(blink.keyCount, 3);
    EXPECT_EQ(blink.keys[1].entry, 2);
    EXPECT_EQ(blink.keys[1].time, 0.1f);
    EXPECT_EQ(r.expressionTracks[0][1].keyCount, 0);
    EXPECT_EQ(r.expressionTracks[0][1].keys, nullptr);
    EXPECT_EQ(r.expressionTracks[2][0].keys[0].entry, 3);
}

TEST_F(CharaFile, DamagedFilesAreRefusedAndTheRecordKept) {
    const std::string good = MakeCharaFile(FullChara());
    // This fills the record before any damage is tried. All the refused reads below go into this
    // same record, so the checks at the end can tell whether one of them freed or overwrote part
    // of it.
    ASSERT_EQ(Read(good), 1);
    // Every cut short of the whole file falls inside a block or a counted list.
    for (size_t n = 0; n < good.size(); ++n)
        ASSERT_EQ(Read(good.substr(0, n)), 0) << "cut at " << n;

    struct Row {
        const char* what;
        std::function<void(TestChara*)> damage;
    };
    // The name rows fill the field to its last byte, leaving no room for the terminating zero: 32
    // characters in the 32 bytes of the character name, for example. Accepting one would let later
    // string code run on into the next field. The last row instead raises a count to 200 while the
    // table data stays at six entries.
    const Row rows[] = {
        {"character name", [](TestChara* c) { SetCharaName(c, 0, 32, std::string(32, 'n')); }},
        {"model file", [](TestChara* c) { SetCharaName(c, 32, 260, std::string(260, 'm')); }},
        {"aim bone", [](TestChara* c) { SetCharaName(c, 863, 64, std::string(64, 'a')); }},
        {"swing bone", [](TestChara* c) { SetCharaName(c, 1048, 64, std::string(64, 's')); }},
        {"variant name", [](TestChara* c) { c->variants[6][0] = std::string(64, 'v'); }},
        {"hit sphere bone", [](TestChara* c) { c->hitSpheres[1].bone = std::string(64, 'h'); }},
        {"weapon model", [](TestChara* c) { c->weapons[1].model = std::string(64, 'w'); }},
        {"bit bone", [](TestChara* c) { c->bits[0].bone = std::string(64, 'b'); }},
        {"voice file", [](TestChara* c) { c->voices[1].file = std::string(64, 'f'); }},
        {"part tables past the end", [](TestChara* c) { SetCharaU8(c, 296, 200); }},
    };
    for (const Row& row : rows) {
        // Each row starts from a fresh character, so a refusal can only be due to that row's own
        // damage.
        TestChara c = FullChara();
        row.damage(&c);
        EXPECT_EQ(Read(MakeCharaFile(c)), 0) << row.what;
    }
    // Counts larger than the rows that follow.
    std::string voices = good;
    // The count is the two bytes just before the first voice row, and that row opens with its file
    // name, so searching for the name locates it.
    const size_t voiceCountAt = good.find("Sound\\Chara01\\Vo_01.wav") - 2;
    // Confirms that the search landed on the low byte of the count before the file is altered;
    // otherwise the refusal could come from damage somewhere else.
    ASSERT_EQ(uint8_t(voices[voiceCountAt]), 2);
    // Setting the high byte turns the count of 2 into 0xFF02, or 65282 voices, far more than the
    // file has room for.
    voices[voiceCountAt + 1] = char(0xFF);
    EXPECT_EQ(Read(voices), 0);
    // The last item's key count.
    std::string keys = good;
    // The position is counted back from the end, so it is right only while the file ends with an
    // item holding one key.
    keys[keys.size() - 10] = char(0xFF);
    EXPECT_EQ(Read(keys), 0);

    // The first good read is still there, whole.
    EXPECT_STREQ(record.characterName, "Orvela");
    EXPECT_EQ(record.voiceCount, 2);
    // This key belongs to the last list filled in FullChara, so reaching it through three levels
    // of pointers shows that the nested arrays survived too.
    EXPECT_EQ(record.expressionTracks[2][0].keys[0].entry, 3);
}

TEST_F(CharaFile, OnlyRegularFilesBelowTheGameFolderAreOpened) {
    TempFolder dir(true);
    ASSERT_TRUE(WriteFileBytes(dir.File("Chara/c.chr"), MakeCharaFile(FullChara())));
    // The third path leads back to the file just written, so it must be refused for its form and
    // not because nothing is there. The others are an empty path, an absolute one, a climb written
    // with a backslash, a folder, and a file that does not exist.
    const char* refused[] = {"",          "/etc/passwd", "Chara/../Chara/c.chr",
                             "..\\c.chr", "Chara",       "Chara\\none.chr"};
    for (const char* path : refused)
        EXPECT_EQ(LoadCharaRecord(&record, path, 1), 0) << path;
    // The file was written with a forward slash and is opened here with a backslash, so the loader
    // has to accept the separator used in the game's own paths. The index 4 differs from the 1 of
    // the refused calls, which shows that formId comes from this load.
    ASSERT_EQ(LoadCharaRecord(&record, "Chara\\c.chr", 4), 1);
    EXPECT_EQ(record.formId, 4);
    EXPECT_EQ(record.weaponCount, 2);
}
