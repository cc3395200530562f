// The network select's draws: the four slot panels with the edited slot's wheel, the battle
// settings page, and the question box over both.
#include "engine/config.h"
#include "engine/game_profile.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/text_texture.h"
#include "fighter/chara_record.h"
#include "modes/mode_scene.h"
#include "modes/mode_texts.h"
#include "modes/versus_pictures.h"
#include "modes/versus_state.h"
#include "modes/battle_menu.h"
#include "modes/battle_pictures.h"
#include "net/net_battle_mode.h"
#include "net/net_lock.h"
#include "net/net_pictures.h"
#include "net/net_scene.h"

#include <cstring>

namespace {
// Draws the network select in its two pages, and the question box that can lie over any network
// page. The slot panels are placed from tables indexed by slot number, and the wheel in the middle
// shows the edited slot's character list with the random entry at its end. The settings page
// copies the shared table into a versus setup and lets the battle menu's own row drawing show it.
// Both pages hold tableLock while they read the table. They work in layout units times a scale,
// whereas the question box and its menu box work in window pixels round the window's middle.
struct Point {
    float x, y;
};
// The slots run left to right and then down: 0 and 1 on top, 2 and 3 below. The other position
// tables use the same order.
const Point kPanels[NET_SLOTS] = {{32, 95}, {516, 95}, {32, 528}, {516, 528}};
const Point kPortraits[NET_SLOTS] = {{36, 143}, {624, 143}, {36, 436}, {624, 436}};
// For the right-hand slots x is the plate's right edge, and DrawSlot subtracts the plate's width.
const Point kPlates[NET_SLOTS] = {{47, 102}, {965, 102}, {47, 694}, {965, 694}};
const Point kKinds[NET_SLOTS] = {{418, 106}, {548, 106}, {418, 670}, {548, 670}};
const Point kTeams[NET_SLOTS] = {{403, 215}, {531, 215}, {403, 588}, {531, 588}};
const Point kEdited[NET_SLOTS] = {{376, 88}, {520, 88}, {376, 656}, {520, 656}};
// The player's name and its row cursor, inside each panel.
const Point kNames[NET_SLOTS] = {{60, 300}, {560, 300}, {60, 460}, {560, 460}};
// "角色", "队伍", "让分", "类型", "准备完成"
const char* const kRowTexts[4] = {"\xbd\xc7\xc9\xab", "\xb6\xd3\xce\xe9", "\xc8\xc3\xb7\xd6",
                                  "\xc0\xe0\xd0\xcd"};
const char TextReady[] = "\xd7\xbc\xb1\xb8\xcd\xea\xb3\xc9";

struct View {
    float scale;
    uint8_t alpha;
};

void Sprite(const View& v, const ModePicture& p, float x, float y, uint32_t colour, bool flipX = false,
            bool flipY = false) {
    // The plain call is used unless a flip is asked for; the rotated call gets angle 0 and serves
    // just for its mirroring.
    if (!flipX && !flipY)
        DrawSpriteScaled(x * v.scale, y * v.scale, &p.rect, v.scale, colour, 0, 0, p.texture);
    else
        DrawSpriteRotatedScaled(x * v.scale, y * v.scale, &p.rect, v.scale, 0, colour, flipX, flipY,
                                p.texture);
}

// A position at or past the character count gives null, which the callers show as the random
// entry. The second test keeps the index inside the array even if the count in the row is larger.
const CCharaRecord* RecordOf(const NetPlayerRow& row, uint8_t position) {
    if (position >= row.characterCount || position >= sizeof row.characters) return nullptr;
    return GetCharaRecord(row.characters[position]);
}

// Reads the shared row without locking, so the caller must hold tableLock.
void DrawSlot(const View& v, const CNetBattleMode* m, uint8_t s, bool edited) {
    const NetPlayerRow& row = m->table.rows[s];
    const uint32_t white = WhiteAt(v.alpha);
    // One highlight picture serves the four corners: it is mirrored sideways for the right-hand
    // slots and upside down for the lower ones.
    const bool flipX = s == 1 || s == 3, flipY = s >= 2;
    if (edited) Sprite(v, VersusPicture(VP_KIND_HIGHLIGHT), kEdited[s].x, kEdited[s].y, white, flipX, flipY);
    // An empty slot can still be the edited one, so the highlight is drawn before this return.
    if (row.state == NET_ROW_EMPTY) {
        Sprite(v, VersusPicture(VP_EMPTY_MARK), kKinds[s].x, kKinds[s].y + 22, white);
        return;
    }
    // The remainder keeps the team within the four that have pictures, whatever the row holds.
    const uint8_t team = row.team % 4;
    // Teams 0 and 1 use the red panels and 2 and 3 the blue, with four slot pictures per team.
    // Team 3 in slot 1 gives the blue base + 1 * 4 + 1, the sixth blue picture.
    const uint8_t panel = uint8_t((team < 2 ? VP_PANEL_RED_0 : VP_PANEL_BLUE_0) + (team % 2) * 4 + s);
    Sprite(v, VersusPicture(panel), kPanels[s].x, kPanels[s].y, white);
    const CCharaRecord* record = RecordOf(row, row.listPosition);
    Sprite(v, record ? LargeFacePicture(record->rosterIndex) : VersusPicture(VP_RANDOM_FACE), kPortraits[s].x,
           kPortraits[s].y, white);
    const ModePicture plate = record ? NamePlatePicture(record->rosterIndex) : VersusPicture(VP_RANDOM_PLATE);
    const float plateWidth = float(plate.rect.right - plate.rect.left);
    // A plate 200 wide in slot 1 starts at 965 - 200 = 765, so plates of different widths line up
    // at the right edge.
    Sprite(v, plate, flipX ? kPlates[s].x - plateWidth : kPlates[s].x, kPlates[s].y, white);
    Sprite(v, VersusPicture(VP_LEFT_BRACKET), kTeams[s].x, kTeams[s].y, white);
    Sprite(v, VersusPicture(uint8_t(VP_TEAM_DIGIT_0 + team)), kTeams[s].x + 20, kTeams[s].y - 15, white);
    Sprite(v, VersusPicture(VP_RIGHT_BRACKET), kTeams[s].x + 72, kTeams[s].y, white);
    if (row.state == NET_ROW_COMPUTER)
        Sprite(v, VersusPicture(VP_KIND_COMPUTER), kKinds[s].x - 10, kKinds[s].y + 5, white);
    // The extra zero byte ends a name that fills its whole field.
    char name[NET_NAME_SIZE + 1] = {};
    memcpy(name, row.name, NET_NAME_SIZE);
    const Point at = kNames[s];
    if (row.state != NET_ROW_COMPUTER) DrawModeText(at.x, at.y, v.scale, white, name);
    // Ready takes the place of the row label, as both use the same line. The rowCursor test also
    // keeps the index inside kRowTexts.
    if (row.ready)
        DrawModeText(at.x, at.y + 32, v.scale, YellowAt(v.alpha), TextReady);
    else if (edited && m->rowCursor < 4)
        DrawModeText(at.x, at.y + 32, v.scale, white, kRowTexts[m->rowCursor]);
}

// The edited slot's selected face in front, larger under its highlight ring; the faces of the
// entries beside it turn past while a spin runs.
void DrawWheel(const View& v, const CNetBattleMode* m, uint8_t e) {
    const NetPlayerRow& row = m->table.rows[e];
    // A ready player's choice is fixed, so the wheel disappears until the slot is no longer ready.
    if (row.state == NET_ROW_EMPTY || row.ready) return;
    auto face = [&](uint8_t position) {
        const CCharaRecord* r = RecordOf(row, position);
        return r ? SmallFacePicture(r->rosterIndex) : VersusPicture(VP_RANDOM_SMALL_FACE);
    };
    // The random entry adds one to the list, so n is at least 1 and the remainder below never
    // divides by zero.
    const uint32_t n = uint32_t(row.characterCount) + 1;
    // The turn is the part of one entry already passed, at 8 degrees per 17 ms. With 9 entries one
    // takes 40 degrees, so after 51 ms it is 3 * 8 / 40 = 0.6.
    const float turn = m->selectSpin ? float(m->screenTimer / 17) * 8.0f / (360.0f / float(n)) : 0.0f;
    // Spin 1 moves the faces left and spin 2 right, by up to one spacing of 140: a turn of 0.6
    // shifts them by 84 units.
    const float shift = (m->selectSpin == 1 ? -turn : m->selectSpin == 2 ? turn : 0.0f) * 140.0f;
    for (int k = -2; k <= 2; ++k) {
        // Adding 2 * n before the remainder keeps the sum from going below zero, even with n at 1.
        // With n = 9 and position 0, k = -2 gives (0 + 9 + 16) % 9 = 7, two entries back round the
        // end. Short lists repeat their faces.
        const uint8_t position = uint8_t((row.listPosition + n + uint32_t(k + 2 * int(n))) % n);
        const ModePicture p = face(position);
        // The middle face is enlarged only at rest. During a spin the five faces have the same
        // size, as none of them is settled in front.
        const float scale = k == 0 && !m->selectSpin ? 1.4f : 1.0f;
        const float w = float(p.rect.right - p.rect.left) * scale,
                    h = float(p.rect.bottom - p.rect.top) * scale;
        // Half the scaled size is subtracted, so faces of different sizes stay centred on their
        // places.
        const float x = 512 + float(k) * 140 + shift - w / 2, y = 384 - h / 2;
        DrawSpriteScaled(x * v.scale, y * v.scale, &p.rect, scale * v.scale, WhiteAt(v.alpha), 0, 0,
                         p.texture);
    }
    // The ring is drawn after the faces so that it lies over the middle one, and it is left out
    // while they move.
    if (!m->selectSpin) {
        const ModePicture& ring = VersusPicture(VP_WHEEL_RING);
        const float w = float(ring.rect.right - ring.rect.left) * 1.7f,
                    h = float(ring.rect.bottom - ring.rect.top) * 1.7f;
        DrawSpriteScaled((512 - w / 2) * v.scale, (384 - h / 2) * v.scale, &ring.rect, 1.7f * v.scale,
                         WhiteAt(v.alpha), 0, 0, ring.texture);
    }
}

void DrawSelectPage(const View& v, CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    const uint32_t white = WhiteAt(v.alpha);
    Sprite(v, VersusPicture(VP_FRAME), 30, 92, white);
    Sprite(v, VersusPicture(VP_HEADING), 30, 15, white);
    // The host can edit any slot through its menu cursor; a guest edits just its own.
    const uint8_t e = uint8_t(m->isHost ? m->menuCursor : m->ownSlot);
    for (uint8_t s = 0; s < NET_SLOTS; ++s)
        DrawSlot(v, m, s, s == e);
    // A slot number outside the table matches no panel above and must not index the rows here.
    if (e < NET_SLOTS) DrawWheel(v, m, e);
}

void DrawSettingsPage(const View& v, CNetBattleMode* m) {
    // A black layer darkens what is behind the page and fades with it: alpha 255 gives 128, about
    // half, and alpha 100 gives 50.
    FillScreenRect(nullptr, uint32_t(128u * v.alpha / 255u) << 24);
    Sprite(v, VersusPicture(VP_SETTINGS_HEADING), 30, 15, WhiteAt(v.alpha));
    NetLockHeld held(m->tableLock);
    const NetPlayerTable& t = m->table;
    // A zeroed temporary: fields not copied below stay 0, and nothing done to it reaches the
    // shared table.
    CVersusSetup s{};
    s.StageChoice = t.stagePosition;
    s.MusicChoice = t.musicPosition;
    s.StockRule = t.livesRule;
    s.StockCount = t.lives;
    s.ScatterOption = t.stageItems;
    s.TimeSetting = t.timeSetting;
    s.ComLevel = t.computerLevel;
    s.MpRegenIndex = t.magicLevel;
    s.BurstGainIndex = t.burstLevel;
    s.RuleA = t.ruleByte1;
    s.RuleB = t.ruleByte2;
    // Rows 11 (defaults) and 12 (start) are the host's alone.
    DrawBattleSettingsRows(s, m->isHost ? m->menuCursor : 1, m->isHost ? 13 : 11, v.alpha);
}
} // namespace

