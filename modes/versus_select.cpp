// The versus select state: the slot set-up (or the training set-up) and the battle settings,
// with their fades between each other, into the battle and out of the scene.
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/helpers/fade_step.h"
#include "engine/sound/sound.h"
#include "modes/mode_services.h"
#include "modes/versus_state.h"

#include <algorithm>

namespace {
// Runs the select state of a versus battle as a small machine over SubState: fade in, edit the
// slots, fade to the settings, then fade on to loading, back to the slots or out of the scene.
// Menu code moves on by adding 1, 2 or 3 to SubState, so the numeric order of these values
// matters. Cursor, Column, AnimState and PhaseTimer in the shared flow record are reused by
// successive screens, which is why the transitions reset them. Edits go straight into
// VersusState.Setup, which the loader reads.
enum : uint8_t {
    SELECT_FADE_IN = 0,
    SELECT_SLOTS = 1,
    SELECT_TO_SETTINGS = 2,
    SELECT_LEAVE = 3,
    SELECT_SETTINGS_IN = 4,
    SELECT_SETTINGS = 5,
    SELECT_TO_BATTLE = 6,
    SELECT_BACK_TO_SLOTS = 7,
    SELECT_SETTINGS_LEAVE = 8,
};
enum : uint32_t { START_BUTTON = 4, NO_MOVE = 0xFF };
enum { SETTINGS_ROWS = 13, ROW_STOCK_RULE = 2, ROW_STOCK_COUNT = 3, ROW_SCATTER = 4, ROW_DEFAULTS = 11, ROW_START = 12 };

// Where the cursor goes from each position: left, right, up, down (positions 4-7 are the start
// button entered from panel i as i + 4).
struct CursorMoves {
    uint8_t left, right, up, down;
};
// Each panel has its own start position so that the button remembers where the cursor came from.
// Right from panel 0 goes to 4 and right again to panel 1, while down twice from panel 0 goes
// through 4 to panel 2.
const CursorMoves SlotCursorGraph[8] = {
    {NO_MOVE, 4, NO_MOVE, 4}, {5, NO_MOVE, NO_MOVE, 5}, {NO_MOVE, 6, 6, NO_MOVE}, {7, NO_MOVE, 7, NO_MOVE},
    {0, 1, 0, 2},             {0, 1, 1, 3},             {2, 3, 0, 2},             {2, 3, 1, 3},
};
// The training set-up reaches only the top panels and the start button.
const CursorMoves TrainingCursorGraph[8] = {
    {NO_MOVE, 4, NO_MOVE, 4}, {5, NO_MOVE, NO_MOVE, 5}, {NO_MOVE, 6, 6, NO_MOVE}, {7, NO_MOVE, 7, NO_MOVE},
    {0, 1, 0, NO_MOVE},       {0, 1, 1, NO_MOVE},       {2, 3, 2, NO_MOVE},       {2, 3, 3, NO_MOVE},
};

// The buttons that end a slot's edit, by the colour each gives.
const ButtonMask ColourButtons[5] = {PAD_CONFIRM, PAD_CANCEL, PAD_BUTTON3, PAD_BUTTON4, PAD_BUTTON5};

CModeFlow& Flow() {
    return VersusState.Flow;
}
CVersusSetup& Setup() {
    return VersusState.Setup;
}

// Directions pressed in the same frame are applied one after another, each from where the last one
// led: right and down together take panel 0 to 4 and then to 2.
void MoveCursor(const CursorMoves* graph, ButtonMask pressed) {
    uint32_t& cursor = Flow().Cursor;
    const ButtonMask bits[4] = {PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN};
    for (int k = 0; k < 4; ++k) {
        // Positions stop at 7, so this keeps the lookup inside the graph.
        if (!(pressed & bits[k]) || cursor >= 8) continue;
        const CursorMoves& m = graph[cursor];
        const uint8_t to = k == 0 ? m.left : k == 1 ? m.right : k == 2 ? m.up : m.down;
        if (to == NO_MOVE) continue;
        cursor = to;
        PlayMenuSound(SOUND_CURSOR);
    }
}

// A slot may become empty only while more than two fighters are in and either three teams
// or more are in use or its team has another member.
bool IsRemovable(const VersusSlotCensus& c, const VersusSlot& slot) {
    // With fighters on teams 0, 0 and 1, either member of team 0 may go, but the one on team 1 may
    // not, as only one team would be left. The range check guards the index into perTeam.
    return c.fighters > 2 && (c.teamsInUse >= 3 || (slot.team < VERSUS_TEAMS && c.perTeam[slot.team] > 1));
}

// The kind a slot takes on left or right, keeping one pad slot, two fighters and two teams.
uint8_t NextKind(const VersusSlot& slot, bool right, const VersusSlotCensus& c) {
    // The census was taken before the change and includes this slot, so onlyPad means that no
    // other slot has a pad.
    const bool onlyPad = (slot.kind == SLOT_PAD1 || slot.kind == SLOT_PAD2) && c.humans == 1;
    const bool removable = IsRemovable(c, slot);
    const bool pad1Free = !c.pad1Used, pad2Free = !c.pad2Used;
    switch (slot.kind) {
    case SLOT_EMPTY:
        if (!right) return SLOT_COMPUTER;
        return pad1Free ? SLOT_PAD1 : pad2Free ? SLOT_PAD2 : SLOT_COMPUTER;
    case SLOT_PAD1:
        // The last pad slot switches to the other pad instead of giving it up. With the normal
        // defaults, left on slot 0 gives PAD2; once slot 1 holds PAD2, the same press gives
        // COMPUTER, since two fighters are too few for EMPTY.
        if (!right) return onlyPad ? SLOT_PAD2 : removable ? SLOT_EMPTY : SLOT_COMPUTER;
        return pad2Free ? SLOT_PAD2 : SLOT_COMPUTER;
    case SLOT_PAD2:
        if (!right) return onlyPad ? SLOT_PAD1 : removable ? SLOT_EMPTY : SLOT_COMPUTER;
        return onlyPad ? SLOT_PAD1 : SLOT_COMPUTER;
    case SLOT_COMPUTER:
        if (!right)
            return pad2Free ? SLOT_PAD2 : pad1Free ? SLOT_PAD1 : removable ? SLOT_EMPTY : SLOT_COMPUTER;
        // With two fighters and both pads taken, each test fails and the kind stays as it is.
        return removable ? SLOT_EMPTY : pad1Free ? SLOT_PAD1 : pad2Free ? SLOT_PAD2 : SLOT_COMPUTER;
    default:
        return slot.kind;
    }
}

// One team step; a step that would leave a single team in use is made once more.
void StepTeam(VersusSlot* slot, bool right) {
    VersusSlotCensus c;
    for (int k = 0; k < 2; ++k) {
        // Adding VERSUS_TEAMS before subtracting keeps the value from going negative, so left from
        // team 0 wraps to the last team.
        slot->team = uint8_t(right ? (slot->team + 1) % VERSUS_TEAMS : (slot->team + VERSUS_TEAMS - 1) % VERSUS_TEAMS);
        // The census reads VersusState, so slot must point into its slots for the new team to be
        // counted. With fighters on teams 0 and 1, right on the first gives 1, which leaves one
        // team, and the second pass moves it to 2. Two passes are enough, because only the team
        // shared by all the others can fail.
        if (CountVersusSlots(&c)->teamsInUse >= 2) return;
    }
}

// Left and right on the field being edited.
void EditField(VersusSlot* slot, ButtonMask pressed, const VersusSlotCensus& c) {
    const bool left = pressed & PAD_LEFT, right = pressed & PAD_RIGHT;
    if (!left && !right) return;
    CModeFlow& f = Flow();
    switch (f.Column) {
    case FIELD_KIND: {
        // When left and right arrive together, right wins here and in the other fields.
        const uint8_t kind = NextKind(*slot, right, c);
        if (kind == slot->kind) return;
        slot->kind = kind;
        break;
    }
    case FIELD_CHARACTER:
        // A wheel that is already turning ignores further presses, so a turn can't be restarted
        // halfway.
        if (f.AnimState != EDITOR_IDLE) return;
        f.AnimState = right ? WHEEL_RIGHT : WHEEL_LEFT;
        f.PhaseTimer = 0;
        break;
    case FIELD_TEAM:
        StepTeam(slot, right);
        break;
    case FIELD_HANDICAP:
        // The handicap stays within 1 to 5. Returning at either end also skips the cursor sound.
        if (right ? slot->damageIndex >= 5 : slot->damageIndex <= 1) return;
        slot->damageIndex = uint8_t(slot->damageIndex + (right ? 1 : -1));
        break;
    default:
        return;
    }
    PlayMenuSound(SOUND_CURSOR);
}

// Up and down between the fields; the bottom panels are drawn upside down.
void MoveColumn(const VersusSlot& slot, ButtonMask pressed, bool training) {
    uint32_t& column = Flow().Column;
    // Slots 2 and 3 are the bottom panels, where up leads to the next field.
    const bool bottom = Flow().Cursor >= 2;
    bool next = pressed & (bottom ? PAD_UP : PAD_DOWN), previous = pressed & (bottom ? PAD_DOWN : PAD_UP);
    if (training) {
        // Only the character and the handicap, either way round on both panels.
        const uint32_t to = (pressed & PAD_DOWN) && column == FIELD_CHARACTER ? FIELD_HANDICAP
                            : (pressed & PAD_UP) && column == FIELD_HANDICAP  ? FIELD_CHARACTER
                                                                              : column;
        if (to != column) column = to, PlayMenuSound(SOUND_CURSOR);
        return;
    }
    // An empty slot can't leave the kind field, so its character, team and handicap can't be
    // edited.
    if (next && column < FIELD_HANDICAP && slot.kind != SLOT_EMPTY) {
        ++column;
        PlayMenuSound(SOUND_CURSOR);
    } else if (previous && column > FIELD_KIND) {
        --column;
        PlayMenuSound(SOUND_CURSOR);
    }
}

// The slot editor of the normal and the training set-up.
void UpdateSetup(bool training) {
    // An open confirm overlay takes the whole frame. After it come the panel's opening or closing,
    // then free cursor movement, and last the editing of a slot, so each kind of input is read in
    // only one of these phases.
    CModeFlow& f = Flow();
    if (ModeShell.isConfirmOverlayOpen()) {
        // From SELECT_SLOTS, 1 + 2 gives SELECT_LEAVE.
        if (ModeShell.updateConfirmOverlay() != 0) f.SubState = uint8_t(f.SubState + 2);
        return;
    }
    const ButtonMask pressed = PadPressed(0);
    if (f.AnimState == EDITOR_OPENING || f.AnimState == EDITOR_CLOSING) {
        f.PhaseTimer += GetFrameMs();
        // The animation lasts at least 150 ms, and pad input is ignored until it ends.
        if (f.PhaseTimer > 149) {
            // Editing ends only after the closing animation, so the cursor can't move while the
            // panel is still shutting.
            if (f.AnimState == EDITOR_CLOSING) f.Editing = 0, f.Column = 0;
            f.PhaseTimer = 0;
            f.AnimState = EDITOR_IDLE;
        }
    } else if (!f.Editing) {
        MoveCursor(training ? TrainingCursorGraph : SlotCursorGraph, pressed);
        // The menu button works from any position, while confirm needs one of the start positions
        // 4 to 7.
        if ((pressed & PAD_MENU) || ((pressed & PAD_CONFIRM) && f.Cursor >= START_BUTTON)) {
            f.SubState = uint8_t(f.SubState + 1);
            PlayMenuSound(SOUND_DECIDE);
        } else if (pressed & PAD_CONFIRM) {
            f.Editing = 1;
            // Training skips the kind field, so its slots keep the kinds they were given at
            // set-up.
            f.Column = training ? FIELD_CHARACTER : FIELD_KIND;
            f.PhaseTimer = 0;
            f.AnimState = EDITOR_OPENING;
            PlayMenuSound(SOUND_DECIDE);
        } else if (pressed & PAD_CANCEL) {
            f.SubState = uint8_t(f.SubState + 2);
        }
    } else if (f.Cursor < VERSUS_SLOTS) {
        VersusSlot& slot = Setup().Slots[f.Cursor];
        VersusSlotCensus c;
        CountVersusSlots(&c);
        if (!training || f.Column != FIELD_KIND) EditField(&slot, pressed, c);
        MoveColumn(slot, pressed, training);
        // EditField may have just started the wheel, so a colour button pressed in that frame or
        // during the turn has no effect.
        if (f.AnimState != EDITOR_IDLE) {
            f.PhaseTimer += GetFrameMs();
        } else {
            for (uint8_t colour = 0; colour < 5; ++colour) {
                // Cancel is one of these buttons: inside a panel it picks colour 1 and closes the
                // editor instead of leaving. If several are pressed, the lowest colour wins.
                if (!(pressed & ColourButtons[colour])) continue;
                slot.colour = colour;
                // The kind may have changed during the edit, so the humans are counted again.
                Setup().HumanCount = CountVersusSlots(&c)->humans;
                f.AnimState = EDITOR_CLOSING;
                f.PhaseTimer = 0;
                PlayMenuSound(SOUND_DECIDE);
                break;
            }
        }
    }
    if (EscapeDown()) ModeShell.openConfirmOverlay();
}


// Left or right on a settings row; true when something changed.
bool ChangeSetting(uint32_t row, bool right) {
    // Each row only works out its target and new value; the shared test at the end then decides
    // whether anything changed. A bounded row at its limit therefore returns false and makes no
    // sound.
    CVersusSetup& s = Setup();
    const CGameProfile* p = GetGameProfile();
    uint8_t* value = nullptr;
    uint8_t next = 0;
    switch (row) {
    case 0:
        value = &s.StageChoice, next = StepChoice(s.StageChoice, p->SelectableStageCount, right);
        break;
    case 1:
        value = &s.MusicChoice, next = StepChoice(s.MusicChoice, p->BgmCount, right);
        break;
    case ROW_STOCK_RULE:
        // The direction doesn't matter here, since either press flips the rule.
        value = &s.StockRule, next = s.StockRule ? 0 : 1;
        break;
    case ROW_STOCK_COUNT:
        value = &s.StockCount, next = StepBounded(s.StockCount, 1, 5, right);
        break;
    case ROW_SCATTER:
        value = &s.ScatterOption, next = StepBounded(s.ScatterOption, 0, 3, right);
        break;
    case 5:
        value = &s.TimeSetting, next = StepBounded(s.TimeSetting, 0, 4, right);
        break;
    case 6:
        value = &s.ComLevel, next = StepBounded(s.ComLevel, 0, 4, right);
        break;
    case 7:
        value = &s.MpRegenIndex, next = StepBounded(s.MpRegenIndex, 0, 4, right);
        break;
    case 8:
        value = &s.BurstGainIndex, next = StepBounded(s.BurstGainIndex, 0, 4, right);
        break;
    case 9: // on, off from left to right
        value = &s.RuleA, next = right ? 0 : 1;
        break;
    case 10: { // 1, 2, 0 from left to right
        static const uint8_t order[3] = {1, 2, 0};
        // Works on the position in the row, not on the value: from 1, right gives 2 and then 0,
        // and a further right stays at 0.
        const uint8_t at = s.RuleB == 1 ? 0 : s.RuleB == 2 ? 1 : 2;
        value = &s.RuleB, next = order[right ? std::min(at + 1, 2) : std::max(at - 1, 0)];
        break;
    }
    default:
        return false;
    }
    if (*value == next) return false;
    *value = next;
    return true;
}

// Sets the same values as the normal variant's defaults, but leaves the stage, music and scatter
// choices alone.
void RestoreDefaultRules(CVersusSetup* s) {
    s->BurstGainIndex = 1;
    s->MpRegenIndex = 1;
    s->TimeSetting = 4;
    s->ComLevel = 2;
    s->StockCount = 3;
    s->StockRule = 0;
    s->RuleA = 1;
    s->RuleB = 1;
}
} // namespace

