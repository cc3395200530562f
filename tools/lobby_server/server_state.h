// The server's live state: the connections (sessions), the rooms and their members, kept in
// memory; the accounts behind the sessions live in the store.
#pragma once

#include "server_hash_pool.h"
#include "server_messages.h"
#include "server_records.h"
#include "server_store.h"
#include "server_wire.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace lobbysrv {

// Where a session's login stands: none asked, waiting out its address's back-off, or being
// hashed by a worker. While one is asked the session's further frames wait unread.
enum LoginStage : uint8_t { LOGIN_IDLE, LOGIN_BACKING_OFF, LOGIN_HASHING };

struct Session {
    int fd = -1;
    uint64_t serial = 0; // never reused: a hash result finds its session by it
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
    int64_t lastHeardMs = 0; // the last whole frame, or the server's last login answer
    int64_t lastPingMs = 0;

    // The login asked and not answered yet.
    LoginStage loginStage = LOGIN_IDLE;
    LoginRequest login{};      // its password cleared once handed to a worker
    std::string loginUtf8;     // the name as user entries carry it
    bool loginCreates = false; // the name is new: its account is made when the hash is
    int64_t loginDueMs = 0;    // when a backing-off login goes to the workers
    int64_t loginByMs = 0;     // a connection not logged in by then is refused and closed
    uint32_t failedLogins = 0;
    // Refused and ending: what is queued goes out, then the write side is shut, and the
    // connection closes when the client does or endByMs passes.
    bool ending = false;
    bool writeShut = false;
    int64_t endByMs = 0;
    uint32_t watched = 0; // the events the poll watches on its socket
};

struct Room {
    RoomData data{}; // its password field stays blank
    char password[9] = {};
};

struct ServerLimits {
    uint32_t maxConnections = 256;
    size_t maxPendingOutput = 1u << 20; // a client that reads nothing is dropped past this
    int64_t keepAliveMs = 30000;        // a keep-alive goes out after this much silence
    int64_t silentMs = 90000;           // a connection without a whole frame this long is dropped
    int64_t loginMs = 60000;            // time to log in, from the connection or the last refusal
    uint32_t failedLoginsPerConnection = 3;
    // Failed logins from one address: past the free count within the window, each further
    // login from there waits a back-off that doubles per failure up to the cap.
    uint32_t freeAddressFailures = 5;
    int64_t addressWindowMs = 60000;
    int64_t backOffMs = 250;
    int64_t maxBackOffMs = 4000;
    int64_t endingMs = 2000; // how long a refused connection is given to read its refusal
};

struct AddressFailures {
    uint32_t count = 0;
    int64_t lastMs = 0;
};

struct Server {
    Store store;
    ServerLimits limits;
    HashPool hashing;
    int listenFd = -1;
    int pollFd = -1;                 // the epoll set of the listener, the workers and the sessions
    int64_t listenPausedUntilMs = 0; // out of descriptors: accepting waits a moment
    std::vector<std::unique_ptr<Session>> sessions;
    std::vector<Room> rooms;
    uint32_t nextRoomId = 1;
    uint64_t nextSerial = 1;
    int64_t lastCheckMs = 0; // the timers of every session are checked a few times a second
    std::unordered_map<uint32_t, AddressFailures> failures; // by source address
    std::set<std::string> namesBeingMade;                   // new accounts whose hash is being made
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
// Handles the frames gathered from the session until a login is asked or it closes.
void HandleGathered(Server* server, Session* s);
// Sends what is queued to the session now, as far as its socket takes it.
void WriteTo(Server* server, Session* s);
// Refuses the connection with the hello refusal the game shows, then ends it.
void RefuseConnection(Server* server, Session* s, int64_t now);

// The login: OnLogin checks the request and hands it to the workers (after the address's
// back-off, if any); StartDueLogins sends on the logins whose back-off is over; FinishLogins
// takes the workers' results and answers them. AdmitLogin is the accepted login's answer
// and what everyone else learns of it.
void OnLogin(Server* server, Session* s, const ClientFrame& f);
void StartDueLogins(Server* server, int64_t now);
void FinishLogins(Server* server, int64_t now);
void AdmitLogin(Server* server, Session* s, const Account& account, bool created);
// The earliest time a backing-off login is due; 0 when none waits.
int64_t NextLoginDue(const Server* server);
int64_t NowMs();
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
// Starts the hashing workers; 0 with the reason in error. Without them logins are refused.
int ServerStartWorkers(Server* server, unsigned workers, std::string* error);
// Serves until stop() returns true, then closes every connection.
void ServerRun(Server* server, bool (*stop)());
// Runs one round: waits up to waitMs for the sockets, then accepts, reads, handles, writes
// and drops what has to go.
void ServerStep(Server* server, int waitMs);
void ServerClose(Server* server);
} // namespace lobbysrv
