// The lobby connection as the server sees it. Clients send [0x02][header 8][payload][0x03];
// the server answers [header 8][payload]. Headers (u16 kind, u16 sub-code or result, u32
// payload length) are scrambled with the header key, payloads with the connection's session
// key: each byte XOR the position table's entry XOR the key, positions counted from 0 in each
// span. This codec is the server's own, written apart from the game's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lobbysrv {

constexpr uint8_t kStartMarker = 0x02;
constexpr uint8_t kEndMarker = 0x03;
constexpr uint8_t kHeaderKey = 0x5A;
constexpr uint8_t kInitialKey = 0xA7;
constexpr uint8_t kHelloMarker = 'K';
constexpr uint32_t kHeaderSize = 8;
// No client message is longer than the room creation record (758 bytes); a frame claiming
// more is broken or hostile.
constexpr uint32_t kMaxClientPayload = 1024;

extern const uint8_t kPositionTable[256];

void Scramble(uint8_t* bytes, size_t count, uint8_t key);

// Appends the server frame of kind and code with the payload to out.
void AppendServerFrame(std::vector<uint8_t>& out, uint16_t kind, uint16_t code, const void* payload,
                       uint32_t length, uint8_t sessionKey);

// One client frame, its payload descrambled.
struct ClientFrame {
    uint16_t kind = 0;
    std::vector<uint8_t> payload;
};

// Gathers a connection's bytes into client frames.
struct FrameGatherer {
    std::vector<uint8_t> pending;
};

enum GatherResult { GATHER_NEED_MORE = 0, GATHER_FRAME = 1, GATHER_BROKEN = -1 };

// Adds received bytes. Never keeps more than one frame's worth: the caller takes frames
// (TakeClientFrame) after every add.
void GathererAdd(FrameGatherer* g, const uint8_t* bytes, size_t count);
// Takes the oldest whole frame out of the gathered bytes. GATHER_BROKEN for a stream that
// cannot be a client's: a missing start or end marker, a sub-code other than 0, a length
// past the cap.
GatherResult TakeClientFrame(FrameGatherer* g, uint8_t sessionKey, ClientFrame* out);

} // namespace lobbysrv
