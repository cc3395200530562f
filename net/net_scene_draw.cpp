// The network scene's draws: the backdrop and the road menu, the direct-connection menu and
// the saved-address list, the waiting room with its players, win counts and chat, and the
// failure texts.
#include "engine/game_profile.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/text_texture.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "modes/mode_texts.h"
#include "net/net_battle_draw.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/net_lock.h"
#include "net/net_pictures.h"
#include "net/net_scene.h"
#include "net/net_select.h"
#include "net/text_entry_line.h"

#include <cstring>

namespace {
// Draws the network scene for one frame by reading the mode object that the update functions
// change. DrawNetScene picks the page from the mode state and passes down a Layout, which pairs
// the layout scale with the page's fade alpha. The page functions give positions in unscaled
// layout units, and the scale is applied just before the sprite or text calls. The backdrop has an
// alpha of its own, so it can stay lit while one page fades out and the next fades in. The waiting
// room reads its shared player table under tableLock.
enum : uint32_t { BLINK_ON_MS = 254, LIST_ENTRIES = 24, LIST_COLUMN = 12 };
// These hold colour without alpha: Outlined puts the page alpha into the top byte, so an outline
// fades together with its text.
const uint32_t kNameOutline = 0x282828, kRoomOutline = 0x3C3C64;

// "连接失败、主机可能没有在待机状态", "连接失败、主机已经为最大人数",
// "连接失败、游戏版本不正确、请升级为最新版本"
const char TextNotWaiting[] = "\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC\xA1\xA2\xD6\xF7\xBB\xFA\xBF\xC9\xC4\xDC\xC3\xBB"
                              "\xD3\xD0\xD4\xDA\xB4\xFD\xBB\xFA\xD7\xB4\xCC\xAC";
const char TextFull[] = "\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC\xA1\xA2\xD6\xF7\xBB\xFA\xD2\xD1\xBE\xAD\xCE\xAA\xD7\xEE"
                        "\xB4\xF3\xC8\xCB\xCA\xFD";
const char TextVersion[] = "\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC\xA1\xA2\xD3\xCE\xCF\xB7\xB0\xE6\xB1\xBE\xB2\xBB\xD5"
                           "\xFD\xC8\xB7\xA1\xA2\xC7\xEB\xC9\xFD\xBC\xB6\xCE\xAA\xD7\xEE\xD0\xC2\xB0\xE6\xB1\xBE";

// Passed by reference through the page functions, so that scale and fade stay the same for
// everything on one page.
struct Layout {
    float scale;
    uint8_t alpha;
};

// White marks the chosen entry and grey the rest, both at the page alpha, so the choice stays
// visible during a fade.
uint32_t Lit(const Layout& l, bool on) {
    return on ? WhiteAt(l.alpha) : GreyAt(l.alpha);
}

// The scale goes to the position and the sprite size alike. At scale 0.5 a picture placed at 328,
// 320 lands at 164, 160 and is half as large.
void Picture(const Layout& l, const ModePicture& p, float x, float y, uint32_t colour) {
    DrawSpriteScaled(x * l.scale, y * l.scale, &p.rect, l.scale, colour, 0, 0, p.texture);
}

void Picture(const Layout& l, uint8_t id, float x, float y, uint32_t colour) {
    Picture(l, NetPicture(id), x, y, colour);
}

// The glyph size and the outline offset are scaled like the position, so an outline keeps its
// proportion to the text. A missing text texture and a null or empty string draw nothing.
void Outlined(const Layout& l, float x, float y, uint32_t outline, float size, float offset, const char* text) {
    CTextTexture* t = GetTextTexture();
    if (!t || !text || !text[0]) return;
    // With alpha 0x80 the outline 0x282828 becomes 0x80282828.
    t->DrawStringOutlined(x * l.scale, y * l.scale, WhiteAt(l.alpha), uint32_t(l.alpha) << 24 | outline,
                          size * l.scale, offset * l.scale, 0, text);
}

// A number of two digits (large), the tens first.
void TwoLargeDigits(const Layout& l, float x, float y, uint32_t value, uint32_t colour) {
    // There is room for two places, so a count of 107 shows as 07. The remainder also keeps the
    // tens digit within 0 to 9 for the picture lookup.
    value %= 100;
    Picture(l, NetLargeDigitPicture(uint8_t(value / 10)), x, y, colour);
    Picture(l, NetLargeDigitPicture(uint8_t(value % 10)), x + 32, y, colour);
}

// Cursor values 0 and 1 must match NetBattleUpdateCreateLobby, which opens the direct connection
// for 0 and the lobby for 1.
void DrawRoadMenu(CNetBattleMode* m, const Layout& l) {
    Picture(l, NP_ROAD_DIRECT, 328, 320, Lit(l, m->menuCursor == 0));
    Picture(l, NP_ROAD_LOBBY, 328, 392, Lit(l, m->menuCursor == 1));
}

void DrawDirectMenu(CNetBattleMode* m, const Layout& l) {
    const uint32_t item = m->menuCursor;
    // NetBattleUpdateConnect runs screenTimer up to 510 ms and back to 0, so the marks are hidden
    // for the first half of the period and shown for the second.
    const bool hosting = m->isHost != 0, blink = m->screenTimer > BLINK_ON_MS;
    Picture(l, NP_CONNECT_TITLE, 30, 15, WhiteAt(l.alpha));
    Picture(l, NP_ITEM_ROLE, 144, 160, Lit(l, item == NET_ITEM_ROLE));
    // The list button belongs to the address row, so the row's label stays lit while the cursor is
    // on the list.
    Picture(l, NP_ITEM_ADDRESS, 144, 280, Lit(l, item == NET_ITEM_ADDRESS || item == NET_ITEM_ADDRESS_LIST));
    Picture(l, NP_ITEM_LIST, 568, 312, Lit(l, item == NET_ITEM_ADDRESS_LIST));
    Picture(l, NP_ITEM_NAME, 92, 400, Lit(l, item == NET_ITEM_NAME));
    Picture(l, NP_ITEM_START, 184, 680, Lit(l, item == NET_ITEM_START));
    Picture(l, NP_HOST, 520, 160, Lit(l, hosting));
    Picture(l, NP_JOIN, 680, 160, Lit(l, !hosting));
    // The address is lit when joining and grey when hosting, because StartSession reads it just
    // for a join.
    DrawIpAddress(552, 256, m->joinAddress, l.scale, Lit(l, !hosting), false);
    if (item == NET_ITEM_ADDRESS && blink) {
        const uint32_t p = m->rowCursor;
        // rowCursor counts the twelve digits from the left: p / 3 is the address byte and p % 3
        // the place in it. Digit 7 gives 548 + 2 * 96 + 1 * 24 = 764. The 96 and 24 must agree
        // with the small spacing in DrawIpAddress, or the cursor drifts off the digits.
        Picture(l, NP_DIGIT_CURSOR, 548.0f + 96.0f * float(p / 3) + 24.0f * float(p % 3), 296, 0xFFFFFFFFu);
    }
    if (item == NET_ITEM_ADDRESS_LIST && blink) Picture(l, NP_LIST_MARK, 848, 312, WhiteAt(l.alpha));
    // Text still being composed counts as typed, so the saved profile name gives way as soon as a
    // composition begins.
    const bool lineEmpty = TextEntryLine.GetLength() == 0 && TextEntryLine.GetCompositionLength() == 0;
    if (lineEmpty)
        Outlined(l, 592, 400, kNameOutline, 1.5f, 1.6f, GetGameProfile()->PlayerName);
    else
        DrawTextEntryLine(592 * l.scale, 400 * l.scale, 1.5f * l.scale, WhiteAt(l.alpha));
    Picture(l, NP_NAME_LINE, 568, 432, WhiteAt(l.alpha));
    if (item == NET_ITEM_NAME && blink) {
        Picture(l, NP_LIST_MARK, 332, 400, WhiteAt(l.alpha));
        // The bar stands just left of the saved name and is drawn here for the empty line, when
        // DrawTextEntryLine is not called.
        if (lineEmpty) Outlined(l, 584, 400, kNameOutline, 1.5f, 1.6f, "|");
    }
}

void DrawAddressList(CNetBattleMode* m, const Layout& l) {
    Picture(l, NP_LIST_TITLE, 30, 15, WhiteAt(l.alpha));
    const CGameProfile* p = GetGameProfile();
    for (uint32_t i = 0; i < LIST_ENTRIES; ++i) {
        // Entries 0 to 11 fill the left column and 12 to 23 the right. Entry 13 goes to x 536, y
        // 120 + 48 * 1 = 168.
        const float x = i < LIST_COLUMN ? 78.0f : 536.0f, y = 120.0f + 48.0f * float(i % LIST_COLUMN);
        const uint32_t colour = Lit(l, m->menuCursor == i);
        // The entry number counts from 00, with the ones 24 units right of the tens, so entry 13
        // shows 1 at x and 3 at x + 24.
        Picture(l, NetSmallDigitPicture(uint8_t(i % 10)), x + 24, y, colour);
        Picture(l, NetSmallDigitPicture(uint8_t(i / 10)), x, y, colour);
        DrawIpAddress(x + 64, y, p->ConnectList[i], l.scale, colour, false);
    }
}

// Called from DrawWaitingRoom with tableLock taken. The typing line is drawn before the text
// texture is checked, so it does not depend on that check.
void DrawChat(CNetBattleMode* m, const Layout& l) {
    if (GetGameProfile()->ChatEntryEnabled) DrawTextEntryLine(44 * l.scale, 294 * l.scale, 1.0f, WhiteAt(l.alpha));
    CTextTexture* t = GetTextTexture();
    if (!t) return;
    // The count is capped before it bounds the index into chatHistory.
    const uint32_t n = m->chatCount < NET_CHAT_LINES ? uint32_t(m->chatCount) : uint32_t(NET_CHAT_LINES);
    for (uint32_t i = 0; i < n; ++i) {
        const NetChatLine& line = m->chatHistory[i];
        // The history is laid out upwards: with three lines, entry 0 is lowest at 402, entry 1 at
        // 381 and entry 2 on top at 360.
        const float y = 360.0f + float(n - i - 1) * 21.0f;
        // A name may fill its field with no ending zero. The buffer is one byte longer and zeroed,
        // so the copy ends properly in either case.
        char name[NET_NAME_SIZE + 1] = {};
        memcpy(name, line.name, NET_NAME_SIZE);
        Outlined(l, 44, y, kRoomOutline, 1.0f, 1.0f, name);
        DrawSpriteScaled(228 * l.scale, y * l.scale, &NetPicture(NP_COLON).rect, 0.7f * l.scale, WhiteAt(l.alpha),
                         0, 0, NET_MENU_TEXTURE);
        char text[sizeof line.text + 1] = {};
        memcpy(text, line.text, sizeof line.text);
        // The name and colon are already drawn, so a line without text still shows who it came
        // from.
        if (!text[0]) continue;
        // A text not yet in the cache is rendered and then looked up again, since DrawString
        // relies on the cached picture. If either step fails the whole cache is emptied, and the
        // lines after this one are rendered anew.
        if (!t->FindString(text) && (!t->RenderString(text) || !t->FindString(text))) {
            t->ClearCache(); // the line shows on a later frame
            continue;
        }
        t->DrawString(250 * l.scale, y * l.scale, WhiteAt(l.alpha), l.scale, 0, text);
    }
}

void DrawWaitingRoom(CNetBattleMode* m, const Layout& l) {
    Picture(l, NP_ROOM_TITLE, 30, 15, WhiteAt(l.alpha));
    static const float kFrames[3][4] = {{52, 132, 920, 112}, {52, 300, 920, 4}, {52, 364, 920, 328}};
    for (const auto& f : kFrames)
        ModeShell.drawWindowFrame(f[0], f[1], f[2], f[3], l.scale, l.alpha);
    Picture(l, NP_ROOM_LABEL, 552, 16, WhiteAt(l.alpha));
    // Held until the function returns, DrawChat included, so a player joining or leaving cannot
    // change the table between the start label and the rows.
    NetLockHeld held(m->tableLock);
    // The label lights under the same conditions that let HostRoomKeys accept the confirm button:
    // two players or more, and the cursor on 1.
    if (m->isHost) Picture(l, NP_ROOM_START, 432, 716, Lit(l, m->table.playerCount >= 2 && m->menuCursor == 1));
    for (uint8_t s = 0; s < NET_SLOTS; ++s) {
        const NetPlayerRow& row = m->table.rows[s];
        // Other rows leave a gap, since the height comes from the slot number and not from a
        // running count: slot 2 stays at 188 even when slot 1 is empty.
        if (row.state != NET_ROW_OWN && row.state != NET_ROW_REMOTE) continue;
        const float y = 124.0f + 32.0f * float(s);
        Picture(l, NetLargeDigitPicture(uint8_t(s + 1)), 40, y, WhiteAt(l.alpha));
        Picture(l, NP_SLOT_MARK, 72, y, WhiteAt(l.alpha));
        char name[NET_NAME_SIZE + 1] = {};
        memcpy(name, row.name, NET_NAME_SIZE);
        Outlined(l, 120, y, kRoomOutline, 1.45f, 1.5f, name);
        DrawIpAddress(504, y, row.address, l.scale, WhiteAt(l.alpha), true);
    }
    // Slots 0 and 1 are stacked in the left pair and 2 and 3 in the right. The counts show for
    // unoccupied slots too.
    static const float kWins[NET_SLOTS][2] = {{688, 16}, {688, 56}, {856, 16}, {856, 56}};
    for (uint8_t s = 0; s < NET_SLOTS; ++s) {
        const float x = kWins[s][0], y = kWins[s][1];
        Picture(l, NetLargeDigitPicture(uint8_t(s + 1)), x, y, WhiteAt(l.alpha));
        Picture(l, NP_SLOT_MARK, x + 32, y, WhiteAt(l.alpha));
        Picture(l, NP_COLON, x + 56, y, WhiteAt(l.alpha));
        TwoLargeDigits(l, x + 80, y, m->winCounts[s], WhiteAt(l.alpha));
    }
    DrawChat(m, l);
}

// Other sub-states give null, which DrawNetScene hands on to DrawCentredMessage unchanged.
const char* FailureText(uint8_t subState) {
    switch (subState) {
    case NET_FAILURE_NOT_WAITING:
        return TextNotWaiting;
    case NET_FAILURE_FULL:
        return TextFull;
    case NET_FAILURE_VERSION:
        return TextVersion;
    default:
        return nullptr;
    }
}
} // namespace

