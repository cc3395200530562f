// How the game loads, saves and applies the settings blocks.
#include "shell/config_store.h"
#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "platform/sys/save_file.h"
#include "platform/sys/sys.h"
#include "shell/config_file.h"
#include "shell/game_services.h"

#include <cstdlib>
#include <cstring>

namespace {
// Moves settings between three places: the live and pending blocks in memory, the game profile,
// and the file image that the settings file code reads and writes. Loading fills an image, copies
// it to the live block and profile, then applies it to display and input; saving gathers an image
// from the same two. Option edits stay in the pending block until ApplyConfig(1) applies them,
// makes them live and saves. Both references are bound once, so every function here shares the
// same two blocks.
tag_KLDCONFIG& liveConfig = *GetConfig();
tag_KLDCONFIG& pendingConfig = *GetPendingConfig();

// The ends are exclusive: slots 0 to 9 follow the music volume, 10 to 74 the effects volume, and
// 75 and up the voice volume.
enum { BGM_SLOT_END = 10, SE_SLOT_END = 75, SILENT_VOLUME = -10000 };

// Halving turns -1600 into -800. Silence is passed through because half of -10000 would be -5000,
// no longer the silent value.
int32_t SlotVolume(int32_t volume) {
    return volume == SILENT_VOLUME ? SILENT_VOLUME : volume / 2;
}

// Takes both by reference so the pointer and count are reset together, which makes a second call
// harmless. Lists stored in the profile must come from new[] to match the delete[] here.
void FreeFilters(tag_KLDIPFILTER*& list, uint16_t& count) {
    delete[] list;
    list = nullptr;
    count = 0;
}

void CopyFilters(const std::vector<tag_KLDIPFILTER>& from, tag_KLDIPFILTER*& list, uint16_t& count) {
    FreeFilters(list, count);
    size_t n = from.size() > 0xFFFF ? 0xFFFF : from.size();
    // An empty list stays a null pointer with count 0, the form that GameConfigFromLive also
    // accepts.
    if (n == 0) return;
    list = new tag_KLDIPFILTER[n];
    std::memcpy(list, from.data(), n * sizeof(tag_KLDIPFILTER));
    count = static_cast<uint16_t>(n);
}

// The settings file name under the program's Data folder, read when the user has none.
std::string BundledConfigPath() {
    std::string folder = SysGetProgramFolder();
    return folder.empty() ? folder : SysResolvePath((folder + "Data\\GameConfig.dat").c_str());
}
} // namespace

void GameConfigFromLive(tag_KLDGAMECONFIG* f) {
    const CGameProfile& p = *GetGameProfile();
    f->Version = GAME_CONFIG_VERSION;
    f->Config = liveConfig;
    std::memcpy(f->PlayerName, p.PlayerName, sizeof(f->PlayerName));
    f->NetworkPort = p.NetworkPort;
    f->UseUpnp = p.UseUpnp;
    std::memcpy(f->ConnectList, p.ConnectList, sizeof(f->ConnectList));
    f->UnlockBits = p.UnlockBits;
    f->UseAllowList = p.UseAllowList;
    // A null list gives two equal null pointers, an empty range, so the count is not used for
    // pointer arithmetic.
    f->AllowIpList.assign(p.AllowIpList, p.AllowIpList ? p.AllowIpList + p.AllowIpCount : p.AllowIpList);
    f->DenyIpList.assign(p.DenyIpList, p.DenyIpList ? p.DenyIpList + p.DenyIpCount : p.DenyIpList);
    // Only the first ClearedMissionCount records are saved, not one for each mission in the index.
    // If the array is absent they stay zeroed.
    f->MissionRecords.assign(p.ClearedMissionCount, tag_KLDMISSIONRECORD{});
    if (p.MissionRecords && p.ClearedMissionCount)
        std::memcpy(f->MissionRecords.data(), p.MissionRecords,
                    p.ClearedMissionCount * sizeof(tag_KLDMISSIONRECORD));
    f->SurvivalBest = p.SurvivalBest;
    std::memcpy(f->ChatMacros, p.ChatMacros, sizeof(f->ChatMacros));
}

