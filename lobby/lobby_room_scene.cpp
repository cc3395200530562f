/*
 * Runs the room a player waits in before a battle: chat, member list, host menu, battle start and
 * leaving. The flag lobbyRoom separates two kinds of room: one listed by the server, whose members
 * come from context->ownRoom, and one joined by address, whose members come from context->members.
 * EnterAsHost or EnterAsGuest resets the shared state first; then Update feeds the keys to the
 * chat field and the lists. Choices that need an answer open a message with ShowMessage and are
 * carried out in OnNotify. Traffic between players goes through the function table peers.
 */
#include "lobby/lobby_room_scene.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_input.h"
#include "lobby/lobby_text_field.h"
#include "net/net_client_manager.h"
#include "net/net_peer.h"
#include "net/net_session.h"
#include "ui/font_texture.h"
#include "ui/ime_input.h"
#include "ui/lobby_frame_timer.h"
#include "ui/text_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr tag_KLDFIELDSETTINGS kChatField = {20.0f, 2, 1, 40};
// Seconds the lobby lists take to slide fully in or out, since slide grows by frame time.
constexpr float kSlideEnd = 0.4f;

int32_t SendToSessionPeers(const void* payload, int32_t size, uint16_t kind) {
    return NetSend(nullptr, payload, size, kind);
}
uint32_t SessionPeerCount() {
    LockPeerList();
    CNetPeerList* list = GetPeerList();
    // A missing or empty list gives 0 instead of wrapping below zero.
    const uint32_t n = list && list->count ? list->count - 1u : 0u; // the list holds this process too
    UnlockPeerList();
    return n;
}

void CopyText(char* to, size_t size, const char* from) {
    // Clearing the whole field first matters because these structures are sent at full size: no
    // old bytes may remain behind a shorter text.
    memset(to, 0, size);
    if (from) memcpy(to, from, strnlen(from, size - 1));
}
} // namespace

const CLobbyRoomPeers kGameRoomPeers = {SendToSessionPeers, StopHosting, SessionPeerCount};

CLobbyRoomScene::CLobbyRoomScene(const CLobbyRoomScene& source)
    : CLobbySceneBase(source), focus(source.focus), slide(source.slide), chatView(source.chatView),
      firstRow(source.firstRow), selectedRow(source.selectedRow), helpX(source.helpX),
      lobbyRoom(source.lobbyRoom), overlayOpen(source.overlayOpen), peers(source.peers) {
    memcpy(ownId, source.ownId, sizeof ownId);
    memcpy(hostId, source.hostId, sizeof hostId);
    // The layer pointers are not in the copy list above; they are looked up again for this object.
    BindLayers();
}

void CLobbyRoomScene::BindLayers() {
    background = BindLayer("bg02");
    base = BindLayer("Base");
    drift = BindLayer("mowa"); // bound, not drawn
    band = BindLayer("kira");
    help = BindLayer("help_room");
    tabClosed = BindLayer("tab_op");
    tabOpen = BindLayer("Tab");
    chatSelected = BindLayer("Select1");
    membersSelected = BindLayer("Select2");
    chatBar = BindLayer("chat_bar");
    memberBar = BindLayer("chat_bar2");
}

uint32_t CLobbyRoomScene::Init(uintptr_t argument) {
    // The layers are looked up by name, so the scene must be loaded before BindLayers runs.
    if (!LoadLobbyScene(kLobbySceneFiles[4])) return 0;
    BindLayers();
    focus = 1;
    return CSceneResource::Init(argument);
}

// Makes this player the sole entry of a fresh member block and the host of the room. The
// identifier is the one given, or a random one when id is null; with no client manager either, it
// stays empty.
void CLobbyRoomScene::EnterAsHost(const char* name, const char* id) {
    if (!context || !client) return;
    tag_KLDPEERMEMBERBLOCK& block = context->members;
    context->hosting = 1;
    context->ownMemberIndex = 0;
    memset(&block, 0, sizeof block);
    block.count = 1;
    CopyText(block.entries[0].name, sizeof block.entries[0].name, name);
    if (id)
        CopyText(block.entries[0].id, sizeof block.entries[0].id, id);
    else if (context->clientManager)
        context->clientManager->MakeRandomId(block.entries[0].id);
    // OnMemberList compares identifiers with strcmp, which needs the closing NUL.
    block.entries[0].id[sizeof block.entries[0].id - 1] = 0;
    memcpy(ownId, block.entries[0].id, sizeof ownId);
    memcpy(hostId, block.entries[0].id, sizeof hostId);
    client->roomChat = {};
    chatView = firstRow = selectedRow = 0;
    focus = 1;
    // Called last, so the callback finds the member block, chat and cursor already set up. The
    // argument is 1 for a host and 0 for a guest.
    if (context->onRoomEntered) context->onRoomEntered(client, 1);
}

