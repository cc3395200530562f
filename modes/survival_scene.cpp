// The survival scene: its record, set-up, the card select, the records state, the task and
// the draws.
#include "engine/config.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/helpers/fade_step.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "fighter/chara_record.h"
#include "modes/battle_intro.h"
#include "modes/battle_load.h"
#include "modes/battle_reset.h"
#include "modes/mission_pictures.h"
#include "modes/mode_records.h"
#include "modes/mode_services.h"
#include "modes/mode_texts.h"
#include "modes/story_draw.h"
#include "modes/story_pictures.h"
#include "modes/story_state.h"
#include "modes/survival_state.h"

#include <algorithm>

// The one record that the update steps and the draws share. SurvivalSceneInit clears it, so a new
// scene does not inherit the wins, totals or fighters of the last run.
SurvivalStateRecord SurvivalState;

// The handlers stand in the order of the SURVIVAL_ state constants, because State selects among
// them. A new state needs its place in both.
const ModeStateHandler SurvivalStateTable[SURVIVAL_STATE_COUNT] = {
    SurvivalUpdateSelect, SurvivalUpdateLoad,        SurvivalUpdateIntro,
    SurvivalUpdateBattle, SurvivalUpdateAfterBattle, SurvivalUpdateGameOver,
};

namespace {
const char ModeSheetEntry[] = "Texture\\Battle\\Select_07.dds";
// The order matters: both voice steps move on with ++SubState, so each must be followed directly
// by the fade it leads to.
enum : uint8_t {
    CARDS_FADE_IN = 0,
    CARDS_SETTLE = 1,
    CARDS_INPUT = 2,
    CARDS_VOICE = 3,
    CARDS_TO_BATTLE = 4,
    CARDS_LEAVE_VOICE = 5,
    CARDS_LEAVE = 6,
};
enum : uint8_t { RECORDS_FADE_IN = 0, RECORDS_WAIT = 1, RECORDS_FADE_OUT = 2, RECORDS_TO_BLACK = 6 };
enum : uint16_t { SELECT_VOICE_FIRST = 94, ALTERNATE_VOICE_5 = 110, ALTERNATE_VOICE_7 = 111 };
enum : uint8_t { ALTERNATE_COLOUR = 4, SLIDE_NEXT = 1, SLIDE_PREVIOUS = 2 };
enum : uint16_t { TEX_CARD_SHEET = 11 };
// Seconds on CardTimer. It rests at 0.25; a slide runs it up to 0.5, changes the card there, and
// runs it back to 0.25, half a second in all.
constexpr float kCardStep = 0.5f, kCardRest = 0.25f, kCardFirst = 0.6f;

uint8_t CardCount() {
    return GetGameProfile()->SelectableCharaCount;
}

// A card outside the list gives character 0, which also covers an empty list.
uint8_t CardCharacter(uint32_t card) {
    const CGameProfile* p = GetGameProfile();
    return card < p->SelectableCharaCount ? p->SelectableCharaList[card] : uint8_t(0);
}

// The portrait sheet of a card's character: from the story pack, else from the second extra
// pack.
void LoadCardPortrait(uint32_t card) {
    const char* entry = StoryPortraitTable[CardCharacter(card) % STORY_PORTRAITS];
    // The slot is reused for each portrait, so the old texture is released before the new one is
    // loaded into it.
    FreeTexture(STORY_PORTRAIT_TEXTURE);
    if (!LoadTexturePack(&GetPackFiles()[PACK_STORYDATA], entry, STORY_PORTRAIT_TEXTURE))
        LoadTexturePack(&GetPackFiles()[PACK_EXDATA02], entry, STORY_PORTRAIT_TEXTURE);
}

bool EveryMissionRecorded() {
    const CGameProfile* p = GetGameProfile();
    return p->ClearedMissionCount >= p->MissionCount;
}

// A card chosen with a colour: -1 when its character has no record.
int ChooseCard(uint8_t colour) {
    SurvivalStateRecord& s = SurvivalState;
    const uint8_t character = CardCharacter(s.Flow.Cursor);
    const CCharaRecord* record = GetCharaRecord(character);
    // This leaves before anything is changed or played. The -1 passes through CardInput and
    // becomes the result of SurvivalUpdateSelect, the same value a finished leave fade returns.
    if (!record) return -1;
    s.ChosenCharacter = character;
    s.ChosenColour = colour;
    // The run starts at full health; later battles start from what CarriedHealth worked out.
    s.CarriedHealth = record->maxHp;
    // Voices follow the character ids, so character 3 speaks 97. Characters 5 and 7 have a
    // separate voice for the alternate colour.
    uint16_t voice = uint16_t(SELECT_VOICE_FIRST + character);
    if (colour == ALTERNATE_COLOUR && character == 5) voice = ALTERNATE_VOICE_5;
    if (colour == ALTERNATE_COLOUR && character == 7) voice = ALTERNATE_VOICE_7;
    PlaySound(voice, 0, 0, 1);
    // Column keeps the voice's id here so that VoiceDone knows which sound to wait for. It is the
    // menu's confirmation row later, so VoiceDone clears it.
    s.Flow.Column = voice;
    s.Flow.SubState = CARDS_VOICE;
    return 0;
}

// Slide drives the input: 0 accepts buttons, 1 and 2 move the old card out, 3 and 4 settle the new
// one, then it returns to 0. Cards can be chosen and the leave question opened only at 0.
int CardInput() {
    SurvivalStateRecord& s = SurvivalState;
    CModeFlow& f = s.Flow;
    // While the question is open it takes the frame's input, so the cards behind it neither slide
    // nor get chosen.
    if (ModeShell.isConfirmOverlayOpen()) {
        if (ModeShell.updateConfirmOverlay() == -1) f.SubState = CARDS_LEAVE_VOICE;
        return 0;
    }
    const CPlayerInput* input = GetPlayerInput(0);
    // Sliding reads held buttons, so it repeats while a direction stays down; choosing reads fresh
    // presses, so one press counts once. Missing input counts as nothing held.
    const ButtonMask held = input ? input->held : 0, pressed = PadPressed(0);
    const uint8_t n = CardCount();
    if (s.Slide == 0) {
        // Left leads to the next card, a higher cursor, and wins when both directions are held.
        if (held & PAD_LEFT)
            s.Slide = SLIDE_NEXT;
        else if (held & PAD_RIGHT)
            s.Slide = SLIDE_PREVIOUS;
        // The position in this array is the colour: the confirm button gives 0 and the fourth
        // button gives 3.
        static const ButtonMask colours[4] = {PAD_CONFIRM, PAD_CANCEL, PAD_BUTTON3, PAD_BUTTON4};
        for (uint8_t c = 0; c < 4; ++c)
            if (pressed & colours[c]) return ChooseCard(c);
        // The alternate colour needs every mission recorded; until then this button picks colour
        // 0.
        if (pressed & PAD_BUTTON5) return ChooseCard(EveryMissionRecorded() ? ALTERNATE_COLOUR : 0);
        if (EscapeDown()) ModeShell.openConfirmOverlay();
        return 0;
    }
    if (s.Slide <= SLIDE_PREVIOUS) {
        s.CardTimer += GetFrameSeconds();
        // The cursor changes only at the halfway point, together with the portrait. It wraps at
        // both ends: with 10 cards 9 goes on to 0, and 0 goes back to 9.
        if (s.CardTimer >= kCardStep && n > 0) {
            if (s.Slide == SLIDE_NEXT)
                f.Cursor = f.Cursor + 1 < n ? f.Cursor + 1 : 0;
            else
                f.Cursor = f.Cursor > 0 ? f.Cursor - 1 : uint32_t(n - 1);
            PlayMenuSound(SOUND_CURSOR);
            LoadCardPortrait(f.Cursor);
            // 1 becomes 3 and 2 becomes 4, which marks the settling half while keeping the
            // direction. The timer is set to exactly 0.5 so that a long frame does not stretch the
            // way back.
            s.Slide = uint8_t(s.Slide + 2);
            s.CardTimer = kCardStep;
        }
        return 0;
    }
    s.CardTimer -= GetFrameSeconds();
    if (s.CardTimer <= kCardRest) {
        s.Slide = 0;
        s.CardTimer = kCardRest;
    }
    return 0;
}

// The select voice has ended and the card has had its half second.
bool VoiceDone() {
    SurvivalStateRecord& s = SurvivalState;
    // The card's timer does not move until the voice is over. A Column of 0 means there is no
    // voice to wait for.
    if (s.Flow.Column && IsSoundPlaying(uint16_t(s.Flow.Column), 0)) return false;
    s.CardTimer += GetFrameSeconds();
    if (s.CardTimer <= kCardStep) return false;
    s.CardTimer = kCardStep;
    s.Flow.Column = 0;
    StopSoundAll(SOUND_SELECT_MUSIC);
    return true;
}
} // namespace

