// The network character select and the battle settings (state 5): every player edits its own
// slot, the host the empty and computer slots, the stage and the rules; the host moves every
// peer between the pages and on to the loading.
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_senders.h"
#include "net/net_battle_setup.h"
#include "net/net_lock.h"
#include "net/net_meeting.h"
#include "net/net_scene.h"
#include "net/net_select.h"

#include <cstdlib>

namespace {
// Runs the two pages as a chain of sub-states: 0 fades the character page in, 1 takes its input
// and 2 fades it out; 4, 5 and 6 do the same for the settings and end in the loading; 3 and 7 lead
// back to the room. Edits go straight into the player table and are then sent as one row or as the
// whole table. HostSub moves all peers out of an input page, while each peer's own fades carry it
// on from there. Input holds tableLock while helpers such as GetTeamCounts take it again, so the
// lock must be re-enterable.
enum : ButtonMask { PAD_BUTTON2 = 0x0020 };
enum : uint32_t { ROW_CHARACTER = 0, ROW_TEAM = 1, ROW_HANDICAP = 2, ROW_KIND = 3 };
// Rows 4 to 10 have no names and appear as plain numbers in StepSetting, so a row inserted here
// shifts those cases too.
enum : uint32_t { SETTINGS_ROWS = 13, ROW_STAGE = 0, ROW_MUSIC = 1, ROW_LIVES_RULE = 2, ROW_LIVES = 3 };
enum : uint32_t { ROW_RESET = 11, ROW_START = 12 };
// The index is the colour that the button picks, so PAD_CANCEL means colour 1 on an open slot and
// does not step back.
const ButtonMask kColourButtons[5] = {PAD_CONFIRM, PAD_CANCEL, PAD_BUTTON3, PAD_BUTTON4, PAD_BUTTON5};

void SetSub(CNetBattleMode* m, uint8_t subState) {
    SetNetModeSubState(m, subState);
}

// The host moves every peer and itself to the sub-state.
void HostSub(CNetBattleMode* m, uint8_t subState) {
    SendSceneState(m, 1, subState);
    SetSub(m, subState);
}

bool AltColourAllowed() {
    const CGameProfile* p = GetGameProfile();
    return p->ClearedMissionCount >= p->MissionCount;
}

// Team left or right; a team that would leave fewer than two teams in use moves one further.
void StepTeam(CNetBattleMode* m, NetPlayerRow& row, bool up) {
    // Adding 3 modulo 4 is one step down without going negative: team 0 becomes 3.
    row.team = uint8_t(up ? (row.team + 1) % 4 : (row.team + 3) % 4);
    PlayMenuSound(SOUND_CURSOR);
    // With two slots on teams 0 and 1, stepping the first one right puts both on 1; the count
    // drops to 1 and the slot moves on to 2.
    if (GetTeamCounts(m).teams < 2) {
        row.team = uint8_t(up ? (row.team + 1) % 4 : (row.team + 3) % 4);
        PlayMenuSound(SOUND_CURSOR);
    }
}

// The edit of slot e while it is not ready.
void EditSlot(CNetBattleMode* m, uint8_t e, ButtonMask pressed) {
    NetPlayerRow& row = m->table.rows[e];
    const bool left = pressed & PAD_LEFT, right = pressed & PAD_RIGHT;
    uint32_t& r = m->rowCursor;
    // An empty slot becomes a computer as soon as one of its values is edited. The kind row is
    // left out because its own toggle below would turn the slot straight back to empty.
    if ((left || right) && r <= ROW_HANDICAP && row.state == NET_ROW_EMPTY) row.state = NET_ROW_COMPUTER;
    if (left || right) {
        // Only starts the turn, 2 for left and 1 for right; FinishSelectSpin changes the character
        // and sends the row. Presses during a turn are ignored.
        if (r == ROW_CHARACTER && m->selectSpin == 0) {
            m->selectSpin = left ? 2 : 1;
            m->screenTimer = 0;
            PlayMenuSound(SOUND_CURSOR);
        } else if (r == ROW_TEAM) {
            StepTeam(m, row, right);
            SendPlayerRow(m, e);
        } else if (r == ROW_HANDICAP) {
            const uint8_t before = row.damageLevel;
            row.damageLevel = StepBounded(row.damageLevel, 1, 5, right);
            // At the end of the range the value stays the same, and then there is neither a sound
            // nor a message.
            if (row.damageLevel != before) {
                PlayMenuSound(SOUND_CURSOR);
                SendPlayerRow(m, e);
            }
        } else if (r == ROW_KIND) {
            row.state = row.state == NET_ROW_EMPTY ? NET_ROW_COMPUTER : NET_ROW_EMPTY;
            PlayMenuSound(SOUND_CURSOR);
            SendPlayerRow(m, e);
        }
    }
    if (row.state != NET_ROW_EMPTY && (pressed & (PAD_UP | PAD_DOWN))) {
        // The lower panels list their rows from the bottom up.
        const bool next = e < 2 ? (pressed & PAD_DOWN) != 0 : (pressed & PAD_UP) != 0;
        // Only a computer slot reaches the kind row, so a player's slot cannot be emptied from
        // here.
        const uint32_t last = row.state == NET_ROW_COMPUTER ? ROW_KIND : ROW_HANDICAP;
        if (next && r < last) r++;
        if (!next && r > 0) r--;
        PlayMenuSound(SOUND_CURSOR);
    }
    // Leaves before the colour buttons, so a slot cannot become ready while its character is still
    // changing.
    if (m->selectSpin != 0) {
        m->screenTimer += GetFrameMs();
        return;
    }
    if (row.state == NET_ROW_EMPTY) return;
    for (uint8_t colour = 0; colour < 5; ++colour) {
        if (!(pressed & kColourButtons[colour])) continue;
        // The condition covers both tests: colours 0 to 3 are free, and colour 4 falls back to 0
        // until the missions are cleared. The slot becomes ready either way.
        row.colour = colour < 4 || AltColourAllowed() ? colour : 0;
        row.ready = 1;
        m->screenTimer = 0;
        PlayMenuSound(SOUND_DECIDE);
        SendPlayerRow(m, e);
        return;
    }
    if (EscapeDown()) ModeShell.openConfirmOverlay();
}

// Button 7 and 8 on the host: the next lower or higher empty or computer slot.
void MoveEditedSlot(CNetBattleMode* m, ButtonMask pressed) {
    auto free = [&](uint32_t s) {
        return m->table.rows[s].state == NET_ROW_EMPTY || m->table.rows[s].state == NET_ROW_COMPUTER;
    };
    uint32_t& e = m->menuCursor;
    const uint32_t before = e;
    if (pressed & PAD_BUTTON7) {
        uint32_t s = e;
        // Steps down before testing, so the current slot is not found again. With players in 0 and
        // 1 and a computer in 2, going down from 3 stops at 2; the next press passes 1 and ends at
        // 0 although it is not free.
        while (s > 0 && !free(--s)) {
        }
        // Slot 0 may hold a player here, and a player's slot has no kind row for the cursor to
        // stay on.
        if (s == 0 && !free(0)) m->rowCursor = 0;
        e = s;
    } else if (pressed & PAD_BUTTON8) {
        // There is no wrap: when no higher slot is free, the cursor stays where it is.
        for (uint32_t s = e + 1; s < NET_SLOTS; ++s)
            if (free(s)) {
                e = s;
                break;
            }
    } else {
        return;
    }
    if (e != before || (pressed & PAD_BUTTON7)) {
        // EditSlot ignores up and down on an empty slot, so the cursor is put on the row that can
        // fill it.
        if (m->table.rows[e].state == NET_ROW_EMPTY) m->rowCursor = ROW_KIND;
        PlayMenuSound(SOUND_CURSOR);
    }
}

bool AllOccupiedReady(const CNetBattleMode* m) {
    uint32_t occupied = 0, ready = 0;
    for (const NetPlayerRow& row : m->table.rows) {
        if (row.state == NET_ROW_EMPTY) continue;
        occupied++;
        ready += row.ready ? 1 : 0;
    }
    // An empty table does not count as ready, or the page would be left with nobody in it.
    return occupied > 0 && occupied == ready;
}

int32_t SelectInput(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    // The question box goes before the confirm overlay; while either is open, no slot input is
    // read. A -1 from the overlay is passed on to the caller.
    if (ModeShell.isConfirmOverlayOpen() && !m->questionBox.open)
        return ModeShell.updateConfirmOverlay() == -1 ? -1 : 0;
    if (m->questionBox.open) {
        if (UpdateNetQuestionBox(m) == -1) HostSub(m, 3);
        return 0;
    }
    const ButtonMask pressed = PadPressed(0);
    const uint8_t e = uint8_t(m->isHost ? m->menuCursor : m->ownSlot);
    // Keeps a slot number outside the table from being used as an index.
    if (e >= NET_SLOTS) return 0;
    NetPlayerRow& row = m->table.rows[e];
    if (!row.ready) {
        EditSlot(m, e, pressed);
    } else if ((pressed & PAD_BUTTON2) || EscapeDown()) {
        row.ready = 0;
        SendPlayerRow(m, e);
    }
    if (!m->isHost) return 0;
    MoveEditedSlot(m, pressed);
    if (pressed & PAD_MENU) {
        OpenNetQuestionBox(m);
    } else if (AllOccupiedReady(m)) {
        HostSub(m, 2);
        m->menuCursor = 0;
    }
    return 0;
}

// Left or right on a settings row; false when the row has no value.
bool StepSetting(CNetBattleMode* m, uint32_t row, bool up) {
    NetPlayerTable& t = m->table;
    const CGameProfile* p = GetGameProfile();
    switch (row) {
    case ROW_STAGE:
        // A position equal to stageCount is the random entry, which StartBattle resolves.
        t.stagePosition = StepChoice(t.stagePosition, t.stageCount, up);
        return true;
    case ROW_MUSIC:
        t.musicPosition = StepChoice(t.musicPosition, p->BgmCount, up);
        return true;
    case ROW_LIVES_RULE:
        t.livesRule = t.livesRule ? 0 : 1;
        return true;
    case ROW_LIVES:
        t.lives = StepBounded(t.lives, 1, 5, up);
        return true;
    case 4:
        t.stageItems = StepBounded(t.stageItems, 0, 3, up);
        return true;
    case 5:
        t.timeSetting = StepBounded(t.timeSetting, 0, 4, up);
        return true;
    case 6:
        t.computerLevel = StepBounded(t.computerLevel, 0, 4, up);
        return true;
    case 7:
        t.magicLevel = StepBounded(t.magicLevel, 0, 4, up);
        return true;
    case 8:
        t.burstLevel = StepBounded(t.burstLevel, 0, 4, up);
        return true;
    case 9:
        t.ruleByte1 = up ? 0 : 1;
        return true;
    case 10:
        // The values run 1, 2, 0. Right goes from 1 to 2, to 0 and back to 1; left goes from 0 to
        // 2 to 1 and stays there.
        t.ruleByte2 = up ? (t.ruleByte2 == 1 ? 2 : t.ruleByte2 == 2 ? 0 : 1) : (t.ruleByte2 == 0 ? 2 : 1);
        return true;
    default:
        return false;
    }
}

void MoveSettingsRow(CNetBattleMode* m, ButtonMask pressed) {
    uint32_t& r = m->menuCursor;
    const bool livesOn = m->table.livesRule != 0;
    if (pressed & PAD_UP) {
        r = r == 0 ? SETTINGS_ROWS - 1 : r - 1;
        // The lives row is skipped while its rule is off: up from row 4 goes to 2, and down from 2
        // goes to 4. Row 3 is at neither end, so the extra step stays in range.
        if (r == ROW_LIVES && !livesOn) r--;
        PlayMenuSound(SOUND_CURSOR);
    } else if (pressed & PAD_DOWN) {
        r = r >= SETTINGS_ROWS - 1 ? 0 : r + 1;
        if (r == ROW_LIVES && !livesOn) r++;
        PlayMenuSound(SOUND_CURSOR);
    }
}

// The host's start: random picks resolved, the ready words cleared, everyone to the loading.
void StartBattle(CNetBattleMode* m) {
    NetPlayerTable& t = m->table;
    for (uint8_t s = 0; s < NET_SLOTS; ++s) {
        NetPlayerRow& row = t.rows[s];
        if (row.state == NET_ROW_EMPTY) continue;
        // A position at or past the character count is the random entry. The pick replaces it in
        // the table, and randomPicked lets RestoreRandomEntries put the entry back later. A count
        // of 0 gives position 0 instead of a division by zero.
        if (row.listPosition >= row.characterCount) {
            row.listPosition = row.characterCount ? uint8_t(rand() % row.characterCount) : 0;
            m->randomPicked[s] = 1;
        }
        row.ready = 0;
    }
    if (t.stagePosition >= t.stageCount) {
        // The draw is limited to SelectableStageCount, which is a separate number from the table's
        // stageCount.
        const uint8_t stages = GetGameProfile()->SelectableStageCount;
        t.stagePosition = stages ? uint8_t(rand() % stages) : 0;
        m->stageRandomPicked = 1;
    }
    // Goes out ahead of the move to sub-state 6, so that the peers are sent the resolved picks
    // first.
    SendPlayerTable(m);
    // A client that loads faster than the host reports while the host still loads.
    MarkLoadStart(m);
    HostSub(m, 6);
    PlayMenuSound(SOUND_DECIDE);
    FadeSound(SOUND_SELECT_MUSIC, 0, 2, 0, -10000, 100);
}

void ResetRules(NetPlayerTable& t) {
    // Stage, music and stage items are not part of the reset and keep their values.
    t.livesRule = 0;
    t.lives = 3;
    t.timeSetting = 4;
    t.computerLevel = 2;
    t.magicLevel = 1;
    t.burstLevel = 1;
    t.ruleByte1 = 1;
    t.ruleByte2 = 1;
}

int32_t SettingsInput(CNetBattleMode* m) {
    if (ModeShell.isConfirmOverlayOpen() && !m->questionBox.open)
        return ModeShell.updateConfirmOverlay() == -1 ? -1 : 0;
    if (m->questionBox.open) {
        if (UpdateNetQuestionBox(m) == -1) HostSub(m, 7);
        return 0;
    }
    NetLockHeld held(m->tableLock);
    const ButtonMask pressed = PadPressed(0);
    if (m->isHost) MoveSettingsRow(m, pressed);
    // A client has no cursor on this page; its left and right always change the music.
    const uint32_t row = m->isHost ? m->menuCursor : ROW_MUSIC;
    if ((pressed & (PAD_LEFT | PAD_RIGHT)) && StepSetting(m, row, (pressed & PAD_RIGHT) != 0)) {
        PlayMenuSound(SOUND_CURSOR);
        // The music choice is not sent, so every peer keeps its own.
        if (row != ROW_MUSIC) SendPlayerTable(m);
    }
    if (m->isHost && (pressed & PAD_CONFIRM) && row == ROW_RESET) {
        ResetRules(m->table);
        PlayMenuSound(SOUND_DECIDE);
        SendPlayerTable(m);
    } else if (m->isHost && (pressed & PAD_CONFIRM) && row == ROW_START) {
        StartBattle(m);
    } else if (m->isHost && (pressed & PAD_MENU)) {
        OpenNetQuestionBox(m);
    } else if (EscapeDown()) {
        ModeShell.openConfirmOverlay();
    }
    return 0;
}

// Back to the room with the random entries restored.
void AbandonSelect(CNetBattleMode* m) {
    m->menuCursor = m->rowCursor = 0;
    // Comes before the send, so that the table goes out with the random entries and without ready
    // marks.
    RestoreRandomEntries(m);
    SendPlayerTable(m);
    NetReturnToRoom(m);
}
} // namespace

