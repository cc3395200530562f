// The loaders' shared steps.
#include "modes/battle_load.h"
#include "battle/battle_resources.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "fighter/chara.h"
#include "modes/mode_services.h"
#include "platform/sys/sys.h"

// The last number of a key is its time in seconds, rising down the table. The last two keys differ
// only in time, so the camera stands still from 2.6 to 4.5.
const CCameraKey BattleIntroCameraKeys[INTRO_CAMERA_KEYS] = {
    {CkldVector3::Make(14.0f, -30.0f, 35.0f), CkldVector3::Make(1.0f, 3.0f, 0.5f), 0.0f, 0.0f},
    {CkldVector3::Make(12.0f, 20.0f, -62.0f), CkldVector3::Make(-0.2f, 3.5f, -1.5f), 0.0f, 1.43f},
    {CkldVector3::Make(21.9f, 8.0f, -175.0f), CkldVector3::Make(0.2f, 4.8f, -14.2f), 0.0f, 2.6f},
    {CkldVector3::Make(21.9f, 8.0f, -175.0f), CkldVector3::Make(0.2f, 4.8f, -14.2f), 0.0f, 4.5f},
};

namespace {
enum : uint16_t { LOADING_PICTURE_TEXTURE = 0 };
enum : uint8_t { ALTERNATE_COLOUR = 4 };
} // namespace

void BeginBattleLoading() {
    ModeShell.showLoadingPicture();
    ModeShell.startLoadingScreen();
}

int FailBattleLoading() {
    ModeShell.endLoadingScreen();
    return -1;
}

void EndBattleLoading() {
    ModeShell.waitLoadingScreen();
    // Freed only after the wait, because the loading screen may still be using the picture.
    FreeTexture(LOADING_PICTURE_TEXTURE);
}

bool PickListEntry(const uint8_t* list, uint8_t count, uint8_t position, uint8_t* entry) {
    // An empty list leaves the entry untouched and avoids a division by zero in the random choice.
    // Otherwise a position beyond the list means random: with four entries, 2 takes the third and
    // 4 draws any.
    if (count == 0) return false;
    *entry = list[position < count ? position : SysRand() % count];
    return true;
}

uint8_t ChosenForm(uint8_t character, uint8_t colour) {
    if (colour < ALTERNATE_COLOUR) return character;
    if (character == 5) return 18;
    if (character == 7) return 19;
    return character;
}

uint8_t AlternateForm(uint8_t character, uint8_t colour) {
    const CGameProfile* p = GetGameProfile();
    // Until all missions are cleared the colour has no influence on the character.
    return p->ClearedMissionCount < p->MissionCount ? character : ChosenForm(character, colour);
}

bool LoadFighterCharacter(CChara* f, uint8_t character) {
    const PackReadRun run(GetPackFiles(), DATA_PACK_COUNT);
    if (!LoadCharaResources(character)) return false;
    const CCharaRecord* record = GetCharaRecord(character);
    if (!record) return false;
    // Copies only the record part of the fighter and leaves its other fields alone. Both failure
    // returns come earlier, so a failed load does not alter the fighter.
    static_cast<CCharaRecord&>(*f) = *record;
    return true;
}

float BattleMusicLoopStart(uint32_t trackIndex) {
    return trackIndex < BATTLE_TRACK_COUNT ? BattleTracks[trackIndex].loopStart : 0.0f;
}

void ChooseFirstTarget(CChara* f, CChara* const* fighters, uint8_t count, CChara** last) {
    CChara* chosen = nullptr;
    // Skipping the last chosen target spreads successive fighters over different opponents.
    for (uint8_t i = 0; i < count && !chosen; ++i)
        if (fighters[i] && fighters[i]->GetTeam() != f->GetTeam() && fighters[i] != *last)
            chosen = fighters[i];
    if (chosen) {
        f->SetTarget(chosen);
        *last = chosen;
    } else if (*last && !f->GetTarget() && *last != f) {
        // When the only opponent was also the last one chosen, it is shared rather than leaving
        // the fighter without a target.
        f->SetTarget(*last);
    }
}

void PlaceIntroCamera(CChara* f, CBattleCamera* camera) {
    *camera = CBattleCamera{};
    // The sweep starts from this same key, so the fade-in already shows its opening view.
    const CCameraKey& k = BattleIntroCameraKeys[0];
    f->PlaceCamera(camera, k.a.x, k.a.y, k.a.z, &k.b, uint32_t(k.c), nullptr);
}
