// The release of per-battle resources when a battle ends.
#include "modes/battle_reset.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "fighter/chara_record.h"
#include "net/text_entry_line.h"

namespace {
// Walks the whole character and stage lists, not just what the last battle used, then resets the
// music slots, the text entry line and the slot counters.
enum : uint16_t { MUSIC_SLOT_COUNT = 10 };
}

void ResetBattleResources() {
    // This loop and the next end at the first null entry, so neither needs a count.
    for (uint32_t n = 0; CCharaRecord* record = GetCharaRecord(n); ++n)
        ReleaseCharaModels(record);
    for (uint32_t n = 0; CStage* stage = GetStage(n); ++n)
        stage->ReleaseResources();
    for (uint16_t slot = 0; slot < MUSIC_SLOT_COUNT; ++slot)
        SetSoundVolume(slot, 0, 0);
    TextEntryLine.Clear();
    // The counters go back only after the releases above, in the order texture, mesh, skin,
    // effect, sound.
    uint16_t* counters = GetGameProfile()->ResourceSlotCounters;
    counters[0] = FIRST_FREE_TEXTURE;
    counters[1] = FIRST_FREE_MESH;
    counters[2] = FIRST_FREE_SKIN;
    counters[3] = FIRST_FREE_EFFECT;
    counters[4] = FIRST_FREE_SOUND;
}
