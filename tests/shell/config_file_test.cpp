// The settings file: every version class, the default file, round trips and damaged files.
#include "shell/config_file.h"
#include "tools/writers/config_file_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {
// The block as its 23 words (the record has the file's layout on a little-endian host).
std::array<uint32_t, 23> Words(const tag_KLDCONFIG& c) {
    std::array<uint32_t, 23> words;
    // The record must not be larger than the 92 bytes of the array, which is the full block size
    // used from version 290 on.
    std::memcpy(words.data(), &c, sizeof(c));
    return words;
}

// A file whose every field differs from the defaults, with non-empty lists.
TestConfigFile FullFile(uint16_t version) {
    TestConfigFile f;
    f.version = version;
    // This sets words 0 to 11 and zeroes the rest, so the key maps and later words must be filled
    // in afterwards. The maps are 2 * 10 bytes in words 12 to 16, offsets 48 to 67, which is where
    // the 68-byte block of the oldest versions ends.
    f.block = {2, 1, 0, 0, 1, 0, 0x1234, uint32_t(-3000), uint32_t(-2000), uint32_t(-500), 0, 1};
    for (int i = 0; i < 10; ++i) {
        // The default entry is i, and 9 - i equals i for no whole number, so each entry differs
        // from its default. Player 1 uses 20 to 29, which differ too and are still accepted.
        SetTestKeyMap(&f, 0, i, static_cast<uint8_t>(9 - i));
        SetTestKeyMap(&f, 1, i, static_cast<uint8_t>(20 + i));
    }
    f.block[17] = 3;                         // StoryDifficulty
    f.block[18] = 0;                         // PlayMovie
    f.block[19] = 1;                         // RunInactive
    f.block[20] = 1;                         // LoadingPictures
    f.block[21] = 4;                         // CameraFlags
    f.block[22] = 1;                         // TeleportMethod
    f.playerName = "\xC3\xFB\xD7\xD6player"; // "名字player"
    f.port = 23456;
    f.upnp = 0;
    for (size_t i = 0; i < f.connectList.size(); ++i)
        f.connectList[i] = static_cast<uint8_t>(i + 1);
    f.unlockBits = 0x2A5;
    f.useAllowList = 1;
    // The 256 does not fit in a byte, so it shows that octets are stored wider than 8 bits.
    f.allowList = {{192, 168, 1, 256}, {10, 0, 0, 1}};
    f.denyList = {{1, 2, 3, 4}};
    f.missions = {{3, 12345, 61.5f}, {5, 7, 0.25f}, {0, 0, 0.0f}};
    f.survivalBest = 77;
    f.macros = {{"hello", 0}, {"team go", 1}};
    return f;
}

tag_KLDGAMECONFIG Defaults() {
    tag_KLDGAMECONFIG f;
    // Zero joysticks gives player 0 the keyboard. The last argument reaches StageBarrier: the
    // joystick count test passes 0 and finds 0 there.
    SetDefaultGameConfig(&f, 0, 1);
    return f;
}

GameConfigReadResult Read(const std::vector<uint8_t>& bytes, tag_KLDGAMECONFIG* f) {
    return ReadGameConfig(bytes.data(), bytes.size(), f);
}
} // namespace

