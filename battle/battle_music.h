// Loading the battle music before a battle load.
#pragma once

#include <cstdint>

enum : uint16_t { BATTLE_MUSIC_SLOT = 3 };

// Loads a battle track by table index into sound slot 3 (past the limit: a user file or a
// random choice); the table index, or 18 for a user file. A track that does not load leaves
// the slot silent.
uint32_t PlayBattleBgm(uint32_t index, uint32_t limit);
// The same by position in the music list.
uint32_t PlaySelectedBattleBgm(uint32_t position, uint32_t builtinCount);