// A guest starts with no members and empty identifiers. While the count is 0, CountMemberResult
// changes nothing, even if ownMemberIndex still holds a value from an earlier room.
void CLobbyRoomScene::EnterAsGuest() {
    if (!context || !client) return;
    context->hosting = 0;
    memset(&context->members, 0, sizeof context->members);
    memset(ownId, 0, sizeof ownId);
    memset(hostId, 0, sizeof hostId);
    client->roomChat = {};
    chatView = firstRow = selectedRow = 0;
    focus = 1;
    if (context->onRoomEntered) context->onRoomEntered(client, 0);
}

void CLobbyRoomScene::SendMemberList() {
    // The block goes out whole, unused entries included, so the receiver gets the same fixed size
    // whatever the count.
    if (context) peers.send(&context->members, int32_t(sizeof context->members), kRoomKindMembers);
}

// A host's line goes to the peers and straight into its own log. A guest's line only goes out; the
// host's OnRoomChat sends it on, and the guest's OnRoomChat then adds it. Adding it here as well
// would show it twice.
void CLobbyRoomScene::SendChat(const tag_KLDCHATLINE& line) {
    if (!context || !client) return;
    peers.send(&line, int32_t(sizeof line), kRoomKindChat);
    // A guest's own line comes back with the host's relay.
    if (context->hosting) AppendChatLine(&client->roomChat, line, &chatView);
}

void CLobbyRoomScene::OnRoomChat(const tag_KLDCHATLINE& line) {
    if (!context || !client) return;
    tag_KLDCHATLINE copy = line;
    // The fields are terminated before the relay, so the peers also receive text that ends within
    // its field.
    TerminateField(copy.name, sizeof copy.name);
    TerminateField(copy.text, sizeof copy.text);
    if (context->hosting) peers.send(&copy, int32_t(sizeof copy), kRoomKindChat);
    AppendChatLine(&client->roomChat, copy, &chatView);
}

void CLobbyRoomScene::OnMemberList(const tag_KLDPEERMEMBERBLOCK& block) {
    if (!context) return;
    tag_KLDPEERMEMBERBLOCK& own = context->members;
    own = block;
    // The count arrives from another machine and bounds later loops over the entries, so it is
    // held between 0 and the array's size; -3 becomes 0.
    own.count = int16_t(std::clamp<int32_t>(own.count, 0, int32_t(kLobbyPeerMembers)));
    for (tag_KLDPEERMEMBER& e : own.entries) {
        TerminateField(e.name, sizeof e.name);
        TerminateField(e.id, sizeof e.id);
    }
    // For a guest, the count itself stands for "not in the list". With 3 entries the index is 3
    // unless the search below finds the player's identifier; CountMemberResult ignores such an
    // index.
    if (!context->hosting) context->ownMemberIndex = uint32_t(own.count);
    if (!ownId[0]) return; // an identifier not yet given matches no entry
    for (int32_t i = 0; i < own.count; ++i)
        if (strcmp(own.entries[i].id, ownId) == 0) {
            context->ownMemberIndex = uint32_t(i);
            break;
        }
}

// Adds one to a member's counter 0, 1 or 2. A null id means this player; an identifier that
// matches no entry leaves index equal to count, so nothing is counted.
void CLobbyRoomScene::CountMemberResult(const char* id, uint32_t result) {
    if (!context || result > 2) return;
    tag_KLDPEERMEMBERBLOCK& block = context->members;
    const uint32_t count = uint32_t(std::clamp<int32_t>(block.count, 0, int32_t(kLobbyPeerMembers)));
    uint32_t index = count;
    if (!id) {
        index = context->ownMemberIndex;
    } else {
        for (uint32_t i = 0; i < count && index == count; ++i)
            if (strncmp(block.entries[i].id, id, sizeof block.entries[i].id) == 0) index = i;
    }
    if (index < count) ++block.entries[index].counters[result];
}

