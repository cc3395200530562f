// A story stage's battle load (behind the loading screen, or again at once after a win), the
// stage title card, and the fighters' places in the scenes around the battle.
#include "battle/battle_music.h"
#include "battle/com_chara.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/config.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "engine/helpers/fade_step.h"
#include "engine/sound/sound.h"
#include "fighter/player_chara.h"
#include "modes/battle_load.h"
#include "modes/mode_services.h"
#include "modes/story_pictures.h"
#include "modes/story_state.h"
#include "platform/sys/sys.h"

#include <algorithm>
#include <new>

namespace {
// Builds a story stage's battle and carries the story from loading to its first scene.
// StoryUpdateLoad shows a random loading picture, has BuildStageBattle create the fighters, stage,
// music and camera under the loading lock, and moves on to the title card. StoryUpdateFadeIn fades
// that card in, holds it until confirm or 20 seconds, fades it out and places the fighters for the
// opening events. StoryReloadStage runs the same build without lock or card and goes straight to
// the events after the battle. All of them pass their results through StoryState.
enum : uint32_t { TITLE_CARD_MS = 20000 };
enum : uint8_t { CARD_STEP = 9, TOP_LEVEL = 4 };
constexpr int32_t kSilence = -10000;
// "A character or the stage of this story could not be loaded." and "This stage of the story
// has no fighters."
const char kNotLoaded[] = "\xCE\xDE\xB7\xA8\xD4\xD8\xC8\xEB\xD5\xE2\xB8\xF6\xB9\xD8\xBF\xA8\xB5\xC4\xBD\xC7"
                          "\xC9\xAB\xBB\xF2\xB3\xA1\xB5\xD8\xA1\xA3";
const char kNoFighters[] = "\xD5\xE2\xB8\xF6\xB9\xD8\xBF\xA8\xC3\xBB\xD3\xD0\xBD\xC7\xC9\xAB\xA1\xA3";

uint8_t Clamp(int32_t level) {
    return uint8_t(std::clamp<int32_t>(level, 0, TOP_LEVEL));
}

// The computer's level and indices after the story difficulty (0-3).
struct ComRules {
    uint8_t level, damage, mp;
};
// The player's own side loses two levels at difficulty 3 and is otherwise unchanged. Opponents
// shift by the offset table: level 3 at difficulty 3 gives 5, clamped to 4, and level 1 at
// difficulty 0 gives 0.
ComRules AdjustForDifficulty(const CBattleEntry& e, bool enemy, uint32_t difficulty) {
    static const int8_t offsets[4] = {-2, 0, 1, 2};
    ComRules r{e.comLevel, e.damageTakenIndex, e.mpRegenIndex};
    if (!enemy) {
        if (difficulty == 3) r.level = Clamp(int32_t(e.comLevel) - 2);
        return r;
    }
    r.level = Clamp(int32_t(e.comLevel) + offsets[difficulty & 3]);
    if (difficulty == 3) {
        // Indices 0-2 rise by two, 3-6 by one, and higher ones stay. Both 2 and 3 therefore become
        // 4, and 6 becomes 7.
        if (e.damageTakenIndex < 3)
            r.damage = uint8_t(e.damageTakenIndex + 2);
        else if (e.damageTakenIndex <= 6)
            r.damage = uint8_t(e.damageTakenIndex + 1);
        r.mp = uint8_t(std::min(e.mpRegenIndex + 1, 3));
    } else if (difficulty == 0) {
        r.damage = e.damageTakenIndex > 0 ? uint8_t(e.damageTakenIndex - 1) : 0;
    }
    return r;
}

// Creates and loads every fighter of the stage, then the stage; false at the first that fails
// (with the loading lock held when `locked`).
bool LoadStageBattle(const CStoryStage& stage, bool locked) {
    // All slots are cleared first, so a load that stops partway leaves null in the slots it never
    // reached, not the fighters of an earlier stage.
    for (CChara*& f : StoryState.Fighters)
        f = nullptr;
    for (uint8_t i = 0; i < stage.fighterCount; ++i) {
        // Entry 0 is the player and the rest are computer fighters. PrepareFighters casts by this
        // same rule, so both must change together.
        CChara* f = i == 0 ? static_cast<CChara*>(new (std::nothrow) CPlayerChara())
                           : static_cast<CChara*>(new (std::nothrow) CComChara());
        // Entered before the null test, so a failed allocation returns with the lock held just as
        // a failed character load does.
        if (locked) ModeShell.enterLoadingLock();
        if (!f) return false;
        // Stored before loading, so a fighter whose load fails can still be reached through
        // StoryState.
        StoryState.Fighters[i] = f;
        if (!LoadFighterCharacter(f, stage.entries[i].charaId)) return false;
        if (locked) ModeShell.leaveLoadingLock();
    }
    if (locked) ModeShell.enterLoadingLock();
    if (!LoadStage(stage.stageId)) return false;
    StoryState.Flow.CurrentStage = GetStage(stage.stageId);
    if (locked) ModeShell.leaveLoadingLock();
    return StoryState.Flow.CurrentStage != nullptr;
}

void PrepareFighters(CStoryStage& stage) {
    const tag_KLDCONFIG* config = GetConfig();
    const uint8_t cameraBits = uint8_t(config->CameraFlags), teleport = uint8_t(config->TeleportMethod);
    // Limits the configured value to the four difficulties that AdjustForDifficulty knows.
    const uint32_t difficulty = std::min<uint32_t>(config->StoryDifficulty, 3);
    for (uint8_t t = 0; t < STORY_TEAM_COUNT; ++t) {
        // The stage record outlives one battle, so without this reset a reload would count every
        // member twice.
        stage.teamMembers[t] = 0;
        stage.livesLeft[t] = stage.livesPerTeam;
    }
    const uint8_t playerTeam = stage.entries[0].team;
    for (uint8_t i = 0; i < stage.fighterCount; ++i) {
        const CBattleEntry& e = stage.entries[i];
        CChara* f = StoryState.Fighters[i];
        // Gives each fighter a bit of its own: fighter 3 gets 8.
        f->ResetForBattle(1u << i, e.team, e.colour);
        if (e.team < STORY_TEAM_COUNT) ++stage.teamMembers[e.team];
        // Every fighter first gets the entry's own indices; computer fighters are given the
        // difficulty-adjusted ones through InitLevel below.
        f->ApplyBattleRules(0, e.damageTakenIndex, e.mpRegenIndex, e.burstGainIndex, 1, 1, cameraBits,
                            teleport);
        f->CreateAnimControllers();
        f->SetPosition(&e.startPosition);
        f->SetFacing(&e.startFacing);
        // With activeAtStart 3 and five fighters, fighters 3 and 4 are loaded and placed but start
        // inactive.
        f->SetActive(i < stage.activeAtStart ? 1 : 0);
        f->SetMotion(f->GetMotionTable()[0], 1, 1);
        if (i == 0) {
            static_cast<CPlayerChara*>(f)->SetPad(0);
            SetSoundListener(f->GetPosition(), 0);
            // The player skips the computer setup, whose cast would be wrong for a CPlayerChara.
            continue;
        }
        const ComRules r = AdjustForDifficulty(e, e.team != playerTeam, difficulty);
        CComChara* com = static_cast<CComChara*>(f);
        com->InitLevel(r.level, 0, r.damage, r.mp, e.burstGainIndex, 1, 1, cameraBits);
        com->ChoosePersonality();
    }
}

// Steps 2-10 of the load: fighters, stage, music, rules, time, camera, first target. -1 when a
// load fails.
int BuildStageBattle(bool locked) {
    CStoryStage* stage = StoryCurrentStage();
    // Fighter 0 is used without a test further down, so an empty stage has to stop here.
    if (!stage || stage->fighterCount == 0 || !stage->entries) return -1;
    if (!LoadStageBattle(*stage, locked)) return -1;
    StoryState.BattleTrack = PlayBattleBgm(stage->battleMusic, 18);
    PrepareFighters(*stage);
    StoryState.Flow.TimeLeft = stage->timeLimit;
    CChara* player = StoryState.Fighters[0];
    PlaceIntroCamera(player, &StoryState.Camera);
    StoryState.LastCameraKey = BattleIntroCameraKeys[0];
    StoryState.LastCameraActor = 0;
    StoryState.Flow.AnimState = 1;
    // Takes the first opponent in entry order; when everyone shares the player's team, no target
    // is set here.
    for (uint8_t i = 1; i < stage->fighterCount; ++i)
        if (StoryState.Fighters[i]->GetTeam() != player->GetTeam()) {
            player->SetTarget(StoryState.Fighters[i]);
            break;
        }
    SetBattleStage(StoryState.Flow.CurrentStage);
    return 0;
}

// Each stage's texts render afresh, so the cache never fills up over a long story (on the
// main thread once no loading screen draws).
void ClearStageTexts() {
    if (CTextTexture* text = GetTextTexture()) text->ClearCache();
}

// The words every stage's scenes start from.
void EnterStageState(uint8_t state) {
    StoryState.ColourAlpha = 0;
    StoryState.State = state;
    StoryState.Flow.SubState = 0;
    StoryState.Flow.OverlayAlpha = 255;
    // Must be 0, since StoryUpdateFadeIn takes a zero alpha as the sign to start the card's music.
    StoryState.CardAlpha = 0;
    StoryState.OverlayColour[0] = StoryState.OverlayColour[1] = StoryState.OverlayColour[2] = 0;
    StoryState.EventTimer = 0;
}
} // namespace

