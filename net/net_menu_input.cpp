// Input of the network scene's small menus: the direct-connection menu with its address digits,
// the saved-address list and the yes/no question box.
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/helpers/yes_no_box.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "modes/mode_services.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/text_entry_line.h"

namespace {
enum : uint32_t { ADDRESS_DIGITS = 12, LIST_COLUMN = 12, LIST_SIZE = 24 };
enum : uint8_t { KEY_ESCAPE = 1, KEY_LEFT = 203, KEY_RIGHT = 205 };

// The digit keys of the main row and of the keypad and the digit each gives.
struct DigitKey {
    uint8_t key;
    uint8_t digit;
};
const DigitKey kDigitKeys[] = {
    {2, 1},  {3, 2},  {4, 3},  {5, 4},  {6, 5},  {7, 6},  {8, 7},  {9, 8},  {10, 9}, {11, 0},
    {71, 7}, {72, 8}, {73, 9}, {75, 4}, {76, 5}, {77, 6}, {79, 1}, {80, 2}, {81, 3}, {82, 0},
};

void Sound(uint16_t id) {
    PlaySound(id, 0, 0, 1);
}

void AddSubState(CNetBattleMode* m, uint8_t n) {
    SetNetModeSubState(m, uint8_t(GetNetModeSubState(m) + n));
}

// The confirm overlay of Esc: while open it alone takes input; a yes adds 2 to the sub-state.
bool RunConfirmOverlay(CNetBattleMode* m) {
    if (!ModeShell.isConfirmOverlayOpen()) return false;
    if (ModeShell.updateConfirmOverlay() == -1) AddSubState(m, 2);
    return true;
}

enum : int { KEY_NONE = -1, ARROW_LEFT = 10, ARROW_RIGHT = 11 };

// The digit key (0-9) or arrow key down now, or KEY_NONE.
int DownAddressKey() {
    for (const DigitKey& k : kDigitKeys)
        if (IsKeyDown(k.key)) return k.digit;
    if (IsKeyDown(KEY_LEFT)) return ARROW_LEFT;
    if (IsKeyDown(KEY_RIGHT)) return ARROW_RIGHT;
    return KEY_NONE;
}

void MoveDigitCursor(CNetBattleMode* m, int step) {
    if (step < 0 && m->rowCursor > 0) m->rowCursor--;
    if (step > 0 && m->rowCursor < ADDRESS_DIGITS - 1) m->rowCursor++;
}

// Digit d into the hundreds, tens or units of the address byte under the digit cursor, when
// the byte stays below 256; the cursor moves on either way.
void TypeDigit(CNetBattleMode* m, int d) {
    if (m->rowCursor >= ADDRESS_DIGITS) m->rowCursor = 0;
    uint8_t& byte = m->joinAddress[m->rowCursor / 3];
    static const int kPlace[3] = {100, 10, 1};
    const int place = kPlace[m->rowCursor % 3];
    const int value = byte - (byte / place % 10) * place + d * place;
    if (value < 256) byte = uint8_t(value);
    if (m->rowCursor < ADDRESS_DIGITS - 1) {
        m->rowCursor++;
        Sound(NET_SOUND_CURSOR);
    }
}

// The keys act once per press: the latch holds until none of them is down.
void EditAddress(CNetBattleMode* m, ButtonMask pressed) {
    const int key = DownAddressKey();
    if (key == KEY_NONE) {
        m->keyLatch = 0;
    } else if (!m->keyLatch) {
        m->keyLatch = 1;
        if (key == ARROW_LEFT || key == ARROW_RIGHT)
            MoveDigitCursor(m, key == ARROW_LEFT ? -1 : 1);
        else
            TypeDigit(m, key);
    }
    if (pressed & BUTTON_LEFT) MoveDigitCursor(m, -1);
    if (pressed & BUTTON_RIGHT) MoveDigitCursor(m, 1);
}
} // namespace

