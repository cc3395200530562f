/*
 * Gives battle-mode tests a world that writes its calls down as text instead of acting on them,
 * peers that talk over loopback, and a bench that hands messages straight to the handler. A
 * NetModePeer starts its session, ties the mode to it, and then hosts or joins; JoinInOrder brings
 * clients in one at a time so that their slots are predictable. The peers share one list of
 * recorded calls and one pair of answers, so a test has to clear them to see only its own calls.
 * Readers of the player table and the chat return copies taken under the table lock.
 */
#include "tests/support/net_mode_fixture.h"

#include "net/net_battle_setup.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "platform/formats/byte_order.h"
#include "platform/net/net_socket.h"
#include "tests/support/net_fixture.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
// Guards the list of calls and the writes to the two answers.
std::mutex recordMutex;
std::vector<NetWorldCall> records;
// What the recorded state and form calls return to the mode; 1 unless a test sets something else.
uint32_t applyStateAnswer = 1, changeFormAnswer = 1;

// A null vector becomes "-", so a test can tell a missing position from (0,0,0). %g drops trailing
// zeros: 1, 0, 2.5 gives "(1,0,2.5)".
std::string Vec(const CkldVector3* v) {
    if (!v) return "-";
    char b[64];
    snprintf(b, sizeof b, "(%g,%g,%g)", double(v->x), double(v->y), double(v->z));
    return b;
}

// Calls that concern no particular fighter are stored with a null one.
void Record(const CChara* f, const std::string& what) {
    std::lock_guard<std::mutex> lock(recordMutex);
    records.push_back(NetWorldCall{what, f});
}

std::string N(int v) {
    return std::to_string(v);
}

// The entries are matched to the members of CNetEventWorld by position, so their order must follow
// that struct. Tests compare the texts, so a change of wording here breaks them. Sound 12 without
// a position, in mode 1 and not looped, reads "sound 12 - mode 1 loop 0".
const CNetEventWorld kRecordingWorld = {
    [](CChara* f, uint16_t sound, const CkldVector3* at, uint8_t mode, uint8_t loop) {
        Record(f, "sound " + N(sound) + " " + Vec(at) + " mode " + N(mode) + " loop " + N(loop));
    },
    [](uint16_t sound) { Record(nullptr, "plain sound " + N(sound)); },
    [](CChara* f) { Record(f, "stop loop"); },
    [](CChara* f, uint8_t line) { Record(f, "voice " + N(line)); },
    [](CChara* f) { Record(f, "stop voice"); },
    [](CChara* f, uint8_t line) { Record(f, "stop line " + N(line)); },
    [](CChara* f, const CkldVector3* at, const CkldVector3* rotation, uint8_t release, uint16_t effect,
       uint8_t loop, float start, uint8_t positionCode, uint8_t rotationCode, uint8_t slot) {
        char b[96];
        snprintf(b, sizeof b, " release %d effect %d loop %d start %g codes %d %d slot %d", release, effect,
                 loop, double(start), positionCode, rotationCode, slot);
        Record(f, "effect " + Vec(at) + " " + Vec(rotation) + b);
    },
    [](CChara* f, uint8_t slot) { Record(f, "release " + N(slot)); },
    [](const float at[3], const float direction[3], float strength, uint8_t type, uint8_t owner,
       uint8_t target, uint16_t serial, CChara* const*) {
        // The shot's position and direction arrive as plain float arrays and are turned into
        // vectors so that Vec can print them.
        const CkldVector3 p = CkldVector3::Make(at[0], at[1], at[2]);
        const CkldVector3 d = CkldVector3::Make(direction[0], direction[1], direction[2]);
        char b[96];
        snprintf(b, sizeof b, " strength %g type %d owner %d target %d serial %d", double(strength), type,
                 owner, target, serial);
        Record(nullptr, "shot " + Vec(&p) + " " + Vec(&d) + b);
    },
    [](uint16_t serial) { Record(nullptr, "launch " + N(serial)); },
    [](uint16_t serial) { Record(nullptr, "destroy " + N(serial)); },
    [](CChara* f, uint8_t form) {
        Record(f, "form " + N(form));
        return changeFormAnswer;
    },
    [](CChara* f, const CkldVector3* first, const CkldVector3* second, CChara* target, uint8_t value,
       uint8_t bit) {
        Record(f, "bit " + N(bit) + " value " + N(value) + " " + Vec(first) + " " + Vec(second) +
                      (target ? " target" : " no target"));
    },
    [](CChara* f, uint8_t weapon, uint8_t animation, uint32_t reset) {
        Record(f, "weapon " + N(weapon) + " animation " + N(animation) + " reset " + N(int(reset)));
    },
    [](CChara* owner, uint8_t character, const CkldVector3* at, uint8_t slot) {
        Record(owner, "child " + N(character) + " " + Vec(at) + " slot " + N(slot));
    },
    [](CChara* f) { Record(f, "remove children"); },
    [](CChara* f, const tag_KLDCHARANETSTATE* s, CChara**) {
        // Only one byte of the state goes into the text, enough to tell which state arrived; the
        // delta below does the same with its second byte.
        Record(f, "state " + N(s->bytes[0]));
        return applyStateAnswer;
    },
    [](CChara* f, const tag_KLDCHARANETDELTA* d) {
        Record(f, "delta " + N(d->bytes[1]));
        return 1u;
    },
    [](CChara* f, const char* text) { Record(f, std::string("chat ") + text); },
};
} // namespace

