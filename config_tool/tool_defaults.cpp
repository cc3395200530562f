// The tool's own defaults.
#include "config_tool/tool_defaults.h"

#include "config_tool/key_capture.h"

// Fills settings blocks with fixed starting values. A new file takes the game's own defaults first
// and the option values after them, so the order matters: the later writes win.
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

void SetNewConfigDefaults(tag_KLDGAMECONFIG* file) {
    SetDefaultGameConfig(file, 0, 1);
    SetOptionDefaults(&file->Config);
    // SetOptionDefaults does not touch the fields from here on, so a new file has to set them
    // itself.
    file->Config.SpareWord = 0;
    for (int player = 0; player < 2; ++player) {
        file->Config.UseKeyboard[player] = 0;
        ResetKeyMapButtons(file->Config.KeyMap[player]);
    }
}
