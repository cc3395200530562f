#include "engine/helpers/yes_no_box.h"
#include "engine/frame_timer.h"
#include "engine/input/input.h"

namespace {
enum : uint16_t { SOUND_CURSOR = 10, SOUND_DECIDE = 11 };
}

int UpdateYesNoBox(const YesNoBox& box, uint16_t pressed, void (*sound)(uint16_t id)) {
    uint32_t& timer = *box.timer;
    if (timer <= YES_NO_OPEN) {
        timer += GetFrameMs();
        return 0;
    }
    if (!*box.answered) {
        if ((pressed & BUTTON_UP) && *box.choice > YES_NO_YES) {
            --*box.choice;
            sound(SOUND_CURSOR);
        }
        if ((pressed & BUTTON_DOWN) && *box.choice < YES_NO_NO) {
            ++*box.choice;
            sound(SOUND_CURSOR);
        }
        if (pressed & BUTTON_0) {
            timer = YES_NO_OPEN;
            *box.answered = 1;
            sound(SOUND_DECIDE);
        } else if (pressed & (BUTTON_0 << 1)) {
            timer = YES_NO_OPEN;
            *box.answered = 1;
            *box.choice = YES_NO_NO;
            sound(SOUND_DECIDE);
        }
        return 0;
    }
    // A long frame can carry the timer past the end already while leaving the opening step;
    // the box closes then rather than staying open for good.
    if (timer < YES_NO_CLOSED) timer += GetFrameMs();
    if (timer < YES_NO_CLOSED) return 0;
    *box.open = 0;
    return *box.choice == YES_NO_YES ? -1 : 0;
}
