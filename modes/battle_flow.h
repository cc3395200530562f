// The battle flow every mode shares: the words its battle states keep, the view of its
// fighters the shared steps work on, and the frame of the battle world in its fixed order
// (stage, effects, shots, each fighter's control, movement, hits, contacts, cameras, the
// stage pass), during the battle and while the fighters wind down after it.
#pragma once

#include <cstdint>

struct CBattleCamera;
struct CChara;
struct CPlayerInput;
struct CStage;

// The words a mode's states share (each mode keeps one inside its own record). Several serve
// different purposes in different states, as the comments say.
struct CModeFlow {
    uint8_t SubState;
    // Select screens: the backdrop's alpha; battle states: the black overlay (255 black).
    uint8_t OverlayAlpha;
    // Select screens: cursor position or row; menus: the menu row; intro: the announcer pair.
    uint32_t Cursor;
    // Select screens: the field being edited; menus: the sub-menu row.
    uint32_t Column;
    // Select screens: a slot is being edited; menus: a row was chosen.
    uint32_t Editing;
    uint32_t SubMenuDecided;
    // Select screens: the slot editor's animation; battle states: 1 while the intro sweep
    // keeps the fighters drawn plainly.
    uint32_t AnimState;
    CStage* CurrentStage;
    float TimeLeft; // seconds; 999 and more never count down
    uint32_t MenuOpen;
    uint8_t MenuPad;
    uint32_t PhaseTimer; // milliseconds of fades and timed phases
};

// Who an entry of a mode's fighter list is this frame.
enum : uint8_t { ROLE_OUT = 0, ROLE_HUMAN = 1, ROLE_COMPUTER = 2 };

enum { BATTLE_MAX_FIGHTERS = 32 };

// A mode's fighters as the shared steps see them.
struct CBattleRoster {
    CChara** fighters; // count entries; an empty entry is null
    uint8_t count;
    CStage* stage;
    // Out (empty or off the field), a human's or the computer's fighter.
    uint8_t (*role)(uint8_t slot);
    // The chase camera of a human's fighter.
    CBattleCamera* (*camera)(uint8_t slot);
    // The mode's rule after each fighter's control in the battle frame (revivals); may be null.
    void (*afterControl)(uint8_t slot);
    // The input record that drives a human's fighter; null (or a null answer) reads its pad.
    CPlayerInput* (*input)(uint8_t slot) = nullptr;
};

// The other fighters on the field, in list order: all of them, or those of another team.
uint8_t GatherOthers(const CBattleRoster& r, uint8_t slot, CChara** out);
uint8_t GatherEnemies(const CBattleRoster& r, uint8_t slot, CChara** out);

// The battle world's frame after the mode's own rules: stage, effects, shots; each fighter's
// control (the computer's decisions or the player's pad) then the mode's rule; movement;
// shots against shots; per fighter the shots against it, its contacts with later fighters
// and its push out of the stage; the chase cameras; the shots against the stage.
void StepBattleWorld(const CBattleRoster& r);
// The same after the battle is decided: nobody gives commands, busy fighters finish their
// action (then stand), the end poses of the winning team from the knock-out time on, shots
// no longer hit fighters.
void StepAfterBattleWorld(const CBattleRoster& r, bool endPoses, uint8_t winningTeam);

// True when a fighter of the team is on the field, not down and above 0 HP.
bool IsTeamStanding(const CBattleRoster& r, uint8_t team);
// True when the fighter is down with its down time run out.
bool IsDownAndSpent(const CChara* f);

// The battle music fades out and the win or lose music starts.
void StartBattleEndMusic(bool won);
// The pause: the menu opens for the pad and every sound but the music slots pauses.
void OpenPauseMenu(CModeFlow* flow, uint8_t pad);
