// The .efc reader: version buckets, record sizes, fields of every version, damaged files.
#include "battle/effect_file.h"
#include "tools/writers/efc_writer.h"

#include <gtest/gtest.h>

namespace {
// Builds .efc files in memory with the test writer, parses them with ParseEffectData and compares
// the result with what was written. FullEmitter fills in fields from early and late versions
// alike, and FileOf adds one sound and stamps the version, so the same content can be written in
// each format. Parse hands the bytes over with their length. The tests start from a zeroed
// CEffectData, and a successful parse gives it arrays that FreeEffectData must release.
TestEfcEmitter FullEmitter() {
    TestEfcEmitter e;
    e.file = "Effect\\spark.bmp";
    e.kind = 2;
    e.flags = EFC_LERP_ALPHA | EFC_PATH;
    e.queue = 1;
    e.blendMode = 2;
    e.start = 0.5f;
    e.end = 2;
    e.particleFlag = 1;
    e.particleCount = 12;
    e.spawnMin = 1;
    e.spawnMax = 1.5f;
    e.motion = EFC_MOVE_Y;
    e.speed = 3;
    e.frameListFlag = 1;
    // Four numbers make one frame: left, top, right, bottom. These eight are two frames side by
    // side, and the second one's right edge is 128.
    e.frames = {0, 0, 64, 64, 64, 0, 128, 64};
    e.segments = 9;
    e.trailAlpha = 0.5f;
    e.pathEnd[2] = 30;
    e.jitter[0] = 2;
    e.ribbonCount = 3;
    e.pathMode = EFC_PATH_CURVED;
    e.resourceId = 77;
    // The first key keeps the writer's defaults; the second differs in time, alpha and texture
    // offset, so a mix-up between keys shows.
    TestEfcKey k0, k1;
    k1.time = 1;
    k1.alpha = 0;
    k1.uv[0] = 0.25f;
    e.keys = {k0, k1};
    return e;
}

// Sets values that older versions have no room for. The tests rely on those being left out of the
// file and read back as zero.
TestEfc FileOf(float version) {
    TestEfc f;
    f.version = version;
    f.emitters = {FullEmitter()};
    TestEfcSound s;
    s.file = "Effect\\boom.wav";
    s.start = 0.5f;
    s.playFlags = 1;
    s.stop = 1.5f;
    s.startVolume = -3000;
    s.fade = 50;
    s.volume = -200;
    f.sounds = {s};
    return f;
}

int Parse(const std::string& bytes, CEffectData* d) {
    return ParseEffectData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), d);
}
} // namespace

