// The shared pause and result menus.
#include "modes/battle_menu.h"
#include "engine/frame_timer.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/helpers/fade_step.h"
#include "engine/sound/sound.h"
#include "modes/battle_pictures.h"
#include "modes/mode_scene.h"

namespace {
// Advances the pause and result menus as a small state machine whose whole state lives in the
// mode's CModeFlow. One PhaseTimer runs through menu opening, menu closing, sub-menu opening and
// sub-menu closing, while Editing, SubMenuDecided and SubState tell which stage is current. The
// draw functions change nothing and derive the window's scale from those same words, so picture
// and input stay in step. A leaving choice passes the yes/no window and then the fade before the
// mode's leave callback runs.
const uint8_t YesNoRows[3] = {LABEL_QUESTION, LABEL_YES, LABEL_NO};
// Row 0 is the heading, so row r stands for level r - 1. Level 5 comes last although its label
// code is lower than those of levels 0 to 4.
const uint8_t LevelRows[7] = {MENU_COM_LEVEL,    LABEL_LEVEL_0,     LABEL_LEVEL_0 + 1, LABEL_LEVEL_0 + 2,
                              LABEL_LEVEL_0 + 3, LABEL_LEVEL_0 + 4, LABEL_LEVEL_5};
enum : uint32_t { ROW_YES = 1, ROW_NO = 2 };

// Back to the menu rows from a sub-menu.
void ReturnToMenu(CModeFlow* f) {
    // Cursor is left alone, so the menu opens again on the row that was chosen, and timer 0
    // replays the opening.
    f->SubMenuDecided = 0;
    f->Editing = 0;
    f->Column = 0;
    f->PhaseTimer = 0;
}

void DrawPiece(const ModePicture& p, float x, float y, float sx, float sy) {
    if (p.rect.right <= p.rect.left) return;
    DrawSpriteScaledXY(x, y, &p.rect, sx, sy, 0xFFFFFFFF, 0, 1, 1, p.texture);
}

// A window of n rows scaled about each piece's centre, the cursor on `cursor`.
void DrawWindow(const uint8_t* codes, uint8_t n, uint32_t cursor, float sx, float sy,
                const TexelRect& screen) {
    const float w = float(screen.right - screen.left), h = float(screen.bottom - screen.top);
    // With 3 rows at full height the rows lie at mid - 34.5, mid - 11.5 and mid + 11.5, the top
    // edge at mid - 42.5 and the bottom edge at mid + 34.5.
    const float x0 = w / 2 - 88, mid = float(screen.top) + h / 2, half = float(n) / 2;
    DrawPiece(BattlePicture(BP_WINDOW_TOP), x0, mid - 8 * sy - 11.5f * sy * float(n), sx, sy);
    for (uint8_t k = 0; k < n; ++k) {
        const float y = mid + (float(k) - half) * 23 * sy;
        DrawPiece(BattlePicture(BP_WINDOW_ROW), x0, y, sx, sy);
        if (k == cursor) DrawPiece(BattlePicture(BP_CURSOR), x0 + 4, y, sx, sy);
        DrawPiece(MenuLabelPicture(codes[k]), x0 + 10, y, sx, sy);
    }
    DrawPiece(BattlePicture(BP_WINDOW_BOTTOM), x0, mid + 11.5f * sy * float(n), sx, sy);
}
} // namespace

CMenuRows SubMenuRows(uint8_t code) {
    if (code == MENU_COM_LEVEL) return CMenuRows{LevelRows, 7};
    return CMenuRows{YesNoRows, 3};
}

uint8_t MenuCode(const CModeFlow& flow, const CMenuRows& rows) {
    return flow.Cursor < rows.count ? rows.codes[flow.Cursor] : uint8_t(MENU_RESUME);
}

uint32_t RunBattleSubMenu(CModeFlow* f, uint8_t code) {
    const uint32_t n = SubMenuRows(code).count;
    if (f->PhaseTimer <= SUBMENU_OPENED) {
        f->PhaseTimer += GetFrameMs();
        return 0;
    }
    if (!f->SubMenuDecided) {
        const ButtonMask pressed = PadPressed(f->MenuPad);
        // Row 0 is the heading, so the choice stops at row 1.
        if ((pressed & PAD_UP) && f->Column > 1) {
            --f->Column;
            PlayMenuSound(SOUND_CURSOR);
        }
        if ((pressed & PAD_DOWN) && f->Column < n - 1) {
            ++f->Column;
            PlayMenuSound(SOUND_CURSOR);
        }
        if (pressed & (PAD_CONFIRM | PAD_CANCEL)) {
            // Cancel answers no; in the level menu it keeps the row under the cursor.
            if (!(pressed & PAD_CONFIRM) && code != MENU_COM_LEVEL) f->Column = ROW_NO;
            f->SubMenuDecided = 1;
            // Going back to exactly 450 drops any overshoot, so the closing runs its full length.
            // The next call still enters the opening branch above, because that accepts 450.
            f->PhaseTimer = SUBMENU_OPENED;
            PlayMenuSound(SOUND_DECIDE);
        }
        return 0;
    }
    f->PhaseTimer += GetFrameMs();
    return f->PhaseTimer >= SUBMENU_CLOSED ? 1 : 0;
}

