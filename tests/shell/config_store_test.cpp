// Loading, saving and applying the settings in a temporary user folder.
#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "platform/sys/save_file.h"
#include "shell/config_file.h"
#include "shell/config_store.h"
#include "shell/game_services.h"
#include "tools/writers/config_file_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
struct DisplayCall {
    int calls;
    uint32_t fullScreen, width, height;
    int result;
};
// At file scope because the service lambdas capture nothing and can reach only globals.
DisplayCall display;
// Indexed by sound slot; 80 must match the slot count that the volume test reports.
int32_t slotVolumes[80];
int32_t movieVolume;

// Gives each test a fresh user folder, profile, pair of config blocks, service table and input
// layer. These are global to the process, so whatever SetUp replaces, TearDown has to put back for
// the next test.
class ConfigStore : public ::testing::Test {
  protected:
    fs::path root;
    std::string path;

    void SetUp() override {
        // The process id and test name keep tests that run in parallel out of each other's
        // folders.
        root = fs::temp_directory_path() / ("qzv_config_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        // Must be set before any settings call, since the save folder is derived from it. The
        // folder ends up beside tmp, under root, and not inside it.
        setenv("TEMP", (root / "tmp").c_str(), 1);
        path = (root / "Korvanel" / "QZV" / "GameConfig.dat").string();
        ResetProfile();
        *GetConfig() = tag_KLDCONFIG{};
        *GetPendingConfig() = tag_KLDCONFIG{};
        display = DisplayCall{0, 0, 0, 0, 1};
        GameServices = DefaultGameServices();
        // No device here: the tests speak for one with shader 2.0.
        GameServices.HasShader20 = [] { return 1; };
        GameServices.RestoreShaderState = [] { return 1; };
        GameServices.ChangeDisplayMode = [](int, uint32_t fullScreen, uint32_t width, uint32_t height) {
            display.calls++;
            display.fullScreen = fullScreen;
            display.width = width;
            display.height = height;
            return display.result;
        };
        StartInput(0);
    }
    void TearDown() override {
        // Runs after a failed ASSERT too, so a write limit left on by a test that stopped early
        // cannot reach the next one.
        SysSetWriteLimit(-1);
        ShutdownInput();
        InputInjectReset();
        InputInjectEnable(false);
        ResetProfile();
        GameServices = DefaultGameServices();
        unsetenv("TEMP");
        fs::remove_all(root);
    }
    static void ResetProfile() {
        // The lists and records are freed while the profile still points to them; the assignment
        // below clears those pointers and would otherwise leak them.
        ReleaseGameConfigLists();
        CGameProfile* p = GetGameProfile();
        free(p->MissionRecords);
        *p = CGameProfile{};
    }
    static void StartInput(int joysticks) {
        // Shutting down first lets a test call this again with another count. The count has to be
        // injected before InitInput, which looks for the devices.
        ShutdownInput();
        InputInjectEnable(true);
        InputInjectReset();
        InputInjectJoystickCount(joysticks);
        ASSERT_EQ(InitInput(nullptr), 1);
    }
    void WriteConfig(const std::vector<uint8_t>& bytes) {
        // The settings folder does not exist yet, because SetUp creates only tmp.
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(WriteTestFile(path, bytes));
    }
    static std::vector<uint8_t> DefaultFile(int joysticks) {
        tag_KLDGAMECONFIG f;
        SetDefaultGameConfig(&f, joysticks, 1);
        return WriteGameConfig(f);
    }
    // Whether player p read the keyboard at the last poll.
    static bool ReadsKeyboard(uint8_t p) {
        UpdateInput();
        return GetPlayerInput(p)->joystickIndex == INPUT_KEYBOARD_INDEX;
    }
};
} // namespace

TEST_F(ConfigStore, NewFileIsTheDefaultsForTheJoystickCount) {
    for (int joysticks : {0, 1, 2}) {
        SCOPED_TRACE(joysticks);
        // The loop shares one folder, and the file from the previous count would be loaded instead
        // of new defaults being made.
        fs::remove(path);
        StartInput(joysticks);
        ASSERT_EQ(LoadGameConfig(), 1);
        // Loading with no file also writes one, so it can be compared on disk.
        EXPECT_EQ(ReadTestFile(path), DefaultFile(joysticks));
        EXPECT_EQ(GetConfig()->UseKeyboard[0], DefaultUseKeyboard(0, joysticks));
        EXPECT_EQ(GetConfig()->UseKeyboard[1], DefaultUseKeyboard(1, joysticks));
        EXPECT_EQ(GetGameProfile()->NetworkPort, 14500);
        EXPECT_EQ(display.calls, 0);
    }
}