const CNetEventWorld* GetRecordingWorld() {
    return &kRecordingWorld;
}

std::vector<NetWorldCall> RecordedWorldCalls() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return records;
}

// Puts the answers back to 1 as well, so a refusal set by one test does not reach the next.
void ClearRecordedWorldCalls() {
    std::lock_guard<std::mutex> lock(recordMutex);
    records.clear();
    applyStateAnswer = changeFormAnswer = 1;
}

void SetRecordingWorldAnswers(uint32_t applyState, uint32_t changeForm) {
    std::lock_guard<std::mutex> lock(recordMutex);
    applyStateAnswer = applyState;
    changeFormAnswer = changeForm;
}

// Start gives the session whatever handler holds at that time, so a test that wants its own has to
// set it before Host or Join.
NetModePeer::NetModePeer() : handler(OnNetworkMessage) {
    mode.world = GetRecordingWorld();
}

NetModePeer::~NetModePeer() {
    Stop();
}

bool NetModePeer::Start(const char* address, const char* sessionName) {
    if (!session.Startup(sessionName)) return false;
    NetParseIpv4(address, &session.bindAddress);
    snprintf(session.localAddress, sizeof session.localAddress, "%s", address);
    session.connectTimeoutMs = 3000;
    session.SetHandler(handler);
    mode.world = GetRecordingWorld();
    // The session must be started first; the mode is then attached to it, and any result but 1
    // counts as failure.
    return InitNetBattleMode(&mode, &session) == 1;
}

bool NetModePeer::Host(const char* address, uint16_t port, const char* playerName) {
    if (!Start(address)) return false;
    ResetPlayerTable(&mode);
    {
        // The lock is held only while row 0 is filled in, and is released before the state change
        // and the start of hosting.
        NetLockHeld held(mode.tableLock);
        mode.isHost = 1;
        mode.ownSlot = 0;
        mode.table.playerCount = 1;
        mode.table.rows[0].state = NET_ROW_OWN;
        snprintf(mode.table.rows[0].name, sizeof mode.table.rows[0].name, "%s", playerName);
    }
    // The host is already in the waiting room with its own row in place when the session begins to
    // accept clients.
    SetNetModeState(&mode, NET_STATE_WAITING_ROOM, 0);
    const std::string own = std::string(playerName) + ".HOSTPLAYER";
    return session.StartHosting(own.c_str(), port);
}

bool NetModePeer::Join(const char* address, const char* hostAddress, uint16_t port, const char* playerName) {
    if (!Start(address)) return false;
    ResetPlayerTable(&mode);
    SetNetModeState(&mode, NET_STATE_CONNECT, 0);
    const std::string own = std::string(playerName) + "." + address;
    if (!session.ConnectPeer(own.c_str(), hostAddress, port, 1)) return false;
    // Reached only after the connection was made; a failed one leaves the mode in
    // NET_STATE_CONNECT.
    NetReturnToRoom(&mode);
    return true;
}

void NetModePeer::Stop() {
    // The session's handler works on the mode, so the session is shut down before the mode is
    // released.
    session.Shutdown();
    ReleaseNetBattleMode(&mode);
}

