// The release of a battle when it ends, shared by every mode: its sounds, shots, effects,
// sound listeners, fighters and stage, and the words of the mode's battle states.
#pragma once

#include <cstdint>

struct CChara;
struct CModeFlow;
struct CStage;

// What a mode's release tears down; the fields say where the modes differ.
struct CBattleRelease {
    CChara** fighters; // count entries: each fighter is destroyed and its entry set to null
    uint8_t count;
    CStage** stage; // set to null; its resources released when releaseStage is set
    // The mode's battle words: menu, timers, cursors, sub-state and overlay go back to 0 (null
    // for a mode that keeps its own).
    CModeFlow* flow = nullptr;
    bool stopSounds = true; // every sound stops, rewinding (false: they play on)
    bool releaseStage = true;
};

// Stops the sounds (when asked), clears the shots and the effects, clears all four sound
// listeners (the load points them at fighters), destroys the fighters, releases the stage and
// forgets it as the battle stage, then clears the mode's battle words.
void ReleaseBattle(const CBattleRelease& r);
