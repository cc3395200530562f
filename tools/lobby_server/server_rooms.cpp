// The rooms' member blocks, summaries and lifetime.
#include "server_state.h"

#include <algorithm>
#include <cstring>

namespace lobbysrv {

// Looks rooms up, keeps their member blocks in order and sends their state out. Changes to a block
// or a session's roomId come before the sending, so clients receive the new state. The returned
// pointer goes into the rooms vector: adding a room or CloseRoom can make it invalid.
Room* FindRoom(Server* server, uint32_t roomId) {
    for (Room& r : server->rooms)
        if (r.data.id == roomId) return &r;
    return nullptr;
}

// Conditions 0 to 4 are bands of twenty, 5 to 8 upper bounds, 9 to 12 lower bounds, and 13 admits
// everyone; an unknown one admits nobody. A rating of 75 passes 3, 8, 9, 10, 11 and 13.
bool ConditionAdmits(uint8_t condition, int32_t r) {
    switch (condition) {
    case 0:
        return r >= 0 && r <= 19;
    case 1:
        return r >= 20 && r <= 39;
    case 2:
        return r >= 40 && r <= 59;
    case 3:
        return r >= 60 && r <= 79;
    case 4:
        return r >= 80 && r <= 99;
    case 5:
        return r < 20;
    case 6:
        return r < 40;
    case 7:
        return r < 60;
    case 8:
        return r < 80;
    case 9:
        return r >= 20;
    case 10:
        return r >= 40;
    case 11:
        return r >= 60;
    case 12:
        return r >= 80;
    case 13:
        return true;
    default:
        return false;
    }
}

bool HostsRoom(const Room& room, uint32_t userId) {
    return room.data.members.entries[0].id == userId;
}

// The search starts at 1 because entry 0 only repeats the host, which leaves 0 free to mean not
// found. The clamp keeps a bad count from reading past the entries.
int MemberIndex(const Room& room, uint32_t userId) {
    int count = std::clamp<int>(room.data.members.count, 0, int(kMaxMembers));
    for (int i = 1; i <= count; ++i)
        if (room.data.members.entries[i].id == userId) return i;
    return 0;
}

void SendRoomData(Session* s, uint16_t kind, const Room& room) {
    RoomData d = room.data;
    memset(d.password, 0, sizeof d.password);
    SendTo(s, kind, CODE_ACCEPTED, &d, sizeof d);
}

void SendRoomSummary(Server* server, uint16_t kind, const Room& room) {
    SendToAll(server, kind, &room.data, kRoomSummarySize);
}

void SendMemberBlock(Server* server, const Room& room, uint16_t kind, Session* also) {
    for (auto& s : server->sessions) {
        if (!s->loggedIn) continue;
        bool member = s->roomId == room.data.id;
        // One test for both cases, so a session that is a member and also the extra one gets the
        // block once.
        if (member || s.get() == also)
            SendTo(s.get(), kind, CODE_NONE, &room.data.members, sizeof(MemberBlock));
    }
}

void CloseRoom(Server* server, uint32_t roomId) {
    auto it = std::find_if(server->rooms.begin(), server->rooms.end(),
                           [&](const Room& r) { return r.data.id == roomId; });
    if (it == server->rooms.end()) return;
    for (auto& s : server->sessions)
        if (s->roomId == roomId) {
            s->roomId = 0;
            s->resultDue = false;
        }
    // Later rooms move down here, so Room pointers held by callers no longer count; the closing
    // notice uses the id passed by value.
    server->rooms.erase(it);
    uint8_t id[4];
    PutWord(id, roomId);
    SendToAll(server, KIND_ROOM_CLOSE, id, 4);
}

void RemoveMember(Server* server, Room* room, uint32_t userId, uint16_t kind, Session* also) {
    int index = MemberIndex(*room, userId);
    if (index <= 0) return;
    MemberBlock& m = room->data.members;
    int count = std::clamp<int>(m.count, 0, int(kMaxMembers));
    // Closes the gap: with 4 members and index 2, entries 3 and 4 move to 2 and 3, entry 4 is
    // blanked and the count becomes 3. Entry 0 is not touched.
    for (int i = index; i < count; ++i)
        m.entries[i] = m.entries[i + 1];
    m.entries[count] = {};
    m.count = int16_t(count - 1);
    if (Session* gone = FindSessionByUser(server, userId)) {
        gone->roomId = 0;
        gone->resultDue = false;
    }
    SendMemberBlock(server, *room, kind, also);
}

} // namespace lobbysrv
