// The lobby connection's frames. The client sends [0x02][header 8][payload][0x03]; the server
// sends [header 8][payload]. Headers (u16 kind, u16 sub-code or result, u32 payload length)
// are scrambled with the header key, payloads with the session key: the byte XOR the
// position table's entry XOR the key, positions counted from 0 in each span.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t kLobbyStartMarker = 0x02;
constexpr uint8_t kLobbyEndMarker = 0x03;
constexpr uint8_t kLobbyHeaderKey = 0x5A;
constexpr uint8_t kLobbyInitialKey = 0xA7;
constexpr uint8_t kLobbyHandshakeMarker = 'K';
constexpr uint32_t kLobbyHeaderSize = 8;
constexpr uint32_t kLobbyClientFrameExtra = 10; // markers and header
// The largest payload a server frame may carry (a user record with its picture); a longer
// one is a broken or hostile stream.
constexpr uint32_t kLobbyMaxPayload = 600u * 1024u;

extern const uint8_t kLobbyPositionTable[256];

// Scrambles and unscrambles count bytes in place.
void ScramblePacket(uint8_t* bytes, uint32_t count, uint8_t key);

// Writes the client frame of kind with the payload into out (length + 10 bytes); returns its
// size.
uint32_t BuildLobbyClientFrame(uint16_t kind, const void* payload, uint32_t length, uint8_t sessionKey,
                               uint8_t* out);

// One gathered server frame: its header descrambled (the length field holding the total size,
// payload length + 8), its payload still scrambled.
struct CFrameBlock {
    uint8_t* bytes; // owned
    int32_t total;
    int32_t filled;
    CFrameBlock* next; // newer
    CFrameBlock* prev; // older
};

// The receive queue: frames gathered from the socket, oldest first. The header of a frame
// that arrives split over chunks is kept here until it is whole.
struct CFrameQueue {
    uint32_t count = 0;
    CFrameBlock* oldest = nullptr;
    CFrameBlock* newest = nullptr;
    uint8_t partialHeader[kLobbyHeaderSize] = {};
    uint32_t partialLength = 0;

    CFrameQueue() = default;
    CFrameQueue(const CFrameQueue&) = delete;
    CFrameQueue& operator=(const CFrameQueue&) = delete;
    ~CFrameQueue() { Clear(); }

    // Appends a block of total bytes holding the first min(total, available); 0 when total is
    // negative or no memory can be had.
    int PushBack(const uint8_t* bytes, int32_t total, int32_t available);
    // The oldest block, detached (null when empty); the caller frees it with FreeFrameBlock.
    CFrameBlock* PopFront();
    void Clear();
};

void FreeFrameBlock(CFrameBlock* block);

// Turns a chunk of received bytes into queued blocks. 0 when the stream is broken: a length
// past the cap or no memory. The queue then holds only whole frames read before the fault.
int GatherFrames(CFrameQueue* queue, const uint8_t* bytes, int32_t count);

// The header fields of a gathered block.
inline int16_t FrameBlockKind(const CFrameBlock* b) {
    return int16_t(b->bytes[0] | b->bytes[1] << 8);
}
inline int16_t FrameBlockCode(const CFrameBlock* b) {
    return int16_t(b->bytes[2] | b->bytes[3] << 8);
}