CTaskNode* SurvivalSceneInit() {
    // The clearing must come before StoredBest is set, or the copy would be lost. SurvivalBest
    // itself is written only as the records page closes.
    SurvivalState = SurvivalStateRecord{};
    SurvivalState.StoredBest = GetGameProfile()->SurvivalBest;
    LoadTexturePack(&GetPackFiles()[PACK_STORYDATA], StorySelectPicture, STORY_SELECT_TEXTURE);
    // Card 0 is where the cleared cursor starts; later cards load their portraits as the cursor
    // reaches them.
    LoadCardPortrait(0);
    LoadTexturePack(&GetPackFiles()[PACK_STORYDATA], StorySelectCardPicture, TEX_CARD_SHEET);
    LoadTexturePack(&GetPackFiles()[PACK_GAMEDATA], ModeSheetEntry, TEX_MODE_SHEET);
    return AddTask(1, SurvivalSceneUpdate, SurvivalSceneRelease, SurvivalSceneDraw);
}

void SurvivalSceneUpdate(CTaskNode* node) {
    RunModeSceneState(node, SurvivalStateTable, SURVIVAL_STATE_COUNT, SurvivalState.State);
}

void SurvivalSceneRelease(CTaskNode*) {
    SurvivalReleaseBattle();
    ResetBattleResources();
    // The four slots filled by SurvivalSceneInit. Portraits loaded while sliding reuse the same
    // slot, so one release covers them all.
    const uint16_t slots[] = {STORY_SELECT_TEXTURE, STORY_PORTRAIT_TEXTURE, TEX_CARD_SHEET, TEX_MODE_SHEET};
    for (uint16_t slot : slots)
        FreeTexture(slot);
}