uint32_t CLobbyRoomScene::ListedMembers() const {
    if (!context) return 0;
    // Returning 0 without a room record is what lets HandleInput and DrawMembers read ownRoom
    // without a test of their own: they do so only for rows below this count.
    if (lobbyRoom) return context->ownRoom ? RoomMemberCount(context->ownRoom->data.members) : 0;
    return uint32_t(std::clamp<int32_t>(context->members.count, 0, int32_t(kLobbyPeerMembers)));
}

uint32_t CLobbyRoomScene::PlayersInRoom() const {
    if (lobbyRoom) return ListedMembers();
    // A room by address has no server record: its host counts the peers connected to it.
    return std::max(ListedMembers(), context && context->hosting ? 1 + peers.connectedPeers() : 0u);
}

// Update has already checked client and context, which this method uses untested.
void CLobbyRoomScene::HandleInput(uint32_t pressed) {
    CImeInput* field = context->textField;
    // While the chat field holds text, the keys belong to the text and must not scroll, change
    // focus or open the menu.
    if (focus == 0 && field && field->GetTotalLength() != 0) return;
    const int32_t members = int32_t(ListedMembers());
    if (pressed & LOBBY_UP) {
        if (focus == 0) {
            if (chatView > 0) --chatView;
        } else if (selectedRow > 0) {
            --selectedRow;
            // The window follows the cursor by one row, which is enough because the cursor moves
            // one row at a time.
            if (selectedRow < firstRow) --firstRow;
        }
        PlayMenuSound(0);
    } else if (pressed & LOBBY_DOWN) {
        if (focus == 0) {
            if (chatView + 1 < int32_t(client->roomChat.count)) ++chatView;
        } else if (selectedRow + 1 < members) {
            ++selectedRow;
            // With firstRow 0, stepping onto row kRoomMemberRows moves the window to start at 1,
            // so the cursor stays on its last visible row.
            if (selectedRow >= firstRow + kRoomMemberRows) ++firstRow;
        }
        PlayMenuSound(0);
    }
    if (pressed & (LOBBY_LEFT | LOBBY_RIGHT)) {
        // There are only two panes, 0 for chat and 1 for members, so either key switches to the
        // other.
        focus = (pressed & LOBBY_LEFT) ? (focus > 0 ? focus - 1 : 1) : (focus < 1 ? focus + 1 : 0);
        if (focus == 0) OpenLobbyField(field, kChatField, nullptr);
        PlayMenuSound(0);
    }
    // The list can shrink while the cursor stays put, so the row is checked against the present
    // count before it is used as an index.
    if ((pressed & LOBBY_CONFIRM) && focus == 1 && selectedRow >= 0 && selectedRow < members) {
        if (lobbyRoom) {
            // Entry 0 is the host; entries 1 on are every member, the host among them.
            uint32_t userId = context->ownRoom->data.members.entries[1 + selectedRow].id;
            client->ShowMessage(ROOM_MSG_DETAILS, this);
            client->SendFrame(kLobbyKindUserDetails, &userId, 4);
        } else if (context->hooks.openMemberInformation) {
            context->hooks.openMemberInformation(client, context->members.entries[selectedRow]);
        }
        PlayMenuSound(1);
    }
    if (pressed & LOBBY_MENU) {
        // The message must fit the answers OnNotify expects: a guest gets a plain question, a
        // lobby host a menu with three answers and a host by address one with two.
        client->ShowMessage(!context->hosting ? ROOM_MSG_QUIT
                            : lobbyRoom       ? ROOM_MSG_HOST_MENU
                                              : ROOM_MSG_DIRECT_HOST_MENU,
                            this);
        PlayMenuSound(1);
    }
}

void CLobbyRoomScene::UpdateChatInput() {
    CImeInput* field = context->textField;
    if (!field) return;
    if (focus != 0) {
        // Leaving the chat pane closes the field on the next pass here, so HandleInput need not do
        // it.
        if (LobbyFieldActive(field)) CloseLobbyField(field);
        return;
    }
    if (!LobbyFieldActive(field)) OpenLobbyField(field, kChatField, nullptr);
    const CLobbyInput in = ReadLobbyInput();
    // An empty field is not sent as a chat line.
    if (field->GetTotalLength() != 0 && LobbyFieldCommits(field, in, true)) {
        tag_KLDCHATLINE line{};
        field->TakeText(line.text, sizeof line.text);
        // Without a user record the line goes out with an empty name.
        if (context->ownUser) CopyText(line.name, sizeof line.name, context->ownUser->detail.summary.name);
        SendChat(line);
    }
    SettleLobbyFieldComposing(field, in);
}

