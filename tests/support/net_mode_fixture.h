// Network battle peers for tests: a session and the battle mode's records on one loopback
// address (a host and up to four clients run side by side in one process), a world that
// records the events the receivers replay, and a mode fed messages straight from records made
// in the test.
#pragma once

#include "net/net_battle_mode.h"
#include "net/net_event_world.h"
#include "net/net_peer.h"
#include "net/net_session.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One peer of a network battle: its own session and mode, its handler the game's.
struct NetModePeer {
    CNetSession session;
    CNetBattleMode mode;
    // The session's handler from Start on (a test may wrap the game's).
    NetMessageHandler handler;

    NetModePeer();
    ~NetModePeer();
    // Starts the session bound to address and attaches the mode (the recording world in it).
    bool Start(const char* address, const char* sessionName = "QZV");
    // The host's own player in slot 0 of a reset table, waiting for joins, then listening.
    bool Host(const char* address, uint16_t port, const char* playerName);
    // A client's table reset, then the join; in the waiting room once connected.
    bool Join(const char* address, const char* hostAddress, uint16_t port, const char* playerName);
    void Stop();

    uint8_t OwnSlot();
    NetPlayerTable Table();
    std::vector<std::string> ChatTexts(); // newest first
    // Ready records other than the own one.
    int ReadyPeers();
};

// Clients from 127.0.0.2 on joined to a host that listens on 127.0.0.1, one at a time so the
// slots go in order; false when one does not get its slot within the wait.
bool JoinInOrder(NetModePeer& host, uint16_t port, NetModePeer* const* clients, int count);
// A host on a free loopback port and two clients joined to it in order, all three then set to
// `state`; false when any step fails.
bool HostWithTwoClients(NetModePeer& host, std::unique_ptr<NetModePeer> (&clients)[2], uint16_t* port,
                        uint8_t state);

// Every call the receivers make, as text: "<call> <fighter> ...", fighters named by the
// NetModePeer fighter table they were found in (f0-f3, c0/c1 for a child of the fighter).
struct NetWorldCall {
    std::string what;
    const CChara* fighter;
};
// The recording world (one per process, safe across the receive threads).
const CNetEventWorld* GetRecordingWorld();
std::vector<NetWorldCall> RecordedWorldCalls();
void ClearRecordedWorldCalls();
// What the recorder's applyState and changeForm answer.
void SetRecordingWorldAnswers(uint32_t applyState, uint32_t changeForm);

// A mode whose session is not started: every send it makes is refused, so handlers can be
// fed messages and read without a network. Its two records stand for the session's host and
// for a client (index 7).
struct NetModeBench {
    CNetSession session;
    CNetBattleMode mode;
    CNetPeer host;
    CNetPeer client;

    explicit NetModeBench(bool hosting, uint8_t state = NET_STATE_BATTLE);
    ~NetModeBench();
    // The message handed to the mode's handler, then its batch's end: each one comes alone.
    int32_t Deliver(CNetPeer& from, uint16_t kind, const std::string& payload);
};

// Little-endian field images for payloads written in tests.
std::string Le16(uint16_t v);
std::string Le32(uint32_t v);
std::string LeF32(float f);