void GameConfigToLive(const tag_KLDGAMECONFIG& f) {
    CGameProfile& p = *GetGameProfile();
    liveConfig = f.Config;
    std::memcpy(p.PlayerName, f.PlayerName, sizeof(p.PlayerName));
    p.PlayerName[PLAYER_NAME_SIZE - 1] = 0;
    p.NetworkPort = f.NetworkPort;
    p.UseUpnp = f.UseUpnp;
    std::memcpy(p.ConnectList, f.ConnectList, sizeof(p.ConnectList));
    p.UnlockBits = f.UnlockBits;
    p.UseAllowList = f.UseAllowList;
    CopyFilters(f.AllowIpList, p.AllowIpList, p.AllowIpCount);
    CopyFilters(f.DenyIpList, p.DenyIpList, p.DenyIpCount);
    // The records go into the mission index's array; more records than missions grow it.
    size_t k = f.MissionRecords.size() > 0xFF ? 0xFF : f.MissionRecords.size();
    // The array is the mission index's, from the C heap like every array of the profile.
    if (k > p.MissionCount) {
        free(p.MissionRecords);
        p.MissionRecords = static_cast<tag_KLDMISSIONRECORD*>(calloc(k, sizeof(tag_KLDMISSIONRECORD)));
    } else if (!p.MissionRecords && p.MissionCount > 0) {
        p.MissionRecords =
            static_cast<tag_KLDMISSIONRECORD*>(calloc(p.MissionCount, sizeof(tag_KLDMISSIONRECORD)));
    }
    // When there is no array, the count drops to 0 so that it never promises records that aren't
    // there.
    if (!p.MissionRecords) k = 0;
    if (k > 0) std::memcpy(p.MissionRecords, f.MissionRecords.data(), k * sizeof(tag_KLDMISSIONRECORD));
    p.ClearedMissionCount = static_cast<uint8_t>(k);
    p.SurvivalBest = f.SurvivalBest;
    std::memcpy(p.ChatMacros, f.ChatMacros, sizeof(p.ChatMacros));
}

void ReleaseGameConfigLists() {
    CGameProfile& p = *GetGameProfile();
    FreeFilters(p.AllowIpList, p.AllowIpCount);
    FreeFilters(p.DenyIpList, p.DenyIpCount);
}

void SetDefaultConfig() {
    // This keeps the live control methods and key maps, so a caller that wants new-file controls
    // too must also call ResetKeyMap for each player, as LoadGameConfig does.
    SetDefaultConfigBlock(&liveConfig, GameServices.HasShader20());
    CGameProfile& p = *GetGameProfile();
    std::memset(p.PlayerName, 0, sizeof(p.PlayerName));
    std::memset(p.ConnectList, 0, sizeof(p.ConnectList));
    p.UnlockBits = 0;
    // Only the count is cleared. The record array stays allocated for GameConfigToLive to reuse.
    p.ClearedMissionCount = 0;
    p.SurvivalBest = 0;
    p.UseAllowList = 0;
    ReleaseGameConfigLists();
    std::memset(p.ChatMacros, 0, sizeof(p.ChatMacros));
    p.UseUpnp = 1;
    p.NetworkPort = DEFAULT_NETWORK_PORT;
}

// Sets only the fields listed; others such as PlayMovie, CameraFlags and the controls keep their
// pending values.
void SetDefaultPendingConfig() {
    tag_KLDCONFIG& c = pendingConfig;
    c.Resolution = 0;
    c.FullScreen = 0;
    c.FrameRate60 = 1;
    c.ReduceLoad = 0;
    c.ScreenShake = 1;
    c.StageBarrier = GameServices.HasShader20() ? 1 : 0;
    c.VoiceVolume = 0;
    c.BgmVolume = -1600;
    c.SeVolume = -1600;
    c.StoryDifficulty = 1;
}

