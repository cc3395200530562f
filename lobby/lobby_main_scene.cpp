/*
 * Runs the three panels of the main lobby over lists the client keeps. Update reads the input
 * once, hands it to HandleInput and then to UpdateChatInput, and drifts the help strip. Confirm
 * sends a request and shows a waiting message; the answer arrives at the client, while message box
 * choices come back through OnNotify. The cursors and first rows are plain indexes into lists that
 * the receive thread changes, so they are checked against the current count before a room or user
 * is read.
 */
#include "lobby/lobby_main_scene.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_input.h"
#include "lobby/lobby_text_field.h"
#include "ui/font_texture.h"
#include "ui/ime_input.h"
#include "ui/lobby_frame_timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr tag_KLDFIELDSETTINGS kChatField = {20.0f, 2, 1, 40};
constexpr uint32_t kTextSize = 14;
constexpr int32_t kChatRows = 24;
constexpr float kHelpSpeed = 80.0f; // layout units a second
// At 80 units a second the strip covers this distance in 15 seconds.
constexpr float kHelpWrap = -1200.0f;

// Moves a list's cursor by one row, scrolling the list to keep it in view.
void MoveListCursor(int32_t* cursor, int32_t* first, uint32_t count, int32_t step) {
    // The window moves only when the cursor leaves it: with first at 0, stepping from row 30 to 31
    // makes first 1. At either end of the list the step is ignored and nothing wraps.
    if (step < 0) {
        if (*cursor <= 0) return;
        --*cursor;
        if (*cursor < *first) --*first;
    } else {
        // Compared in 64 bits, so neither the signed cursor nor the unsigned count wraps; a count
        // of 0 refuses the step.
        if (int64_t(*cursor) + 1 >= int64_t(count)) return;
        ++*cursor;
        if (*cursor >= *first + kLobbyListRows) ++*first;
    }
}

template <class T> uint32_t ListCount(const CList<T>* list) {
    // A null list counts as empty, so callers need no test of their own.
    return list ? list->count : 0;
}

// The entry at index, or null when the index lies outside the list.
template <class T> T ListEntry(const CList<T>* list, int32_t index) {
    // Removing entries can leave a cursor past the end; the caller then gets null and sends
    // nothing.
    return list && index >= 0 && uint32_t(index) < list->count ? list->items[index] : nullptr;
}
} // namespace

float LobbyScrollBarOffset(int32_t n, int32_t v, float track) {
    // With 51 rooms n is 51 - 31 = 20, and five rows down gives 542 / 20 * 5 = 135.5. max(n, 1)
    // avoids dividing by zero, and min(n, v) holds the bar at the end when the list has shrunk
    // below the scrolled position.
    const float at = track / float(std::max(n, 1)) * float(std::min(n, v));
    return std::clamp(at, 0.0f, track);
}

CLobbyMainScene::CLobbyMainScene(const CLobbyMainScene& source)
    : CLobbySceneBase(source), tab(source.tab), firstRoomRow(source.firstRoomRow), chatView(source.chatView),
      firstUserRow(source.firstUserRow), roomCursor(source.roomCursor), userCursor(source.userCursor),
      helpX(source.helpX) {
    BindLayers();
}

void CLobbyMainScene::BindLayers() {
    background = BindLayer("bg02");
    base = BindLayer("Base");
    chatFrame = BindLayer("chat");
    mowa = BindLayer("mowa");
    band = BindLayer("kira");
    lockMark = BindLayer("chat_loc");
    statusMark = BindLayer("chat_in");
    help = BindLayer("help_lobby");
    // Both name tables follow the order of the tab values, so one index picks a panel's mark and
    // its bar.
    static const char* const marks[LOBBY_TAB_COUNT] = {"Select1", "Select2", "Select3"};
    static const char* const barNames[LOBBY_TAB_COUNT] = {"chat_bar", "chat_bar2", "chat_bar3"};
    for (int32_t t = 0; t < LOBBY_TAB_COUNT; t++) {
        tabMarks[t] = BindLayer(marks[t]);
        bars[t] = BindLayer(barNames[t]);
    }
}

