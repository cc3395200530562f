// The server's live state: the connections (sessions), the rooms and their members, kept in
// memory; the accounts behind the sessions live in the store.
#pragma once

#include "server_records.h"
#include "server_store.h"
#include "server_wire.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lobbysrv {

struct Session {
    int fd = -1;
    uint8_t key = kInitialKey;
    FrameGatherer gatherer;
    std::vector<uint8_t> out; // frames not yet sent
    size_t outSent = 0;
    bool closing = false;
    // Taken from the connection and the account, never from what the client claims.
    uint32_t address = 0; // network order, the connection's source
    uint16_t gamePort = 0;
    bool loggedIn = false;
    Account account;
    char wireName[25] = {};  // the account name, UTF-8, for user entries
    char ansiName[25] = {};  // the account name as typed, for member entries and chat
    uint32_t roomId = 0;     // the room the session hosts or is a member of
    uint32_t passedRoom = 0; // the room whose password this session gave
    bool resultDue = false;  // a battle started in its room and its result is not in yet
    int64_t lastHeardMs = 0;
    int64_t lastPingMs = 0;
};

struct Room {
    RoomData data{}; // its password field stays blank
    char password[9] = {};
};

struct ServerLimits {
    uint32_t maxConnections = 256;
    size_t maxPendingOutput = 1u << 20; // a client that reads nothing is dropped past this
    int64_t keepAliveMs = 30000;        // a keep-alive goes out after this much silence
    int64_t silentMs = 90000;           // a connection silent this long is dropped
};

struct Server {
    Store store;
    ServerLimits limits;
    int listenFd = -1;
    std::vector<std::unique_ptr<Session>> sessions;
    std::vector<Room> rooms;
    uint32_t nextRoomId = 1;
};

inline void PutWord(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

// Queues a frame to one session, or to every logged-in one.
void SendTo(Session* s, uint16_t kind, uint16_t code, const void* payload, uint32_t length);
void SendToAll(Server* server, uint16_t kind, const void* payload, uint32_t length);

Session* FindSessionByUser(Server* server, uint32_t userId);
Room* FindRoom(Server* server, uint32_t roomId);
UserSummary SessionSummary(const Session* s, bool wireName);

// Handles one client frame. A frame that does not fit its kind's layout marks the session
// closing.
void HandleFrame(Server* server, Session* s, const ClientFrame& frame);
// What the others learn when a session ends: its rooms are left or closed, it is gone.
void EndSession(Server* server, Session* s);

// Room handlers (the frame's payload already has its kind's size).
void OnRoomCreate(Server* server, Session* s, const ClientFrame& f);
void OnRoomChange(Server* server, Session* s, const ClientFrame& f);
void OnRoomClose(Server* server, Session* s);
void OnRoomJoin(Server* server, Session* s, uint32_t roomId);
void OnRoomPassword(Server* server, Session* s, const ClientFrame& f);
void OnRoomDetails(Server* server, Session* s, uint32_t roomId);
void OnRoomLeave(Server* server, Session* s);
void OnKick(Server* server, Session* s, uint32_t userId);
void OnBattleFlag(Server* server, Session* s, uint32_t flag);
void OnLineTest(Server* server, Session* s, uint32_t roomId);

// Whether a player of the rating may enter a room of the entry condition.
bool ConditionAdmits(uint8_t condition, int32_t rating);

} // namespace lobbysrv

namespace lobbysrv {
// Room helpers the handlers share.
bool HostsRoom(const Room& room, uint32_t userId);
// The member's entry index 1..count, or 0 when the user is not a member.
int MemberIndex(const Room& room, uint32_t userId);
void SendRoomData(Session* s, uint16_t kind, const Room& room);
void SendRoomSummary(Server* server, uint16_t kind, const Room& room);
// Sends the room's member block to each of its members and, when given, one more session.
void SendMemberBlock(Server* server, const Room& room, uint16_t kind, Session* also);
// Removes the room; everyone learns of it and its members are out of it.
void CloseRoom(Server* server, uint32_t roomId);
// Takes a member out of a room and tells the rest (and, when given, one more session).
void RemoveMember(Server* server, Room* room, uint32_t userId, uint16_t kind, Session* also);
} // namespace lobbysrv

namespace lobbysrv {
// Listens on the address (network order) and port (0: any free one, reported in boundPort);
// 0 with the reason in error.
int ServerListen(Server* server, uint32_t address, uint16_t port, uint16_t* boundPort, std::string* error);
// Serves until stop() returns true, then closes every connection.
void ServerRun(Server* server, bool (*stop)());
// Runs one round: waits up to waitMs for the sockets, then accepts, reads, handles, writes
// and drops what has to go.
void ServerStep(Server* server, int waitMs);
void ServerClose(Server* server);
} // namespace lobbysrv
