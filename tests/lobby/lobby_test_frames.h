// Server frames for the lobby tests, written without the client's codec: the header and the
// payload each XOR the position table and their key.
#pragma once

#include "lobby/lobby_frame.h"

#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<uint8_t> TestServerFrame(uint16_t kind, uint16_t code, const std::vector<uint8_t>& payload,
                                            uint8_t key) {
    std::vector<uint8_t> out(8 + payload.size());
    uint32_t n = uint32_t(payload.size());
    const uint8_t header[8] = {uint8_t(kind), uint8_t(kind >> 8), uint8_t(code),    uint8_t(code >> 8),
                               uint8_t(n),    uint8_t(n >> 8),    uint8_t(n >> 16), uint8_t(n >> 24)};
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = header[i] ^ kLobbyPositionTable[i] ^ kLobbyHeaderKey;
    for (size_t i = 0; i < payload.size(); ++i)
        out[8 + i] = payload[i] ^ kLobbyPositionTable[i % 256] ^ key;
    return out;
}

template <class T> std::vector<uint8_t> TestBytes(const T& record) {
    std::vector<uint8_t> out(sizeof record);
    memcpy(out.data(), &record, sizeof record);
    return out;
}

inline std::vector<uint8_t> TestU32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// A client frame: the markers around a header (sub-code 0) and payload scrambled as above.
inline std::vector<uint8_t> TestClientFrame(uint16_t kind, const std::vector<uint8_t>& payload, uint8_t key) {
    std::vector<uint8_t> out = {kLobbyStartMarker};
    const std::vector<uint8_t> body = TestServerFrame(kind, 0, payload, key);
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(kLobbyEndMarker);
    return out;
}