uint32_t CLobbyMainScene::Init(uintptr_t argument) {
    // Layers are looked up by name in the loaded scene, so the load comes before the binding.
    if (!LoadLobbyScene(kLobbySceneFiles[3])) return 0;
    BindLayers();
    return CSceneResource::Init(argument);
}

// The chat has no cursor: there the step moves the first line shown, which stops at 0 and at the
// last line.
void CLobbyMainScene::MoveInPanel(int32_t step) {
    if (tab == LOBBY_TAB_ROOMS) {
        MoveListCursor(&roomCursor, &firstRoomRow, ListCount(context->rooms), step);
    } else if (tab == LOBBY_TAB_USERS) {
        MoveListCursor(&userCursor, &firstUserRow, ListCount(context->users), step);
    } else if (step < 0) {
        if (chatView > 0) --chatView;
    } else if (int64_t(chatView) + 1 < int64_t(client->lobbyChat.count)) {
        ++chatView;
    }
}

void CLobbyMainScene::Confirm() {
    if (tab == LOBBY_TAB_USERS) {
        if (CLobbyUser* user = ListEntry(context->users, userCursor)) {
            const uint32_t id = user->detail.summary.id;
            client->ShowMessage(kLobbyMsgUserDetailsWait, this);
            client->SendFrame(kLobbyKindUserDetails, &id, 4);
        }
    } else if (tab == LOBBY_TAB_ROOMS) {
        if (CLobbyRoom* room = ListEntry(context->rooms, roomCursor)) {
            const uint32_t id = room->data.id;
            // The player inside a room with a password is not asked for it again.
            const bool inside =
                context->ownRoom && context->ownRoom->data.id == id && client->sceneIndex == LOBBY_SCENE_ROOM;
            // The inside test needs sceneIndex too, because ownRoom still holds the last room's
            // record once the player is back in the main lobby.
            if (room->data.hasPassword != 0 && !inside) {
                client->ShowMessage(kLobbyMsgRoomPassword, this);
                // No frame is sent until a password is given, so the message's record carries the
                // room's id in the meantime.
                context->messageBox.records[kLobbyMsgRoomPassword].choice = int32_t(id);
            } else {
                client->ShowMessage(kLobbyMsgRoomDetailsWait, this);
                client->SendFrame(kLobbyKindRoomRecord, &id, 4);
            }
        }
    }
    if (tab != LOBBY_TAB_CHAT) PlayMenuSound(1);
}

void CLobbyMainScene::HandleInput(const CLobbyInput& in) {
    CImeInput* field = context->textField;
    // Text in the chat field holds the panel: no move, confirm or menu until it is sent or erased.
    if (tab == LOBBY_TAB_CHAT && field && field->GetTotalLength() != 0) return;
    if (in.pressed & (LOBBY_UP | LOBBY_DOWN)) {
        MoveInPanel((in.pressed & LOBBY_UP) ? -1 : 1);
        PlayMenuSound(0);
    }
    // This is no else branch: with up or down pressed in the same frame, the row moves in the old
    // panel first. The return then keeps confirm from acting on the new panel.
    if (in.pressed & (LOBBY_LEFT | LOBBY_RIGHT)) {
        tab = (in.pressed & LOBBY_LEFT) ? (tab + LOBBY_TAB_COUNT - 1) % LOBBY_TAB_COUNT
                                        : (tab + 1) % LOBBY_TAB_COUNT;
        // Only opening is done here; UpdateChatInput closes the field once another tab is current.
        if (tab == LOBBY_TAB_CHAT) OpenLobbyField(field, kChatField, nullptr);
        PlayMenuSound(0);
        return;
    }
    if (in.pressed & LOBBY_CONFIRM) {
        Confirm();
    } else if (in.pressed & LOBBY_MENU) {
        // Not while the room scene runs this input under its lobby overlay.
        if (client->sceneIndex == LOBBY_SCENE_MAIN) {
            client->ShowMessage(kLobbyMsgLobbyMenu, this);
            PlayMenuSound(1);
        }
    }
}

