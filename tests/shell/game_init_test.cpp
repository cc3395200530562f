// Game initialisation's own steps on a real device: the shader state every device reset
// restores, and the release of the game data at shut-down.
#include "battle/shot_list.h"
#include "engine/app_window.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/app_window_create.h"
#include "engine/graphics/device.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "net/text_entry_line.h"
#include "platform/gfx/gfx.h"
#include "platform/window/window.h"
#include "shell/config_store.h"
#include "shell/game.h"
#include "shell/index_files.h"
#include "shell/loading_lock.h"
#include "shell/scene_switch.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/index_writer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// The window runs the game's own window procedure, so a device reset reaches it as in the game.
class GameInitTest : public ::testing::Test {
  protected:
    // The window and device are made once and shared by the suite, so whatever a test changes on
    // the device carries over to the next one unless the test puts it back.
    static void SetUpTestSuite() {
        AppWindow.windowed = 1;
        ASSERT_EQ(CreateAppWindow(&AppWindow, nullptr, "QZV", 640, 480, 101, WindowProc), 1);
        ASSERT_EQ(InitGraphics(&AppWindow, 0, 0, 0), 1);
    }
    static void TearDownTestSuite() {
        ShutdownGraphics();
        WindowDestroy();
    }
    // Runs even when an assertion ends a test early, so tables, open packs and effects do not leak
    // into the next test on the same device. The folder member is destroyed after this, when the
    // packs are already closed.
    void TearDown() override {
        ReleaseIndexFiles();
        CloseDataPacks();
        FreeEffects();
    }
    TempFolder dir{true};
};

// The entry name matters: the last check of the reset test stores the same text under another
// name, and the restore then fails.
const char ShaderEntry[] = "Shader\\QZVEffects.fx";
const char ShaderText[] = "float4x4 g_ViewProj;\ntechnique StageBox { pass P0 { } }\n";

// Opens just the game data slot directly instead of through OpenDataPacks, so no other pack has to
// exist.
void OpenGameData(const std::vector<TestPackEntry>& entries) {
    ASSERT_TRUE(WriteTestPack("GameData.gdp", entries));
    ASSERT_TRUE(GetPackFiles()[PACK_GAMEDATA].Open("GameData.gdp"));
}
} // namespace

