// Game initialisation and the release of the game data.
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/math/vector.h"
#include "engine/sound/sound.h"
#include "shell/battle_resources.h"
#include "shell/config.h"
#include "shell/data_packs.h"
#include "shell/game.h"
#include "shell/game_profile.h"
#include "shell/index_files.h"
#include "shell/loading_lock.h"
#include "shell/resource_catalogue_table.h"

namespace {
CAppWindow* gameApp = nullptr;

// Camera 0 looks at the origin from above and in front.
void SetStartCamera() {
    CkldVector3 eye = CkldVector3::Make(0.0f, 10.0f, 3.0f);
    CkldVector3 target = CkldVector3::Make(0.0f, 0.0f, 0.0f);
    CkldVector3 up = CkldVector3::Make(0.0f, 1.0f, 0.0f);
    SetupCamera(0, 1, &eye, &target, &up, 0);
}

void SetSlotCounters() {
    CGameProfile* profile = GetGameProfile();
    const uint16_t firstFree[5] = {FIRST_FREE_TEXTURE, FIRST_FREE_MESH, FIRST_FREE_SKIN, FIRST_FREE_EFFECT,
                                   FIRST_FREE_SOUND};
    for (int i = 0; i < 5; ++i)
        profile->ResourceSlotCounters[i] = firstFree[i];
    profile->BgmBuiltinCount = 11;
    profile->BgmCount = 11;
}
} // namespace

int HasShader20() {
    const CGfxDeviceInfo* info = GetDeviceInfo();
    if (!info) return 0;
    return (info->vertexShaderVersion & 0xFFFF) >= 0x0200 && (info->pixelShaderVersion & 0xFFFF) >= 0x0200;
}

int RestoreShaderState() {
    ShaderLevel = 0;
    return 1;
}

int InitGame(int, CAppWindow* app) {
    gameApp = app;
    CreateLoadingLock();
    SetProjection(60, -1.0f, 0.1f, 20000.0f, 0);
    SetStartCamera();
    if (!OpenDataPacks()) return 0;
    if (!LoadMissionUnity()) return 0;
    if (!LoadGameConfig()) return 0;

    EnterLoadingLock();
    int ok = RestoreShaderState();
    LeaveLoadingLock();
    if (!ok) return 0;

    SetSoundRolloffFactor(4.0f);
    SetSlotCounters();
    if (!LoadCharaUnity()) return 0;
    if (!LoadStageUnity()) return 0;
    CountUserBgm();

    RebuildUnlockLists();
    return 1;
}

void ReleaseGameData() {
    ReleaseIndexFiles();
    ReleaseGameConfigLists();
    CloseDataPacks();
    DeleteLoadingLock();
    gameApp = nullptr;
}