void DrawNetSelect(CNetBattleMode* m, uint8_t subState, float scale) {
    const View v{scale, m->screenAlpha};
    // Sub-states below 4 belong to the select page and the rest to the settings.
    if (subState < 4)
        DrawSelectPage(v, m);
    else
        DrawSettingsPage(v, m);
}

void DrawNetMenuBox(float sx, float sy, const ModePicture* const* labels, uint32_t rows, uint32_t cursorRow) {
    TexelRect screen;
    GetResolutionRect(&screen);
    const float middle = float(screen.bottom - screen.top) / 2;
    // The left edge moves with sx, so the box widens evenly to both sides of the middle. The
    // sprites are stretched by the same factor.
    const float left = float(screen.right - screen.left) / 2 - 88 * sx;
    // Kept as a float so that an odd number of rows centres too: three rows give 1.5.
    const float half = float(rows) / 2;
    const uint32_t white = 0xFFFFFFFFu;
    auto draw = [&](const ModePicture& p, float x, float y) {
        DrawSpriteScaledXY(x, y, &p.rect, sx, sy, white, 0, 0, 0, p.texture);
    };
    // The top edge sits 8 units above the first row. For three rows at sy 1 it starts at middle -
    // 42.5, the rows at -34.5, -11.5 and 11.5, and the bottom edge at 34.5.
    draw(BattlePicture(BP_WINDOW_TOP), left, middle - (8 + 23 * half) * sy);
    draw(BattlePicture(BP_WINDOW_BOTTOM), left, middle + 23 * half * sy);
    for (uint32_t row = 0; row < rows; ++row) {
        const float y = middle + (float(row) - half) * 23 * sy;
        draw(BattlePicture(BP_WINDOW_ROW), left, y);
        if (labels[row]) draw(*labels[row], left + 10 * sx, y);
        // A cursorRow at or past the row count simply leaves the mark out.
        if (row == cursorRow) draw(BattlePicture(BP_CURSOR), left + 4 * sx, y);
    }
}