int StoryUpdateLoad() {
    const CStoryStage* stage = StoryCurrentStage();
    // BuildStageBattle makes the same test, but checking here gives the player the more exact
    // message and avoids starting the loading screen.
    if (!stage || stage->fighterCount == 0 || !stage->entries) {
        StoryAbort(kNoFighters);
        return 0;
    }
    // The unsigned cast keeps the remainder from being negative, so r is always a valid table
    // index.
    const uint32_t r = uint32_t(SysRand()) % STORY_LOADING_PICTURES;
    // The loading table is split by position: entries before STORY_LOADING_MAIN_PACK come from the
    // main pack, the rest from the extra one.
    const uint8_t pack = r < STORY_LOADING_MAIN_PACK ? PACK_GAMEDATA : PACK_EXDATA01;
    // A missing picture leaves the loading screen black; the battle still loads.
    LoadTexturePack(&GetPackFiles()[pack], StoryLoadingTable[r], 0);
    ModeShell.startLoadingScreen();
    // Locked, because the loading screen is already running while the battle is built.
    if (BuildStageBattle(true) != 0) {
        FailBattleLoading();
        StoryAbort(kNotLoaded);
        return 0;
    }
    EnterStageState(STORY_STATE_TITLE_CARD);
    EndBattleLoading();
    ClearStageTexts();
    return 0;
}

