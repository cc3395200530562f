// The stage file reader: every field in its place, damaged files refused untouched.
#include "battle/stage_file.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/stage_writer.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {
// Gives the fields it sets recognisable values, so a reader that took one from the wrong offset
// would return something visibly different. Fields left alone keep the defaults of the writer's
// structs, which is how object a comes out visible without saying so.
TestStage TwoObjectStage() {
    TestStage s;
    s.model = "Stage\\arena.x";
    s.collision = "Stage\\arena_hit.x";
    s.shaded = "Stage\\sky.x";
    s.collisionFlag = 1;
    TestStageObject a;
    a.file = "Stage\\sun.bmp";
    a.kind = STAGE_OBJECT_SUN_FLARE;
    a.position[1] = 5;
    a.rotation[2] = 30;
    a.blendMode = 2;
    a.colour = 0x80FF0000;
    a.scroll[0] = 0.5f;
    a.rate = 2;
    TestStageObject b;
    b.file = "Data\\Efc_smoke.efc";
    b.kind = STAGE_OBJECT_EFFECT;
    b.visible = 0;
    s.objects = {a, b};
    s.halfExtents[0] = 300;
    s.fog[1] = 2500;
    s.shadedFog[0] = 40;
    s.light[1] = 0xFF112233;
    // Index 31 is the last start slot, so this value also shows that the reader reaches the end of
    // the table.
    s.starts[31][2] = -7;
    s.startDirections[0][1] = 180;
    return s;
}
} // namespace

TEST(StageFile, ReadsEveryBlockInPlace) {
    std::string bytes = MakeStage(TwoObjectStage());
    // The expected size depends on the object count alone. Stopping here on a mismatch keeps the
    // field checks below from failing one by one for the same cause.
    ASSERT_EQ(bytes.size(), StageFileSize(2));
    CStage s{};
    ASSERT_EQ(s.ReadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1);
    EXPECT_STREQ(s.modelFile, "Stage\\arena.x");
    EXPECT_STREQ(s.collisionFile, "Stage\\arena_hit.x");
    EXPECT_STREQ(s.shadedFile, "Stage\\sky.x");
    EXPECT_EQ(s.collisionFlag, 1u);
    // Both asserts guard the indexing of objects below; a wrong count or a null array would
    // otherwise crash the test.
    ASSERT_EQ(s.objectCount, 2);
    ASSERT_NE(s.objects, nullptr);
    EXPECT_STREQ(s.objects[0].resourceFile, "Stage\\sun.bmp");
    EXPECT_EQ(s.objects[0].kind, STAGE_OBJECT_SUN_FLARE);
    EXPECT_EQ(s.objects[0].position.y, 5.0f);
    EXPECT_EQ(s.objects[0].rotation.z, 30.0f);
    EXPECT_EQ(s.objects[0].blendMode, 2u);
    EXPECT_EQ(s.objects[0].colour, 0x80FF0000u);
    EXPECT_EQ(s.objects[0].scrollU, 0.5f);
    EXPECT_EQ(s.objects[0].rate, 2.0f);
    EXPECT_EQ(s.objects[0].visible, 1u);
    EXPECT_EQ(s.objects[1].kind, STAGE_OBJECT_EFFECT);
    EXPECT_EQ(s.objects[1].visible, 0u);
    EXPECT_EQ(s.halfExtents.x, 300.0f);
    EXPECT_EQ(s.fogEnd, 2500.0f);
    EXPECT_EQ(s.shadedFogStart, 40.0f);
    EXPECT_EQ(s.lightSpecular, 0xFF112233u);
    EXPECT_EQ(s.GetStartPosition(31)->z, -7.0f);
    EXPECT_EQ(s.GetStartDirection(0)->y, 180.0f);
    // Valid start indices run from 0 to 31, and the first one past the end gives null instead of a
    // neighbouring field.
    EXPECT_EQ(s.GetStartPosition(32), nullptr);
    // Reading only parses the record. The stage is not marked as loaded and no collision indices
    // exist at this point.
    EXPECT_EQ(s.loaded, 0u);
    EXPECT_EQ(s.collisionIndices.indices, nullptr);
    s.Destroy();
}