void ResetKeyMap(int player, int pending) {
    // Changes the block only. The input layer learns of it through ApplyPlayerControls.
    SetDefaultControls(pending ? &pendingConfig : &liveConfig, player, GetJoystickCount());
}

void CopyConfigToPending() {
    pendingConfig = liveConfig;
}

void RevertPlayerControls(int player) {
    if (player < 0 || player > 1) return;
    pendingConfig.UseKeyboard[player] = liveConfig.UseKeyboard[player];
    std::memcpy(pendingConfig.KeyMap[player], liveConfig.KeyMap[player], sizeof(liveConfig.KeyMap[player]));
}

void ApplyPlayerControls(int player, int fromPending) {
    if (player < 0 || player > 1) return;
    tag_KLDCONFIG& source = fromPending ? pendingConfig : liveConfig;
    uint8_t p = static_cast<uint8_t>(player);
    // Each logical button is one bit, BUTTON_0 shifted by its index, and the key map gives the
    // joystick button assigned to it.
    for (int i = 0; i < KEY_MAP_BUTTONS; ++i)
        AssignJoystickButton(p, static_cast<uint16_t>(BUTTON_0 << i), source.KeyMap[player][i]);
    if (player == 0) {
        // Player 0 wins a clash: if it asks for the keyboard while player 1 holds it live, player
        // 1 loses it. Without joysticks player 0 gets the keyboard even if its setting said
        // otherwise, and the setting is corrected to match.
        if (source.UseKeyboard[0] == 1 && liveConfig.UseKeyboard[1] == 1) {
            SetPlayerUsesKeyboard(0, 1);
            liveConfig.UseKeyboard[1] = 0;
        } else if (GetJoystickCount() == 0) {
            SetPlayerUsesKeyboard(0, 1);
            source.UseKeyboard[0] = 1;
            liveConfig.UseKeyboard[1] = 0;
        } else {
            SetPlayerUsesKeyboard(0, source.UseKeyboard[0]);
        }
    } else {
        // Tests the live value of player 0, so player 0 has to be applied first. If both pending
        // settings ask for the keyboard, player 0's call makes its own live, and this branch then
        // sets player 1's to 0.
        if (liveConfig.UseKeyboard[0] == 1) {
            SetPlayerUsesKeyboard(1, 0);
            source.UseKeyboard[1] = 0;
        } else {
            SetPlayerUsesKeyboard(1, source.UseKeyboard[1]);
        }
    }
    // Copied after the choices above, so the live block receives the corrected control method.
    if (fromPending) {
        liveConfig.UseKeyboard[player] = pendingConfig.UseKeyboard[player];
        std::memcpy(liveConfig.KeyMap[player], pendingConfig.KeyMap[player],
                    sizeof(liveConfig.KeyMap[player]));
    }
}

int ApplyConfig(int fromPending) {
    uint32_t resolution = liveConfig.Resolution;
    uint32_t fullScreen = liveConfig.FullScreen;
    bool change;
    if (fromPending) {
        // Only the low byte of the resolution decides whether the size changed, so a difference in
        // the higher bits alone doesn't cause a mode change.
        bool newSize = (pendingConfig.Resolution & 0xFF) != (liveConfig.Resolution & 0xFF);
        bool newMode = pendingConfig.FullScreen != liveConfig.FullScreen;
        if (newSize) resolution = pendingConfig.Resolution;
        if (newMode) fullScreen = pendingConfig.FullScreen;
        change = newSize || newMode;
    } else {
        // At start-up the display is changed only if the settings differ from resolution 0 in a
        // window.
        change = (resolution & 0xFF) != 0 || fullScreen != 0;
    }
    if (change) {
        uint32_t width, height;
        GetResolutionSize(resolution, &width, &height);
        // Failure here returns before the controls, volumes or live block are touched, so the
        // previous live settings remain.
        if (!GameServices.ChangeDisplayMode(1, fullScreen, width, height)) return 0;
        if (!GameServices.RestoreShaderState()) return 0;
    }
    if (!fromPending) {
        ApplyPlayerControls(0, 0);
        ApplyPlayerControls(1, 0);
        return 1;
    }
    ApplyPlayerControls(0, 1);
    ApplyPlayerControls(1, 1);
    // Must follow both control calls, which compare against the live block and may correct the
    // pending one. Copying earlier would hide who held the keyboard.
    liveConfig = pendingConfig;
    ApplyVolumes();
    return SaveGameConfig();
}