// Record sizes go by ranges of versions, so the rows sit on both sides of each change and just
// outside the accepted range of 1.02 to 1.09.
TEST(EffectFile, VersionsTakeTheirRecordSizes) {
    struct Row {
        float version;
        bool accepted;
        uint32_t emitter, sound, key;
    } rows[] = {
        {1.0199f, false, 0, 0, 0},   {1.02f, true, 356, 276, 52}, {1.03f, true, 356, 276, 52},
        {1.04f, true, 372, 276, 60}, {1.06f, true, 372, 276, 60}, {1.07f, true, 372, 288, 60},
        {1.08f, true, 416, 288, 60}, {1.09f, true, 420, 292, 60}, {1.0901f, false, 0, 0, 0},
        {2.0f, false, 0, 0, 0},      {-1.05f, false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        EfcRecordSizes s{};
        ASSERT_EQ(GetEfcRecordSizes(r.version, &s), r.accepted) << r.version;
        if (!r.accepted) continue;
        EXPECT_EQ(s.emitter, r.emitter) << r.version;
        EXPECT_EQ(s.sound, r.sound) << r.version;
        EXPECT_EQ(s.key, r.key) << r.version;
        // A whole file of that version: its size adds up and it parses.
        std::string bytes = MakeEfc(FileOf(r.version));
        // The header takes 6 bytes, the first 4 being the version; then come one emitter, one
        // sound, two keys and two frames of 16 bytes. For 1.09 that is 6 + 420 + 292 + 120 + 32 =
        // 870.
        EXPECT_EQ(bytes.size(), 6 + r.emitter + r.sound + 2 * r.key + 2 * 16) << r.version;
        CEffectData d{};
        EXPECT_EQ(Parse(bytes, &d), 1) << r.version;
        FreeEffectData(&d);
    }
    CEffectData d{};
    std::string nan = MakeEfc(FileOf(1.05f));
    // Overwrites the version with a NaN. It is neither below the lowest nor above the highest
    // version, so a check that only rejects those two cases would let it through.
    nan.replace(0, 4, "\xFF\xFF\xC0\x7F", 4);
    EXPECT_EQ(Parse(nan, &d), 0);
}

// Each flag stands for a group of fields that arrived together. Where a row says false, the parser
// must leave zero instead of reading bytes that belong to something else.
TEST(EffectFile, FieldSetsByVersion) {
    struct Row {
        float version;
        bool trail, path, soundFade, keyUv;
    } rows[] = {
        {1.03f, false, false, false, false}, {1.05f, true, false, false, true},
        {1.07f, true, false, true, true},    {1.08f, true, true, true, true},
        {1.09f, true, true, true, true},
    };
    for (const Row& r : rows) {
        CEffectData d{};
        ASSERT_EQ(Parse(MakeEfc(FileOf(r.version)), &d), 1) << r.version;
        // Counts are asserted before the arrays are indexed, so a short parse stops the test
        // instead of reading past the end.
        ASSERT_EQ(d.emitterCount, 1);
        ASSERT_EQ(d.soundCount, 1);
        const tag_KLDEFCEMITTER& e = d.emitters[0];
        EXPECT_STREQ(e.file, "Effect\\spark.bmp");
        EXPECT_EQ(e.kind, 2);
        EXPECT_EQ(e.blendMode, 2u);
        EXPECT_EQ(e.end, 2.0f);
        EXPECT_EQ(e.particleCount, 12);
        EXPECT_EQ(e.motion, EFC_MOVE_Y);
        ASSERT_EQ(e.frameCount, 2);
        EXPECT_EQ(e.frames[1].right, 128);
        ASSERT_EQ(e.keyCount, 2u);
        EXPECT_EQ(e.keys[1].time, 1.0f);
        EXPECT_EQ(e.keys[1].alpha, 0);
        EXPECT_EQ(e.keys[1].offsetU, r.keyUv ? 0.25f : 0.0f) << r.version;
        EXPECT_EQ(e.segments, r.trail ? 9 : 0) << r.version;
        EXPECT_EQ(e.trailAlpha, r.trail ? 0.5f : 0.0f) << r.version;
        EXPECT_EQ(e.pathEnd.z, r.path ? 30.0f : 0.0f) << r.version;
        EXPECT_EQ(e.ribbonCount, r.path ? 3 : 0) << r.version;
        // Comparing floats exactly works here because the row holds the same 1.09f literal.
        EXPECT_EQ(e.resourceId, r.version >= 1.09f ? 77 : 0) << r.version;
        const tag_KLDEFCSOUND& s = d.sounds[0];
        EXPECT_STREQ(s.file, "Effect\\boom.wav");
        EXPECT_EQ(s.stop, 1.5f);
        EXPECT_EQ(s.fade, r.soundFade ? 50 : 0) << r.version;
        EXPECT_EQ(s.volume, r.soundFade ? -200 : 0) << r.version;
        FreeEffectData(&d);
    }
}

TEST(EffectFile, FrameListsAndDefaultKeys) {
    TestEfc f;
    TestEfcEmitter mesh = FullEmitter();
    mesh.kind = 1; // frames in the record but none in the file
    TestEfcEmitter noList = FullEmitter();
    noList.frameListFlag = 0;
    // Has no keys but starts at 0, which makes the parser supply one default key. The next emitter
    // also has no keys but starts at 1 and gets none.
    TestEfcEmitter keyless;
    keyless.start = 0;
    keyless.end = 3;
    TestEfcEmitter lateKeyless;
    lateKeyless.start = 1;
    f.emitters = {mesh, noList, keyless, lateKeyless};
    std::string bytes = MakeEfc(f);
    // Only the first two emitters bring keys, two each, and no frames are written: 6 + 1680 + 240
    // = 1926. The default key exists only after parsing.
    EXPECT_EQ(bytes.size(), 6 + 4 * 420 + 4 * 60);
    CEffectData d{};
    ASSERT_EQ(Parse(bytes, &d), 1);
    EXPECT_EQ(d.emitters[0].frames, nullptr);
    EXPECT_EQ(d.emitters[0].frameCount, 0);
    EXPECT_EQ(d.emitters[1].frames, nullptr);
    ASSERT_EQ(d.emitters[2].keyCount, 1u);
    const tag_KLDEFCKEY& k = d.emitters[2].keys[0];
    // The supplied key is fully transparent but otherwise neutral: full red, and each checked
    // material slot mapped to its own texture.
    EXPECT_EQ(k.alpha, 0);
    EXPECT_EQ(k.red, 255);
    EXPECT_EQ(k.textureMap[7], 7);
    EXPECT_EQ(d.emitters[3].keyCount, 0u);
    EXPECT_EQ(d.emitters[3].keys, nullptr);
    FreeEffectData(&d);
}

TEST(EffectFile, DamagedFilesFailWithNothingKept) {
    std::string whole = MakeEfc(FileOf(1.09f));
    TestEfc huge = FileOf(1.09f);
    // 0x40000000 x 60 is exactly 15 x 2^32, so in 32 bits the product is 0 and would seem to fit
    // in any file.
    huge.emitters[0].keyCountField = 0x40000000; // K x 60 would overflow 32 bits
    TestEfc ribbons = FileOf(1.09f);
    // Too many segments or ribbons is not an error: the file still parses, with both values cut to
    // their limits.
    ribbons.emitters[0].segments = 200;
    ribbons.emitters[0].ribbonCount = 40;
    struct Row {
        const char* what;
        std::string bytes;
        int result;
    } rows[] = {
        {"whole", whole, 1},
        {"empty", "", 0},
        {"version only", whole.substr(0, 4), 0},
        {"emitter cut", whole.substr(0, 100), 0},
        {"keys cut", whole.substr(0, whole.size() - 40), 0},
        {"frames cut", whole.substr(0, whole.size() - 1), 0},
        {"key count beyond the file", MakeEfc(huge), 0},
        {"ribbons clamped", MakeEfc(ribbons), 1},
    };
    for (const Row& r : rows) {
        CEffectData d{};
        EXPECT_EQ(Parse(r.bytes, &d), r.result) << r.what;
        if (!r.result) {
            // A failed parse must leave no half-filled arrays behind, because the caller frees the
            // structure either way.
            EXPECT_EQ(d.emitters, nullptr) << r.what;
            EXPECT_EQ(d.emitterCount, 0) << r.what;
        } else {
            EXPECT_LE(d.emitters[0].segments, EFC_MAX_SEGMENTS);
            EXPECT_LE(d.emitters[0].ribbonCount, EFC_MAX_RIBBONS);
        }
        FreeEffectData(&d);
    }
}