TEST_F(ConfigStore, DamagedFileIsKeptBeforeItIsReplaced) {
    std::vector<uint8_t> good = DefaultFile(0);
    std::vector<uint8_t> damaged(good.begin(), good.begin() + 120);
    // Offset 2 is the low byte of the first block word, right after the 2-byte version. The cut at
    // 120 lies beyond the block, so this value is still whole.
    damaged[2] = 2; // 1024x768 in the block
    WriteConfig(damaged);
    ASSERT_EQ(LoadGameConfig(), 1);
    EXPECT_EQ(GetConfig()->Resolution, 2u);
    // What could be read from a damaged file is applied, including the display mode.
    EXPECT_EQ(display.calls, 1);
    EXPECT_EQ(ReadTestFile(path + ".damaged"), damaged);
    // Loading makes a copy but leaves the original in place; the save below replaces it and must
    // not touch the copy.
    EXPECT_EQ(ReadTestFile(path), damaged);

    ASSERT_EQ(SaveGameConfig(), 1);
    EXPECT_EQ(ReadTestFile(path).size(), size_t(GAME_CONFIG_BASE_SIZE));
    EXPECT_EQ(ReadTestFile(path + ".damaged"), damaged);
}

TEST_F(ConfigStore, UnreadableFileIsMovedAsideNotOverwritten) {
    fs::create_directories(path); // a folder where the file should be
    // Something inside the folder shows that it is moved with its contents, not deleted or
    // recreated empty.
    fs::create_directories(fs::path(path) / "keep");
    ASSERT_EQ(LoadGameConfig(), 1);
    EXPECT_TRUE(fs::is_directory(path + ".damaged/keep"));
    EXPECT_EQ(ReadTestFile(path), DefaultFile(0));
}

TEST_F(ConfigStore, FutureVersionFailsAndLeavesTheFile) {
    TestConfigFile future;
    future.version = 300;
    std::vector<uint8_t> bytes = WriteTestConfigFile(future);
    WriteConfig(bytes);
    EXPECT_EQ(LoadGameConfig(), 0);
    EXPECT_EQ(ReadTestFile(path), bytes);
    // A newer file is not a damaged one, so no copy is made, and a failed load must not write
    // defaults over it.
    EXPECT_FALSE(fs::exists(path + ".damaged"));
}

TEST_F(ConfigStore, FailedSaveReportsFailureAndKeepsTheOldFile) {
    ASSERT_EQ(LoadGameConfig(), 1);
    std::vector<uint8_t> before = ReadTestFile(path);
    std::strcpy(GetGameProfile()->PlayerName, "changed");
    // The whole file is 566 bytes, so each limit stops the save: before the first byte, early,
    // midway and one byte short of the end.
    for (long long limit : {0LL, 1LL, 300LL, 565LL}) {
        SysSetWriteLimit(limit);
        EXPECT_EQ(SaveGameConfig(), 0) << limit;
        // A save that breaks off may not touch the existing file, and its partial .new file has to
        // be gone as well.
        EXPECT_EQ(ReadTestFile(path), before) << limit;
        EXPECT_FALSE(fs::exists(path + ".new")) << limit;
    }
    SysSetWriteLimit(-1);
    ASSERT_EQ(SaveGameConfig(), 1);
    tag_KLDGAMECONFIG f;
    // The defaults have no player name, so finding "changed" after the load proves that it came
    // from the disk.
    SetDefaultGameConfig(&f, 0, 1);
    ASSERT_EQ(LoadGameConfigFile(path, &f), GAMECONFIG_LOADED);
    EXPECT_STREQ(f.PlayerName, "changed");
}

TEST_F(ConfigStore, MissionRecordsFillOrGrowTheMissionArray) {
    TestConfigFile source;
    source.block = {0, 0, 1, 1, 0, 1, 0, uint32_t(-1600), uint32_t(-1600), 0, 1, 0};
    source.missions = {{1, 10, 1.0f}, {2, 20, 2.0f}, {3, 30, 3.0f}};
    source.denyList = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    WriteConfig(WriteTestConfigFile(source));
    // The file holds three records. An array of five has room for them, while an array of two has
    // to be replaced by a larger one.
    for (int missions : {5, 2}) {
        SCOPED_TRACE(missions);
        ResetProfile();
        CGameProfile* p = GetGameProfile();
        p->MissionCount = static_cast<uint8_t>(missions);
        // Allocated with calloc because ResetProfile releases it with free.
        p->MissionRecords =
            static_cast<tag_KLDMISSIONRECORD*>(calloc(missions, sizeof(tag_KLDMISSIONRECORD)));
        tag_KLDMISSIONRECORD* made = p->MissionRecords;
        ASSERT_EQ(LoadGameConfig(), 1);
        EXPECT_EQ(p->ClearedMissionCount, 3);
        EXPECT_EQ(p->MissionRecords[2].bestValue, 30u);
        // True for five, where the array made here is filled in place, and false for two.
        EXPECT_EQ(p->MissionRecords == made, missions >= 3);
        ASSERT_EQ(p->DenyIpCount, 2);
        EXPECT_EQ(p->DenyIpList[1].octet[3], 8);
        // Saved again, the records and lists come back as they were read.
        ASSERT_EQ(SaveGameConfig(), 1);
        EXPECT_EQ(ReadTestFile(path), WriteTestConfigFile(source));
    }
}