TEST(StageFile, UnreadBytesHaveNoEffect) {
    std::string plain = MakeStage(TwoObjectStage());
    std::string noisy = plain;
    // These bytes are ones the reader must ignore. The last two offsets are counted back from the
    // end of the file (812 and 796 bytes before it), so they lie behind the object array whatever
    // its length.
    for (size_t at : {size_t(0), size_t(31), size_t(812), size_t(823), size_t(832), size_t(835),
                      StageFileSize(2) - 836 + 24, StageFileSize(2) - 836 + 40})
        noisy[at] = char(0xA5);
    CStage a{}, b{};
    ASSERT_EQ(a.ReadBytes(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), 1);
    ASSERT_EQ(b.ReadBytes(reinterpret_cast<const uint8_t*>(noisy.data()), noisy.size()), 1);
    // The record started zeroed, so a nonzero slot or pointer here would mean that noise from the
    // file had leaked into run-time state.
    EXPECT_EQ(b.modelSlot, 0);
    EXPECT_EQ(b.textModel, nullptr);
    EXPECT_EQ(b.fogEnd, a.fogEnd);
    EXPECT_EQ(b.shadedFogStart, a.shadedFogStart);
    EXPECT_EQ(b.lightDirection.y, a.lightDirection.y);
    a.Destroy();
    b.Destroy();
}

TEST(StageFile, DamagedFilesAreRefusedAndTheRecordKept) {
    std::string whole = MakeStage(TwoObjectStage());
    std::string longName = whole;
    // Overwrites the whole 260-byte name field at offset 32, leaving no NUL inside it.
    longName.replace(32, 260, std::string(260, 'm'));
    struct Row {
        const char* what;
        std::string bytes;
        int result;
    } rows[] = {
        {"exact size", whole, 1},
        {"one byte short", whole.substr(0, whole.size() - 1), 0},
        {"objects cut off", whole.substr(0, 836 + 100), 0},
        {"count beyond the file",
         [&] {
             std::string b = whole;
             // Changes the object count from 2 to 200 while the data still holds two objects, so
             // the count has to be checked against the byte length before objects are read.
             b[828] = char(200);
             return b;
         }(),
         0},
        {"no objects, empty header", std::string(StageFileSize(0), '\0'), 1},
        {"trailing bytes", whole + "tail", 1},
        {"unterminated name", longName, 1},
    };
    for (const Row& r : rows) {
        CStage s{};
        // Nine is a marker that matches no row's count. If it is still there after a refusal, the
        // reader checked the file before writing to the record.
        s.objectCount = 9;
        int got = s.ReadBytes(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size());
        EXPECT_EQ(got, r.result) << r.what;
        if (!got) {
            EXPECT_EQ(s.objectCount, 9) << r.what;
        } else {
            // The unterminated row is accepted, so the reader itself has to end the name within
            // STAGE_NAME_SIZE.
            EXPECT_LT(strlen(s.modelFile), size_t(STAGE_NAME_SIZE)) << r.what;
        }
        s.Destroy();
    }
}

TEST(StageFile, ReadsLooseFilesInsideTheGameFolderOnly) {
    TempFolder dir(true);
    ASSERT_TRUE(WriteFileBytes(dir.File("Stage/s0.stg"), MakeStage(TwoObjectStage())));
    CStage s{};
    // The file was written as Stage/s0.stg, so the lookup must ignore case and accept backslashes.
    EXPECT_EQ(s.ReadFile("Stage\\S0.STG"), 1);
    s.Destroy();
    // The third name leads back to a file that exists, so it is the ".." itself that gets it
    // refused. The last two cover a missing file and a folder.
    for (const char* bad : {"/etc/passwd", "..\\Stage\\s0.stg", "Stage\\..\\Stage\\s0.stg", "C:\\s0.stg",
                            "Stage\\none.stg", "Stage"}) {
        CStage t{};
        EXPECT_EQ(t.ReadFile(bad), 0) << bad;
    }
}