int RunBattleMenu(CModeFlow* f, const CMenuRows& rows, const CBattleMenuActions& actions) {
    const uint8_t code = MenuCode(*f, rows);
    if (f->SubState != 0) {
        // Cursor has not moved since the row was chosen, so the code is still that of the
        // confirmed row.
        if (FadeInStep(&f->OverlayAlpha, &f->PhaseTimer, MODE_FADE_STEP)) return actions.leave(code);
        return 0;
    }
    // The opening; a chosen row's closing runs on from its start below, so that a frame long
    // enough to carry the timer past the closing's end still carries out the row.
    if (!f->Editing && f->PhaseTimer <= MENU_OPENED) {
        f->PhaseTimer += GetFrameMs();
        return 0;
    }
    if (!f->Editing) {
        const ButtonMask pressed = PadPressed(f->MenuPad);
        if ((pressed & PAD_UP) && f->Cursor > 0) {
            --f->Cursor;
            PlayMenuSound(SOUND_CURSOR);
        }
        if ((pressed & PAD_DOWN) && f->Cursor + 1 < rows.count) {
            ++f->Cursor;
            PlayMenuSound(SOUND_CURSOR);
        }
        if (pressed & PAD_CONFIRM) {
            f->PhaseTimer = MENU_OPENED;
            f->Editing = 1;
            PlayMenuSound(SOUND_DECIDE);
        } else if (pressed & PAD_MENU) {
            f->PhaseTimer = MENU_OPENED;
            f->Editing = 1;
            // The menu button acts as if row 0 had been chosen, whatever code the mode put there.
            f->Cursor = 0;
            PlayMenuSound(SOUND_CANCEL);
        }
        return 0;
    }
    if (f->PhaseTimer < MENU_CLOSED) {
        f->PhaseTimer += GetFrameMs();
        if (f->PhaseTimer < MENU_CLOSED) return 0;
        if (code == MENU_RESUME) {
            f->MenuOpen = 0;
            f->PhaseTimer = 0;
            f->Editing = 0;
            ResumeAllSounds();
        } else {
            // Level 3 starts on row 4, and deciding on row 4 hands 3 back to applyLevel.
            f->Column = code == MENU_COM_LEVEL ? uint32_t(actions.currentLevel()) + 1 : uint32_t(ROW_YES);
        }
        return 0;
    }
    if (!RunBattleSubMenu(f, code)) return 0;
    if (code == MENU_COM_LEVEL) {
        actions.applyLevel(uint8_t(f->Column - 1));
        ReturnToMenu(f);
    } else if (f->Column == ROW_YES) {
        f->SubState = 1;
    } else {
        ReturnToMenu(f);
    }
    return 0;
}

void DrawBattleSubMenu(const CModeFlow& flow, uint8_t code, const TexelRect& screen) {
    const CMenuRows rows = SubMenuRows(code);
    const uint32_t t = flow.PhaseTimer;
    float sx = 1, sy = 1;
    if (t < SUBMENU_OPENED) {
        // At 375 ms u is 0.5, giving a window 1.5 times as wide and half as tall. The subtraction
        // is done in float because t below 300 would wrap as unsigned; here it gives a negative
        // height, which is not drawn.
        const float u = (float(t) - float(MENU_CLOSED)) / 150;
        sx = 2 - u, sy = u;
    } else if (flow.SubMenuDecided) {
        const float u = (float(t) - float(SUBMENU_OPENED)) / 150;
        sx = 1 + u, sy = 1 - u;
    }
    if (sy <= 0) return;
    DrawWindow(rows.codes, rows.count, flow.Column, sx, sy, screen);
}

void DrawBattleMenu(const CModeFlow& flow, const CMenuRows& rows, const TexelRect& screen) {
    if (flow.SubState == 0) {
        const uint32_t t = flow.PhaseTimer;
        float sx = 1, sy = 1;
        if (t < MENU_OPENED) {
            const float u = float(t) / 150;
            sx = 2 - u, sy = u;
        } else if (flow.Editing && t < MENU_CLOSED) {
            // t is at least 150 here, so the unsigned subtraction cannot wrap.
            const float u = float(t - MENU_OPENED) / 150;
            sx = 1 + u, sy = 1 - u;
        }
        if (flow.Editing && t >= MENU_CLOSED)
            DrawBattleSubMenu(flow, MenuCode(flow, rows), screen);
        else if (sy > 0)
            DrawWindow(rows.codes, rows.count, flow.Cursor, sx, sy, screen);
    }
    // The alpha goes into the top byte over a zero colour, which makes the fill black.
    if (flow.SubState != 0) FillScreenRect(&screen, uint32_t(flow.OverlayAlpha) << 24);
}