void CLobbyMainScene::UpdateChatInput(const CLobbyInput& in) {
    CImeInput* field = context->textField;
    if (!field) return;
    if (tab != LOBBY_TAB_CHAT) {
        if (LobbyFieldActive(field)) CloseLobbyField(field);
        return;
    }
    // HandleInput opens the field on entering the tab; this covers a field that became inactive
    // while the tab stayed the same.
    if (!LobbyFieldActive(field)) OpenLobbyField(field, kChatField, nullptr);
    if (LobbyFieldCommits(field, in, true) && field->GetTotalLength() != 0) {
        // The server sends the line back to everyone, this player too: it reaches the log then.
        tag_KLDCHATLINE line{};
        field->TakeText(line.text, sizeof line.text);
        // The line starts zeroed and at most size - 1 bytes are copied, so the name stays
        // terminated even when the source fills its array. Without an own user it goes out empty.
        if (context->ownUser)
            memcpy(line.name, context->ownUser->detail.summary.name,
                   strnlen(context->ownUser->detail.summary.name, sizeof line.name - 1));
        client->SendFrame(kLobbyKindLobbyChat, &line, sizeof line);
    }
    SettleLobbyFieldComposing(field, in);
}

uint32_t CLobbyMainScene::Update(uintptr_t argument) {
    if (client && context) {
        const CLobbyInput in = ReadLobbyInput();
        HandleInput(in);
        UpdateChatInput(in);
    }
    // The drift follows time rather than frames: a frame of 1/60 second moves the strip about 1.33
    // units. It goes on even without a client or context.
    helpX -= kHelpSpeed * LobbyFrameTimer.frameSeconds;
    if (helpX < kHelpWrap) helpX = 0.0f;
    if (help) help->block.base.position = CkldVector3::Make(helpX, 0.0f, 0.0f);
    return CSceneResource::Update(argument);
}

uint32_t CLobbyMainScene::AppendChatLine(const tag_KLDCHATLINE* line) {
    // The :: picks the free function, which this method's name would otherwise hide. Passing
    // chatView lets it move the view along with the log.
    if (client && line) ::AppendChatLine(&client->lobbyChat, *line, &chatView);
    return 1;
}

// Leaving takes two answers: 1 in the lobby menu only opens the network end question, and a
// nonzero answer to that one sets the leave flag. Answer 0 in the menu opens room creation.
uint32_t CLobbyMainScene::OnNotify(uint32_t code, void* value) {
    if (!value || !client) return 1;
    const int32_t answer = *static_cast<const int32_t*>(value);
    if (code == kLobbyMsgLobbyMenu && answer == 0) {
        if (context->hooks.openRoomCreate) context->hooks.openRoomCreate(client, 0, 0);
    } else if (code == kLobbyMsgLobbyMenu && answer == 1) {
        client->ShowMessage(kLobbyMsgNetworkEnd, this);
    } else if (code == kLobbyMsgNetworkEnd && answer != 0) {
        client->leave = 1;
    }
    return 1;
}

uint32_t CLobbyMainScene::Draw(const CSpriteState* offset) {
    for (CSceneObject* layer : {background, help, base})
        if (layer) layer->Draw(offset);
    DrawScrolled(band);
    return DrawLists(offset);
}

// Draws one shared layer at a given place, so a mark needs no object per row. The position is in
// layout units.
void CLobbyMainScene::DrawMark(CSceneObject* layer, float x, float y) const {
    if (!layer) return;
    CSpriteState at{};
    at.position.x = x;
    at.position.y = y;
    layer->Draw(&at);
}

// Takes positions already multiplied by the draw scale, unlike DrawMark. The caller must have
// checked that the context has a font.
void CLobbyMainScene::DrawText14(float x, float y, uint32_t colour, const char* text) const {
    context->font->DrawText(x, y, 0.0f, x, colour, kTextSize, DrawScale(), text, 17, nullptr, nullptr);
}

