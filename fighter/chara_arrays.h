// The per-fighter arrays sized from the character's counts, and what a fighter must give back
// before its arrays or its record go: shared by the battle reset, the form change and the
// destruction.
#pragma once

struct CChara;

// Frees what is allocated, then allocates every array from the character part's counts
// (elements zeroed, weapon instances -1). An allocation that fails leaves that array null.
void AllocateFighterArrays(CChara* f);
// Frees every per-fighter array (the animated weapons' skin instances marked free first).
void FreeFighterArrays(CChara* f);
// Texture lists 0, 3, 4, 5 and 6 take the colour index where the list has that entry; where it
// has not, the list keeps its entry, or with elseZero takes entry 0.
void ChooseColourVariants(CChara* f, bool elseZero);
// Stops the looped copy when one plays and forgets it (no message).
void StopLoopSoundCopy(CChara* f);
// Destroys the instances of every effect slot, the bits' included (no message).
void ReleaseAllEffectSlots(CChara* f);
// Effects that follow a point of the fighter's arrays (and with record set, of its record too)
// keep that point's last place and stop following; sounds that track such a point stop.
void ReleaseFollowers(CChara* f, bool record);
