/*
 * Checks the rules that turn a player's progress into selectable characters, stages and music, and
 * those that pick a track, a loading picture or a stage's pack. Most cases work through the one
 * shared game profile: a test sets progress or counts in it, calls the code, then reads the lists
 * back or asks for a choice. The fixture resets that profile before each test. Track choices by
 * position read the list that RebuildUnlockLists fills, so the rebuild has to come first. Random
 * picks are seeded, which makes every run repeat the same draws.
 */
#include "battle/battle_resources.h"
#include "engine/game_profile.h"
#include "platform/sys/sys.h"
#include "shell/resource_catalogue_table.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Widening the bytes to int allows comparison with the rows, and makes a failure print numbers
// instead of characters.
std::vector<int> List(const uint8_t* list, int count) {
    return std::vector<int>(list, list + count);
}

class BattleResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        *GetGameProfile() = CGameProfile{};
        // User files are the difference between the two counts, so equal counts mean none. A
        // rebuild changes the built-in count and carries this difference over.
        GetGameProfile()->BgmBuiltinCount = 11;
        GetGameProfile()->BgmCount = 11;
    }
};

TEST_F(BattleResourcesTest, UnlockListsFollowProgress) {
    struct Row {
        uint32_t unlockBits, survivalBest;
        std::vector<int> charas, stages;
        int storyCount, titleCount, musicCount;
        std::vector<int> missingTracks;
    };
    // Characters 8, 9 and 10 are the locked ones. The 0x200 row adds 8 and 10 but, with a survival
    // best of 0, no stage.
    const std::vector<int> base = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15};
    const Row rows[] = {
        {0, 0, base, {0, 1, 2, 3, 4, 5, 9}, 8, 6, 16, {11, 12}},
        {0x1, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15}, {0, 1, 2, 3, 4, 5, 7, 9}, 9, 8, 17, {12}},
        {0x100,
         10,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         10,
         8,
         18,
         {}},
        {0x200,
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15},
         {0, 1, 2, 3, 4, 5, 9},
         10,
         8,
         17,
         {12}},
        {0x400, 0, base, {0, 1, 2, 3, 4, 5, 9}, 8, 6, 16, {11, 12}}, // a bit past the ten stories counts for
                                                                     // nothing
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.unlockBits);
        // Each row needs fresh counts. Without this the first row would leave 16 built-in tracks,
        // and the 13 set below would no longer mean two user files.
        SetUp();
        CGameProfile* p = GetGameProfile();
        p->UnlockBits = r.unlockBits;
        p->SurvivalBest = r.survivalBest;
        p->BgmCount = 13; // two user files counted
        EXPECT_EQ(RebuildUnlockLists(), 1);
        EXPECT_EQ(List(p->SelectableCharaList, p->SelectableCharaCount), r.charas);
        EXPECT_EQ(List(p->SelectableStageList, p->SelectableStageCount), r.stages);
        EXPECT_EQ(p->StoryCharaCount, r.storyCount);
        EXPECT_EQ(p->TitleMenuCount, r.titleCount);
        EXPECT_EQ(p->BgmBuiltinCount, r.musicCount);
        EXPECT_EQ(p->BgmCount, r.musicCount + 2);
        // The tracks are collected without regard to order, since only the absence of locked ones
        // is checked here.
        std::set<int> tracks(p->BgmList, p->BgmList + p->BgmBuiltinCount);
        for (int t : r.missingTracks)
            EXPECT_EQ(tracks.count(t), 0u);
        // Entries behind the count must be 0xFF, so that no track or character from an earlier,
        // longer list stays behind.
        for (int i = p->SelectableCharaCount; i < 16; ++i)
            EXPECT_EQ(p->SelectableCharaList[i], 0xFF);
        for (int i = p->BgmBuiltinCount; i < 18; ++i)
            EXPECT_EQ(p->BgmList[i], 0xFF);
        // Rebuilding again keeps the user files counted once.
        RebuildUnlockLists();
        EXPECT_EQ(p->BgmCount, r.musicCount + 2);
    }
}

TEST_F(BattleResourcesTest, UserMusicCountStopsAtTheFirstGap) {
    char tmpl[] = "/tmp/qzv_bgm_XXXXXX";
    std::string root = mkdtemp(tmpl);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(SysMakeFolders(root + "/BGM"), 1);
    // Number 3 is left out, so file 4 must not count: 11 + 2 = 13. The content is no real wave, so
    // only the presence of a file matters.
    for (const char* f : {"Bgm01.wav", "Bgm02.wav", "Bgm04.wav"})
        std::ofstream(root + "/BGM/" + f) << "x";
    // The music names are relative, so the count looks in the current folder. It is set back
    // before the temporary folder is deleted, because later tests share the process.
    ASSERT_EQ(SysSetCurrentFolder(root), 1);
    CountUserBgm();
    EXPECT_EQ(GetGameProfile()->BgmCount, 13);
    SysSetCurrentFolder(cwd);
    ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);

    char name[32];
    FormatUserMusicName(9, name, sizeof(name));
    EXPECT_STREQ(name, "BGM\\Bgm09.wav");
    FormatUserMusicName(21, name, sizeof(name));
    EXPECT_STREQ(name, "BGM\\Bgm21.wav");
}