// Each row poses as a device with other shader versions by overwriting the device info, then
// forces resets and reads back what was chosen. In these rows the pixel shader version settles the
// level: 2.0 and up gives 0, 1.1 and 1.4 give 1, 1.0 or none gives 2, even with vertex shader 3.0.
// Level 2 also drops skinning from 4 to 2, and the stage barrier stays on at level 0 alone.
TEST_F(GameInitTest, EveryDeviceResetRestoresTheShaderStateForTheDevicesShaders) {
    OpenGameData({{ShaderEntry, ShaderText}});
    CGfxDeviceInfo* info = GetDeviceInfo();
    // Kept to be put back after the rows, since the device info outlives this test.
    const uint32_t vs = info->vertexShaderVersion, ps = info->pixelShaderVersion;
    struct Row {
        const char* what;
        uint32_t vertexShader, pixelShader;
        uint8_t level;
        uint32_t skinning, barrier;
    } rows[] = {
        {"shader 3.0", 0xFFFE0300, 0xFFFF0300, 0, 4, 1},
        {"shader 2.0", 0xFFFE0200, 0xFFFF0200, 0, 4, 1},
        {"pixel shader 1.4 only", 0xFFFE0200, 0xFFFF0104, 1, 4, 0},
        {"shader 1.1", 0xFFFE0101, 0xFFFF0101, 1, 4, 0},
        {"pixel shader 1.0", 0xFFFE0300, 0xFFFF0100, 2, 2, 0},
        {"no shaders", 0, 0, 2, 2, 0},
    };
    for (const Row& r : rows) {
        info->vertexShaderVersion = r.vertexShader;
        info->pixelShaderVersion = r.pixelShader;
        // Whatever the settings say, each reset decides again.
        for (int reset = 0; reset < 2; ++reset) {
            SCOPED_TRACE(std::string(r.what) + ", reset " + std::to_string(reset));
            // Values no row expects for the level and the skinning method, and a barrier switched
            // on, so a reset that skipped its decision would show. The second round starts from
            // the same values, which proves the choice is not made just once.
            GetConfig()->StageBarrier = 1;
            ShaderLevel = 99;
            SetSkinningMethod(0);
            // With the effects gone beforehand, the non-null effects checked below must have been
            // made by the reset.
            FreeEffects();
            ASSERT_EQ(BeginFrame(), 1);
            // The loss comes between the two frame calls, so EndFrame meets it, and the restored
            // state must be in place by the time it returns 1.
            GfxSimulateDeviceLoss(0, 0);
            ASSERT_EQ(EndFrame(), 1);
            EXPECT_EQ(ShaderLevel, r.level);
            EXPECT_EQ(GetSkinningMethod(), r.skinning);
            EXPECT_EQ(GetConfig()->StageBarrier, r.barrier);
            ASSERT_NE(GetPackEffect(0), nullptr);
            // Skinning uses the very same effect object as pack effect 0, not a second copy, so
            // the two must be renewed together.
            EXPECT_EQ(GetSkinningEffect(), static_cast<void*>(GetPackEffect(0)));
            EXPECT_NE(GetBuiltinEffect(0), nullptr);
            // The stencil marks each pixel drawn once.
            EXPECT_EQ(GfxGetRenderState(GFXRS_STENCILFAIL), uint32_t(GFXSTENCILOP_KEEP));
            EXPECT_EQ(GfxGetRenderState(GFXRS_STENCILZFAIL), uint32_t(GFXSTENCILOP_KEEP));
            EXPECT_EQ(GfxGetRenderState(GFXRS_STENCILMASK), 0xFFFFFFFFu);
            EXPECT_EQ(GfxGetRenderState(GFXRS_STENCILWRITEMASK), 0xFFFFFFFFu);
            EXPECT_EQ(GfxGetRenderState(GFXRS_STENCILREF), 1u);
            // With reference 1, a pixel whose stencil is 0 passes and REPLACE writes 1. A second
            // draw there compares 1 with 1, fails, and KEEP leaves the mark.
            EXPECT_EQ(GfxGetRenderState(GFXRS_STENCILFUNC), uint32_t(GFXCMP_NOTEQUAL));
            EXPECT_EQ(GfxGetRenderState(GFXRS_STENCILPASS), uint32_t(GFXSTENCILOP_REPLACE));
        }
    }
    info->vertexShaderVersion = vs;
    info->pixelShaderVersion = ps;
    // Without its shader entry the state cannot be restored.
    GetPackFiles()[PACK_GAMEDATA].Close();
    OpenGameData({{"Shader\\Other.fx", ShaderText}});
    EXPECT_EQ(RestoreShaderState(), 0);
}

namespace {
// What had gone when the first pack closed, and whether the loading lock still worked then.
struct ReleaseWatch {
    // Pack numbers in the order they closed.
    std::vector<int> closed;
    bool othersReleased = false;
    bool lockAtFirstClose = false;
    // Grows by the value the lock observer receives, so it moves when the lock is really entered.
    int lockEntries = 0;
};
// At namespace scope because the observers are lambdas without captures.
ReleaseWatch watch;

// Enters and leaves the lock and looks for a report from the observer. It needs the lock observer
// installed: without one it answers false even for a working lock.
bool LockWorks() {
    const int before = watch.lockEntries;
    EnterLoadingLock();
    LeaveLoadingLock();
    return watch.lockEntries > before;
}
} // namespace