// Clears the census first, so a caller can reuse one, and returns it so that a field can be read
// in the same expression.
VersusSlotCensus* CountVersusSlots(VersusSlotCensus* c) {
    *c = VersusSlotCensus{};
    for (const VersusSlot& slot : VersusState.Setup.Slots) {
        if (slot.kind == SLOT_EMPTY) continue;
        ++c->fighters;
        // A team out of range is left out of perTeam, although its slot still counts as a fighter.
        if (slot.team < VERSUS_TEAMS) ++c->perTeam[slot.team];
        if (slot.kind == SLOT_PAD1) ++c->humans, c->pad1Used = 1;
        if (slot.kind == SLOT_PAD2) ++c->humans, c->pad2Used = 1;
    }
    for (uint8_t n : c->perTeam)
        if (n) ++c->teamsInUse;
    return c;
}

// The stock count row is skipped while the stock rule is off: up from row 4 then goes to 2 instead
// of 3. Training uses only rows 0, 1 and 12, so up from 12 goes to 1.
uint32_t SettingsRowUp(uint32_t row, uint8_t stockRule, uint8_t training) {
    if (row == 0) return ROW_START;
    if (row == ROW_START && training) return 1;
    if (row == ROW_SCATTER) return stockRule ? ROW_STOCK_COUNT : ROW_STOCK_RULE;
    return row - 1;
}

