// The title scene's start and release, the random title stage and the menu's entry count.
#include "shell/title_scene.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "shell/config_store.h"
#include "shell/game.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/wave_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Copies by range, so zero bytes inside a picture or a wave are kept instead of ending the string.
std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// The ten packs with the title's entries in GameData and SoundData.
void WriteTitlePacks(const TempFolder& dir) {
    // One 4 x 4 picture of a single colour serves both title textures.
    const std::string picture = Bytes(WritePng32(4, 4, std::vector<uint32_t>(16, 0xFF808080)));
    for (int i = 0; i < DATA_PACK_COUNT; ++i) {
        // Each pack gets an entry of its own, "pack0" for the first, so none is written empty.
        std::vector<TestPackEntry> in = {{"pack" + std::to_string(i), "x"}};
        if (i == PACK_GAMEDATA) {
            in.push_back({"Texture\\Title\\Message_01.dds", picture});
            in.push_back({"Texture\\Title\\Title_01.dds", picture});
        }
        if (i == PACK_SOUNDDATA) in.push_back({"Sound\\Title\\Bgm_Title.ogg", Bytes(RampWave(88200))});
        std::string path = DataPackPaths[i];
        // Only the path on disk is turned to forward slashes; the entry names inside the packs
        // keep their backslashes.
        for (char& c : path)
            if (c == '\\') c = '/';
        ASSERT_TRUE(WriteTestPack(dir.File(path), in));
    }
}
} // namespace

using TitleSceneStart = GraphicsTest;

TEST_F(TitleSceneStart, LoadsItsTexturesAndMusicAddsItsTaskAndReleasesThem) {
    TempFolder dir(true);
    WriteTitlePacks(dir);
    ASSERT_EQ(OpenDataPacks(), 1);
    ASSERT_TRUE(StartTestSound());
    *GetConfig() = tag_KLDCONFIG{};
    GetConfig()->BgmVolume = -2000;
    CreateTaskList();
    // Leftovers from an earlier visit: step and cursor must come back to 0, while TitleLogoSeen
    // must survive the start.
    TitleScene.step = 4;
    TitleScene.cursor = 3;
    TitleLogoSeen = 1;

    InitTitleScene();
    EXPECT_EQ(TitleScene.step, 0);
    EXPECT_EQ(TitleScene.cursor, 0);
    EXPECT_EQ(TitleLogoSeen, 1u) << "kept for the whole run";
    EXPECT_NE(GetTexture(0), nullptr);
    EXPECT_NE(GetTexture(1), nullptr);
    ASSERT_NE(GetSoundRecord(1), nullptr);
    EXPECT_EQ(GetSoundRecord(1)->masterVolume, GetBgmVolume());
    CTaskNode* task = GetTaskListHead()->next;
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->priority, 1);
    EXPECT_EQ(task->update, TitleUpdate);
    EXPECT_EQ(task->draw, TitleDraw);

    // Comes before the sound and the packs are shut, so the checks below see what the task's own
    // release freed.
    DestroyTasks(); // runs the release
    EXPECT_EQ(GetTexture(0), nullptr);
    EXPECT_EQ(GetTexture(1), nullptr);
    EXPECT_EQ(GetSoundRecord(1), nullptr);
    EXPECT_EQ(TitleScene.stage, nullptr);
    StopTestSound();
    CloseDataPacks();
    // The start leaves this global alone, so it is cleared by hand for later tests.
    TitleLogoSeen = 0;
}

namespace {
int stageLoads = 0;
// Replaces the real loader: counts the call and takes one slot from the first counter only.
int LoadOneSlot(CStage*, CPackFile*, uint16_t* texture, uint16_t*, uint16_t*, uint32_t) {
    ++stageLoads;
    ++*texture;
    return 1;
}
} // namespace

TEST(TitleStage, PicksALoadableStageAndGivesBackTheSlotsOfAnEarlierPick) {
    CGameProfile* p = GetGameProfile();
    // The profile is shared and will point into the local vector, so the whole of it is kept and
    // put back.
    const CGameProfile kept = *p;
    std::vector<CStage> stages(3);
    p->Stages = stages.data();
    p->StageCount = 3;
    p->ResourceSlotCounters[0] = 177;
    const StageResourceLoader keptLoader = LoadStageResources;
    LoadStageResources = LoadOneSlot;
    TitleScene = TitleSceneState{};

    // The list may name a stage the game does not have: the menu then goes without one.
    struct Row {
        std::vector<uint8_t> list;
        CStage* stage;
    };
    // The rows share one scene state, so their order matters. Lists of at most one entry make the
    // random pick certain; 9 lies beyond the three stages.
    const Row rows[] = {{{2}, &stages[2]}, {{9}, nullptr}, {{}, nullptr}, {{1}, &stages[1]}};
    for (const Row& r : rows) {
        // For the empty row only this count changes: the 9 of the row before stays in the list.
        p->SelectableStageCount = uint8_t(r.list.size());
        for (size_t i = 0; i < r.list.size(); ++i)
            p->SelectableStageList[i] = r.list[i];
        PickTitleStage();
        EXPECT_EQ(TitleScene.stage, r.stage);
    }
    // Two loads took one slot each; the second pick reused the first one's.
    EXPECT_EQ(stageLoads, 2);
    // 177 goes to 178 with stage 2, is given back, and goes to 178 again with stage 1; without the
    // giving back it would end at 179.
    EXPECT_EQ(p->ResourceSlotCounters[0], 178);

    // The last row left the scene pointing at stages[1], which dies with this test.
    TitleScene = TitleSceneState{};
    LoadStageResources = keptLoader;
    *p = kept;
}
