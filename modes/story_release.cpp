// The story scene's record, the release of a stage's battle, and the stop for damaged content.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/data_packs.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/battle_reset.h"
#include "modes/story_pictures.h"
#include "modes/story_state.h"

StoryStateRecord StoryState;

namespace {
enum : uint8_t { STORY_LISTENERS = 4 };
}

void StoryReleaseBattle(bool stopSounds, bool releaseStage) {
    CModeFlow& f = StoryState.Flow;
    if (stopSounds) StopAllSounds(1);
    ClearShots();
    KillAllEffects();
    for (uint8_t listener = 0; listener < STORY_LISTENERS; ++listener)
        SetSoundListener(nullptr, listener);
    for (CChara*& fighter : StoryState.Fighters) {
        if (fighter) fighter->Destroy();
        fighter = nullptr;
    }
    if (f.CurrentStage && releaseStage) f.CurrentStage->ReleaseResources();
    f.CurrentStage = nullptr;
    f.MenuOpen = 0;
    f.PhaseTimer = 0;
    f.TimeLeft = 0;
    StoryState.EventTimer = 0;
    f.Cursor = 0;
    f.Column = 0;
    f.Editing = 0;
    f.SubMenuDecided = 0;
    f.SubState = 0;
    f.OverlayAlpha = 0;
}

void StoryAbort(const char* message) {
    StoryReleaseBattle(true, true);
    ResetBattleResources();
    StoryReleaseScript(&StoryState.Script);
    StoryState.State = STORY_STATE_SELECT;
    StoryState.CardAlpha = 0;
    StoryState.EndingAlpha = 0;
    StoryState.Filter = STORY_FILTER_NONE;
    StoryState.ColourAlpha = 0;
    StoryState.SelectTimer = 0;
    StoryState.Flow.Cursor = StoryState.StoryChara;
    LoadTexturePack(&GetPackFiles()[PACK_STORYDATA],
                    StoryPortraitTable[StoryState.StoryChara % STORY_PORTRAITS], STORY_PORTRAIT_TEXTURE);
    StoryState.Message = message;
}
