// The yes/no overlay: opening, waiting for a choice, closing, answering once.
#include "shell/confirm_overlay.h"
#include "engine/config.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/render_state.h"
#include "engine/helpers/yes_no_box.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "shell/game.h"

// Runs a small yes/no window from one shared state: a counter that times the animation, a decided
// flag, a cursor row and an open flag. Opening resets that state, each update hands pointers to it
// to the common yes/no box together with player 0's pressed buttons, and drawing only reads it to
// choose between growing, resting and shrinking. Nothing is updated or drawn while the open flag
// is 0.
const TexelRect ConfirmFrameTop = {648, 512, 824, 520};
const TexelRect ConfirmFrameMiddle = {648, 521, 824, 544};
const TexelRect ConfirmFrameBottom = {648, 544, 824, 552};
const TexelRect ConfirmCursorMark = {824, 512, 992, 536};
const TexelRect ConfirmRowTexts[3] = {{854, 992, 1014, 1016}, {832, 704, 992, 728}, {832, 728, 992, 752}};

namespace {
enum : uint32_t { COUNTER_START = YES_NO_START, COUNTER_OPEN = YES_NO_OPEN, COUNTER_CLOSED = YES_NO_CLOSED };
enum : uint16_t { CONSOLE_TEXTURE = 22 };

void PlayOverlaySound(uint16_t id) {
    PlaySound(id, 0, 0, 1);
}

// The frame scaled about its centre, sx across and sy down.
void DrawScaled(float x0, float cy, float sx, float sy) {
    const uint32_t white = 0xFFFFFFFF;
    // The scaled height of one row. Three rows reach 1.5 rows above and below the centre, so at
    // full scale they start at -34.5, -11.5 and 11.5, with the bottom edge at 34.5.
    float r = 23.0f * sy;
    DrawSpriteScaledXY(x0, cy - 8.0f * sy - 1.5f * r, &ConfirmFrameTop, sx, sy, white, 0, 1, 1,
                       CONSOLE_TEXTURE);
    DrawSpriteScaledXY(x0, cy + 1.5f * r, &ConfirmFrameBottom, sx, sy, white, 0, 1, 1, CONSOLE_TEXTURE);
    for (uint32_t i = 0; i < 3; ++i) {
        float y = cy + (float(i) - 1.5f) * r;
        DrawSpriteScaledXY(x0, y, &ConfirmFrameMiddle, sx, sy, white, 0, 1, 1, CONSOLE_TEXTURE);
        DrawSpriteScaledXY(x0 + 10.0f, y, &ConfirmRowTexts[i], sx, sy, white, 0, 1, 1, CONSOLE_TEXTURE);
        // The cursor value is a row index counted from 0, compared directly with the row being
        // drawn.
        if (i == ConfirmOverlay.cursor)
            DrawSpriteScaledXY(x0 + 4.0f, y, &ConfirmCursorMark, sx, sy, white, 0, 1, 1, CONSOLE_TEXTURE);
    }
}
} // namespace

ConfirmOverlayState ConfirmOverlay = {0, 0, 0, CONFIRM_YES};
// Sounds go through this pointer, so another function with the same signature can take the place
// of the default.
void (*ConfirmOverlaySound)(uint16_t id) = PlayOverlaySound;

void OpenConfirmOverlay() {
    // Resets the counter, flag and cursor so that a new question doesn't inherit the previous
    // answer or animation.
    ConfirmOverlay.counter = COUNTER_START;
    ConfirmOverlay.decided = 0;
    ConfirmOverlay.cursor = CONFIRM_YES;
    ConfirmOverlay.open = 1;
}

void CloseConfirmOverlay() {
    // Closes at once, with no shrinking animation and no answer. The other fields stay until the
    // next opening.
    ConfirmOverlay.open = 0;
}

uint32_t IsConfirmOverlayOpen() {
    return ConfirmOverlay.open;
}

int UpdateConfirmOverlay() {
    ConfirmOverlayState& o = ConfirmOverlay;
    if (!o.open) return 0;
    // The box works on the overlay's own fields through these pointers, and its return value is
    // passed on unchanged as the answer.
    return UpdateYesNoBox(YesNoBox{&o.counter, &o.decided, &o.cursor, &o.open}, GetPlayerInput(0)->pressed,
                          ConfirmOverlaySound);
}

void DrawConfirmOverlay() {
    const ConfirmOverlayState& o = ConfirmOverlay;
    if (!o.open) return;
    TexelRect screen = {0, 0, 0, 0};
    GetResolutionRect(&screen);
    // 88 is half the frame's 176 texels, so on a screen 640 wide the frame starts at 232.
    float x0 = float(screen.right) / 2.0f - 88.0f;
    float cy = float(screen.bottom) / 2.0f;
    Set2DMode();
    if (!o.decided && o.counter < COUNTER_OPEN) {
        // t grows from 0, so the frame starts twice as wide and flat, then settles to normal size.
        // At 75 counts it is 1.5 times as wide and half as high.
        float t = (float(o.counter) - float(COUNTER_START)) / 150.0f;
        DrawScaled(x0, cy, 2.0f - t, t);
    } else if (!o.decided) {
        const uint32_t white = 0xFFFFFFFF;
        // Uses the same offsets as DrawScaled at scale 1, so the frame doesn't jump when the
        // animation ends.
        DrawSprite(x0, cy - 8.0f - 34.5f, &ConfirmFrameTop, white, 0, CONSOLE_TEXTURE);
        DrawSprite(x0, cy + 34.5f, &ConfirmFrameBottom, white, 0, CONSOLE_TEXTURE);
        for (uint32_t i = 0; i < 3; ++i) {
            float y = cy + (float(i) - 1.5f) * 23.0f;
            DrawSprite(x0, y, &ConfirmFrameMiddle, white, 0, CONSOLE_TEXTURE);
            DrawSprite(x0 + 10.0f, y, &ConfirmRowTexts[i], white, 0, CONSOLE_TEXTURE);
            if (i == o.cursor) DrawSprite(x0 + 4.0f, y, &ConfirmCursorMark, white, 0, CONSOLE_TEXTURE);
        }
    } else if (o.counter < COUNTER_CLOSED) {
        // Closing runs the opening shape backwards, wider and flatter as t grows. Once the counter
        // reaches COUNTER_CLOSED nothing is drawn, even if the open flag is still set.
        float t = (float(o.counter) - float(COUNTER_OPEN)) / 150.0f;
        DrawScaled(x0, cy, 1.0f + t, 1.0f - t);
    }
}