TEST_F(BattleResourcesTest, TrackChoiceByIndexAndByListPosition) {
    CGameProfile* p = GetGameProfile();
    p->BgmCount = 13;
    RebuildUnlockLists(); // 16 built-in, two user files
    struct Row {
        bool byPosition;
        uint32_t value, limit;
        uint32_t tableIndex, userFile;
    };
    // A user file's number is value - limit + 1: 17 with a limit of 16 gives file 2. The table
    // index stays 18 for each of them, so only userFile tells them apart.
    const Row rows[] = {
        {false, 12, 18, 12, 0}, // a locked track is still loaded by index
        {false, 16, 16, 18, 1}, // past the limit: the user files
        {false, 17, 16, 18, 2}, {true, 0, 16, 0, 0},
        {true, 11, 16, 13, 0}, // positions skip the locked tracks 11 and 12
        {true, 16, 16, 18, 1}, // the first user file
        {true, 17, 16, 18, 2},
    };
    for (const Row& r : rows) {
        BattleTrackChoice c =
            r.byPosition ? ChooseSelectedBattleTrack(r.value, r.limit) : ChooseBattleTrack(r.value, r.limit);
        EXPECT_EQ(c.tableIndex, r.tableIndex) << r.value;
        EXPECT_EQ(c.userFile, r.userFile) << r.value;
    }
    // Out of every range: a random pick among all tracks and files.
    SysSrand(7);
    for (int i = 0; i < 200; ++i) {
        // Position 40 lies beyond the 18 entries in total. The random pick must still go through
        // the unlocked list, so the locked tracks 11 and 12 may not turn up.
        BattleTrackChoice c = ChooseSelectedBattleTrack(40, 16);
        if (c.tableIndex == USER_TRACK_INDEX) {
            EXPECT_TRUE(c.userFile == 1 || c.userFile == 2);
        } else {
            EXPECT_NE(c.tableIndex, 11u);
            EXPECT_NE(c.tableIndex, 12u);
        }
    }
    // No music at all: no division by zero.
    p->BgmCount = 0;
    p->BgmBuiltinCount = 0;
    EXPECT_EQ(ChooseBattleTrack(30, 18).tableIndex, 0u);
}

TEST_F(BattleResourcesTest, LoadingPicturePoolFollowsTheSettingAndTheMissions) {
    struct Row {
        uint32_t setting;
        uint8_t missions;
        int low, high;
    };
    // Setting 2 draws from the illustrations, which start at 28, and setting 3 from both groups.
    // Up to 30 missions the rows fit one illustration for every two: 30 gives 15, so 28 to 42.
    // Mission 31 adds one more, and 255 stops at all 18.
    const Row rows[] = {
        {1, 0, 0, 27},  {2, 0, 0, 27}, // no illustration earned: the 28 pictures
        {0, 33, 0, 27}, {2, 4, 28, 29}, {3, 33, 0, 45}, {2, 30, 28, 42}, {2, 31, 28, 43}, {2, 255, 28, 45},
    };
    for (const Row& r : rows) {
        SysSrand(3);
        std::set<int> seen;
        // With at most 46 possible pictures, 3000 draws reach each one. Lowest, highest and number
        // of distinct values together then prove a range without holes: 28 to 43 must give 16.
        for (int i = 0; i < 3000; ++i)
            seen.insert(ChooseLoadingPicture(r.setting, r.missions));
        EXPECT_EQ(*seen.begin(), r.low) << r.setting << "/" << int(r.missions);
        EXPECT_EQ(*seen.rbegin(), r.high) << r.setting << "/" << int(r.missions);
        EXPECT_EQ(int(seen.size()), r.high - r.low + 1);
    }
    struct Name {
        uint8_t index;
        const char* entry;
        uint8_t pack;
    };
    // File numbers start at 1 in both groups: index 21 is picture 22, and index 45 is illustration
    // 45 - 27 = 18. Indices 21 and 22 sit on either side of the change of pack.
    const Name names[] = {{0, "Texture\\Loading\\Loading_01.dds", PACK_GAMEDATA},
                          {21, "Texture\\Loading\\Loading_22.dds", PACK_GAMEDATA},
                          {22, "Texture\\Loading\\Loading_23.dds", PACK_EXDATA01},
                          {28, "Illust\\Loading_Illust_01.dds", PACK_LOADING},
                          {45, "Illust\\Loading_Illust_18.dds", PACK_LOADING}};
    for (const Name& n : names) {
        LoadingPicture pic = GetLoadingPicture(n.index);
        EXPECT_STREQ(pic.entry, n.entry);
        EXPECT_EQ(pic.pack, n.pack);
    }
}

TEST(StagePackTest, StagesLiveInTheirPacks) {
    // The packs don't follow the stage order: stages 6 and 10 are back in the stage pack after
    // others that are not, so a single cut-off number could not replace the table.
    const uint8_t expected[12] = {PACK_STAGEDATA, PACK_STAGEDATA, PACK_STAGEDATA, PACK_STAGEDATA,
                                  PACK_EXDATA01,  PACK_EXDATA01,  PACK_STAGEDATA, PACK_EXDATA02,
                                  PACK_EXDATA02,  PACK_EXDATA01,  PACK_STAGEDATA, PACK_EXDATA01};
    for (uint32_t s = 0; s < 12; ++s)
        EXPECT_EQ(GetStagePack(s), expected[s]) << s;
}
} // namespace