void NetDirectMenuInput(CNetBattleMode* m) {
    if (RunConfirmOverlay(m)) return;
    // While the name is being typed the pad belongs to the text.
    if (TextEntryLine.GetLength() != 0) return;
    const ButtonMask pressed = GetPlayerInput(0)->pressed;
    const bool hosting = m->isHost != 0;
    uint32_t& item = m->menuCursor;
    bool moved = false;
    if (pressed & BUTTON_UP) {
        item = item == NET_ITEM_ROLE              ? NET_ITEM_START
               : item == NET_ITEM_NAME && hosting ? NET_ITEM_ROLE
                                                  : item - 1;
        moved = true;
    } else if (pressed & BUTTON_DOWN) {
        item = item >= NET_ITEM_START             ? NET_ITEM_ROLE
               : item == NET_ITEM_ROLE && hosting ? NET_ITEM_NAME
                                                  : item + 1;
        moved = true;
    }
    if (moved) {
        ModeShell.setChatEntryEnabled(item == NET_ITEM_NAME ? 1 : 0);
        Sound(NET_SOUND_CURSOR);
    }
    if (item == NET_ITEM_ROLE && (pressed & (BUTTON_LEFT | BUTTON_RIGHT))) {
        m->isHost = (pressed & BUTTON_LEFT) ? 1 : 0;
        Sound(NET_SOUND_CURSOR);
    }
    if ((pressed & BUTTON_0) && (item == NET_ITEM_ADDRESS_LIST || item == NET_ITEM_START)) {
        AddSubState(m, 1);
        Sound(NET_SOUND_DECIDE);
    } else if (pressed & (BUTTON_0 << 1)) {
        Sound(NET_SOUND_CANCEL);
        AddSubState(m, 2);
    } else if (!(pressed & BUTTON_0) && IsKeyPressed(KEY_ESCAPE)) {
        ModeShell.openConfirmOverlay();
    }
    if (item == NET_ITEM_ADDRESS) EditAddress(m, pressed);
}

void NetAddressListInput(CNetBattleMode* m) {
    if (RunConfirmOverlay(m)) return;
    const ButtonMask pressed = GetPlayerInput(0)->pressed;
    uint32_t& item = m->menuCursor;
    if (item >= LIST_SIZE) item = 0;
    const uint32_t before = item;
    const bool top = item % LIST_COLUMN == 0, bottom = item % LIST_COLUMN == LIST_COLUMN - 1;
    if ((pressed & BUTTON_UP) && !top) item--;
    if ((pressed & BUTTON_DOWN) && !bottom) item++;
    if ((pressed & BUTTON_LEFT) && item >= LIST_COLUMN) item -= LIST_COLUMN;
    if ((pressed & BUTTON_RIGHT) && item < LIST_COLUMN) item += LIST_COLUMN;
    if (item != before) Sound(NET_SOUND_CURSOR);
    if (pressed & BUTTON_0) {
        const uint8_t* saved = GetGameProfile()->ConnectList[item];
        for (int i = 0; i < 4; ++i)
            m->joinAddress[i] = saved[i];
        Sound(NET_SOUND_DECIDE);
        AddSubState(m, 1);
    } else if (pressed & (BUTTON_0 << 1)) {
        Sound(NET_SOUND_CANCEL);
        AddSubState(m, 1);
    } else if (IsKeyPressed(KEY_ESCAPE)) {
        ModeShell.openConfirmOverlay();
    }
}

void OpenNetQuestionBox(CNetBattleMode* m) {
    m->questionBox = NetQuestionBox{YES_NO_START, 0, YES_NO_YES, 1};
}

int32_t UpdateNetQuestionBox(CNetBattleMode* m) {
    NetQuestionBox& b = m->questionBox;
    if (!b.open) return 0;
    return UpdateYesNoBox(YesNoBox{&b.timer, &b.answered, &b.choice, &b.open}, GetPlayerInput(0)->pressed,
                          Sound);
}