void ApplyVolumes() {
    int slots = GameServices.GetSoundSlotCount();
    for (int slot = 0; slot < slots; ++slot) {
        int32_t volume = slot < BGM_SLOT_END  ? liveConfig.BgmVolume
                         : slot < SE_SLOT_END ? liveConfig.SeVolume
                                              : liveConfig.VoiceVolume;
        GameServices.SetSoundMasterVolume(slot, SlotVolume(volume));
    }
    if (liveConfig.PlayMovie) GameServices.SetMovieVolume(0, SlotVolume(liveConfig.BgmVolume));
}

// Passes the volume on without halving and leaves the live block alone, so ApplyVolumes can bring
// the player's levels back.
void SetAllSoundVolumes(int volume) {
    int slots = GameServices.GetSoundSlotCount();
    for (int slot = 0; slot < slots; ++slot)
        GameServices.SetSoundMasterVolume(slot, volume);
}

int SaveGameConfig() {
    std::string path = GetGameConfigPath();
    if (path.empty()) return 0;
    tag_KLDGAMECONFIG file;
    GameConfigFromLive(&file);
    int written = SaveGameConfigFile(path, file);
    // Runs whether or not the write succeeded; the return value reports the write alone.
    GameServices.RebuildUnlockLists();
    return written;
}

int LoadGameConfig() {
    liveConfig = tag_KLDCONFIG{};
    std::string path = GetGameConfigPath();
    if (path.empty()) return 0;
    tag_KLDGAMECONFIG file;
    // The image must hold defaults before reading, because fields lost to damage keep whatever it
    // held.
    SetDefaultGameConfig(&file, GetJoystickCount(), GameServices.HasShader20());
    std::vector<uint8_t> bytes;
    GameConfigLoadResult result = LoadGameConfigFile(path, &file, &bytes);
    // A file that is there but cannot be read is moved aside, never written over.
    if (result == GAMECONFIG_UNREADABLE) {
        if (!SysRenameFile(path, path + ".damaged")) return 0;
        result = GAMECONFIG_MISSING;
    }
    bool ownFile = true;
    if (result == GAMECONFIG_MISSING) {
        std::string bundled = BundledConfigPath();
        if (!bundled.empty()) {
            result = LoadGameConfigFile(bundled, &file);
            // A damaged bundled file is not copied aside: `bytes` belongs to the player's own file
            // and wasn't filled from this one.
            ownFile = false;
            if (result == GAMECONFIG_UNREADABLE) result = GAMECONFIG_MISSING;
        }
    }
    if (result == GAMECONFIG_MISSING) {
        SetDefaultConfig();
        ResetKeyMap(0, 0);
        ResetKeyMap(1, 0);
        if (!SaveGameConfig()) return 0;
        SetDefaultGameConfig(&file, GetJoystickCount(), GameServices.HasShader20());
        // Reads the new file back and accepts only a fully sound result, so success means the file
        // is both written and readable.
        result = LoadGameConfigFile(path, &file);
        ownFile = true;
        if (result != GAMECONFIG_LOADED) return 0;
    }
    if (result == GAMECONFIG_TOO_NEW) return 0;
    // The player's only save: keep the damaged original before a later save replaces it.
    if (result == GAMECONFIG_LOADED_DAMAGED && ownFile &&
        !SysReplaceFile(path + ".damaged", bytes.data(), bytes.size()))
        return 0;
    // The live block has to be filled first, since ApplyConfig(0) takes everything from it.
    GameConfigToLive(file);
    return ApplyConfig(0);
}
