// The pattern every mode scene is built on: the task update over a table of state handlers,
// the pad bits and sounds of the mode screens, the menu backdrop with its two turning rings,
// and the layout scale of the 1024 x 768 select screens.
#pragma once

#include "engine/input/input.h"

#include <cstdint>

struct CTaskNode;

// A state handler: 0 stays in the scene, -1 leaves it for the title.
typedef int (*ModeStateHandler)();

// Pad bits of the mode screens (pressed edges of the menu pad).
enum : ButtonMask {
    PAD_UP = 0x0001,
    PAD_DOWN = 0x0002,
    PAD_LEFT = 0x0004,
    PAD_RIGHT = 0x0008,
    PAD_CONFIRM = 0x0010,
    PAD_CANCEL = 0x0020,
    PAD_BUTTON3 = 0x0040,
    PAD_BUTTON4 = 0x0080,
    PAD_BUTTON5 = 0x0100,
    PAD_BUTTON7 = 0x0400,
    PAD_BUTTON8 = 0x0800,
    PAD_MENU = 0x2000,
};

// Fixed sound slots of the mode screens.
enum : uint16_t {
    SOUND_SELECT_MUSIC = 2,
    SOUND_BATTLE_MUSIC = 3,
    SOUND_WIN_MUSIC = 8,
    SOUND_LOSE_MUSIC = 9,
    SOUND_CURSOR = 10,
    SOUND_DECIDE = 11,
    SOUND_CANCEL = 12,
    // The first sound the pause menu pauses: the music slots below it play on.
    SOUND_FIRST_PAUSED = 10,
};
constexpr float kSelectMusicLoopStart = 6.217f;
constexpr float kWinMusicLoopStart = 18.764f;
constexpr float kLoseMusicLoopStart = 13.818f;

// Every fade of the mode screens moves its alpha by this much per 17 ms.
enum : uint8_t { MODE_FADE_STEP = 15 };
// Texture slots of the backdrop: the picture and the two rings.
enum : uint16_t { BACKDROP_TEXTURE = 2, RING_TEXTURE_A = 20, RING_TEXTURE_B = 21 };

// The task update of a mode scene: polls input, runs the handler of the state byte (a byte
// past the table runs nothing); on -1 the node is marked for removal and the title comes
// back. The handler's result.
int RunModeSceneState(CTaskNode* node, const ModeStateHandler* table, uint32_t count, uint8_t state);

// The pressed edges of a pad this frame (0 for a pad that does not exist).
ButtonMask PadPressed(uint8_t pad);
// True while the keyboard's Escape key is down.
bool EscapeDown();
// A menu sound from its start on copy 0.
void PlayMenuSound(uint16_t id);

// The rings turn while a screen that shows the backdrop runs (its handler calls this).
void TurnMenuBackdrop();
// The backdrop picture (of the backdrop texture unless another is named) over the whole
// screen at the alpha, then the two rings at 160/255 of it seen from the select camera (left
// as the current camera, depth writes back on).
void DrawMenuBackdrop(uint8_t alpha, uint16_t picture = BACKDROP_TEXTURE);
// Makes the select screens' camera current: eye (0, 1, 0) looking along +z, left-handed.
void SetSelectCamera();
// A choice of a list whose size is its random entry, one step right (wrapping to 0 past the
// random entry) or left (wrapping to the random entry); and a value stepped within low-high.
uint8_t StepChoice(uint8_t value, uint8_t size, bool right);
uint8_t StepBounded(uint8_t value, uint8_t low, uint8_t high, bool right);
// The scale of the 1024 x 768 layouts (0.625 at 640 wide, 0.78125 at 800, else 1).
float ModeLayoutScale();
// A colour of the alpha over white, grey (128) or yellow.
uint32_t WhiteAt(uint8_t alpha);
uint32_t GreyAt(uint8_t alpha);
uint32_t YellowAt(uint8_t alpha);
