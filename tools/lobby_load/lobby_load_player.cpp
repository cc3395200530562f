// A crowd player's reading of the server's frames and its answers.
#include "lobby_load_player.h"

#include "lobby/lobby_records.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
// Plays one player's side of the protocol as a small state machine. LobbyLoadTake gathers received
// bytes into frames and gives each complete one to OnFrame, which moves the stage on and queues
// replies through LobbyLoadQueue. Replies only collect in out, and the caller has to send them.
// The hello replaces the key used for later frames in both directions, so frames must be handled
// in the order they arrive.
enum : uint16_t {
    KIND_HELLO = 100,
    KIND_LOGIN = 1001,
    KIND_USER_DETAILS = 1015,
    KIND_CHAT = 1020,
    KIND_KEEP_ALIVE = 1024,
};
enum : int16_t { CODE_ACCEPTED = 1 };

struct Context {
    const std::string& prefix;
    const std::string& password;
    uint32_t address;
};

void OnFrame(LobbyLoadPlayer* p, const Context& c, int16_t kind, int16_t code, uint8_t* payload,
             uint32_t length) {
    ScramblePacket(payload, length, p->key);
    switch (uint16_t(kind)) {
    case KIND_HELLO:
        if (code == CODE_ACCEPTED && length >= 2 && payload[0] == kLobbyHandshakeMarker &&
            p->stage == LOAD_AWAITING_HELLO) {
            // Stored before the login is queued, because LobbyLoadQueue builds the frame with the
            // key the player holds at that moment.
            p->key = payload[1];
            tag_KLDLOGINRECORD login{};
            snprintf(login.name, sizeof login.name, "%s", p->name);
            snprintf(login.password, sizeof login.password, "%s", c.password.c_str());
            login.address = c.address;
            LobbyLoadQueue(p, KIND_LOGIN, &login, sizeof login);
            p->stage = LOAD_LOGGING_IN;
        } else {
            p->stage = LOAD_REFUSED;
        }
        break;
    case KIND_LOGIN:
        if (p->stage != LOAD_LOGGING_IN) break;
        if (code != CODE_ACCEPTED || length < sizeof(tag_KLDUSERDETAIL)) {
            p->stage = LOAD_REFUSED;
            break;
        }
        memcpy(&p->ownId, payload, 4);
        p->stage = LOAD_LOGGED_IN;
        p->loggedInUs = LobbyLoadNowUs();
        break;
    case KIND_USER_DETAILS:
        // Only an answer to a pending request is timed; 1500 us since askedUs is recorded as 1.5
        // ms.
        if (p->asking) {
            p->asking = false;
            p->probeMs.push_back(double(LobbyLoadNowUs() - p->askedUs) / 1000.0);
        }
        break;
    case KIND_CHAT:
        if (length >= sizeof(tag_KLDCHATLINE) &&
            strncmp(reinterpret_cast<const char*>(payload) + offsetof(tag_KLDCHATLINE, text),
                    c.prefix.c_str(), c.prefix.size()) == 0)
            ++p->chatReceived;
        break;
    case KIND_KEEP_ALIVE:
        LobbyLoadQueue(p, KIND_KEEP_ALIVE, nullptr, 0);
        break;
    default:
        break;
    }
}
} // namespace

LobbyLoadPlayer::~LobbyLoadPlayer() {
    if (fd >= 0) close(fd);
}

int64_t LobbyLoadNowUs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void LobbyLoadQueue(LobbyLoadPlayer* p, uint16_t kind, const void* payload, uint32_t length) {
    // Kept as an offset, not a pointer, since resize may move the buffer.
    size_t at = p->out.size();
    p->out.resize(at + length + kLobbyClientFrameExtra);
    BuildLobbyClientFrame(kind, payload, length, p->key, p->out.data() + at);
}

void LobbyLoadAsk(LobbyLoadPlayer* p) {
    LobbyLoadQueue(p, KIND_USER_DETAILS, &p->ownId, 4);
    p->asking = true;
    p->askedUs = LobbyLoadNowUs();
}

bool LobbyLoadTake(LobbyLoadPlayer* p, const uint8_t* bytes, size_t count, const std::string& prefix,
                   const std::string& password, uint32_t address) {
    const Context c{prefix, password, address};
    if (count > 0x7FFFFFFF || !GatherFrames(&p->queue, bytes, int32_t(count))) {
        p->stage = LOAD_DROPPED;
        return false;
    }
    // A frame that is only partly here stays in the queue until later bytes complete it.
    while (p->queue.oldest && p->queue.oldest->filled >= p->queue.oldest->total) {
        CFrameBlock* b = p->queue.PopFront();
        OnFrame(p, c, FrameBlockKind(b), FrameBlockCode(b), b->bytes + kLobbyHeaderSize,
                uint32_t(b->total) - kLobbyHeaderSize);
        // Freed only after OnFrame, whose payload points into this block.
        FreeFrameBlock(b);
    }
    return true;
}
