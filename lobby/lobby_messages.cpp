// The server's messages: the dispatcher and one handler per kind. They run on the receive
// thread with the client lock held. Every payload is checked against its layout first; one
// that does not fit is dropped and counted, and the connection goes on.
#include "lobby/lobby_client.h"

#include "platform/formats/byte_order.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr uint32_t kEntrySize = 37;

// A length of 0 passes, and the handlers' loops then do nothing; 74 bytes are two entries, while
// 75 are refused.
bool WholeEntries(uint32_t length) {
    return length % kEntrySize == 0;
}

void ConvertUserTexts(tag_KLDUSERDETAIL& d, bool withComment) {
    ConvertServerText(d.summary.name, sizeof d.summary.name);
    if (withComment) ConvertServerText(d.comment, sizeof d.comment);
}

// Text fields copied from a payload may fill their whole width with no end byte, so this runs
// right after the copy, before anything reads them as strings.
void TerminateRoomTexts(tag_KLDROOMDATA& d) {
    TerminateField(d.name, sizeof d.name);
    TerminateField(d.comment, sizeof d.comment);
    TerminateField(d.password, sizeof d.password);
    for (tag_KLDUSERSUMMARY& e : d.members.entries)
        TerminateField(e.name, sizeof e.name);
}

// The smallest payload each kind must carry (accepted answers of the kinds with a result).
struct KindLayout {
    int32_t kind;
    uint32_t minimum;
};
// These minimums are what let the handlers read at fixed offsets: kind 1005 needs 776 bytes
// because its port is two bytes at 774. Kinds not listed have no minimum here; the entry lists,
// such as 1002 and 1010, are checked for whole entries by their handlers.
constexpr KindLayout kLayouts[] = {
    {100, 2},    {1001, 314}, {1003, 4}, {1004, 770}, {1006, 770}, {1009, 770}, {1005, 776},
    {1007, 335}, {1014, 335}, {1013, 4}, {1015, 314}, {1020, 281}, {1023, 6},
};

bool FitsLayout(int32_t kind, int32_t code, uint32_t length) {
    // A refusal carries nothing the client reads.
    bool refusal = code == 2 && (kind == 100 || kind == 1001 || kind == 1004 || kind == 1005 ||
                                 kind == 1006 || kind == 1009 || kind == 1015);
    // Refusals pass before the length test, since an empty one would otherwise be dropped and its
    // handler could not tell the player.
    if (refusal) return true;
    for (const KindLayout& l : kLayouts)
        if (l.kind == kind) return length >= l.minimum;
    return true;
}
} // namespace

// Handles frames oldest first and stops at one still being filled, which stays queued for a later
// call. A block is freed whatever its handler answers; after a 0 the remaining frames stay in the
// queue.
int CLobbyClient::DispatchQueuedFrames(CFrameQueue* queue) {
    while (queue->oldest && queue->oldest->filled >= queue->oldest->total) {
        CFrameBlock* block = queue->PopFront();
        // The block's total counts the header too, so the payload's length is that much less.
        int answer = DispatchFrame(block->bytes + kLobbyHeaderSize, FrameBlockCode(block),
                                   FrameBlockKind(block), uint32_t(block->total) - kLobbyHeaderSize);
        FreeFrameBlock(block);
        if (!answer) return 0;
    }
    return 1;
}

// The index is written only when a user is found, so a caller may use it only after testing the
// result. A null list finds no one.
CLobbyUser* CLobbyClient::FindUser(uint32_t id, uint32_t* index) const {
    CList<CLobbyUser*>* users = context.users;
    for (uint32_t i = 0; users && i < users->count; ++i)
        if (users->items[i]->detail.summary.id == id) {
            if (index) *index = i;
            return users->items[i];
        }
    return nullptr;
}

// Keeps the same contract as FindUser: null when not found, with the index left unwritten.
CLobbyRoom* CLobbyClient::FindRoom(uint32_t id, uint32_t* index) const {
    CList<CLobbyRoom*>* rooms = context.rooms;
    for (uint32_t i = 0; rooms && i < rooms->count; ++i)
        if (rooms->items[i]->data.id == id) {
            if (index) *index = i;
            return rooms->items[i];
        }
    return nullptr;
}

// The handlers use this to tell whether a change touches the room the player is in; without an own
// user the answer is no.
bool CLobbyClient::OwnRoomHas(const tag_KLDROOMMEMBERS& members) const {
    return context.ownUser && IsRoomMember(members, context.ownUser->detail.summary.id);
}

