// Battle music choice results and the packs tracks come from.
#include "battle/battle_music.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/ogg_writer.h"

#include <gtest/gtest.h>

// No pack or wave is set up here, yet the rows expect the chosen table index back: the return
// value reports the choice, not whether a sound was loaded.
TEST(BattleMusic, ResultsFollowTheChoiceEvenWhenNothingLoads) {
    ASSERT_TRUE(StartTestSound());
    CGameProfile* p = GetGameProfile();
    p->BgmBuiltinCount = 10;
    // The total decides the second row: 19 is not below its limit of 18 but is below 21, so it
    // counts as a user file. Every user file is reported as 18.
    p->BgmCount = 21;
    // The list runs backwards so that no position equals the track it holds. Position 3 gives 17 -
    // 3 = 14, and a result of 3 would show that the list had been skipped.
    for (uint8_t i = 0; i < 18; ++i)
        p->BgmList[i] = uint8_t(17 - i);
    const struct {
        bool selected;
        uint32_t position, limit, expected;
    } rows[] = {
        {false, 12, 18, 12}, // a locked track by index still loads
        {false, 19, 18, 18}, // past the limit, below the music count: a user file
        {true, 3, 10, 14},   // by list position
        {true, 10, 10, 18},  // the first user file
    };
    for (const auto& r : rows) {
        uint32_t got =
            r.selected ? PlaySelectedBattleBgm(r.position, r.limit) : PlayBattleBgm(r.position, r.limit);
        EXPECT_EQ(got, r.expected) << r.position;
    }
    StopTestSound();
}

namespace {
std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}
// Writes the ten packs, each with the given entries (others empty).
void WritePacks(const TempFolder& dir, const std::vector<std::pair<int, TestPackEntry>>& entries) {
    for (int i = 0; i < DATA_PACK_COUNT; ++i) {
        // Every pack gets this small entry, so a pack without entries of its own is still written
        // as a file with something in it.
        std::vector<TestPackEntry> in = {{"pack" + std::to_string(i), "x"}};
        for (const auto& e : entries)
            if (e.first == i) in.push_back(e.second);
        // A copy is changed, not the table: the pack paths use backslashes, which are no folder
        // separators on the host the test writes to.
        std::string path = DataPackPaths[i];
        for (char& c : path)
            if (c == '\\') c = '/';
        ASSERT_TRUE(WriteTestPack(dir.File(path), in));
    }
}
} // namespace

TEST(BattleMusic, TracksComeFromTheFirstPackThatHoldsThem) {
    // Declared first, so it is destroyed last, after CloseDataPacks at the end of the test.
    TempFolder dir(true);
    ASSERT_TRUE(StartTestSound());
    const std::string mono = Bytes(EncodeOgg(std::vector<int16_t>(4410, 100), 1, 44100));
    const std::string stereo = Bytes(EncodeOgg(std::vector<int16_t>(8820, 100), 2, 44100));
    const std::string track10 = "Sound\\Battle\\BGM_Battle_10.ogg",
                      track12 = "Sound\\Battle\\BGM_Battle_12.ogg";
    // The channel count works as a label for the source: track 10 is stereo in ExData02 and mono
    // in SoundData, so two channels prove which copy was taken. Track 12 exists once, to show that
    // the search goes on to SoundData.
    WritePacks(dir, {{PACK_SOUNDDATA, {track10, mono}},
                     {PACK_EXDATA02, {track10, stereo}},
                     {PACK_SOUNDDATA, {track12, mono}}});
    ASSERT_TRUE(WriteFileBytes(dir.File("BGM/Bgm01.wav"), Bytes(RampWave(1000))));
    ASSERT_EQ(OpenDataPacks(), 1);
    CGameProfile* p = GetGameProfile();
    p->BgmBuiltinCount = 10;
    p->BgmCount = 11;
    p->BgmList[0] = 12;

    const struct {
        bool selected;
        uint32_t position, limit, expected;
        uint16_t channels;
    } rows[] = {
        {false, 12, 18, 12, 2}, // ExData02 before SoundData
        {false, 0, 18, 0, 1},   // only in SoundData
        {true, 0, 10, 12, 2},   // list position 0 holds track 12
        {true, 10, 10, 18, 2},  // user file 1, a stereo wave
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.position);
        uint32_t got =
            r.selected ? PlaySelectedBattleBgm(r.position, r.limit) : PlayBattleBgm(r.position, r.limit);
        EXPECT_EQ(got, r.expected);
        const CSoundRecord* rec = GetSoundRecord(BATTLE_MUSIC_SLOT);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->format.channels, r.channels);
        // The record alone shows only the format; starting the slot also checks that the loaded
        // track can be played.
        EXPECT_EQ(PlaySound(BATTLE_MUSIC_SLOT, 0, 0, 1), 1);
    }
    CloseDataPacks();
    StopTestSound();
}