void RestoreRandomEntries(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    NetPlayerTable& t = m->table;
    for (uint8_t s = 0; s < NET_SLOTS; ++s) {
        if (m->randomPicked[s]) t.rows[s].listPosition = t.rows[s].characterCount;
        m->randomPicked[s] = 0;
        t.rows[s].ready = 0;
    }
    if (m->stageRandomPicked) t.stagePosition = t.stageCount;
    m->stageRandomPicked = 0;
}

NetTeamCounts GetTeamCounts(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    NetTeamCounts c{};
    for (const NetPlayerRow& row : m->table.rows) {
        if (row.state == NET_ROW_EMPTY) continue;
        c.occupied++;
        // A team outside 0 to 3 is counted as team 0, which keeps the index inside perTeam.
        const uint8_t team = row.team < 4 ? row.team : 0;
        // Only the first member of a team raises the team count: teams 1, 1 and 3 give three
        // occupied slots and two teams.
        if (c.perTeam[team]++ == 0) c.teams++;
    }
    return c;
}

void FinishSelectSpin(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    if ((m->selectSpin != 1 && m->selectSpin != 2) || m->screenTimer == 0) return;
    const uint8_t e = uint8_t(m->isHost ? m->menuCursor : m->ownSlot);
    if (e >= NET_SLOTS) return;
    NetPlayerRow& row = m->table.rows[e];
    // The angle between neighbours on a ring of all characters plus the random entry: 11
    // characters give 12 places of 30 degrees.
    const float step = 360.0f / float(row.characterCount + 1);
    // The ring turns 8 degrees per full 17 ms. For a step of 30 degrees, 67 ms count as 3 ticks or
    // 24 degrees, and 68 ms as 4 ticks or 32, which ends the turn.
    if (float(m->screenTimer / 17) * 8.0f < step) return;
    m->screenTimer = 0;
    row.listPosition = StepChoice(row.listPosition, row.characterCount, m->selectSpin == 1);
    SendPlayerRow(m, e);
    m->selectSpin = 0;
}

