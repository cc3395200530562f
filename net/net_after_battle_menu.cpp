// The host's after-battle menu and its yes/no box, both run by the screen timer: the menu
// opens, takes a row, closes; the box opens, takes yes or no, closes; no opens the menu again.
#include "engine/frame_timer.h"
#include "engine/graphics/primitives.h"
#include "modes/battle_menu.h"
#include "modes/battle_pictures.h"
#include "modes/mode_scene.h"
#include "net/net_after_battle.h"
#include "net/net_battle_mode.h"
#include "net/net_pictures.h"
#include "net/net_select.h"

namespace {
enum : uint32_t { OPENING_MS = 150 };

// Advances the timer up to an end; true once there.
bool AdvanceTo(uint32_t* timer, uint32_t end) {
    const uint32_t t = *timer + GetFrameMs();
    *timer = t < end ? t : end;
    return *timer >= end;
}

void Decide(CNetBattleMode* m, uint32_t timer) {
    m->screenTimer = timer;
    m->keyLatch = 1;
    PlayMenuSound(SOUND_DECIDE);
}

// An opening (f from 0 to 1 over the 150 ms after start) or a closing: the x scale shrinks
// from 2 or grows to 2, the y scale grows from 0 or shrinks to 0.
struct BoxScale {
    float sx, sy;
};
BoxScale Opening(uint32_t t, uint32_t start) {
    const float f = t <= start ? 0.0f : t >= start + OPENING_MS ? 1.0f : float(t - start) / float(OPENING_MS);
    return {2 - f, f};
}
BoxScale Closing(uint32_t t, uint32_t start) {
    const BoxScale o = Opening(t, start);
    return {1 + o.sy, 1 - o.sy};
}

const ModePicture& ActionLabel(uint8_t action) {
    return action == NET_AFTER_ROOM ? NetPicture(NP_QUESTION) : MenuLabelPicture(action);
}
} // namespace

void NetAfterBattleMenuInput(CNetBattleMode* m) {
    uint32_t& t = m->screenTimer;
    const ButtonMask pressed = PadPressed(0);
    if (t <= NET_AFTER_MENU_OPEN_MS) {
        // The opening ends on the rows however long the frame: never past them into the box.
        AdvanceTo(&t, NET_AFTER_MENU_OPEN_MS + 1);
    } else if (t < NET_AFTER_BOX_MS) {
        if (m->keyLatch) {
            if (AdvanceTo(&t, NET_AFTER_BOX_MS)) {
                m->rowCursor = 1;
                m->keyLatch = 0;
            }
        } else if (pressed & PAD_CONFIRM) {
            Decide(m, NET_AFTER_MENU_OPEN_MS);
        } else if ((pressed & PAD_UP) && m->menuCursor > 0) {
            m->menuCursor--;
            PlayMenuSound(SOUND_CURSOR);
        } else if ((pressed & PAD_DOWN) && m->menuCursor < NET_AFTER_ROWS - 1) {
            m->menuCursor++;
            PlayMenuSound(SOUND_CURSOR);
        }
    } else if (t <= NET_AFTER_BOX_OPEN_MS) {
        t += GetFrameMs();
    } else if (m->keyLatch) {
        if (AdvanceTo(&t, NET_AFTER_BOX_CLOSED_MS)) {
            m->keyLatch = 0;
            if (m->rowCursor == 1)
                SetNetModeSubState(m, 1);
            else
                t = NET_AFTER_MENU_MS;
            m->rowCursor = 0;
        }
    } else if (pressed & (PAD_CONFIRM | PAD_CANCEL)) {
        if (pressed & PAD_CANCEL) m->rowCursor = 2;
        Decide(m, NET_AFTER_BOX_OPEN_MS);
    } else if ((pressed & (PAD_UP | PAD_DOWN)) && m->rowCursor != ((pressed & PAD_UP) ? 1u : 2u)) {
        m->rowCursor = (pressed & PAD_UP) ? 1 : 2;
        PlayMenuSound(SOUND_CURSOR);
    }
}

void NetDrawAfterBattleBox(CNetBattleMode* m) {
    const uint32_t t = m->screenTimer;
    if (t < NET_AFTER_BOX_MS) return;
    BoxScale s{1, 1};
    if (t < NET_AFTER_BOX_OPEN_MS)
        s = Opening(t, NET_AFTER_BOX_MS);
    else if (m->keyLatch)
        s = Closing(t, NET_AFTER_BOX_OPEN_MS);
    const ModePicture* labels[3] = {&MenuLabelPicture(LABEL_QUESTION), &MenuLabelPicture(LABEL_YES),
                                    &MenuLabelPicture(LABEL_NO)};
    DrawNetMenuBox(s.sx, s.sy, labels, 3, m->rowCursor);
}

void NetBattleDrawAfterBattleMenu(CNetBattleMode* m) {
    const uint32_t t = m->screenTimer;
    if (t >= NET_AFTER_BOX_MS) {
        NetDrawAfterBattleBox(m);
    } else if (t >= NET_AFTER_MENU_MS) {
        BoxScale s{1, 1};
        if (t < NET_AFTER_MENU_OPEN_MS)
            s = Opening(t, NET_AFTER_MENU_MS);
        else if (m->keyLatch)
            s = Closing(t, NET_AFTER_MENU_OPEN_MS);
        const ModePicture* labels[NET_AFTER_ROWS];
        for (uint32_t row = 0; row < NET_AFTER_ROWS; ++row)
            labels[row] = &ActionLabel(NetAfterBattleAction(row));
        DrawNetMenuBox(s.sx, s.sy, labels, NET_AFTER_ROWS, m->menuCursor);
    }
    if (GetNetModeSubState(m) != 0) {
        FillScreenRect(nullptr, uint32_t(m->backdropAlpha) << 24);
    }
}
