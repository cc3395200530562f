// The intro every battle opens with: a fade in on a camera sweep around each human's fighter
// while the fighters strike their entry poses, a fade to black, the cameras behind the
// fighters, the announcer's ready and go with their banners.
#pragma once

#include "modes/battle_flow.h"

#include <cstdint>

// What a mode's intro does its own way.
struct CIntroRules {
    // The motion role of the entry pose (96; the story's last stage has its own).
    uint8_t poseRole;
    // The voice line the fighter of a slot speaks as the sweep starts; 255 none.
    uint8_t (*introLine)(uint8_t slot);
    // Stops the intro lines when the sweep ends (skipped or over).
    void (*endIntroLines)();
};

// The intro's sub-states.
enum : uint8_t {
    INTRO_FADE_IN = 0,
    INTRO_SWEEP = 1,
    INTRO_TO_BLACK = 2,
    INTRO_FROM_BLACK = 3,
    INTRO_READY = 4,
    INTRO_GO = 5,
};
// Times of the announcer and its banners, in milliseconds of the last two sub-states.
enum : uint32_t { INTRO_GO_VOICE_MS = 1960, INTRO_END_MS = 2600 };
// The announcer's ready and go voices: 18 pairs.
enum : uint16_t { READY_VOICE_FIRST = 112, GO_VOICE_FIRST = 130, ANNOUNCER_PAIRS = 18 };

// One call of the intro state; true on the call that hands over to the battle (sub-state,
// cursor and phase timer back at 0).
bool StepBattleIntro(CModeFlow* flow, const CBattleRoster& r, const CIntroRules& rules);
// The black overlay, or the ready and go banners of the last two sub-states.
void DrawBattleIntroBanner(const CModeFlow& flow);