TEST_F(ConfigStore, AtMostOnePlayerGetsTheKeyboard) {
    const struct {
        int joysticks;
        int fromPending;
        uint32_t use0, use1;       // chosen (pending, or live when applying the live block)
        uint32_t live0, live1;     // live before, when applying the pending block
        uint32_t result0, result1; // live after
        bool keyboard0, keyboard1; // what the input layer polls
    } rows[] = {
        {1, 1, 1, 1, 0, 0, 1, 0, true, false},  // both chose the keyboard: player 1 gets the joypad
        {0, 1, 0, 1, 0, 0, 1, 0, true, false},  // no joystick: player 0 always has the keyboard
        {2, 1, 0, 1, 1, 0, 0, 1, false, true},  // player 1 on the keyboard, player 0 a joypad
        {2, 1, 0, 0, 1, 1, 0, 0, false, false}, // both joypads
        {1, 0, 1, 1, 0, 0, 1, 0, true, false},  // start-up with both set
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        StartInput(row.joysticks);
        tag_KLDCONFIG* live = GetConfig();
        tag_KLDCONFIG* pending = GetPendingConfig();
        // When the live block is applied this is the live block itself, so the use0 and use1
        // written below replace live0 and live1. Setting chosen first would lose them.
        tag_KLDCONFIG* chosen = row.fromPending ? pending : live;
        live->UseKeyboard[0] = row.live0;
        live->UseKeyboard[1] = row.live1;
        chosen->UseKeyboard[0] = row.use0;
        chosen->UseKeyboard[1] = row.use1;
        for (int i = 0; i < 10; ++i)
            chosen->KeyMap[0][i] = static_cast<uint8_t>(9 - i);
        ApplyPlayerControls(0, row.fromPending);
        // Player 0 goes first, so a clash is settled here. In the first row both want the
        // keyboard: player 0 has it by now, and player 1's live flag becomes 0.
        ApplyPlayerControls(1, row.fromPending);
        EXPECT_EQ(live->UseKeyboard[0], row.result0);
        EXPECT_EQ(live->UseKeyboard[1], row.result1);
        EXPECT_EQ(ReadsKeyboard(0), row.keyboard0);
        // With no joystick there is no second device to poll, so only player 1's flag is checked.
        if (row.joysticks > 0) {
            EXPECT_EQ(ReadsKeyboard(1), row.keyboard1);
        }
        // The map was filled with 9 - i, so button 0 gives 9 and button 9 gives 0. Applying has to
        // update both the input layer and the live block.
        EXPECT_EQ(GetJoystickButtonMap(0, 0), 9);
        EXPECT_EQ(GetJoystickButtonMap(0, 9), 0);
        EXPECT_EQ(live->KeyMap[0][3], 6);
    }
}

TEST_F(ConfigStore, ApplyingChangesTheDisplayOnlyWhenItChanged) {
    ASSERT_EQ(LoadGameConfig(), 1);
    CopyConfigToPending();
    ASSERT_EQ(ApplyConfig(1), 1);
    // Pending equals live, so applying succeeds without touching the display.
    EXPECT_EQ(display.calls, 0);

    GetPendingConfig()->FullScreen = 1;
    ASSERT_EQ(ApplyConfig(1), 1);
    EXPECT_EQ(display.calls, 1);
    EXPECT_EQ(display.fullScreen, 1u);
    EXPECT_EQ(display.width, 640u);
    EXPECT_EQ(GetConfig()->FullScreen, 1u);

    GetPendingConfig()->Resolution = 2;
    GetPendingConfig()->StoryDifficulty = 3;
    // The display refuses the change. It is asked for 1024x768, but the live block keeps its old
    // resolution and also its old difficulty, so nothing is taken over until the display has
    // accepted.
    display.result = 0;
    EXPECT_EQ(ApplyConfig(1), 0);
    EXPECT_EQ(display.width, 1024u);
    EXPECT_EQ(display.height, 768u);
    EXPECT_EQ(GetConfig()->Resolution, 0u);
    EXPECT_EQ(GetConfig()->StoryDifficulty, 1u);

    display.result = 1;
    // The pending block still holds the choices that failed, so applying again is enough. Success
    // also saves the settings, which is why they are read back from the file.
    ASSERT_EQ(ApplyConfig(1), 1);
    tag_KLDGAMECONFIG f;
    SetDefaultGameConfig(&f, 0, 1);
    ASSERT_EQ(LoadGameConfigFile(path, &f), GAMECONFIG_LOADED);
    EXPECT_EQ(f.Config.StoryDifficulty, 3u);
    EXPECT_EQ(f.Config.Resolution, 2u);

    // At start-up a window of 640x480 is no change; anything else is.
    display.calls = 0;
    *GetConfig() = f.Config;
    ASSERT_EQ(ApplyConfig(0), 1);
    // The loaded settings are full screen at resolution 2, so start-up needs one display change.
    EXPECT_EQ(display.calls, 1);
}

