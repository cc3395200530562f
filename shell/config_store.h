// How the game loads, saves and applies its settings.
#pragma once

#include "engine/config.h"

#include <cstdint>

struct tag_KLDGAMECONFIG;

// Reads the settings file into the live block and the profile, then applies it (ApplyConfig(0)).
// A missing file is made from the defaults; a damaged one is read as far as it is sound and
// copied beside itself (GameConfig.dat.damaged) before anything can replace it. 1 or 0.
int LoadGameConfig();
// Writes the live block and the profile's stored fields, then rebuilds the unlock lists.
// 1 only when the whole file reached the disk; on failure the old file stays.
int SaveGameConfig();
// Applies the live block (0) at start-up, or the pending block (1) from the options page and saves.
int ApplyConfig(int fromPending);
// The new-file live block (controls untouched) and the profile's stored fields.
void SetDefaultConfig();
// The options page's defaults on the pending block.
void SetDefaultPendingConfig();
// Player 0 or 1's new-file control method and identity key map, in the pending or the live block.
void ResetKeyMap(int player, int pending);
void CopyConfigToPending();
void RevertPlayerControls(int player);
// Hands player 0 or 1's key map and control method to the input layer; at most one player
// gets the keyboard, player 0 first, and player 0 always when there is no joystick.
void ApplyPlayerControls(int player, int fromPending);
// Sound slot master volumes from the live block (halved, silence kept).
void ApplyVolumes();
void SetAllSoundVolumes(int volume);

// The settings file's image of the live block and profile, and back.
void GameConfigFromLive(tag_KLDGAMECONFIG* file);
void GameConfigToLive(const tag_KLDGAMECONFIG& file);
// Frees the profile's address lists (at shut-down).
void ReleaseGameConfigLists();