TEST(ConfigFile, EachVersionReadsItsFieldsAndDefaultsTheRest) {
    struct Row {
        uint16_t version;
        size_t blockBytes;
        bool port, lists, missions;
        // The size with empty lists, which pins the width of the fields each version adds. From
        // 276 to 277 it grows by 10: 4 for one more block word and 6 for the port and the UPnP
        // flag. From 289 to 290 it grows by 4, for the last block word.
        size_t emptySize;
    };
    const Row rows[] = {
        {0, 68, false, false, false, 187},  {259, 68, false, false, false, 187},
        {260, 76, false, true, false, 203}, {261, 80, false, true, false, 207},
        {262, 84, false, true, false, 211}, {271, 84, false, true, false, 211},
        {272, 84, false, true, true, 552},  {276, 84, false, true, true, 552},
        {277, 88, true, true, true, 562},   {289, 88, true, true, true, 562},
        {290, 92, true, true, true, 566},   {293, 92, true, true, true, 566},
    };
    // StoryDifficulty, PlayMovie, RunInactive, LoadingPictures, CameraFlags, TeleportMethod.
    const uint32_t rowDefaults[6] = {1, 1, 0, 3, 5, 0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        TestConfigFile empty;
        empty.version = row.version;
        EXPECT_EQ(WriteTestConfigFile(empty).size(), row.emptySize);

        TestConfigFile source = FullFile(row.version);
        // Filled with defaults before the read, so fields that the version does not store are
        // expected to hold these values afterwards.
        tag_KLDGAMECONFIG f = Defaults();
        ASSERT_EQ(Read(WriteTestConfigFile(source), &f), GAMECONFIG_READ_OK);
        EXPECT_EQ(f.Version, row.version);
        std::array<uint32_t, 23> words = Words(f.Config);
        for (size_t w = 0; w < 23; ++w) {
            // The smallest block is 68 bytes, or 17 words, so w is at least 17 whenever the
            // default is chosen and w - 17 cannot wrap. For version 260, 76 bytes are 19 words,
            // and word 19 takes rowDefaults[2], which is RunInactive.
            uint32_t expected = 4 * w < row.blockBytes ? source.block[w] : rowDefaults[w - 17];
            EXPECT_EQ(words[w], expected) << "word " << w;
        }
        EXPECT_STREQ(f.PlayerName, source.playerName.c_str());
        EXPECT_EQ(f.NetworkPort, row.port ? 23456 : 14500);
        EXPECT_EQ(f.UseUpnp, row.port ? 0u : 1u);
        // Byte i of the list holds i + 1. Entry 23, octet 3 is byte 23 * 4 + 3 = 95, so it holds
        // 96.
        EXPECT_EQ(f.ConnectList[23][3], 96);
        EXPECT_EQ(f.UnlockBits, 0x2A5u);
        EXPECT_EQ(f.UseAllowList, row.lists ? 1u : 0u);
        EXPECT_EQ(f.AllowIpList.size(), row.lists ? 2u : 0u);
        EXPECT_EQ(f.DenyIpList.size(), row.lists ? 1u : 0u);
        EXPECT_EQ(f.MissionRecords.size(), row.missions ? 3u : 0u);
        // The survival record and the chat macros arrived in the same version as the mission
        // records, so one column covers them all.
        EXPECT_EQ(f.SurvivalBest, row.missions ? 77u : 0u);
        EXPECT_STREQ(f.ChatMacros[1].text, row.missions ? "team go" : "");
        EXPECT_EQ(f.ChatMacros[1].destination, row.missions ? 1 : 0);
    }
}

TEST(ConfigFile, DefaultFileIsByteExact) {
    TestConfigFile expected;
    // Volumes are negative but the block is kept as unsigned words, hence the casts. Words 10 and
    // 11 are the two UseKeyboard flags, 1 and 0 when there is no joystick.
    expected.block = {0, 0, 1, 1, 0, 1, 0, uint32_t(-1600), uint32_t(-1600), 0, 1, 0};
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 10; ++i)
            SetTestKeyMap(&expected, p, i, static_cast<uint8_t>(i));
    expected.block[17] = 1;
    expected.block[18] = 1;
    expected.block[19] = 0;
    expected.block[20] = 3;
    expected.block[21] = 5;
    expected.block[22] = 0;
    std::vector<uint8_t> bytes = WriteGameConfig(Defaults());
    EXPECT_EQ(bytes.size(), size_t(GAME_CONFIG_BASE_SIZE));
    // The expected bytes come from the separate test writer, so a layout change in the game's
    // writer alone makes this fail.
    EXPECT_EQ(bytes, WriteTestConfigFile(expected));
}