TEST_F(ConfigStore, VolumesAreHalvedExceptSilence) {
    GameServices.GetSoundSlotCount = [] { return 80; };
    GameServices.SetSoundMasterVolume = [](int slot, int32_t v) { slotVolumes[slot] = v; };
    GameServices.SetMovieVolume = [](int, int32_t v) { movieVolume = v; };
    tag_KLDCONFIG* c = GetConfig();
    c->BgmVolume = -10000;
    c->SeVolume = -1600;
    c->VoiceVolume = -333;
    c->PlayMovie = 1;
    // A value that no volume setting yields, so the check below shows that the movie volume was
    // really set.
    movieVolume = 1;
    ApplyVolumes();
    // -10000 is silence and stays as it is; half of it, -5000, could be heard.
    EXPECT_EQ(slotVolumes[0], -10000);
    EXPECT_EQ(slotVolumes[9], -10000);
    EXPECT_EQ(slotVolumes[10], -800);
    EXPECT_EQ(slotVolumes[74], -800);
    // Slots 0 to 9 follow the music volume, 10 to 74 the effects and 75 to 79 the voices. Halving
    // drops the fraction toward zero: -333 becomes -166.
    EXPECT_EQ(slotVolumes[75], -166);
    EXPECT_EQ(slotVolumes[79], -166);
    EXPECT_EQ(movieVolume, -10000);
    c->BgmVolume = -1600;
    c->PlayMovie = 0;
    ApplyVolumes();
    // Music at -1600 would halve to -800, but with PlayMovie off the movie stays silent.
    EXPECT_EQ(movieVolume, -10000);
    SetAllSoundVolumes(-10000);
    EXPECT_EQ(slotVolumes[40], -10000);
}

TEST_F(ConfigStore, DefaultsOfTheOptionsPageAndKeyReset) {
    tag_KLDCONFIG* pending = GetPendingConfig();
    // A recognisable fill: any byte still 0x11 afterwards was not written.
    std::memset(pending, 0x11, sizeof(*pending));
    SetDefaultPendingConfig();
    EXPECT_EQ(pending->FrameRate60, 1u);
    EXPECT_EQ(pending->BgmVolume, -1600);
    EXPECT_EQ(pending->StoryDifficulty, 1u);
    EXPECT_EQ(pending->CameraFlags, 0x11111111u); // not an options page default
    StartInput(1);
    ResetKeyMap(1, 1);
    // With one joystick, player 1 defaults to the keyboard, so the reset restores that flag along
    // with the buttons. Player 0's map keeps the fill.
    EXPECT_EQ(pending->UseKeyboard[1], 1u);
    EXPECT_EQ(pending->KeyMap[1][9], 9);
    EXPECT_EQ(pending->KeyMap[0][9], 0x11);
    GetConfig()->UseKeyboard[1] = 0;
    // Copies the live choice back over the pending one, undoing an edit that was not applied.
    RevertPlayerControls(1);
    EXPECT_EQ(pending->UseKeyboard[1], 0u);
}

TEST_F(ConfigStore, SaveFolderPath) {
    char buffer[512];
    ASSERT_EQ(BuildSaveFolderPath(buffer, "QZV", sizeof(buffer)), 1);
    // The path ends in a slash so that a file name can be appended directly, and the folder is
    // created by the call.
    EXPECT_EQ(std::string(buffer), (root / "Korvanel" / "QZV").string() + "/");
    EXPECT_TRUE(fs::is_directory(buffer));
    // Eight bytes cannot hold the path, and that is reported as a failure rather than cut short. A
    // null buffer or name fails as well.
    EXPECT_EQ(BuildSaveFolderPath(buffer, "QZV", 8), 0);
    EXPECT_EQ(BuildSaveFolderPath(nullptr, "QZV", 8), 0);
    EXPECT_EQ(BuildSaveFolderPath(buffer, nullptr, sizeof(buffer)), 0);
}
