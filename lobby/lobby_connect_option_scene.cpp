/*
 * Runs the screen that sets up a room by address: Update reads one frame's pressed keys, moves the
 * row cursor, edits the address digits or the name, and then refreshes the layers that Draw shows.
 * While the recent-address list is open, Update and Draw hand the frame to it, and its result is
 * taken over once it reports closed. The address stays fixed-width text, four bytes to a group,
 * and the helpers at the top turn it into numbers only for comparing, showing and connecting.
 * Confirm either starts hosting and switches scene, or stores the peer and joins on a worker
 * thread.
 */
#include "lobby/lobby_connect_option_scene.h"

#include "engine/input/input.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_input.h"
#include "lobby/lobby_text_field.h"
#include "ui/ime_input.h"
#include "ui/lobby_frame_timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The name keeps at most 16 bytes (the field stays a byte below its width).
constexpr tag_KLDFIELDSETTINGS kNameField = {24.0f, 1, 0, 17};
constexpr uint32_t kNameBytes = 17;
// The own user's name in a direct-address room ends at 24 bytes.
constexpr size_t kRoomNameBytes = 24;

// The keys of the digits 0-9 on the main keyboard and on the keypad.
constexpr uint8_t kDigitKeys[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
// Indexed by digit value like the table above, so one v tests both keyboards; entry 7 is 0x47.
constexpr uint8_t kPadDigitKeys[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// The order must follow the OPTION_ROW values: BindLayers stores by this index and Draw picks
// rowMarks[row].
const char* const kRowMarks[OPTION_ROW_COUNT] = {"op_set02", "op_ip02", "op_list02", "op_pl02", "op_ok02"};

// Group g starts at byte 4 * g. Its three characters are copied and terminated here, so the byte
// after them doesn't matter. Leading zeros are harmless ("007" gives 7), and a group of end bytes
// gives 0.
int GroupValue(const char* address, int g) {
    char text[4];
    memcpy(text, address + 4 * g, 3);
    text[3] = 0;
    return atoi(text);
}

// The blinking alpha of the edited digit and the chosen list row.
float BlinkAlpha(float timer) {
    // The absolute cosine peaks every 0.6 * pi, about 1.9 units of the timer.
    const float a = std::clamp(std::fabs(std::cos(timer / 0.6f)), 0.0f, 1.0f);
    return float(uint32_t(a * 255.0f)) / 255.0f;
}

// A layer that was not found is null and is skipped.
void SetAlpha(CSceneObject* layer, float alpha) {
    if (layer) layer->block.base.colour = CkldVector4::Make(1.0f, 1.0f, 1.0f, alpha);
}
} // namespace

// The mask keeps each group to three digits at most, so the longest text is 15 characters and its
// end byte just fits in out.
void FormatLobbyAddress(const char* address, char out[16]) {
    snprintf(out, 16, "%d.%d.%d.%d", GroupValue(address, 0) & 0xFF, GroupValue(address, 1) & 0xFF,
             GroupValue(address, 2) & 0xFF, GroupValue(address, 3) & 0xFF);
}

uint32_t LobbyAddressValue(const char* address) {
    uint32_t value = 0;
    for (int g = 0; g < 4; g++)
        value |= uint32_t(GroupValue(address, g) & 0xFF) << (8 * g);
    return value;
}

int32_t FindRecentAddress(const char recent[24][16], const char* address) {
    char wanted[16], entry[16];
    FormatLobbyAddress(address, wanted);
    for (int32_t i = 0; i < kLobbyRecentAddresses; i++) {
        FormatLobbyAddress(recent[i], entry);
        if (strcmp(entry, wanted) == 0) return i;
    }
    return -1;
}

void RememberAddress(char recent[24][16], const char* address) {
    char copy[16];
    memcpy(copy, address, 16); // the address may be one of the entries
    int32_t i = FindRecentAddress(recent, copy);
    // A new address takes the last slot, so the shift below overwrites the oldest entry. One found
    // at index 3 moves only entries 0 to 2, over its old place.
    if (i < 0) i = kLobbyRecentAddresses - 1;
    memmove(recent[1], recent[0], size_t(i) * 16);
    memcpy(recent[0], copy, 16);
}

// Position 7 is group 2, character 1, so byte 9; the byte between groups is never written.
int TypeAddressDigit(char* address, int32_t p, int v) {
    // A group always holds three digits: an end byte reads as 0 (an address never shown yet).
    for (int d = 0; d < 3; d++)
        if (address[4 * (p / 3) + d] == 0) address[4 * (p / 3) + d] = '0';
    char* c = &address[4 * (p / 3) + p % 3];
    const char previous = *c;
    *c = char('0' + v);
    // The whole group is judged after the write: 2 typed over the first character of "199" would
    // make 299, so the 1 comes back.
    if (GroupValue(address, p / 3) <= 255) return 1;
    *c = previous;
    return 0;
}

CLobbyConnectOptionScene::CLobbyConnectOptionScene(const CLobbyConnectOptionScene& source)
    : CLobbySceneBase(source), row(source.row), host(source.host), digitPosition(source.digitPosition),
      blink(source.blink) {
    memcpy(address, source.address, sizeof address);
    // The layers are looked up again for this copy, not taken from the source; list stays null.
    BindLayers();
}

// Clears listOpen along with the pointer, so Update and Draw stop forwarding to a destroyed list.
// Init, Release and the destructor all call it, so list may already be null.
void CLobbyConnectOptionScene::ReleaseList() {
    DestroyObject(list);
    list = nullptr;
    listOpen = 0;
}

uint32_t CLobbyConnectOptionScene::Release() {
    ReleaseList();
    return CSceneResource::Release();
}

void CLobbyConnectOptionScene::BindLayers() {
    background = BindLayer("bg02");
    base = BindLayer("Base");
    addressGroup = BindLayer("ClientIP");
    band = BindLayer("kira");
    for (int32_t r = 0; r < OPTION_ROW_COUNT; r++)
        rowMarks[r] = BindLayer(kRowMarks[r]);
    hostMark = BindLayer("op_set_01");
    joinMark = BindLayer("op_set_02");
    BindAddressDigitLayers(this, glyphs, digits);
}

uint32_t CLobbyConnectOptionScene::Init(uintptr_t argument) {
    if (!LoadLobbyScene(kLobbySceneFiles[1])) return 0;
    BindLayers();
    // A repeated Init drops the earlier list before its pointer is replaced.
    ReleaseList();
    list = new CLobbyIpListScene(client, context);
    if (list) list->Init(0);
    return CSceneResource::Init(argument);
}

void CLobbyConnectOptionScene::Confirm() {
    CLobbyUser* own = context->ownUser;
    switch (row) {
    case OPTION_ROW_CONFIRM:
        if (own) {
            // A fixed 24 bytes are copied wherever the name ends, and the byte after them is set
            // to 0, so the name field needs at least 25 bytes.
            memset(own->detail.summary.name, 0, sizeof own->detail.summary.name);
            memcpy(own->detail.summary.name, context->displayName, kRoomNameBytes);
            own->detail.summary.name[kRoomNameBytes] = 0;
        }
        if (host) {
            // The scene changes only when hosting has started; otherwise this screen stays, with
            // the error over it.
            if (client->StartRoomHosting()) {
                client->sceneIndex = LOBBY_SCENE_ROOM;
                if (context->hooks.enterDirectRoomAsHost)
                    context->hooks.enterDirectRoomAsHost(client, own ? own->detail.summary.name : "");
            } else {
                client->ShowMessage(LOBBY_MSG_NETWORK_ERROR, this);
            }
        } else {
            RememberAddress(context->recentAddresses, address);
            // The peer is stored before the worker starts, so it is in place when JoinRoomHost
            // runs. The typed address has no port, so this side's own game port is used.
            context->peerAddress = LobbyAddressValue(address);
            context->peerPort = context->gamePort;
            if (context->hooks.markDirectRoom) context->hooks.markDirectRoom(client);
            client->ShowMessage(LOBBY_MSG_ROOM_CONNECT, this);
            if (!client->StartWorker([](CLobbyClient* c) { return c->JoinRoomHost(); }))
                client->ShowMessage(LOBBY_MSG_ROOM_CONNECT_ERROR, this);
        }
        PlayMenuSound(1);
        break;
    case OPTION_ROW_LIST:
        if (list) {
            listOpen = 1;
            // The previous visit's result is cleared, or Update would see the list as closed at
            // once.
            list->closed = list->chosen = 0;
            list->cursor = 0;
        }
        PlayMenuSound(1);
        break;
    default:
        break;
    }
}

void CLobbyConnectOptionScene::HandleInput(uint32_t pressed) {
    CImeInput* field = context->textField;
    // While the name field holds text, the keys belong to it: no row change, confirm or cancel.
    if (row == OPTION_ROW_NAME && field && field->GetTotalLength() != 0) return;
    if (pressed & LOBBY_UP) {
        row--;
        // Hosting needs no address, so both address rows are jumped: up from the name row (3)
        // gives 2, then 0. Down from row 0 gives 1, then 3.
        if (host && (row == OPTION_ROW_ADDRESS || row == OPTION_ROW_LIST)) row = OPTION_ROW_HOST;
        if (row < 0) row = OPTION_ROW_CONFIRM;
        PlayMenuSound(0);
    } else if (pressed & LOBBY_DOWN) {
        row++;
        if (host && (row == OPTION_ROW_ADDRESS || row == OPTION_ROW_LIST)) row = OPTION_ROW_NAME;
        if (row >= OPTION_ROW_COUNT) row = OPTION_ROW_HOST;
        PlayMenuSound(0);
    }
    if (pressed & (LOBBY_LEFT | LOBBY_RIGHT)) {
        const bool left = (pressed & LOBBY_LEFT) != 0;
        if (row == OPTION_ROW_HOST) {
            // Either direction flips the choice. It happens only on the host row, so the cursor is
            // not left on a row that hosting skips.
            host ^= 1;
        } else if (row == OPTION_ROW_ADDRESS) {
            if (left && digitPosition > 0) digitPosition--;
            if (!left && digitPosition < kLobbyAddressDigits - 1) digitPosition++;
        }
        if (row == OPTION_ROW_HOST || row == OPTION_ROW_ADDRESS) PlayMenuSound(0);
    }
    // Confirm acts on the row reached by this frame's move and wins over a cancel pressed with it.
    if (pressed & LOBBY_CONFIRM) {
        Confirm();
    } else if (pressed & LOBBY_CANCEL) {
        client->sceneIndex = LOBBY_SCENE_ENTRANCE;
        PlayMenuSound(2);
    }
}

void CLobbyConnectOptionScene::EditAddressDigits() {
    if (row != OPTION_ROW_ADDRESS) return;
    const int32_t p = digitPosition; // several digits in one frame all write here
    for (int v = 0; v < 10; v++) {
        if (!IsKeyPressed(kDigitKeys[v]) && !IsKeyPressed(kPadDigitKeys[v])) continue;
        TypeAddressDigit(address, p, v);
        // The cursor moves on even when the digit was refused, and stops at the last position.
        if (digitPosition < kLobbyAddressDigits - 1) digitPosition++;
    }
}

void CLobbyConnectOptionScene::EditPlayerName() {
    CImeInput* field = context->textField;
    if (!field) return;
    // Leaving the row closes the field without copying its text to displayName.
    if (row != OPTION_ROW_NAME) {
        if (field->active) CloseLobbyField(field);
        return;
    }
    OpenLobbyField(field, kNameField, nullptr);
    const CLobbyInput in = ReadLobbyInput();
    if (in.enterPressed) {
        // The first Enter loads the current name for editing; a later one stores the text once
        // LobbyFieldCommits agrees.
        if (field->GetTotalLength() == 0)
            field->SetText(context->displayName);
        else if (LobbyFieldCommits(field, in, false))
            field->TakeText(context->displayName, kNameBytes);
    }
    SettleLobbyFieldComposing(field, in);
}

void CLobbyConnectOptionScene::UpdateDigitLayers() {
    for (int g = 0; g < 4; g++)
        for (int d = 0; d < 3; d++) {
            char& c = address[4 * g + d];
            // Writes into the address itself, so an empty address becomes all '0' characters once
            // shown.
            if (c == 0) c = '0';
            // Layers are packed three to a group while the text uses four bytes: group 2,
            // character 1 is address[9] but digits[7].
            CSceneObject* digit = digits[3 * g + d];
            const int v = c >= '0' && c <= '9' ? c - '0' : 0;
            // The difference, added to the digit's own rectangle, gives the glyph's.
            if (digit && glyphs[v]) digit->block.base.rect = glyphs[v]->animated.rect - digit->animated.rect;
        }
    blink += LobbyFrameTimer.frameSeconds;
    for (int32_t p = 0; p < kLobbyAddressDigits; p++)
        SetAlpha(digits[p], p == digitPosition && row == OPTION_ROW_ADDRESS ? BlinkAlpha(blink) : 1.0f);
    SetAlpha(rowMarks[OPTION_ROW_LIST], row == OPTION_ROW_LIST ? BlinkAlpha(blink) : 1.0f);
}

uint32_t CLobbyConnectOptionScene::Update(uintptr_t argument) {
    if (listOpen && list) {
        if (!list->closed) return list->Update(argument);
        // On the frame the list closes, control falls through and this screen handles input again.
        // The address changes only if an entry was chosen.
        listOpen = 0;
        if (list->chosen && list->cursor >= 0 && list->cursor < kLobbyRecentAddresses)
            memcpy(address, context->recentAddresses[list->cursor], sizeof address);
    }
    if (client && context) {
        HandleInput(ReadLobbyInput().pressed);
        EditAddressDigits();
        EditPlayerName();
    }
    SetLayerLit(hostMark, host != 0);
    SetLayerLit(joinMark, host == 0);
    SetLayerLit(addressGroup, host == 0);
    UpdateDigitLayers();
    return CSceneResource::Update(argument);
}

uint32_t CLobbyConnectOptionScene::Draw(const CSpriteState* offset) {
    if (listOpen && list) return list->Draw(offset);
    for (CSceneObject* layer : {background, base, addressGroup})
        if (layer) layer->Draw(offset);
    DrawScrolled(band);
    // Only the current row's mark is drawn, so row must stay a valid index.
    for (CSceneObject* layer : {rowMarks[row], hostMark, joinMark})
        if (layer) layer->Draw(offset);
    if (!context) return 1;
    CImeInput* field = context->textField;
    const float s = DrawScale();
    // Text being edited replaces the stored name at the same spot; this call takes scaled
    // coordinates, DrawOutlined unscaled ones.
    if (row == OPTION_ROW_NAME && field && field->GetTotalLength() != 0)
        field->Draw(550 * s, 418 * s, 24, s, SceneColour());
    else
        DrawOutlined(550, 418, 24, context->displayName);
    return 1;
}