TEST(ConfigFile, ControlDefaultsFollowTheJoystickCount) {
    const struct {
        int joysticks;
        // The first joystick goes to player 0 and leaves player 1 the keyboard; from two on,
        // neither player defaults to the keyboard.
        uint32_t player0, player1;
    } rows[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {5, 0, 0}};
    for (const auto& row : rows) {
        tag_KLDGAMECONFIG f;
        SetDefaultGameConfig(&f, row.joysticks, 0);
        EXPECT_EQ(f.Config.UseKeyboard[0], row.player0) << row.joysticks;
        EXPECT_EQ(f.Config.UseKeyboard[1], row.player1) << row.joysticks;
        EXPECT_EQ(f.Config.StageBarrier, 0u);
    }
}

TEST(ConfigFile, RoundTripKeepsListsRecordsAndMacros) {
    // Version 293 is what the game writes, so a source of that version can be compared byte for
    // byte. An older source grows when it is written back.
    std::vector<uint8_t> original = WriteTestConfigFile(FullFile(293));
    tag_KLDGAMECONFIG f = Defaults();
    ASSERT_EQ(Read(original, &f), GAMECONFIG_READ_OK);
    EXPECT_EQ(f.AllowIpList[0].octet[3], 256);
    EXPECT_EQ(f.MissionRecords[0].bestValue, 12345u);
    EXPECT_FLOAT_EQ(f.MissionRecords[1].bestTime, 0.25f);
    // Written again, the file is the same bytes.
    EXPECT_EQ(WriteGameConfig(f), original);

    // An older file comes back as version 293 with everything it held.
    tag_KLDGAMECONFIG old = Defaults();
    // Version 265 has an 84-byte block and the address lists, but no port, missions or macros.
    // Those become defaults on the first read, and from then on the files are equal.
    ASSERT_EQ(Read(WriteTestConfigFile(FullFile(265)), &old), GAMECONFIG_READ_OK);
    tag_KLDGAMECONFIG again = Defaults();
    ASSERT_EQ(Read(WriteGameConfig(old), &again), GAMECONFIG_READ_OK);
    EXPECT_EQ(again.Version, 293);
    EXPECT_EQ(WriteGameConfig(again), WriteGameConfig(old));
    EXPECT_EQ(again.DenyIpList.size(), 1u);
}

TEST(ConfigFile, ShortFileKeepsWhatIsWholeAndDefaultsTheRest) {
    std::vector<uint8_t> full = WriteTestConfigFile(FullFile(293));
    tag_KLDGAMECONFIG defaults = Defaults();
    // Every cut reads without fault; a few are checked field by field.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        tag_KLDGAMECONFIG f = Defaults();
        // The copy is exactly cut bytes long, so a read past the cut leaves the buffer instead of
        // finding the real data. A cut of 0 is an empty buffer.
        std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(cut));
        ASSERT_EQ(Read(bytes, &f), GAMECONFIG_READ_DAMAGED) << cut;
        if (cut == 51) {
            // Words up to offset 48 of the block were whole; the key maps were not.
            EXPECT_EQ(f.Config.UseKeyboard[1], 1u);
            // The version takes 2 bytes, so a cut at 51 leaves 49 of the block: 12 words and one
            // key map byte. That byte is 9 in the file, yet the entry is still the default 0, so
            // the maps are taken whole or not at all.
            EXPECT_EQ(f.Config.KeyMap[0][0], 0);
            EXPECT_EQ(f.Config.StoryDifficulty, 1u);
        }
        if (cut == 100) {
            EXPECT_EQ(f.Config.TeleportMethod, 1u);
            // The version and block end at 2 + 92 = 94, leaving 6 bytes of the name. An incomplete
            // name is dropped, not shortened.
            EXPECT_STREQ(f.PlayerName, "");
            EXPECT_EQ(f.NetworkPort, 14500);
        }
        if (cut == 245) {
            // Inside the deny list: the allow list is read, the deny list and all after it keep defaults.
            EXPECT_EQ(f.AllowIpList.size(), 2u);
            EXPECT_TRUE(f.DenyIpList.empty());
            EXPECT_TRUE(f.MissionRecords.empty());
            EXPECT_EQ(f.UnlockBits, 0x2A5u);
        }
    }
    tag_KLDGAMECONFIG f = Defaults();
    // A null buffer of size 0 is accepted and treated as a damaged file, with the defaults left as
    // they were.
    EXPECT_EQ(ReadGameConfig(nullptr, 0, &f), GAMECONFIG_READ_DAMAGED);
    EXPECT_EQ(WriteGameConfig(f), WriteGameConfig(defaults));
}

