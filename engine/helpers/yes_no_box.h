// The yes/no box the screens open over themselves: it opens for a while without reading the
// pad, takes one answer (up yes, down no, decide, cancel for no) and closes again.
#pragma once

#include <cstdint>

enum : uint32_t {
    YES_NO_START = 300, // milliseconds: 300-450 opening, 450 waiting, 450-600 closing
    YES_NO_OPEN = 450,
    YES_NO_CLOSED = 600,
    YES_NO_YES = 1,
    YES_NO_NO = 2,
};

struct YesNoBox {
    uint32_t* timer;
    uint32_t* answered;
    uint32_t* choice;
    uint32_t* open;
};

// One frame of an open box with player 1's pad edges; sound plays the cursor (10) and decision
// (11) sounds. -1 in the frame it closes on yes, else 0.
int UpdateYesNoBox(const YesNoBox& box, uint16_t pressed, void (*sound)(uint16_t id));
