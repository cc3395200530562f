// What every mode's battle loader shares: the loading screen hand-shake, one fighter's
// character, the battle music's loop start, and the intro camera placed before the intro.
#pragma once

#include "battle/key_interpolation.h"

#include <cstdint>

struct CBattleCamera;
struct CChara;

// The intro camera track of every battle mode: distance, pitch and turn offsets, look-at
// offset, a stepped value and the key time.
enum { INTRO_CAMERA_KEYS = 4 };
extern const CCameraKey BattleIntroCameraKeys[INTRO_CAMERA_KEYS];

// A loading picture at once, then the loading screen's thread draws until the load ends.
void BeginBattleLoading();
// The failure exit (with the loading lock held): the thread is told and waited for; -1.
int FailBattleLoading();
// The end of a load: the thread's last frame waited for, then the loading picture freed.
void EndBattleLoading();

// A position in the selectable character (or stage) list: the entry there, or a random entry
// for a position past the list; false for an empty list.
bool PickListEntry(const uint8_t* list, uint8_t count, uint8_t position, uint8_t* entry);
// The character a slot loads: ids 5 and 7 in colour 4 (or more) take their alternate forms 18
// and 19 once every mission has a record.
uint8_t AlternateForm(uint8_t character, uint8_t colour);
// The same without the profile's condition, for a colour that was allowed where it was chosen
// (a network battle's row: every peer loads what the chooser's game chose).
uint8_t ChosenForm(uint8_t character, uint8_t colour);
// Loads the character's resources and copies its record over the fighter's character part;
// false when it does not load (the caller holds the loading lock).
bool LoadFighterCharacter(CChara* f, uint8_t character);
// The loop start of the battle music the music load chose (0 for a user file).
float BattleMusicLoopStart(uint32_t trackIndex);
// A fighter's first target: the first fighter of another team in the list that is not the
// one chosen last; else, when it has no target yet, the one chosen last (never itself).
// *last follows the choice.
void ChooseFirstTarget(CChara* f, CChara* const* fighters, uint8_t count, CChara** last);
// The chase camera cleared and placed around the fighter at the intro track's first key.
void PlaceIntroCamera(CChara* f, CBattleCamera* camera);
