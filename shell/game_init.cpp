// Game initialisation and the release of the game data.
#include "battle/battle_resources.h"
#include "battle/shot_list.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/effect_pack.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "engine/math/vector.h"
#include "engine/movie/movie_player.h"
#include "engine/sound/sound.h"
#include "net/net_event_senders.h"
#include "net/text_entry_line.h"
#include "platform/gfx/gfx.h"
#include "platform/window/window.h"
#include "shell/config_store.h"
#include "shell/game.h"
#include "shell/index_files.h"
#include "shell/loading_lock.h"
#include "shell/loading_screens.h"
#include "shell/resource_catalogue.h"
#include "shell/resource_catalogue_table.h"
#include "shell/scene_switch.h"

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

// A failure once the splash runs: the splash is ended (after its key prompt) first.
int FailWithSplash() {
    EndLoadingScreen();
    return 0;
}
} // namespace

const char OpeningMoviePath[] = "Movie\\Op.mpg";

int HasShader20() {
    const CGfxDeviceInfo* info = GetDeviceInfo();
    if (!info) return 0;
    return (info->vertexShaderVersion & 0xFFFF) >= 0x0200 && (info->pixelShaderVersion & 0xFFFF) >= 0x0200;
}

int RestoreShaderState() {
    Set3DMode();
    // The stencil marks what has been drawn once; the drawing code turns the test on.
    SetDeviceRenderState(GFXRS_STENCILFAIL, GFXSTENCILOP_KEEP);
    SetDeviceRenderState(GFXRS_STENCILZFAIL, GFXSTENCILOP_KEEP);
    SetDeviceRenderState(GFXRS_STENCILMASK, 0xFFFFFFFFu);
    SetDeviceRenderState(GFXRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    SetDeviceRenderState(GFXRS_STENCILREF, 1);
    SetDeviceRenderState(GFXRS_STENCILFUNC, GFXCMP_NOTEQUAL);
    SetDeviceRenderState(GFXRS_STENCILPASS, GFXSTENCILOP_REPLACE);
    if (!LoadEffectPack(&GetPackFiles()[PACK_GAMEDATA], "Shader\\QZVEffects.fx", 0)) return 0;
    if (!LoadBuiltinEffect(0)) return 0;
    SetSkinningEffect(0);

    const CGfxDeviceInfo* info = GetDeviceInfo();
    uint32_t vs = info ? info->vertexShaderVersion & 0xFFFF : 0;
    uint32_t ps = info ? info->pixelShaderVersion & 0xFFFF : 0;
    if (vs >= 0x0200 && ps >= 0x0200) {
        SetSkinningMethod(4);
        ShaderLevel = 0;
    } else if (vs >= 0x0101 && ps >= 0x0101) {
        SetSkinningMethod(4);
        ShaderLevel = 1;
        GetConfig()->StageBarrier = 0;
    } else {
        SetSkinningMethod(2);
        ShaderLevel = 2;
        GetConfig()->StageBarrier = 0;
    }
    return 1;
}

int InitGame(int firstScene, CAppWindow* app) {
    gameApp = app;
    CreateLoadingLock();
    SetProjection(60, -1.0f, 0.1f, 20000.0f, 0);
    SetStartCamera();
    if (!OpenDataPacks()) return 0;
    if (!LoadMissionUnity()) return 0;
    if (!LoadStartupTexture()) return 0;
    if (!LoadGameConfig()) return 0;
    InitTextTexture(1024, 1024, "SIMHEI", 22);

    SetLoaderState(LOADER_LOADING);
    if (!StartLoadingThread(StartupScreenThread)) return 0;
    EnterLoadingLock();
    if (!RestoreShaderState()) return FailWithSplash();
    LeaveLoadingLock();

    SetSoundRolloffFactor(4.0f);
    SetSlotCounters();
    // The splash is ended on these failures too: the program must not end while it draws.
    if (!LoadCharaUnity() || !LoadStageUnity()) return FailWithSplash();
    // The catalogue's loads end the splash themselves when one fails.
    if (!LoadResourceCatalogue()) return 0;
    CountUserBgm();
    if (!LoadInitGameResources()) return 0;
    if (!InitShots()) return FailWithSplash();
    // The senders mirror battle events only while this peer hosts a network battle.
    InstallNetSenders();
    TextEntryLine.Init(TEXT_ENTRY_CAPACITY);
    EnterLoadingLock();
    CreateRenderTarget(1024, 1024, GetFullscreenFormat(), 0);
    LeaveLoadingLock();

    // Loading is done; the splash shows its key prompt and answers once it has faded out.
    WaitLoadingScreen();
    // A quit during the splash: the frame loop takes it at once and the game shuts down.
    if (WindowQuitPending()) return 1;
    if (GetConfig()->PlayMovie && !OpenMovie(OpeningMoviePath, 0)) return 0;
    ApplyVolumes();
    FreeTexture(0);
    RebuildUnlockLists();
    ChangeScene(uint8_t(firstScene));
    return 1;
}

void ReleaseGameData() {
    SceneMode = SCENE_TITLE;
    ReleaseIndexFiles();
    ReleaseGameConfigLists();
    ReleaseShots();
    TextEntryLine.Destroy();
    CloseDataPacks();
    DeleteLoadingLock();
    gameApp = nullptr;
}