// Mirrors SettingsRowUp, so going down and then up returns to the same row.
uint32_t SettingsRowDown(uint32_t row, uint8_t stockRule, uint8_t training) {
    if (row >= ROW_START) return 0;
    if (row == 1 && training) return ROW_START;
    if (row == ROW_STOCK_RULE) return stockRule ? ROW_STOCK_COUNT : ROW_SCATTER;
    return row + 1;
}

void VersusUpdateSlotSetup() {
    UpdateSetup(false);
}

void VersusUpdateTrainingSelect() {
    UpdateSetup(true);
}

void BattleSettingsMenu() {
    CModeFlow& f = Flow();
    CVersusSetup& s = Setup();
    if (ModeShell.isConfirmOverlayOpen()) {
        // From SELECT_SETTINGS, 5 + 3 gives SELECT_SETTINGS_LEAVE.
        if (ModeShell.updateConfirmOverlay() != 0) f.SubState = uint8_t(f.SubState + 3);
        return;
    }
    const ButtonMask pressed = PadPressed(0);
    if (pressed & PAD_UP) {
        f.Cursor = SettingsRowUp(f.Cursor, s.StockRule, s.Training);
        PlayMenuSound(SOUND_CURSOR);
    }
    if (pressed & PAD_DOWN) {
        f.Cursor = SettingsRowDown(f.Cursor, s.StockRule, s.Training);
        PlayMenuSound(SOUND_CURSOR);
    }
    // Runs after the cursor has moved, so a side press in the same frame changes the new row.
    for (ButtonMask side : {PAD_LEFT, PAD_RIGHT})
        if ((pressed & side) && ChangeSetting(f.Cursor, side == PAD_RIGHT)) PlayMenuSound(SOUND_CURSOR);
    if (pressed & PAD_CONFIRM) {
        if (f.Cursor == ROW_DEFAULTS) {
            RestoreDefaultRules(&s);
            PlayMenuSound(SOUND_DECIDE);
        } else if (f.Cursor == ROW_START) {
            // 5 + 1 gives SELECT_TO_BATTLE; the cancel branch adds 2 for SELECT_BACK_TO_SLOTS.
            f.SubState = uint8_t(f.SubState + 1);
            PlayMenuSound(SOUND_DECIDE);
            FadeSound(SOUND_SELECT_MUSIC, 0, SOUND_FADE_OUT, 0, -10000, 100);
        }
    } else if (pressed & PAD_CANCEL) {
        f.SubState = uint8_t(f.SubState + 2);
        PlayMenuSound(SOUND_CANCEL);
    }
    if (EscapeDown()) ModeShell.openConfirmOverlay();
}