// Only the hello's result is passed on. The other kinds return 1 even when their handler refuses
// the content, so a bad frame doesn't stop the ones after it.
int CLobbyClient::DispatchFrame(uint8_t* payload, int32_t code, int32_t kind, uint32_t length) {
    // Works in place and comes first, because the handlers read the payload as it stands after
    // this call.
    ScramblePacket(payload, length, sessionKey);
    if (!FitsLayout(kind, code, length)) {
        ++protocolErrors;
        fprintf(stderr, "lobby: dropped a kind %d frame of %u bytes, too short for its layout\n", int(kind),
                unsigned(length));
        return 1;
    }
    switch (kind) {
    case 100:
        return OnHello(payload, code, length);
    case 1001:
        OnLoginAnswer(payload, code, length);
        break;
    case 1002:
    case 1008:
    case 1011:
        OnRoomEntries(payload, length);
        break;
    case 1003:
        OnRoomRemoved(payload, length);
        break;
    case 1004:
    case 1006:
    case 1009:
        // A 0 means a refusal or a room that isn't listed. Kind 1005 shows the same error itself,
        // in OnJoinRoom.
        if (!OnRoomRecord(payload, code, kind, length)) ShowMessage(LOBBY_MSG_DETAILS_ERROR);
        break;
    case 1005:
        OnJoinRoom(payload, code, length);
        break;
    case 1007:
    case 1014:
        OnRoomMembers(payload, length);
        break;
    case 1010:
    case 1012:
    case 1016:
        OnUserEntries(payload, length);
        break;
    case 1013:
        OnUserRemoved(payload, length);
        break;
    case 1015:
        OnUserDetails(payload, code, length);
        break;
    case 1020:
        OnChatLine(payload, length);
        break;
    case 1023:
        OnLineTestRequest(payload, length);
        break;
    case 1024:
        SendEmptyFrame(1024);
        break;
    default:
        break;
    }
    return 1;
}

int CLobbyClient::OnHello(const uint8_t* payload, int32_t code, uint32_t length) {
    if (code == 2) {
        ShowMessage(LOBBY_MSG_SERVER_ERROR);
        return 0;
    }
    // Codes other than 1 and 2 change nothing and let the queue go on.
    if (code != 1) return 1;
    if (length < 2 || payload[0] != kLobbyHandshakeMarker) {
        ShowMessage(LOBBY_MSG_VERSION_ERROR);
        return 0;
    }
    // Takes effect from the next frame, as this one has already gone through ScramblePacket with
    // the earlier value.
    sessionKey = payload[1];
    // The box is closed for the scene that is still current, hence before sceneIndex changes. An
    // index outside the table falls back to entry 0.
    CloseMessageBox(scenes[sceneIndex < LOBBY_SCENE_COUNT ? sceneIndex : 0]);
    sceneIndex = LOBBY_SCENE_LOGIN;
    return 1;
}

int CLobbyClient::OnLoginAnswer(const uint8_t* payload, int32_t code, uint32_t) {
    if (code == 2) {
        ShowMessage(LOBBY_MSG_LOGIN_REFUSED);
        return 1;
    }
    if (code != 1 || !context.ownUser) return 1;
    tag_KLDUSERDETAIL& own = context.ownUser->detail;
    // Replaces only the detail; the login record beside it stays, and userName is taken from it
    // below.
    memcpy(&own, payload, sizeof own);
    ConvertUserTexts(own, true);
    own.pictureSize = 0; // the login answer carries no picture
    sceneIndex = LOBBY_SCENE_MAIN;
    // Copied by the destination's width, so the end byte is set afterwards in case the name fills
    // it.
    memcpy(context.userName, context.ownUser->login.name, sizeof context.userName);
    TerminateField(context.userName, sizeof context.userName);
    CloseMessageBox(scenes[LOBBY_SCENE_MAIN]);
    return 1;
}

// An entry updates the user with its id or appends a new one. Users the frame doesn't name stay,
// since OnUserRemoved takes them out. An entry skipped for an empty name, a full list or a failed
// insertion doesn't stop the rest.
int CLobbyClient::OnUserEntries(const uint8_t* payload, uint32_t length) {
    if (!WholeEntries(length)) {
        ++protocolErrors;
        return 0;
    }
    for (uint32_t at = 0; at < length; at += kEntrySize) {
        tag_KLDUSERSUMMARY entry;
        memcpy(&entry, payload + at, sizeof entry);
        if (entry.name[0] == '\0') continue;
        ConvertServerText(entry.name, sizeof entry.name);
        CLobbyUser* user = FindUser(entry.id);
        if (!user) {
            if (context.users->count >= kLobbyMaxUsers) continue;
            user = new CLobbyUser();
            // The list has the new user only if SetAt succeeds; otherwise nothing else holds it
            // and it is freed here.
            if (!context.users->SetAt(user, context.users->count)) {
                delete user;
                continue;
            }
        }
        user->detail.summary = entry;
        // The own user is an object apart from the list, so it needs the same update; the name
        // sent with chat lines is read from it.
        if (context.ownUser && entry.id == context.ownUser->detail.summary.id) {
            context.ownUser->detail.summary = entry;
            context.ownRating = entry.rating;
        }
    }
    return 1;
}

