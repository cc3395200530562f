// One fighter of a mission battle or a story stage, as its file describes it.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

// The fighters a mission or story battle has room for, and the teams each mode keeps apart.
enum { BATTLE_ENTRY_MAX = 32, MISSION_TEAM_COUNT = 32, STORY_TEAM_COUNT = 4 };

struct CBattleEntry {
    uint8_t charaId;
    uint8_t colour; // 4 or more: colour 0
    uint8_t team;
    uint8_t damageTakenIndex;
    uint8_t comLevel;
    uint8_t mpRegenIndex;
    uint8_t burstGainIndex;
    uint8_t training;     // mission entries only: 1 keeps MP and burst full
    uint32_t actionLocks; // mission entries only
    CkldVector3 startPosition;
    CkldVector3 startFacing; // pitch, yaw, roll in degrees
    // Story entries only: where the fighter stands and what it plays in the scenes before and
    // after the battle.
    CkldVector3 preEventPosition;
    CkldVector3 preEventFacing;
    uint8_t preMotion;
    CkldVector3 postEventPosition;
    CkldVector3 postEventFacing;
    uint8_t postMotion;
};