int VersusUpdateSelect() {
    TurnMenuBackdrop();
    CModeFlow& f = Flow();
    uint8_t& fade = VersusState.ScreenFade;
    switch (f.SubState) {
    case SELECT_FADE_IN: {
        // An alpha of zero marks the first frame, when the music has to be started. Setting it to
        // 1 keeps the next frame from starting it again.
        if (f.OverlayAlpha == 0) {
            FadeSound(SOUND_SELECT_MUSIC, 0, SOUND_FADE_IN, -10000, 0, 500);
            PlayStream(SOUND_SELECT_MUSIC, 0, kSelectMusicLoopStart);
            f.OverlayAlpha = 1;
        }
        const bool done = FadeInStep(&fade, &f.PhaseTimer, MODE_FADE_STEP);
        // Taking the larger value keeps the overlay at full strength when this fade runs again on
        // the way back from the settings.
        f.OverlayAlpha = std::max(f.OverlayAlpha, fade);
        if (done) f.SubState = SELECT_SLOTS;
        break;
    }
    case SELECT_SLOTS:
        if (Setup().Training)
            VersusUpdateTrainingSelect();
        else
            VersusUpdateSlotSetup();
        break;
    case SELECT_TO_SETTINGS:
        if (FadeOutStep(&fade, &f.PhaseTimer, MODE_FADE_STEP)) {
            f.SubState = SELECT_SETTINGS_IN;
            // The cursor still holds a start position from 4 to 7, which would mean one of the
            // settings rows on the next screen.
            f.Cursor = 0;
            f.Column = 0;
        }
        break;
    case SELECT_LEAVE:
    case SELECT_SETTINGS_LEAVE: {
        const bool done = FadeOutStep(&fade, &f.PhaseTimer, MODE_FADE_STEP);
        // The overlay follows the fade here, unlike in the fade to the settings, because the whole
        // scene is going away.
        f.OverlayAlpha = fade;
        if (done) {
            if (f.SubState == SELECT_SETTINGS_LEAVE) f.Cursor = 0;
            return -1;
        }
        break;
    }
    case SELECT_SETTINGS_IN: {
        const bool done = FadeInStep(&fade, &f.PhaseTimer, MODE_FADE_STEP);
        if (f.OverlayAlpha < 255) f.OverlayAlpha = fade;
        if (done) f.SubState = SELECT_SETTINGS;
        break;
    }
    case SELECT_SETTINGS:
        BattleSettingsMenu();
        break;
    case SELECT_TO_BATTLE: {
        const bool done = FadeOutStep(&fade, &f.PhaseTimer, MODE_FADE_STEP);
        f.OverlayAlpha = fade;
        if (done) {
            f.Cursor = 0;
            // Zero is SELECT_FADE_IN, so a later return to this state begins with the fade.
            f.SubState = 0;
            VersusState.State = VERSUS_LOAD;
            StopSoundAll(SOUND_SELECT_MUSIC);
        }
        break;
    }
    case SELECT_BACK_TO_SLOTS:
        if (FadeOutStep(&fade, &f.PhaseTimer, MODE_FADE_STEP)) {
            // Drops the settings row, so the slot screen starts on panel 0.
            f.Cursor = 0;
            f.SubState = SELECT_FADE_IN;
        }
        break;
    default:
        break;
    }
    return 0;
}