void CLobbyRoomScene::UpdateMemberView(bool f1Pressed) {
    if (!lobbyRoom) return;
    if (f1Pressed) overlayOpen ^= 1;
    const float dt = LobbyFrameTimer.frameSeconds;
    // Opening and closing share one position, so pressing F1 halfway, at 0.2, turns the panel
    // around and it is shut 0.2 seconds later.
    slide = overlayOpen ? std::min(slide + dt, kSlideEnd) : std::max(slide - dt, 0.0f);
}

uint32_t CLobbyRoomScene::Update(uintptr_t argument) {
    if (client && context) {
        const CLobbyInput in = ReadLobbyInput();
        UpdateMemberView(in.f1Pressed);
        CScene* lobby = client->scenes[LOBBY_SCENE_MAIN];
        // While the lists are open, the lobby scene gets the update in place of the room's own
        // input, so one key press does not act in both.
        if (overlayOpen && lobbyRoom && lobby) {
            lobby->Update(argument);
        } else {
            HandleInput(in.pressed);
            UpdateChatInput();
        }
    }
    helpX -= 80.0f * LobbyFrameTimer.frameSeconds;
    // At 80 units a second, the help text starts over after 15 seconds.
    if (helpX < -1200.0f) helpX = 0.0f;
    if (help) {
        help->block.base.position.x = helpX;
        help->block.base.position.y = 0.0f;
    }
    return CSceneResource::Update(argument);
}

// Only opens the question or the refusal; the battle itself is started by the ROOM_MSG_START
// answer in OnNotify.
void CLobbyRoomScene::StartBattle() {
    if (PlayersInRoom() > 1)
        client->ShowMessage(ROOM_MSG_START, this);
    else
        client->ShowMessage(ROOM_MSG_ALONE, this);
}

void CLobbyRoomScene::LeaveRoom() {
    // Only a lobby room is known to the server. The host closes it for everyone, while a guest
    // just leaves.
    if (lobbyRoom) client->SendEmptyFrame(context->hosting ? kLobbyKindCloseRoom : kLobbyKindLeaveRoom);
    // The session's receive threads take the client lock: the client ends it outside the lock.
    client->disconnectPeers = 1;
    client->roomGameFlag = 0;
    client->sceneIndex = lobbyRoom ? LOBBY_SCENE_MAIN : LOBBY_SCENE_OPTIONS;
}