void DrawIpAddress(float x, float y, const uint8_t bytes[4], float scale, uint32_t colour, bool large) {
    // The alpha here has no effect: Picture takes just the scale from the layout, and the caller's
    // colour already carries the fade.
    const Layout l{scale, 255};
    // A field is four steps wide, three digits and a dot, so the dot sits three steps in: 72 of 96
    // when small, 96 of 128 when large.
    const float field = large ? 128.0f : 96.0f, step = large ? 32.0f : 24.0f, dot = large ? 96.0f : 72.0f;
    for (int k = 0; k < 4; ++k) {
        const float left = x + field * float(k);
        uint32_t value = bytes[k];
        // Right-aligned in three places from the ones leftwards; a 0 shows one digit.
        float at = left + 2 * step;
        // The body runs before the test so that a byte of 0 still draws a digit. Small digits of
        // 192 go 2 at left + 48, 9 at left + 24 and 1 at left, while 7 takes just left + 48.
        do {
            const uint8_t d = uint8_t(value % 10);
            Picture(l, large ? NetLargeDigitPicture(d) : NetSmallDigitPicture(d), at, y, colour);
            value /= 10;
            at -= step;
        } while (value != 0);
        if (k < 3) Picture(l, large ? NP_LARGE_DOT : NP_SMALL_DOT, left + dot, y, colour);
    }
}