TEST(ConfigFile, CountsBeyondTheFileStopTheLists) {
    TestConfigFile source = FullFile(293);
    // The count claims 1000 entries while two are present. The reader can no longer tell where the
    // next field starts, so everything from this list on keeps its defaults, even though the flag
    // before the count is kept.
    source.allowCountOverride = 1000;
    tag_KLDGAMECONFIG f = Defaults();
    EXPECT_EQ(Read(WriteTestConfigFile(source), &f), GAMECONFIG_READ_DAMAGED);
    EXPECT_EQ(f.UseAllowList, 1u);
    EXPECT_TRUE(f.AllowIpList.empty());
    EXPECT_TRUE(f.DenyIpList.empty());
    EXPECT_TRUE(f.MissionRecords.empty());
    EXPECT_STREQ(f.ChatMacros[0].text, "");
}

TEST(ConfigFile, OutOfRangeValuesAndOpenNamesAreMended) {
    TestConfigFile source = FullFile(293);
    source.block[0] = 7;                // Resolution
    source.block[7] = uint32_t(-20000); // BgmVolume
    source.block[9] = 300;              // VoiceVolume
    source.block[11] = 9;               // UseKeyboard[1]
    SetTestKeyMap(&source, 1, 4, 200);  // a button no joystick has
    source.block[17] = 12;              // StoryDifficulty
    // Seventeen characters fill the name field and leave no room for a terminator, so the last one
    // is given up for it. The 41-character macro below is cut to 40 in the same way.
    source.playerName = std::string(17, 'N');
    source.macros = {{std::string(41, 'M'), 7}};
    tag_KLDGAMECONFIG f = Defaults();
    // Mended values still count as damage, which lets the caller know that the file differs from
    // what was loaded.
    EXPECT_EQ(Read(WriteTestConfigFile(source), &f), GAMECONFIG_READ_DAMAGED);
    EXPECT_EQ(f.Config.Resolution, 0u);
    // Volumes go to the nearest limit: -20000 becomes -10000 and 300 becomes 0. Resolution and
    // difficulty go back to their defaults, a bad button goes back to its own index, and a nonzero
    // keyboard flag becomes 1.
    EXPECT_EQ(f.Config.BgmVolume, -10000);
    EXPECT_EQ(f.Config.VoiceVolume, 0);
    EXPECT_EQ(f.Config.UseKeyboard[1], 1u);
    EXPECT_EQ(f.Config.KeyMap[1][4], 4);
    EXPECT_EQ(f.Config.StoryDifficulty, 1u);
    EXPECT_EQ(std::strlen(f.PlayerName), 16u);
    EXPECT_EQ(std::strlen(f.ChatMacros[0].text), 40u);
    EXPECT_EQ(f.ChatMacros[0].destination, 0);
    // The rest of the file is still read.
    EXPECT_EQ(f.SurvivalBest, 77u);
}

TEST(ConfigFile, FutureVersionIsRefusedUntouched) {
    TestConfigFile source = FullFile(293);
    // One above the version that the game writes. It has its own result, apart from damage, and
    // nothing may be stored, so f must still write out as plain defaults.
    source.version = 294;
    tag_KLDGAMECONFIG f = Defaults();
    EXPECT_EQ(Read(WriteTestConfigFile(source), &f), GAMECONFIG_READ_TOO_NEW);
    EXPECT_EQ(WriteGameConfig(f), WriteGameConfig(Defaults()));
}
