// The story scene: its set-up and release, the story character select, the prologue and the
// ending with the completion record.
#include "engine/config.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "engine/helpers/fade_step.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "engine/token_reader.h"
#include "modes/battle_reset.h"
#include "modes/mode_services.h"
#include "modes/story_pictures.h"
#include "modes/story_draw.h"
#include "modes/story_state.h"

#include <cstdlib>

// Runs the story scene as a table of handlers indexed by StoryState.State, one call per frame
// through StorySceneUpdate. A story goes from the select through the prologue to the load, then
// stage by stage through events, battle and events again, and at last to the ending. The event
// handler stands twice because it plays the scenes on both sides of a battle. Handlers return 0 to
// go on and -1 to leave. They share StoryState, and each numbers Flow.SubState in its own way, so
// a hand-over must set it to 0.
const ModeStateHandler StoryStateTable[STORY_STATE_COUNT] = {
    StoryUpdateSelect, StoryUpdatePrologue, StoryUpdateLoad,        StoryUpdateFadeIn, StoryUpdateEvents,
    StoryUpdateIntro,  StoryUpdateBattle,   StoryUpdateAfterBattle, StoryUpdateEvents, StoryUpdateEnding,
};

namespace {
// AfterVoice moves on by adding one, so each voice step must stay directly before its follower: 3
// leads to reading the script at 4, and 5 to leaving at 6.
enum : uint8_t {
    SELECT_FADE_IN = 0,
    SELECT_OPENING = 1,
    SELECT_CHOOSE = 2,
    SELECT_VOICE = 3,
    SELECT_READ_SCRIPT = 4,
    SELECT_LEAVE_VOICE = 5,
    SELECT_LEAVE = 6,
};
// The two slides out have a return half numbered two higher, 3 and 4, which SlideSelect reaches by
// adding 2. A new value must not fall among these.
enum : uint32_t { SLIDE_STILL = 0, SLIDE_OUT_NEXT = 1, SLIDE_OUT_PREVIOUS = 2 };
// Times in milliseconds, with a fixed part and a part per text line. Ten prologue lines last 24675
// + 10 * 588 = 30555 ms, and ten ending lines (10 + 50) * 588 = 35280 ms.
enum : uint32_t {
    PROLOGUE_MUSIC_MS = 20600,
    PROLOGUE_BASE_MS = 24675,
    PROLOGUE_LINE_MS = 588,
    ENDING_LINE_MS = 588,
    ENDING_EXTRA_LINES = 50,
    SUBTITLE_DELAY_MS = 1000,
};
enum : uint16_t { RENDER_TARGET_SIZE = 1024 };
constexpr int32_t kSilence = -10000;
// Values of SelectTimer in seconds. The select rests at 0.25, and a slide runs up to 0.5 and back
// down to 0.25.
constexpr float kSelectOpening = 0.6f, kSlideTurn = 0.5f, kSlideRest = 0.25f;

// "This character's story script cannot be found." and "The story script is damaged and
// cannot be played."
const char kNoScript[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD\xD5\xE2\xB8\xF6\xBD\xC7\xC9\xAB\xB5\xC4\xBE\xE7\xB1\xBE\xA1\xA3";
const char kDamagedScript[] =
    "\xBE\xE7\xB1\xBE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xDE\xB7\xA8\xBD\xF8\xD0\xD0\xA1\xA3";

CPackFile* Pack(uint8_t n) {
    return &GetPackFiles()[n];
}

// A profile count of 0 becomes 1, because SlideSelect takes the cursor modulo this number.
uint8_t StoryCount() {
    const uint8_t n = GetGameProfile()->StoryCharaCount;
    return n ? n : 1;
}

void LoadPortrait(uint32_t storyChara) {
    LoadTexturePack(Pack(PACK_STORYDATA), StoryPortraitTable[storyChara % STORY_PORTRAITS],
                    STORY_PORTRAIT_TEXTURE);
}

void LoadMusic(const char* entry, uint16_t slot) {
    LoadStreamPack(Pack(PACK_SOUNDDATA), entry, slot, 1);
    SetSoundMasterVolume(slot, GetBgmVolume());
}

// Reads the highlighted character's script; false (with the message set) when it cannot play.
bool ReadChosenScript() {
    // The previous script goes first, with its pictures and music, since the new one loads into
    // the same slots.
    CStoryScript& s = StoryState.Script;
    StoryReleaseScript(&s);
    const uint32_t chosen = StoryState.Flow.Cursor;
    uint32_t size = 0;
    bool found = false;
    // A cursor past the script table reads nothing and leaves found false, which ends in the same
    // message as an entry the pack lacks.
    uint8_t* bytes = chosen < STORY_SCRIPT_COUNT && StoryScriptLoads.readStoryEntry
                         ? StoryScriptLoads.readStoryEntry(StoryScriptTable[chosen], &size, &found)
                         : nullptr;
    if (!found || !bytes) {
        free(bytes);
        // The two outputs tell the failures apart: found without bytes is an entry that could not
        // be read, not found is no entry at all.
        StoryState.Message = found ? kDamagedScript : kNoScript;
        return false;
    }
    CTokenReader reader;
    const bool loaded = reader.LoadMemory(bytes, size);
    free(bytes);
    // The return value alone does not decide. With surplus stage sections ReadStoryScript returns
    // 0 although the stages before them are ready, so the fault is tested as well.
    const int read = loaded ? ReadStoryScript(&reader, &s) : 0;
    // A script that stops part-way would play on with what was read; only the stage sections
    // past the stage count are left out and the rest plays.
    if ((read == 1 || s.fault == STORY_FAULT_EXTRA_STAGE) && s.stageCount > 0) return true;
    // A read that failed late has already filled picture or music slots, and this empties them
    // along with the record.
    StoryReleaseScript(&s);
    StoryState.Message = kDamagedScript;
    return false;
}

void SlideSelect() {
    CModeFlow& f = StoryState.Flow;
    const float dt = GetFrameSeconds();
    // Directions act while held, so a held key turns on and on, while confirm and cancel need a
    // fresh press. Input is read only at rest, never in the middle of a slide.
    if (f.Editing == SLIDE_STILL) {
        const CPlayerInput* in = GetPlayerInput(0);
        const ButtonMask held = in ? in->held : 0;
        const ButtonMask pressed = PadPressed(0);
        if (held & PAD_LEFT)
            f.Editing = SLIDE_OUT_NEXT;
        else if (held & PAD_RIGHT)
            f.Editing = SLIDE_OUT_PREVIOUS;
        if (pressed & PAD_CONFIRM) {
            PlaySound(uint16_t(SOUND_STORY_SELECT_VOICE + f.Cursor), 0, 0, 1);
            f.SubState = SELECT_VOICE;
        } else if (pressed & PAD_CANCEL) {
            f.SubState = SELECT_LEAVE_VOICE;
        } else if (EscapeDown()) {
            ModeShell.openConfirmOverlay();
        }
        return;
    }
    if (f.Editing <= SLIDE_OUT_PREVIOUS) {
        StoryState.SelectTimer += dt;
        if (StoryState.SelectTimer <= kSlideTurn) return;
        const uint32_t n = StoryCount();
        // The cursor wraps at both ends. With ten characters, next from 9 gives 0, and previous
        // from 0 gives (0 + 10 - 1) % 10 = 9; adding n first keeps the unsigned value from passing
        // below zero.
        f.Cursor = f.Editing == SLIDE_OUT_NEXT ? (f.Cursor + 1) % n : (f.Cursor + n - 1) % n;
        PlayMenuSound(SOUND_CURSOR);
        LoadPortrait(f.Cursor);
        // The overshoot of a long frame is cut off, so the way back starts at exactly 0.5. The
        // portrait has been swapped at this turning point, and adding 2 to Editing selects the
        // return half from the next frame on.
        StoryState.SelectTimer = kSlideTurn;
        f.Editing += 2;
        return;
    }
    StoryState.SelectTimer -= dt;
    if (StoryState.SelectTimer <= kSlideRest) {
        StoryState.SelectTimer = kSlideRest;
        f.Editing = SLIDE_STILL;
    }
}

// Waits for the select voice, then half a second more.
void AfterVoice() {
    CModeFlow& f = StoryState.Flow;
    // Both voice steps come here. After a cancel no select voice was started by that press, so
    // normally just the timer is waited for; it counts from its rest value of 0.25 to past 0.5.
    if (IsSoundPlaying(uint16_t(SOUND_STORY_SELECT_VOICE + f.Cursor), 0)) return;
    StoryState.SelectTimer += GetFrameSeconds();
    if (StoryState.SelectTimer <= kSlideTurn) return;
    ++f.SubState;
    StoryState.SelectTimer = kSlideTurn;
    StopSound(SOUND_SELECT_MUSIC, 0, 1);
}

// The fade and the card alpha that follows it down.
bool FadeBothOut(uint8_t step) {
    CModeFlow& f = StoryState.Flow;
    const bool done = FadeOutStep(&f.OverlayAlpha, &f.PhaseTimer, step);
    // The card is only ever lowered to the overlay's level. With the overlay at 100 a card at 130
    // drops to 100, while one at 40 stays until the overlay falls below it.
    if (StoryState.CardAlpha > f.OverlayAlpha) StoryState.CardAlpha = f.OverlayAlpha;
    return done;
}
} // namespace

CTaskNode* StorySceneInit() {
    // The old script must be released before the record is overwritten, or the pointers to its
    // texts, stages and events would be lost.
    StoryReleaseScript(&StoryState.Script);
    StoryState = StoryStateRecord{};
    LoadTexturePack(Pack(PACK_STORYDATA), StorySelectPicture, STORY_SELECT_TEXTURE);
    // Portrait 0 matches the cursor, which the fresh record has just set to 0.
    LoadPortrait(0);
    LoadTexturePack(Pack(PACK_GAMEDATA), StorySheetPicture, STORY_SHEET_TEXTURE);
    CreateRenderTarget(RENDER_TARGET_SIZE, RENDER_TARGET_SIZE, GetFullscreenFormat(), STORY_SNAPSHOT_TARGET);
    LoadMusic(StoryPrologueMusic, SOUND_STORY_PROLOGUE);
    LoadMusic(StorySelectMusic, SOUND_STORY_SELECT);
    LoadMusic(StoryEndingMusic, SOUND_STORY_ENDING);
    return AddTask(1, StorySceneUpdate, StorySceneRelease, StorySceneDraw);
}

void StorySceneUpdate(CTaskNode* node) {
    RunModeSceneState(node, StoryStateTable, STORY_STATE_COUNT, StoryState.State);
}

void StorySceneRelease(CTaskNode*) {
    StoryReleaseBattle(true, true);
    StoryReleaseScript(&StoryState.Script);
    ResetBattleResources();
    // Slots 0 and 1 (the loading or ending picture, the logo) are the title's too: the title
    // has loaded its own into them by the time this task is removed, so they stay.
    const uint16_t textures[] = {STORY_SELECT_TEXTURE, STORY_PORTRAIT_TEXTURE, STORY_PICTURE_A_SLOT,
                                 STORY_PICTURE_B_SLOT, STORY_SHEET_TEXTURE};
    for (uint16_t slot : textures)
        FreeTexture(slot);
    FreeRenderTarget(STORY_SNAPSHOT_TARGET);
    // The story's music slot is freed here, like the two picture slots above, even when
    // StoryScriptLoads has no releaseSlots function to do it.
    const uint16_t sounds[] = {SOUND_STORY_PROLOGUE, STORY_MUSIC_SLOT, SOUND_STORY_SELECT,
                               SOUND_STORY_ENDING};
    for (uint16_t slot : sounds)
        FreeSound(slot);
}

int StoryUpdateSelect() {
    TurnMenuBackdrop();
    CModeFlow& f = StoryState.Flow;
    switch (f.SubState) {
    case SELECT_FADE_IN:
        // A card alpha of 0 marks the first frame of this step, and setting it to 1 keeps the
        // music from restarting in the next. A failed script read returns here with the card faded
        // out, so the music that AfterVoice stopped starts again.
        if (StoryState.CardAlpha == 0) {
            FadeSound(SOUND_SELECT_MUSIC, 0, SOUND_FADE_IN, kSilence, 0, 500);
            PlayStream(SOUND_SELECT_MUSIC, 0, kSelectMusicLoopStart);
            StoryState.CardAlpha = 1;
        }
        if (FadeInStep(&f.OverlayAlpha, &f.PhaseTimer, MODE_FADE_STEP)) f.SubState = SELECT_OPENING;
        if (StoryState.CardAlpha < f.OverlayAlpha) StoryState.CardAlpha = f.OverlayAlpha;
        break;
    case SELECT_OPENING:
        StoryState.SelectTimer += GetFrameSeconds();
        if (StoryState.SelectTimer > kSelectOpening) {
            f.SubState = SELECT_CHOOSE;
            StoryState.SelectTimer = kSlideRest;
        }
        break;
    case SELECT_CHOOSE:
        // The message is tested before the overlay and the choice, so the press that answers it
        // does not also confirm a character or cancel the select.
        if (StoryState.Message) {
            // The message of a story that stopped stays until a button answers it.
            if (PadPressed(0) & (PAD_CONFIRM | PAD_CANCEL)) StoryState.Message = nullptr;
        } else if (ModeShell.isConfirmOverlayOpen()) {
            if (ModeShell.updateConfirmOverlay() == -1) f.SubState = SELECT_LEAVE_VOICE;
        } else {
            SlideSelect();
        }
        break;
    case SELECT_VOICE:
    case SELECT_LEAVE_VOICE:
        AfterVoice();
        break;
    case SELECT_READ_SCRIPT:
        if (!FadeOutStep(&StoryState.CardAlpha, &f.PhaseTimer, MODE_FADE_STEP)) break;
        if (!ReadChosenScript()) {
            // Back to the choice with the message shown.
            f.SubState = SELECT_FADE_IN;
            StoryState.SelectTimer = 0;
            break;
        }
        // The choice is saved before the cursor is cleared below. The fields are reset because the
        // prologue uses the same record and starts at sub-state 0.
        StoryState.StoryChara = f.Cursor;
        LoadTexturePack(Pack(PACK_GAMEDATA), StoryLogoPicture, STORY_LOGO_TEXTURE);
        StoryState.SelectTimer = 0;
        f.Cursor = 0;
        f.Editing = 0;
        f.SubState = 0;
        StoryState.State = STORY_STATE_PROLOGUE;
        break;
    case SELECT_LEAVE:
        if (FadeBothOut(MODE_FADE_STEP)) return -1;
        break;
    default:
        break;
    }
    return 0;
}

// The sub-states do not run in number order. Left alone, the prologue goes 0, 1, 2, 4, 5, 6, 7; a
// confirm during the text in 1 jumps to 3. Both 3 and 7 fade out and hand over to the load.
int StoryUpdatePrologue() {
    TurnMenuBackdrop();
    CModeFlow& f = StoryState.Flow;
    CStoryScript& s = StoryState.Script;
    const uint32_t ms = GetFrameMs();
    switch (f.SubState) {
    case 0:
        if (FadeInStep(&StoryState.CardAlpha, &f.PhaseTimer, MODE_FADE_STEP)) f.SubState = 1;
        break;
    case 1:
        StoryState.EventTimer += ms;
        // The time test stays true in all later frames, so the flag is what keeps the music from
        // starting again in each of them.
        if (StoryState.EventTimer >= PROLOGUE_MUSIC_MS && !StoryState.PrologueMusicStarted) {
            FadeSound(SOUND_STORY_PROLOGUE, 0, SOUND_FADE_IN, kSilence, 0, 500);
            PlayStream(SOUND_STORY_PROLOGUE, 0, -1.0f);
            StoryState.PrologueMusicStarted = 1;
        }
        if (StoryState.EventTimer < PROLOGUE_BASE_MS + PROLOGUE_LINE_MS * s.prologueCount) {
            if (PadPressed(0) & PAD_CONFIRM) f.SubState = 3;
        } else {
            f.SubState = 2;
        }
        break;
    case 2:
        StoryState.EventTimer += ms;
        if (FadeOutStep(&StoryState.CardAlpha, &f.PhaseTimer, 3)) {
            f.SubState = 4;
            StoryState.EventTimer = 0;
        }
        break;
    case 3:
    case 7:
        // The text clock runs on while skipped text fades. In 7 it has already been cleared and
        // stays still.
        if (f.SubState == 3) StoryState.EventTimer += ms;
        if (!FadeBothOut(MODE_FADE_STEP)) break;
        if (f.SubState == 7) FreeTexture(STORY_PORTRAIT_TEXTURE);
        f.SubState = 0;
        StoryState.EventTimer = 0;
        StoryState.State = STORY_STATE_LOAD;
        // A confirm in the first 20.6 seconds gets here before the music has begun, and then there
        // is nothing to stop.
        if (StoryState.PrologueMusicStarted) StopSound(SOUND_STORY_PROLOGUE, 0, 1);
        break;
    case 4:
        if (FadeInStep(&StoryState.CardAlpha, &f.PhaseTimer, 9)) {
            f.SubState = 5;
            // The alpha is cleared so that step 5 can use the same field for a second fade from
            // nothing.
            StoryState.CardAlpha = 0;
        }
        break;
    case 5:
        StoryState.EventTimer += ms;
        // The second test is not evaluated until a full second has passed, so the fade cannot
        // start early.
        if (StoryState.EventTimer >= SUBTITLE_DELAY_MS &&
            FadeInStep(&StoryState.CardAlpha, &f.PhaseTimer, 9)) {
            f.SubState = 6;
            StoryState.EventTimer = 0;
        }
        break;
    case 6:
        if (PadPressed(0) & PAD_CONFIRM) f.SubState = 7;
        break;
    default:
        break;
    }
    return 0;
}

// The path is 0 to 4, then 5, 6 and 7 if there is an unlock message, then 8. The event timer
// starts at zero because LeaveStage released the battle just before.
int StoryUpdateEnding() {
    TurnMenuBackdrop();
    CModeFlow& f = StoryState.Flow;
    CGameProfile* profile = GetGameProfile();
    const CPlayerInput* in = GetPlayerInput(0);
    const ButtonMask held = in ? in->held : 0, pressed = PadPressed(0);
    const uint32_t ms = GetFrameMs();
    const uint32_t chara = StoryState.StoryChara;
    switch (f.SubState) {
    case 0:
        if (FadeInStep(&f.OverlayAlpha, &f.PhaseTimer, MODE_FADE_STEP)) f.SubState = 1;
        StoryState.EndingAlpha = f.OverlayAlpha;
        break;
    case 1:
        StoryState.EventTimer += ms;
        if (StoryState.EventTimer < (StoryState.Script.endingCount + ENDING_EXTRA_LINES) * ENDING_LINE_MS) {
            // Once any story has been finished, holding a button adds ten more frame times, so the
            // text runs eleven times as fast: 35280 ms pass in about 3.2 seconds. The first ending
            // cannot be hurried.
            if (profile->UnlockBits != 0 && held != 0) StoryState.EventTimer += 10 * ms;
        } else if (FadeOutStep(&StoryState.EndingAlpha, &f.PhaseTimer, 5)) {
            f.SubState = 2;
        }
        break;
    case 2:
        if (FadeInStep(&StoryState.CardAlpha, &f.PhaseTimer, 8)) f.SubState = 3;
        break;
    case 3:
    case 6:
        // Both waits take any button and step on by one, from 3 to 4 and from 6 to 7.
        if (pressed) ++f.SubState;
        break;
    case 4:
        if (!FadeOutStep(&StoryState.CardAlpha, &f.PhaseTimer, 5)) break;
        StopAllSounds(1);
        // These are the same conditions as in StoryUnlockMessage and must stay in step with it, or
        // the message steps would run with no text. With bits of 1, character 8 goes to 5 and
        // character 3 straight to 8.
        f.SubState = profile->UnlockBits == 0 || (chara == 8 && !(profile->UnlockBits & (1u << 8))) ||
                             (chara == 9 && !(profile->UnlockBits & (1u << 9)))
                         ? 5
                         : 8;
        break;
    case 5:
        if (FadeInStep(&StoryState.CardAlpha, &f.PhaseTimer, MODE_FADE_STEP)) f.SubState = 6;
        break;
    case 7:
        if (FadeOutStep(&StoryState.CardAlpha, &f.PhaseTimer, MODE_FADE_STEP)) f.SubState = 8;
        break;
    case 8:
        if (!FadeOutStep(&f.OverlayAlpha, &f.PhaseTimer, 5)) break;
        // The bit is set only now because the hurry test, the choice in step 4 and the message all
        // depend on the word as it was before this ending. The mask keeps the shift within 32
        // bits.
        profile->UnlockBits |= 1u << (chara & 31);
        ModeShell.saveGameConfig();
        return -1;
    default:
        break;
    }
    return 0;
}

// The unlock message the ending shows, by the unlock word before this story's bit is set; null
// when it shows none. The first story finished: a new character for the story, versus, network
// and survival modes, a battle track, the mission and survival modes; after story character
// 8's: a further character, a track and a stage; after story character 9's: a further figure.
const char* StoryUnlockMessage() {
    // The order of the tests matters: if character 8's story is the first one finished, the
    // first-story message is shown, and its own never is, as its bit is then set.
    const uint32_t bits = GetGameProfile()->UnlockBits, chara = StoryState.StoryChara;
    if (bits == 0)
        return "\xD0\xC2\xBD\xC7\xC9\xAB\xBC\xD3\xC8\xEB\xBE\xE7\xC7\xE9\xA1\xA2\xB6\xD4\xD5\xBD\xA1\xA2\xCD"
               "\xF8\xC2\xE7\xBA\xCD\xC9\xFA\xB4\xE6\xC4\xA3\xCA\xBD\xA3\xA1\n\xB6\xD4\xD5\xBD\xBA\xCD\xCD"
               "\xF8\xC2\xE7\xB6\xD4\xD5\xBD\xD7\xB7\xBC\xD3\xC1\xCB\xD2\xBB\xCA\xD7\xD5\xBD\xB6\xB7\xD2\xF4"
               "\xC0\xD6\xA1\xA3\n\xD7\xB7\xBC\xD3\xC1\xCB\xC8\xCE\xCE\xF1\xC4\xA3\xCA\xBD\xBA\xCD\xC9\xFA"
               "\xB4\xE6\xC4\xA3\xCA\xBD\xA1\xA3";
    if (chara == 8 && !(bits & (1u << 8)))
        return "\xD3\xD6\xD2\xBB\xCE\xBB\xBD\xC7\xC9\xAB\xBC\xD3\xC8\xEB\xBE\xE7\xC7\xE9\xA1\xA2\xB6\xD4\xD5"
               "\xBD\xA1\xA2\xCD\xF8\xC2\xE7\xBA\xCD\xC9\xFA\xB4\xE6\xC4\xA3\xCA\xBD\xA3\xA1\n\xB6\xD4\xD5"
               "\xBD\xBA\xCD\xCD\xF8\xC2\xE7\xB6\xD4\xD5\xBD\xD7\xB7\xBC\xD3\xC1\xCB\xD2\xBB\xCA\xD7\xD5\xBD"
               "\xB6\xB7\xD2\xF4\xC0\xD6\xBA\xCD\xD2\xBB\xB8\xF6\xB3\xA1\xB5\xD8\xA1\xA3";
    if (chara == 9 && !(bits & (1u << 9)))
        return "\xB6\xD4\xD5\xBD\xA1\xA2\xCD\xF8\xC2\xE7\xB6\xD4\xD5\xBD\xBA\xCD\xC9\xFA\xB4\xE6\xC4\xA3\xCA"
               "\xBD\xD7\xB7\xBC\xD3\xC1\xCB\xD0\xC2\xB5\xC4\xBD\xC7\xC9\xAB\xA3\xA1";
    return nullptr;
}
