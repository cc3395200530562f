// The room kinds: creation, change, closing, joining with its password check, leaving,
// kicking, the battle flag and the line test. Every check uses the server's own records of
// the sender, its room and its rating.
#include "server_messages.h"
#include "server_state.h"

#include <sodium.h>

#include <cstddef>
#include <cstring>

namespace lobbysrv {

namespace {
// Turns room requests into changes of the server's room list and session records, then queues the
// answers. The host's requests find their room through HostedRoom, which starts from the session's
// own roomId, so a client cannot name someone else's room. Entry 0 of a member block is the host;
// the members, the host among them, follow from entry 1. OnRoomPassword notes the room in
// passedRoom, OnRoomJoin reads that note, and a new password wipes it. A Room pointer holds only
// until the room list grows or shrinks.
constexpr size_t kMaxRooms = 1024;

// The host's address (network order) and game port, as the join and line test answers end.
void PutHostAddress(uint8_t* at, const Session* host) {
    // The address is in network order already and is copied as it stands; the port goes low byte
    // first, so 10000 (0x2710) becomes 0x10, 0x27.
    memcpy(at, &host->address, 4);
    at[4] = uint8_t(host->gamePort);
    at[5] = uint8_t(host->gamePort >> 8);
}

// The room the session hosts, or null.
Room* HostedRoom(Server* server, Session* s) {
    Room* room = s->roomId ? FindRoom(server, s->roomId) : nullptr;
    return room && HostsRoom(*room, s->account.id) ? room : nullptr;
}

// Takes over everything but the name, which OnRoomCreate copies itself. The password goes to the
// Room and not into its RoomData, because that record is sent to clients; hasPassword tells them
// only that there is one.
void ApplySettings(Room* room, const RoomSettings& in) {
    RoomData& d = room->data;
    d.memberLimit = in.memberLimit;
    memcpy(d.comment, in.comment, sizeof d.comment);
    memcpy(room->password, in.password, sizeof room->password);
    d.hasPassword = in.password[0] != '\0' ? 1 : 0;
    d.condition = in.condition;
    d.optionCount = in.optionCount;
    memcpy(d.options, in.options, sizeof d.options);
}

bool PasswordMatches(const Room& room, const char (&given)[9]) {
    // Both compared up to their ends, in time that does not tell how much matched.
    char a[9] = {}, b[9] = {};
    // At most 8 characters go into the zeroed buffers, so leftover bytes behind a shorter
    // password's end cannot make equal passwords differ.
    memcpy(a, room.password, strnlen(room.password, sizeof a - 1));
    memcpy(b, given, strnlen(given, sizeof b - 1));
    return sodium_memcmp(a, b, sizeof a) == 0;
}
} // namespace

void OnRoomCreate(Server* server, Session* s, const ClientFrame& f) {
    RoomSettings settings;
    if (s->roomId != 0 || server->rooms.size() >= kMaxRooms ||
        !DecodeRoomCreate(f.payload.data(), f.payload.size(), &settings)) {
        SendTo(s, KIND_ROOM_CHANGE, CODE_REFUSED, nullptr, 0);
        return;
    }
    Room room;
    // Ids count up from 1 and are not taken back on closing, so 0 can mean no room and a
    // passedRoom left from a closed room does not fit the next one.
    room.data.id = server->nextRoomId++;
    memcpy(room.data.name, settings.name, sizeof room.data.name);
    ApplySettings(&room, settings);
    room.data.members.count = 1;
    room.data.members.entries[0] = SessionSummary(s, false);
    // The host is also the first member, so a count of 1 covers entry 1 alone.
    room.data.members.entries[1] = room.data.members.entries[0];
    server->rooms.push_back(room);
    s->roomId = room.data.id;
    s->resultDue = false;
    // Everyone, the creator too, has the room in its list before the creator gets its record.
    SendRoomSummary(server, KIND_ROOM_CREATE, room);
    SendRoomData(s, KIND_ROOM_CHANGE, room);
}

void OnRoomChange(Server* server, Session* s, const ClientFrame& f) {
    Room* room = HostedRoom(server, s);
    RoomSettings settings;
    if (!room || !DecodeRoomChange(f.payload.data(), f.payload.size(), &settings) ||
        settings.memberLimit < room->data.members.count) {
        SendTo(s, KIND_ROOM_CHANGE, CODE_REFUSED, nullptr, 0);
        return;
    }
    // Must be compared before ApplySettings overwrites the old password. Changing only the comment
    // or the limit leaves earlier passes standing.
    bool newPassword = strncmp(settings.password, room->password, sizeof room->password) != 0;
    ApplySettings(room, settings);
    if (newPassword)
        for (auto& other : server->sessions)
            if (other->passedRoom == room->data.id) other->passedRoom = 0;
    SendRoomSummary(server, KIND_BATTLE_FLAG, *room);
    for (auto& other : server->sessions)
        if (other->loggedIn && other->roomId == room->data.id)
            SendRoomData(other.get(), KIND_ROOM_CHANGE, *room);
}

void OnRoomClose(Server* server, Session* s) {
    if (Room* room = HostedRoom(server, s)) CloseRoom(server, room->data.id);
}

void OnRoomJoin(Server* server, Session* s, uint32_t roomId) {
    Room* room = FindRoom(server, roomId);
    // The count is tested for a negative value before the unsigned comparison with kMaxMembers. An
    // account with 3 wins and 1 loss rates 75, so condition 3 (60 to 79) lets it in.
    bool admitted = room && s->roomId == 0 && room->data.battle == 0 && room->data.members.count >= 0 &&
                    room->data.members.count < room->data.memberLimit &&
                    uint32_t(room->data.members.count) < kMaxMembers &&
                    ConditionAdmits(room->data.condition, AccountRating(s->account)) &&
                    (!room->data.hasPassword || s->passedRoom == roomId);
    // The answer ends with the host's address, so a room whose host has no session cannot be
    // joined.
    Session* host = room ? FindSessionByUser(server, room->data.members.entries[0].id) : nullptr;
    if (!admitted || !host) {
        SendTo(s, KIND_ROOM_JOIN, CODE_REFUSED, nullptr, 0);
        return;
    }
    MemberBlock& m = room->data.members;
    m.count = int16_t(m.count + 1);
    // The count is raised first because members start at entry 1: going from 1 to 2 fills entry 2.
    m.entries[m.count] = SessionSummary(s, false);
    s->roomId = roomId;
    s->resultDue = false;
    uint8_t answer[sizeof(RoomData) + 6];
    memcpy(answer, &room->data, sizeof(RoomData));
    memset(answer + offsetof(RoomData, password), 0, sizeof room->data.password);
    PutHostAddress(answer + sizeof(RoomData), host);
    SendTo(s, KIND_ROOM_JOIN, CODE_ACCEPTED, answer, sizeof answer);
    // Those already inside get the grown member block under the leave kind; the joiner is skipped,
    // as its answer holds the block already.
    for (auto& other : server->sessions)
        if (other->loggedIn && other.get() != s && other->roomId == roomId)
            SendTo(other.get(), KIND_ROOM_LEAVE, CODE_NONE, &m, sizeof m);
}

void OnRoomPassword(Server* server, Session* s, const ClientFrame& f) {
    RoomPassword given;
    Room* room = nullptr;
    if (DecodeRoomPassword(f.payload.data(), f.payload.size(), &given)) room = FindRoom(server, given.roomId);
    bool passed = room && PasswordMatches(*room, given.password);
    sodium_memzero(given.password, sizeof given.password);
    if (!passed) {
        SendTo(s, KIND_ROOM_PASSWORD, CODE_REFUSED, nullptr, 0);
        return;
    }
    s->passedRoom = room->data.id;
    SendRoomData(s, KIND_ROOM_PASSWORD, *room);
}

void OnRoomDetails(Server* server, Session* s, uint32_t roomId) {
    if (Room* room = FindRoom(server, roomId))
        SendRoomData(s, KIND_ROOM_DETAILS, *room);
    else
        SendTo(s, KIND_ROOM_DETAILS, CODE_REFUSED, nullptr, 0);
}

void OnRoomLeave(Server* server, Session* s) {
    Room* room = s->roomId ? FindRoom(server, s->roomId) : nullptr;
    // A host's leave request changes nothing; its room ends through CloseRoom. The leaver is
    // passed along because RemoveMember clears its roomId before sending, and it would otherwise
    // miss the block.
    if (room && !HostsRoom(*room, s->account.id))
        RemoveMember(server, room, s->account.id, KIND_ROOM_LEAVE, s);
}

void OnKick(Server* server, Session* s, uint32_t userId) {
    Room* room = HostedRoom(server, s);
    // The host cannot kick itself, which would leave entry 0 naming someone who is no longer a
    // member.
    if (!room || userId == s->account.id || MemberIndex(*room, userId) == 0) return;
    RemoveMember(server, room, userId, KIND_KICK, FindSessionByUser(server, userId));
}

void OnBattleFlag(Server* server, Session* s, uint32_t flag) {
    Room* room = HostedRoom(server, s);
    if (!room) return;
    // Joining needs this to be 0. Only the value 1 marks results as due; other values leave the
    // marks as they were.
    room->data.battle = flag;
    // Starting a battle lets each of the room's players report one result.
    if (flag == 1)
        for (auto& other : server->sessions)
            if (other->loggedIn && other->roomId == room->data.id) other->resultDue = true;
    SendRoomSummary(server, KIND_BATTLE_FLAG, *room);
}

void OnLineTest(Server* server, Session* s, uint32_t roomId) {
    Room* room = FindRoom(server, roomId);
    Session* host = room ? FindSessionByUser(server, room->data.members.entries[0].id) : nullptr;
    // A missing room, a missing host or the host testing itself gets no answer at all, not a
    // refusal.
    if (!host || host == s) return;
    uint8_t answer[6];
    PutHostAddress(answer, host);
    SendTo(s, KIND_LINE_TEST, CODE_NONE, answer, sizeof answer);
}

} // namespace lobbysrv