void DrawNetQuestionBox(const NetQuestionBox& box) {
    if (!box.open) return;
    // Opening 300-450 ms, closing 450-600 ms after the answer.
    float sx = 1, sy = 1;
    // Until 300 ms the box has no height and double width. At 375 ms t is 0.5, giving 1.5 wide and
    // 0.5 high, and from 450 ms it rests at full size until answered.
    if (box.timer < 450 && !box.answered) {
        // The test before the subtraction keeps t at 0 for earlier times, where the difference
        // would fall below zero.
        const float t = float(box.timer > 300 ? box.timer - 300 : 0) / 150.0f;
        sx = 2 - t;
        sy = t;
    } else if (box.answered) {
        // Closing mirrors the opening: at 525 ms the box is 1.5 wide and 0.5 high. Capping t at 1
        // keeps the height from turning negative after 600 ms.
        const float t = float(box.timer > 450 ? box.timer - 450 : 0) / 150.0f;
        sx = 1 + (t < 1 ? t : 1);
        sy = 1 - (t < 1 ? t : 1);
    }
    const ModePicture* labels[3] = {&NetPicture(NP_QUESTION), &MenuLabelPicture(LABEL_YES),
                                    &MenuLabelPicture(LABEL_NO)};
    // The choice is used directly as a row number. Row 0 holds the question, so 1 marks yes and 2
    // marks no.
    DrawNetMenuBox(sx, sy, labels, 3, box.choice);
}