int CLobbyClient::OnUserRemoved(const uint8_t* payload, uint32_t) {
    uint32_t index;
    CLobbyUser* user = FindUser(GetLe32(payload), &index);
    if (!user) return 1;
    // The list holds plain pointers, so the object and its slot both have to go; a slot left
    // behind would dangle.
    delete user;
    context.users->RemoveAt(index);
    return 1;
}

int CLobbyClient::OnUserDetails(const uint8_t* payload, int32_t code, uint32_t length) {
    // The code is tested first because a refusal may carry no payload to read an id from.
    CLobbyUser* user = code == 2 ? nullptr : FindUser(GetLe32(payload));
    tag_KLDUSERDETAIL detail;
    // Read into a local copy, so a picture size that doesn't fit leaves the listed user as it was.
    if (user) memcpy(&detail, payload, sizeof detail);
    // The picture must lie inside the payload.
    if (user && (detail.pictureSize < 0 || uint32_t(detail.pictureSize) > length - sizeof detail)) {
        ++protocolErrors;
        user = nullptr;
    }
    if (!user) {
        ShowMessage(LOBBY_MSG_DETAILS_ERROR);
        return 0;
    }
    ConvertUserTexts(detail, true);
    user->detail = detail;
    if (detail.pictureSize >= 1) user->SetPicture(payload + sizeof detail, detail.pictureSize);
    if (context.hooks.openUserInformation)
        context.hooks.openUserInformation(this, detail.summary.id,
                                          sceneIndex == LOBBY_SCENE_ROOM && context.hosting ? 1 : 0);
    CloseMessageBox(scenes[sceneIndex < LOBBY_SCENE_COUNT ? sceneIndex : 0]);
    return 1;
}

// Works through the entries as OnUserEntries does, but overwrites only the summary's bytes. What
// lies beyond them in data keeps what an earlier full record put there.
int CLobbyClient::OnRoomEntries(const uint8_t* payload, uint32_t length) {
    if (!WholeEntries(length)) {
        ++protocolErrors;
        return 0;
    }
    for (uint32_t at = 0; at < length; at += kEntrySize) {
        const uint8_t* entry = payload + at;
        CLobbyRoom* room = FindRoom(GetLe32(entry));
        if (!room) {
            if (context.rooms->count >= kLobbyMaxRooms || !context.roomTemplate) continue;
            // The template supplies everything the summary doesn't carry, so without one no room
            // can be added.
            room = new CLobbyRoom(*context.roomTemplate);
            if (!context.rooms->SetAt(room, context.rooms->count)) {
                delete room;
                continue;
            }
            memcpy(&room->data, entry, kLobbyRoomSummarySize);
            TerminateField(room->data.name, sizeof room->data.name);
            continue;
        }
        memcpy(&room->data, entry, kLobbyRoomSummarySize);
        TerminateField(room->data.name, sizeof room->data.name);
        // The own room is a separate object, so it takes the same summary to agree with the listed
        // one, and its battle state goes to roomGameFlag.
        if (context.ownRoom && OwnRoomHas(room->data.members)) {
            memcpy(&context.ownRoom->data, entry, kLobbyRoomSummarySize);
            TerminateField(context.ownRoom->data.name, sizeof context.ownRoom->data.name);
            roomGameFlag = room->data.battle;
        }
    }
    return 1;
}

int CLobbyClient::OnRoomRemoved(const uint8_t* payload, uint32_t) {
    uint32_t index;
    CLobbyRoom* room = FindRoom(GetLe32(payload), &index);
    if (!room) return 1;
    // Tested before the delete, since the members are read from the room itself. Losing the own
    // room returns the player to the main lobby and asks for the peers to be disconnected.
    if (OwnRoomHas(room->data.members)) {
        roomGameFlag = 0;
        sceneIndex = LOBBY_SCENE_MAIN;
        disconnectPeers = 1;
    }
    delete room;
    context.rooms->RemoveAt(index);
    return 1;
}

// Stores a full record in a room already listed; it never adds one. Kinds 1004, 1006 and 1009 come
// straight from the dispatcher, 1005 through OnJoinRoom.
int CLobbyClient::OnRoomRecord(const uint8_t* payload, int32_t code, int32_t kind, uint32_t) {
    if (code == 2) return 0;
    CLobbyRoom* room = FindRoom(GetLe32(payload));
    if (!room) return 0;
    memcpy(&room->data, payload, sizeof room->data);
    TerminateRoomTexts(room->data);
    room->UnpackOptions();
    // A record of the player's own room goes to the room hook and ends here, so no information
    // window is opened for it.
    if (context.ownRoom && OwnRoomHas(room->data.members)) {
        context.ownRoom->data = room->data;
        context.ownRoom->UnpackOptions();
        if (context.hooks.roomCreateNotify) context.hooks.roomCreateNotify(this, uint32_t(kind), payload);
        return 1;
    }
    // These two kinds also replace the waiting message with the room's information; 1004 and 1005
    // only store the record.
    if (kind == 1009 || kind == 1006) {
        CloseMessageBox(scenes[sceneIndex < LOBBY_SCENE_COUNT ? sceneIndex : 0]);
        if (context.hooks.openRoomInformation) context.hooks.openRoomInformation(this, room->data.id);
    }
    return 1;
}

