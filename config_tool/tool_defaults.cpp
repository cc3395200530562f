// The tool's own defaults.
#include "config_tool/tool_defaults.h"

#include <cstring>

#include "config_tool/key_capture.h"
#include "config_tool/profile_lists.h"

void SetOptionDefaults(tag_KLDCONFIG* c) {
    c->Resolution = 0;
    c->FullScreen = 0;
    c->FrameRate60 = 1;
    c->StageBarrier = 1;
    c->ReduceLoad = 0;
    c->ScreenShake = 1;
    c->BgmVolume = -1600;
    c->SeVolume = -1600;
    c->VoiceVolume = 0;
    c->StoryDifficulty = 1;
    c->PlayMovie = 1;
    c->RunInactive = 0;
    c->LoadingPictures = 3;
    c->CameraFlags = 5;
    c->TeleportMethod = 0;
}

void SetNewConfigDefaults(tag_KLDCONFIG* c, CGameProfile* p) {
    SetOptionDefaults(c);
    c->SpareWord = 0;
    for (int player = 0; player < 2; ++player) {
        c->UseKeyboard[player] = 0;
        ResetJoystickButtons(c->KeyMap[player]);
    }
    memset(p->PlayerName, 0, sizeof(p->PlayerName));
    p->NetworkPort = 14500;
    p->UseUpnp = 1;
    memset(p->ConnectList, 0, sizeof(p->ConnectList));
    p->UnlockBits = 0;
    p->UseAllowList = 0;
    SetAddressFilters(&p->AllowIpList, &p->AllowIpCount, {});
    SetAddressFilters(&p->DenyIpList, &p->DenyIpCount, {});
    SetMissionRecords(p, 0);
    p->SurvivalBest = 0;
    memset(p->ChatMacros, 0, sizeof(p->ChatMacros));
}
