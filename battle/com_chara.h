// A computer-controlled fighter: a fighter followed by the computer opponent's decision block.
#pragma once

#include "fighter/chara.h"

struct CComChara : CChara {
    // The decision block comes with the computer opponent; it must stay trivially
    // destructible, since fighters end through CChara::Destroy.

    CComChara() {}
    // The battle rules with these values and the level (0-4, 5 passive).
    void InitLevel(uint32_t level, uint8_t training, uint8_t damageLevel, uint8_t mpLevel, uint8_t burstLevel,
                   uint8_t rule0, uint8_t rule1, uint8_t rule2);
    // Draws the personality from the fighter's character; once after InitLevel.
    void ChoosePersonality();
    // One frame: while hit stop runs only counts it down; otherwise chooses a target, drives
    // the fighter through the same starts and requests as a player, then RunState and
    // UpdateStatus once each.
    void Update(CChara** fighters, uint8_t count, CStage* stage);
};