uint32_t CLobbyMainScene::DrawLists(const CSpriteState* offset) {
    // The offset is in layout units, so it is added before scaling: at scale 2 with no offset, the
    // room names start at (0 + 48) * 2 = 96.
    const float ox = offset ? offset->position.x : 0.0f, oy = offset ? offset->position.y : 0.0f;
    if (tab >= 0 && tab < LOBBY_TAB_COUNT && tabMarks[tab]) tabMarks[tab]->Draw(offset);
    if (chatFrame) chatFrame->Draw(offset);
    if (!context || !client) return 1;
    const float s = DrawScale();
    const uint32_t bright = SceneColour(), dim = DimLobbyColour(bright);
    CFontTexture* font = context->font;
    const uint32_t rooms = ListCount(context->rooms), users = ListCount(context->users);
    // Bounded by the current count, so a list that shrank since the last scroll shows fewer rows
    // or none. Rows are 20 units apart: with the first row at 5, room 7 has r = 2 and lies at 112
    // + 40 = 152.
    for (int32_t i = std::max(firstRoomRow, 0); i < std::min(int32_t(rooms), firstRoomRow + kLobbyListRows);
         i++) {
        const CLobbyRoom* room = context->rooms->items[i];
        if (!room) continue;
        const float r = float(i - firstRoomRow);
        if (font)
            DrawText14((ox + 48) * s, (oy + 112 + 20 * r) * s,
                       i == roomCursor && tab == LOBBY_TAB_ROOMS ? bright : dim, room->data.name);
        if (room->data.hasPassword != 0) DrawMark(lockMark, ox + 32, oy + 110 + 20 * r);
    }
    CImeInput* field = context->textField;
    CLobbySceneBase* create = context->popups[LOBBY_POPUP_ROOM_CREATE];
    const CLobbyMessageBox& box = context->messageBox;
    // The context has one text field for all its users, so it isn't drawn in the chat's place
    // while room creation is open or the password question is unanswered.
    const bool askingPassword = box.number == kLobbyMsgRoomPassword && !box.records[box.number].done;
    if (field && !(create && create->IsOpen()) && !askingPassword)
        field->DrawInWidth((ox + 388) * s, (oy + 688) * s, kTextSize, s, 678 * s, bright);
    DrawChatRows(client->lobbyChat, chatView, ox + 296, oy + 112, kChatRows);
    for (int32_t i = std::max(firstUserRow, 0); i < std::min(int32_t(users), firstUserRow + kLobbyListRows);
         i++) {
        const CLobbyUser* user = context->users->items[i];
        if (!user) continue;
        const float r = float(i - firstUserRow);
        // A name and rating too long for the buffer are cut by snprintf, which still terminates
        // the text.
        char text[64];
        snprintf(text, sizeof text, "%s(%d)", user->detail.summary.name, int(user->detail.summary.rating));
        if (font) DrawText14((ox + 828) * s, (oy + 112 + 20 * r) * s, i == userCursor ? bright : dim, text);
        if (user->detail.summary.status != 0) DrawMark(statusMark, ox + 814, oy + 112 + 20 * r);
    }
    // For the lists n counts the rows beyond the 31 shown, but for the chat it is the count less
    // one, since MoveInPanel lets the view go down until the last line is the first shown.
    const struct {
        int32_t n, v;
        float track;
    } panels[LOBBY_TAB_COUNT] = {
        {int32_t(rooms) - kLobbyListRows, firstRoomRow, 542.0f},
        {int32_t(client->lobbyChat.count) - 1, chatView, 474.0f},
        {int32_t(users) - kLobbyListRows, firstUserRow, 542.0f},
    };
    // A panel that can't scroll has no bar, unless its list shrank while it was still scrolled
    // down.
    for (int32_t t = 0; t < LOBBY_TAB_COUNT; t++)
        if (panels[t].n > 0 || panels[t].v > 0)
            DrawMark(bars[t], ox, oy + LobbyScrollBarOffset(panels[t].n, panels[t].v, panels[t].track));
    return 1;
}