int StoryReloadStage() {
    if (BuildStageBattle(false) != 0) {
        StoryAbort(kNotLoaded);
        return -1;
    }
    // The battle is already won, so the title card and the opening events are skipped.
    EnterStageState(STORY_STATE_EVENTS_AFTER);
    ClearStageTexts();
    return 0;
}

void StoryPlaceForEvents(bool beforeBattle) {
    const CStoryStage* stage = StoryCurrentStage();
    if (!stage) return;
    // Bounded by the array size as well as the stage's own count, and empty slots are skipped.
    for (uint8_t i = 0; i < stage->fighterCount && i < BATTLE_MAX_FIGHTERS; ++i)
        if (CChara* f = StoryState.Fighters[i]) {
            const CBattleEntry& e = stage->entries[i];
            f->SetPosition(beforeBattle ? &e.preEventPosition : &e.postEventPosition);
            f->SetFacing(beforeBattle ? &e.preEventFacing : &e.postEventFacing);
            f->SetMotion(beforeBattle ? e.preMotion : e.postMotion, 1, 1);
            f->sceneFlag = 1;
        }
}

int StoryUpdateFadeIn() {
    CModeFlow& f = StoryState.Flow;
    const CStoryScript& s = StoryState.Script;
    switch (f.SubState) {
    case 0:
        // Runs once: setting the alpha to 1 below keeps the music from restarting if the fade has
        // not advanced by the next frame.
        if (StoryState.CardAlpha == 0) {
            FadeSound(STORY_MUSIC_SLOT, 0, SOUND_FADE_IN, kSilence, 0, 500);
            // A positive loop start selects looping from that point; 0 or less uses the plain play
            // call.
            if (s.musicLoopStart > 0)
                PlaySoundLooped(STORY_MUSIC_SLOT, 0, s.musicLoopStart);
            else
                PlaySoundFree(STORY_MUSIC_SLOT, 0, 1);
            StoryState.CardAlpha = 1;
        }
        if (FadeInStep(&StoryState.CardAlpha, &f.PhaseTimer, CARD_STEP)) f.SubState = 1;
        break;
    case 1:
        StoryState.EventTimer += GetFrameMs();
        if (StoryState.EventTimer >= TITLE_CARD_MS || (PadPressed(0) & PAD_CONFIRM)) {
            f.SubState = 2;
            FadeSound(STORY_MUSIC_SLOT, 0, SOUND_FADE_OUT, 0, kSilence, 100);
        }
        break;
    case 2:
        // Stays in this step until the card has faded out completely, so the fighters move to
        // their places after it is gone.
        if (!FadeOutStep(&StoryState.CardAlpha, &f.PhaseTimer, CARD_STEP)) break;
        StoryState.State = STORY_STATE_EVENTS_BEFORE;
        f.SubState = 0;
        // The timer has been counting the card's display time and must start at 0 for the events.
        StoryState.EventTimer = 0;
        StoryPlaceForEvents(true);
        break;
    default:
        break;
    }
    return 0;
}