// Everything the release has to clear is first given a filled state, then the state is sampled
// from inside the first pack's close. That is the one moment that separates what goes before the
// packs from what goes after.
TEST_F(GameInitTest, ReleaseGameDataFreesTheTablesThenClosesThePacksThenTheLock) {
    // Ten packs, the mission head in its pack, two characters, one stage, one mission.
    for (int i = 0; i < DATA_PACK_COUNT; ++i) {
        std::string path = DataPackPaths[i];
        // The game's paths use backslashes, while the files are written to disk under forward
        // slashes.
        for (char& c : path)
            if (c == '\\') c = '/';
        std::vector<TestPackEntry> entries = {{"pack" + std::to_string(i), "x"}};
        if (i == PACK_MISSIONDATA)
            entries.push_back({"Mission\\m0.txt", MakeMissionHead({"M", 0, {"1", "2", "3", "4", "5"}}) + "{ 1 0 }\n"});
        ASSERT_TRUE(WriteTestPack(dir.File(path), entries));
    }
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(WriteFileBytes(dir.File("Chara/c" + std::to_string(i) + ".chr"),
                                   MakeCharaFile("C" + std::to_string(i), "Model\\c.x")));
    ASSERT_TRUE(WriteFileBytes(dir.File("Stage/s0.stg"), MakeStageFile("Stage\\s0.x")));
    ASSERT_TRUE(WriteFileBytes(dir.File("Data/CharaUnity.dat"), MakeCharaUnity({"Chara\\c0.chr", "Chara\\c1.chr"})));
    ASSERT_TRUE(WriteFileBytes(dir.File("Data/StageUnity.dat"), MakeStageUnity({"Stage\\s0.stg"})));
    ASSERT_TRUE(WriteFileBytes(dir.File("Data/MissionUnity.dat"), MakeMissionUnity({"Mission\\m0.txt"})));
    CreateLoadingLock();
    ASSERT_EQ(OpenDataPacks(), 1);
    // Mission heads are read out of the mission pack, so the packs have to be open by now.
    ASSERT_EQ(LoadMissionUnity(), 1);
    ASSERT_EQ(LoadCharaUnity(), 1);
    ASSERT_EQ(LoadStageUnity(), 1);
    CGameProfile* p = GetGameProfile();
    // The profile takes over these arrays: the test never deletes them and expects null pointers
    // and zero counts after the release.
    p->AllowIpList = new tag_KLDIPFILTER[2]{};
    p->AllowIpCount = 2;
    p->DenyIpList = new tag_KLDIPFILTER[1]{};
    p->DenyIpCount = 1;
    ASSERT_EQ(InitShots(), 1);
    ASSERT_EQ(TextEntryLine.Init(76), 1);
    // Any value but 0 would do, as the release is expected to set it back to 0.
    SceneMode = 3;

    watch = ReleaseWatch{};
    SetLoadingLockObserver([](int entered) { watch.lockEntries += entered; });
    // The list is still empty only at the first close, so the snapshot is taken once, before that
    // pack's number is added.
    SetDataPackCloseObserver([](int pack) {
        if (watch.closed.empty()) {
            const CGameProfile* g = GetGameProfile();
            watch.othersReleased = SceneMode == 0 && !g->CharaRecords && g->CharaCount == 0 && !g->Stages &&
                                   g->StageCount == 0 && !g->MissionRecords && !g->MissionInfos &&
                                   g->MissionCount == 0 && !g->AllowIpList && g->AllowIpCount == 0 &&
                                   !g->DenyIpList && g->DenyIpCount == 0 && !GetShotListHead() &&
                                   TextEntryLine.capacity == 0;
            watch.lockAtFirstClose = LockWorks();
        }
        watch.closed.push_back(pack);
    });
    ReleaseGameData();
    SetDataPackCloseObserver(nullptr);
    EXPECT_TRUE(watch.othersReleased) << "the tables, lists, shots and entry line go before the packs";
    EXPECT_TRUE(watch.lockAtFirstClose) << "the loading lock goes after the packs";
    // Comparing the whole list also catches a pack closed twice or left out.
    EXPECT_EQ(watch.closed, (std::vector<int>{PACK_GAMEDATA, PACK_SOUNDDATA, PACK_EFFECTDATA, PACK_STAGEDATA,
                                              PACK_CHARADATA, PACK_STORYDATA, PACK_MISSIONDATA, PACK_LOADING,
                                              PACK_EXDATA01, PACK_EXDATA02}));
    for (int i = 0; i < DATA_PACK_COUNT; ++i) {
        EXPECT_EQ(GetPackFiles()[i].path[0], 0) << DataPackPaths[i];
        EXPECT_EQ(GetPackFiles()[i].entries, nullptr) << DataPackPaths[i];
    }
    EXPECT_FALSE(LockWorks()) << "the loading lock is gone";
    // Removed only after the last LockWorks call, which depends on it.
    SetLoadingLockObserver(nullptr);
}