int32_t NetBattleUpdateSelect(CNetBattleMode* m) {
    NetTurnBackdrop();
    const uint8_t sub = GetNetModeSubState(m);
    switch (sub) {
    case 0:
    case 4:
        // Sub-state 4 is left out because sub-state 2 has already set the cursor for the settings
        // page.
        if (sub == 0 && m->backdropAlpha == 0) m->menuCursor = 0;
        if (NetScreenFadeIn(m, sub == 0)) SetSub(m, uint8_t(sub + 1));
        return 0;
    case 1: {
        const int32_t r = SelectInput(m);
        // Runs after the input, which adds the frame time, so a turn can end in the same frame.
        FinishSelectSpin(m);
        return r;
    }
    case 2:
        if (NetScreenFadeOut(m, false)) {
            SetSub(m, 4);
            m->rowCursor = 0;
            // Row 1 is the music, the one setting a client may change.
            m->menuCursor = m->isHost ? 0 : 1;
        }
        return 0;
    case 3:
    case 7:
        if (NetScreenFadeOut(m, false)) AbandonSelect(m);
        return 0;
    case 5:
        return SettingsInput(m);
    case 6:
        // An overlay left open from the settings page holds the fade until it closes.
        if (ModeShell.isConfirmOverlayOpen()) return ModeShell.updateConfirmOverlay() == -1 ? -1 : 0;
        if (NetScreenFadeOut(m, true)) {
            m->menuCursor = 0;
            SetNetModeState(m, NET_STATE_LOADING, 0);
            StopSound(SOUND_SELECT_MUSIC, 0, 1);
        }
        return 0;
    default:
        return 0;
    }
}