int CLobbyClient::OnJoinRoom(const uint8_t* payload, int32_t code, uint32_t length) {
    // Only the answer to this player's own join request is followed: a server may not send
    // the client to an address of its choosing.
    bool answersRequest =
        pendingJoinRoom != 0 &&
        (code == 2 || (length >= kLobbyJoinAnswerSize && GetLe32(payload) + 1 == pendingJoinRoom));
    // pendingJoinRoom holds the room's id plus one, so that 0 can mean no request: for room 7 it
    // is 8, and an answer naming room 7 gives 7 + 1 = 8. A refusal needn't carry an id, so it
    // counts whenever a request is open.
    if (!answersRequest) {
        ++protocolErrors;
        return 0;
    }
    // Cleared at once, so a request is answered only once and a second answer counts as an error.
    pendingJoinRoom = 0;
    if (!OnRoomRecord(payload, code, 1005, length)) {
        ShowMessage(LOBBY_MSG_DETAILS_ERROR);
        return 0;
    }
    // The address follows the 770 bytes of the room record, and the port follows the address at
    // 774. Both are set before the worker starts.
    context.peerAddress = GetLe32(payload + 770);
    context.peerPort = GetLe16(payload + 774);
    if (context.ownRoom) {
        // OnRoomRecord updates the own room only if the player is already among the members, so
        // the joined room is copied here in either case.
        memcpy(&context.ownRoom->data, payload, sizeof context.ownRoom->data);
        TerminateRoomTexts(context.ownRoom->data);
    }
    if (context.hooks.markLobbyRoom) context.hooks.markLobbyRoom(this);
    ShowMessage(LOBBY_MSG_ROOM_CONNECT);
    // The join runs on a worker, so the receive thread doesn't wait for it with the client lock
    // held. The connecting message goes up first, so that an error shown later isn't covered by
    // it.
    if (!StartWorker([](CLobbyClient* c) { return c->JoinRoomHost(); }))
        ShowMessage(LOBBY_MSG_ROOM_CONNECT_ERROR);
    return 1;
}

int CLobbyClient::OnRoomMembers(const uint8_t* payload, uint32_t) {
    if (!context.ownRoom) return 1;
    tag_KLDROOMMEMBERS& members = context.ownRoom->data.members;
    memcpy(&members, payload, sizeof members);
    for (tag_KLDUSERSUMMARY& e : members.entries)
        TerminateField(e.name, sizeof e.name);
    // The listed room is a separate object and needs the same members, since OnRoomEntries and
    // OnRoomRemoved look for the player there.
    if (CLobbyRoom* listed = FindRoom(context.ownRoom->data.id)) listed->data.members = members;
    // A list without the player means the room is over for them, and the same reset follows as
    // when the own room is removed.
    if (OwnRoomHas(members)) return 1;
    roomGameFlag = 0;
    disconnectPeers = 1;
    sceneIndex = LOBBY_SCENE_MAIN;
    return 1;
}

int CLobbyClient::OnLineTestRequest(const uint8_t* payload, uint32_t) {
    // Only a test this client is waiting for is run. Clearing the flag below allows one run per
    // request, so a repeated frame counts as an error.
    if (!pendingLineTest) {
        ++protocolErrors;
        return 0;
    }
    pendingLineTest = 0;
    context.peerAddress = GetLe32(payload);
    context.peerPort = GetLe16(payload + 4);
    ShowMessage(LOBBY_MSG_LINE_TEST_WAIT);
    if (!StartWorker([](CLobbyClient* c) { return c->RunLineTest(); }))
        ShowMessage(LOBBY_MSG_LINE_TEST_RESULT);
    return 1;
}

int CLobbyClient::OnChatLine(const uint8_t* payload, uint32_t) {
    tag_KLDCHATLINE line;
    memcpy(&line, payload, sizeof line);
    TerminateField(line.name, sizeof line.name);
    TerminateField(line.text, sizeof line.text);
    // The hook takes over the append entirely; without it the line goes to the log with no view to
    // move. Only one of the two runs, so this handler doesn't log a line twice.
    if (context.hooks.appendLobbyChat)
        context.hooks.appendLobbyChat(this, line);
    else
        AppendChatLine(&lobbyChat, line, nullptr);
    return 1;
}