void SurvivalSceneDraw(CTaskNode*) {
    // Within a state the order is back to front: the background or battle view first, then the
    // cards, banner or menu over it.
    switch (SurvivalState.State) {
    case SURVIVAL_SELECT:
        StoryDrawBackground(SurvivalState.Flow.OverlayAlpha);
        SurvivalDrawSelect();
        break;
    case SURVIVAL_INTRO:
        SurvivalDrawBattleView();
        DrawBattleIntroBanner(SurvivalState.Flow);
        break;
    case SURVIVAL_BATTLE:
    case SURVIVAL_AFTER_BATTLE:
        SurvivalDrawBattleView();
        SurvivalDrawBattleOverlay();
        break;
    case SURVIVAL_RECORDS:
        StoryDrawBackground(SurvivalState.Flow.OverlayAlpha);
        SurvivalDrawRecords();
        break;
    default: // the loading screen's thread draws while loading
        break;
    }
}

int SurvivalUpdateSelect() {
    SurvivalStateRecord& s = SurvivalState;
    CModeFlow& f = s.Flow;
    TurnMenuBackdrop();
    int result = 0;
    switch (f.SubState) {
    case CARDS_FADE_IN:
        // True on the first frame only, because the end of this function stores at least 1.
        // Without that the music would start again while the fade still stood at 0.
        if (!s.PageBrightness) {
            FadeSound(SOUND_SELECT_MUSIC, 0, SOUND_FADE_IN, -10000, 0, 500);
            PlayStream(SOUND_SELECT_MUSIC, 0, kSelectMusicLoopStart);
        }
        if (FadeInStep(&f.OverlayAlpha, &f.PhaseTimer, MODE_FADE_STEP)) f.SubState = CARDS_SETTLE;
        break;
    case CARDS_SETTLE:
        s.CardTimer += GetFrameSeconds();
        if (s.CardTimer >= kCardFirst) {
            s.CardTimer = kCardRest;
            f.SubState = CARDS_INPUT;
        }
        break;
    case CARDS_INPUT:
        result = CardInput();
        break;
    case CARDS_VOICE:
    case CARDS_LEAVE_VOICE:
        // CARDS_VOICE goes on to CARDS_TO_BATTLE, and CARDS_LEAVE_VOICE to CARDS_LEAVE.
        if (VoiceDone()) ++f.SubState;
        break;
    case CARDS_TO_BATTLE:
        if (FadeOutStep(&f.OverlayAlpha, &f.PhaseTimer, MODE_FADE_STEP)) {
            // The cursor turns from card number to menu row, and the next state expects its steps
            // to begin at 0. The choice itself is already kept in ChosenCharacter and
            // ChosenColour.
            f.Cursor = 0;
            f.SubState = 0;
            s.State = SURVIVAL_LOAD;
        }
        break;
    case CARDS_LEAVE:
        if (FadeOutStep(&f.OverlayAlpha, &f.PhaseTimer, MODE_FADE_STEP)) return -1;
        break;
    default:
        break;
    }
    s.PageBrightness = std::max<uint8_t>(f.OverlayAlpha, 1);
    return result;
}

int SurvivalUpdateGameOver() {
    SurvivalStateRecord& s = SurvivalState;
    CModeFlow& f = s.Flow;
    TurnMenuBackdrop();
    switch (f.SubState) {
    case RECORDS_FADE_IN:
        if (FadeInStep(&f.OverlayAlpha, &f.PhaseTimer, MODE_FADE_STEP)) f.SubState = RECORDS_WAIT;
        // Both brightnesses rise together on the way in. On the way out they fall one after the
        // other, so the table disappears before the portrait and background.
        s.RecordsBrightness = f.OverlayAlpha;
        break;
    case RECORDS_WAIT:
        if (PadPressed(0)) f.SubState = RECORDS_FADE_OUT;
        break;
    case RECORDS_FADE_OUT:
        if (FadeOutStep(&s.RecordsBrightness, &f.PhaseTimer, 5)) {
            StopAllSounds(1);
            f.SubState = RECORDS_TO_BLACK;
        }
        break;
    case RECORDS_TO_BLACK:
        if (FadeOutStep(&f.OverlayAlpha, &f.PhaseTimer, 5)) {
            CGameProfile* p = GetGameProfile();
            // The maximum keeps a weaker run from lowering the record: a best of 12 survives a run
            // of 7. It is set before the save so that the saved profile includes it.
            p->SurvivalBest = std::max(p->SurvivalBest, s.Wins);
            SaveModeRecords();
            return -1;
        }
        break;
    default:
        break;
    }
    return 0;
}
