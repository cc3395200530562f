// The story scene's record, the release of a stage's battle, and the stop for damaged content.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/data_packs.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/battle_release.h"
#include "modes/battle_reset.h"
#include "modes/story_pictures.h"
#include "modes/story_state.h"

// Holds the one record the story states share and gives two ways out of a stage: releasing its
// battle alone, or dropping the whole story back to the select with a message to show.
StoryStateRecord StoryState;

void StoryReleaseBattle(bool stopSounds, bool releaseStage) {
    CBattleRelease r{StoryState.Fighters, BATTLE_MAX_FIGHTERS, &StoryState.Flow.CurrentStage,
                     &StoryState.Flow};
    r.stopSounds = stopSounds;
    r.releaseStage = releaseStage;
    ReleaseBattle(r);
    StoryState.EventTimer = 0;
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
    // The select copied its highlight to StoryChara before zeroing the cursor for the prologue.
    // Copying it back, with the matching portrait, puts the player on the story that stopped.
    StoryState.Flow.Cursor = StoryState.StoryChara;
    LoadTexturePack(&GetPackFiles()[PACK_STORYDATA],
                    StoryPortraitTable[StoryState.StoryChara % STORY_PORTRAITS], STORY_PORTRAIT_TEXTURE);
    StoryState.Message = message;
}
