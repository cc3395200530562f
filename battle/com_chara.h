// A computer-controlled fighter: a fighter followed by the computer opponent's decision block.
#pragma once

#include "fighter/chara.h"

struct CComChara : CChara {
    // The decision block comes with the computer opponent; it must stay trivially
    // destructible, since fighters end through CChara::Destroy.

    CComChara() {}
    // One frame: while hit stop runs only counts it down; otherwise chooses a target, drives
    // the fighter through the same starts and requests as a player, then RunState and
    // UpdateStatus once each.
    void Update(CChara** fighters, uint8_t count, uint32_t argument);
};
