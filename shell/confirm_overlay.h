// The yes/no overlay that scenes open over themselves.
#pragma once

#include <cstdint>

struct TexelRect;
// The overlay's areas of texture slot 22: the frame's top, middle (one per row) and bottom,
// the cursor mark, and the row texts (the question, yes, no).
extern const TexelRect ConfirmFrameTop, ConfirmFrameMiddle, ConfirmFrameBottom, ConfirmCursorMark;
extern const TexelRect ConfirmRowTexts[3];

enum { CONFIRM_YES = 1, CONFIRM_NO = 2 };

struct ConfirmOverlayState {
    uint32_t open;
    uint32_t counter; // milliseconds: 300-450 opening, 450 waiting, 450-600 closing
    uint32_t decided;
    uint32_t cursor;
};
extern ConfirmOverlayState ConfirmOverlay;

// The sound the overlay plays (cursor 10, decision 11); tests may replace it.
extern void (*ConfirmOverlaySound)(uint16_t id);

void OpenConfirmOverlay();
void CloseConfirmOverlay();
// Once a frame while open: -1 in the frame it closes on yes, else 0.
int UpdateConfirmOverlay();
void DrawConfirmOverlay();
uint32_t IsConfirmOverlayOpen();