void DrawNetScene(CNetBattleMode* m) {
    const uint8_t state = GetNetModeState(m);
    const uint8_t sub = GetNetModeSubState(m);
    const Layout l{ModeLayoutScale(), m->screenAlpha};
    Set2DMode();
    switch (state) {
    case NET_STATE_ROAD_MENU:
        DrawMenuBackdrop(m->backdropAlpha);
        // 2D mode is set again because the sprites that follow need it, whatever render state the
        // backdrop draw left.
        Set2DMode();
        DrawRoadMenu(m, l);
        break;
    case NET_STATE_CONNECT:
        DrawMenuBackdrop(m->backdropAlpha);
        Set2DMode();
        // Sub-states 0 to 3 are the direct menu's fades and input, and 4 to 7 the same steps for
        // the address list, as NetBattleUpdateConnect numbers them.
        if (sub < 4)
            DrawDirectMenu(m, l);
        else
            DrawAddressList(m, l);
        break;
    case NET_STATE_WAITING_ROOM:
        DrawMenuBackdrop(m->backdropAlpha);
        Set2DMode();
        DrawWaitingRoom(m, l);
        break;
    case NET_STATE_SELECT:
        DrawMenuBackdrop(m->backdropAlpha);
        Set2DMode();
        DrawNetSelect(m, sub, l.scale);
        break;
    case NET_STATE_INTRO:
    case NET_STATE_BATTLE:
    case NET_STATE_AFTER_BATTLE:
        NetBattleDrawBattle(m);
        break;
    case NET_STATE_FAILURE:
        // The message is drawn at full alpha and without a backdrop, so it does not depend on the
        // page fade that ended before it.
        DrawCentredMessage(512, 384, l.scale, 255, FailureText(sub));
        break;
    default:
        break;
    }
    // Drawn last so that it lies over whichever page is showing.
    if (m->questionBox.open) {
        Set2DMode();
        DrawNetQuestionBox(m->questionBox);
    }
}