uint32_t CLobbyRoomScene::OnNotify(uint32_t code, void* value) {
    if (!client || !context) return 1;
    // A null value counts as answer 0, which is the first choice in the menus and a refusal in the
    // yes or no questions.
    const int32_t answer = value ? *static_cast<const int32_t*>(value) : 0;
    switch (code) {
    case ROOM_MSG_HOST_MENU:
        if (answer == 0)
            StartBattle();
        else if (answer == 1 && context->hooks.openRoomCreate)
            context->hooks.openRoomCreate(client, 1, 1);
        else if (answer == 2)
            client->ShowMessage(ROOM_MSG_CLOSE, this);
        break;
    case ROOM_MSG_DIRECT_HOST_MENU:
        if (answer == 0)
            StartBattle();
        else if (answer == 1)
            client->ShowMessage(ROOM_MSG_CLOSE, this);
        break;
    case ROOM_MSG_QUIT:
    case ROOM_MSG_CLOSE:
        if (answer) LeaveRoom();
        break;
    case ROOM_MSG_START: {
        if (!answer) break;
        if (!context->hosting) break; // only the host starts the room's battle
        // Counted again because players may have left while the question was on screen.
        if (PlayersInRoom() <= 1) {
            client->ShowMessage(ROOM_MSG_ALONE, this);
            break;
        }
        client->roomGameFlag = 1;
        const uint32_t flag = 1;
        // The two kinds of room use opposite orders: a lobby room stops hosting before the flag
        // goes to the server and the peers, while a room by address sends the flag to its peers
        // first and then stops hosting.
        if (lobbyRoom) {
            peers.stopHosting();
            client->SendFrame(kRoomKindGameFlag, &flag, 4);
            peers.send(&flag, 4, kRoomKindGameFlag);
        } else {
            CloseLobbyField(context->textField);
            peers.send(&flag, 4, kRoomKindGameFlag);
            peers.stopHosting();
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

// Moves the bar down by v parts of a track divided into n. For a track of 474, n = 10 and v = 5,
// that is 237. The divisor is at least 1, so an empty list does not divide by zero.
void CLobbyRoomScene::DrawBar(CSceneObject* bar, float track, int32_t n, int32_t v, bool always) {
    if (!bar) return;
    if (!always && n <= 0 && v <= 0) return;
    CSpriteState moved{};
    const int32_t at = always ? std::min(n, v) : v;
    moved.position.y = track / float(std::max(1, n)) * float(at);
    bar->Draw(&moved);
}

void CLobbyRoomScene::DrawMembers() {
    CFontTexture* font = context->font;
    const float s = DrawScale();
    const uint32_t colour = SceneColour();
    const int32_t count = int32_t(ListedMembers());
    const int32_t last = std::min(firstRow + kRoomMemberRows, count);
    for (int32_t i = std::max(firstRow, 0); i < last; ++i) {
        char text[48] = {};
        if (lobbyRoom) {
            const uint32_t id = context->ownRoom->data.members.entries[1 + i].id;
            if (const CLobbyUser* user = client->FindUser(id))
                snprintf(text, sizeof text, "%s(%d)", user->detail.summary.name, user->detail.summary.rating);
        } else {
            snprintf(text, sizeof text, "%s", context->members.entries[i].name);
        }
        // A member whose user record is not found has no text, and the row stays blank without
        // shifting the others.
        if (text[0])
            font->DrawText(828 * s, (112.0f + 20.0f * float(i - firstRow)) * s, 0.0f, 828 * s,
                           i == selectedRow ? colour : DimLobbyColour(colour), 14, s, text, 17, nullptr,
                           nullptr);
    }
    const int32_t lines = int32_t(client->roomChat.count);
    // With 10 lines and the view on the last, 9, a lobby room divides by 9 and the bar reaches
    // 474; a room by address divides by 10 and it stops at 426.6.
    if (lobbyRoom) {
        DrawBar(chatBar, 474, lines - 1, chatView, false);
        DrawBar(memberBar, 542, count - kRoomMemberRows, firstRow, false);
    } else {
        DrawBar(chatBar, 474, lines, chatView, true);
        DrawBar(memberBar, 542, count, firstRow, true);
    }
}

void CLobbyRoomScene::DrawContents() {
    CImeInput* field = context->textField;
    const float s = DrawScale();
    const CLobbySceneBase* create = context->popups[LOBBY_POPUP_ROOM_CREATE];
    // The typed text is hidden as soon as the lists begin to slide in or while the room settings
    // popup is open.
    if (slide <= 0.0f && !(create && create->IsOpen()) && field && LobbyFieldActive(field))
        field->DrawInWidth(276 * s, 688 * s, 14, s, 566 * s, SceneColour());
    DrawChatRows(client->roomChat, chatView, 48, 112, kRoomChatRows);
    DrawMembers();
}

uint32_t CLobbyRoomScene::Draw(const CSpriteState* offset) {
    // Later layers cover earlier ones, so the background must come first.
    for (CSceneObject* layer : {background, focus == 0 ? chatSelected : membersSelected, help, base})
        if (layer) layer->Draw(offset);
    DrawScrolled(band);
    if (!client || !context) return 1;
    if (context->font) DrawContents();
    if (!lobbyRoom) return 1;
    // Fully closed, only the tab shows; a room by address has already returned, as it has no lobby
    // lists.
    if (slide <= 0.0f) {
        if (tabClosed) tabClosed->Draw(offset);
        return 1;
    }
    CSpriteState moved{};
    moved.position.y = slide * -650.0f / kSlideEnd;
    if (tabOpen) tabOpen->Draw(&moved);
    // The lists start at 674 and end at 30: halfway, at slide 0.2, they stand at 352 while the tab
    // has moved by -325.
    moved.position.y = 674.0f - slide / kSlideEnd * 644.0f;
    if (context->hooks.drawLobbyLists) context->hooks.drawLobbyLists(client, &moved);
    return 1;
}