uint8_t NetModePeer::OwnSlot() {
    NetLockHeld held(mode.tableLock);
    return mode.ownSlot;
}

NetPlayerTable NetModePeer::Table() {
    NetLockHeld held(mode.tableLock);
    return mode.table;
}

std::vector<std::string> NetModePeer::ChatTexts() {
    NetLockHeld held(mode.tableLock);
    std::vector<std::string> texts;
    for (uint8_t i = 0; i < mode.chatCount; ++i)
        texts.push_back(std::string(mode.chatHistory[i].name) + ": " + mode.chatHistory[i].text);
    return texts;
}

int NetModePeer::ReadyPeers() {
    if (!session.peerLock) return 0;
    // The peer list has the session's own lock, not the table lock the other readers take.
    NetLockHeld held(session.peerLock);
    int n = 0;
    for (CNetPeer* p = session.peers.GetFirst(); p; p = session.peers.Next(p))
        n += p->ready && !p->own;
    return n;
}

bool JoinInOrder(NetModePeer& host, uint16_t port, NetModePeer* const* clients, int count) {
    for (int n = 0; n < count; ++n) {
        const std::string address = "127.0.0." + std::to_string(n + 2);
        if (!clients[n]->Join(address.c_str(), "127.0.0.1", port, "bob")) return false;
        // The next client joins only once both sides agree on this one. For client 0 that means
        // own slot 1 and two players in the host's table. The host's broadcasts are flushed at
        // each look, so the wait does not depend on anyone else sending them.
        if (!WaitFor([&] {
                host.session.FlushBroadcast();
                return clients[n]->OwnSlot() == n + 1 && host.Table().playerCount == n + 2;
            }))
            return false;
    }
    return true;
}

bool HostWithTwoClients(NetModePeer& host, std::unique_ptr<NetModePeer> (&clients)[2], uint16_t* port,
                        uint8_t state) {
    *port = PickNetPort();
    if (*port == 0 || !host.Host("127.0.0.1", *port, "alice")) return false;
    for (auto& c : clients)
        c = std::make_unique<NetModePeer>();
    NetModePeer* const joining[] = {clients[0].get(), clients[1].get()};
    if (!JoinInOrder(host, *port, joining, 2)) return false;
    // Sets the state on each peer directly, without waiting for messages to carry it from the
    // host.
    for (NetModePeer* p : {&host, clients[0].get(), clients[1].get()})
        SetNetModeState(&p->mode, state, 0);
    return true;
}

// The session is never started here: the two peer records are filled in by hand with just what
// marks them as ready members of it.
NetModeBench::NetModeBench(bool hosting, uint8_t state) {
    mode.world = GetRecordingWorld();
    InitNetBattleMode(&mode, &session);
    mode.isHost = hosting ? 1 : 0;
    mode.state = state;
    for (CNetPeer* p : {&host, &client}) {
        p->session = &session;
        p->ready = 1;
    }
    host.host = 1;
    host.index = 0;
    // Differs from the host's index 0, so the two senders can be told apart.
    client.index = 7;
}

NetModeBench::~NetModeBench() {
    ReleaseNetBattleMode(&mode);
}

// An empty payload is passed as null with size 0. The batch is taken in the same call, so a test
// need not wait for another thread; the result is the handler's answer alone.
int32_t NetModeBench::Deliver(CNetPeer& from, uint16_t kind, const std::string& payload) {
    const int32_t r =
        OnNetworkMessage(&from, payload.empty() ? nullptr : reinterpret_cast<const uint8_t*>(payload.data()),
                         kind, int32_t(payload.size()));
    TakeNetBatch(&mode, &from);
    return r;
}

std::string Le16(uint16_t v) {
    std::string s;
    AppendLe16(&s, v);
    return s;
}

// Low half first, so 0x12345678 becomes the bytes 78 56 34 12.
std::string Le32(uint32_t v) {
    return Le16(uint16_t(v)) + Le16(uint16_t(v >> 16));
}

std::string LeF32(float f) {
    uint32_t bits;
    // Copies the bit pattern without converting the value: 1.0f is 0x3F800000 and comes out as 00
    // 00 80 3F.
    memcpy(&bits, &f, 4);
    return Le32(bits);
}
