// Several battle sessions in one process on loopback (each bound to its own 127.0.0.x on one
// port), a recorder of what their handlers see, and a raw peer that speaks bytes straight to a
// session without the session code.
#pragma once

#include "net/net_session.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A port free on the loopback addresses for TCP and UDP.
uint16_t PickNetPort();
// Polls cond every few milliseconds until it holds or ms pass (generous: a machine busy with
// other builds and tests may take seconds over what takes milliseconds alone).
bool WaitFor(const std::function<bool()>& cond, uint32_t ms = 30000);
// Polls cond every few milliseconds for ms: true when it held at every look. What should not
// happen is watched for so long (a message that would have come by then).
bool HoldsFor(const std::function<bool()>& cond, uint32_t ms);

struct NetReceived {
    std::string sender; // the sender record's name when it arrived
    int32_t kind;
    std::string payload;
};

// One session with a recording handler.
struct TestNetSession {
    CNetSession session;
    std::mutex mutex;
    std::vector<NetReceived> received;
    // What the handler answers for each kind (1 when not listed).
    std::function<int32_t(const NetReceived&)> answer;

    // Starts the session bound to address ("127.0.0.N") with the session name.
    bool Start(const char* address, const char* sessionName = "QZV");
    std::vector<NetReceived> Received();
    size_t CountKind(int32_t kind);
    // Ready records other than the own one.
    int ReadyPeers();
    // The records' names in list order.
    std::vector<std::string> PeerNames();
};

// A TCP connection written and read byte by byte by the test.
struct RawNetPeer {
    int socket = -1;
    ~RawNetPeer();
    bool Connect(const char* from, const char* to, uint16_t port);
    bool SendBytes(const std::string& bytes);
    // The next whole frame, or false after ms without one (or when the connection closed).
    bool ReadFrame(uint16_t* kind, std::string* payload, uint32_t ms = 3000);
    // True when the other side closed the connection within ms (bytes before the end are read
    // and dropped).
    bool Closed(uint32_t ms = 3000);
    // Answers the host's hello with a good name reply carrying name.
    bool Handshake(const char* name);
    std::string buffered;
};

// A frame as bytes: header then payload.
std::string NetFrameBytes(uint16_t kind, const std::string& payload);
// A length-prefixed message string.
std::string NetStringBytes(const std::string& text);
