// The server's codec against frames built by the tests' own writer: scrambling, its frames'
// exact bytes, and the gathering of client frames however the stream is cut.
#include "server_wire.h"

#include "lobby_test_frames.h"

#include <gtest/gtest.h>

#include <string>

using namespace lobbysrv;

// Checks the codec against frames and tables that the tests hold separately, so a mistake in the
// codec cannot hide by being made in both directions. Outgoing frames are compared byte for byte.
// Incoming bytes go into a FrameGatherer with GathererAdd, and TakeClientFrame is then called
// until it has no whole frame left or finds the stream broken. The key is handed in with each
// call.
TEST(LobbyServerWire, SharesTheGamesConstantsAndScramblesBothWays) {
    EXPECT_EQ(memcmp(kPositionTable, kLobbyPositionTable, 256), 0);
    EXPECT_EQ(kHeaderKey, kLobbyHeaderKey);
    EXPECT_EQ(kInitialKey, kLobbyInitialKey);
    EXPECT_EQ(kHelloMarker, kLobbyHandshakeMarker);
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    std::vector<uint8_t> copy = bytes;
    // Scrambling is its own inverse: the same call with the same key restores the bytes. The 600
    // bytes are more than twice the table's 256 entries, so positions past its end are covered
    // too.
    Scramble(copy.data(), copy.size(), 0x33);
    EXPECT_NE(copy, bytes);
    Scramble(copy.data(), copy.size(), 0x33);
    EXPECT_EQ(copy, bytes);
}

TEST(LobbyServerWire, ServerFramesHaveTheExactBytesOfTheLayout) {
    struct Row {
        uint16_t kind, code;
        std::vector<uint8_t> payload;
        uint8_t key;
    } rows[] = {
        {100, 1, {'K', 0x21}, kInitialKey},
        {1024, 0, {}, 0x21},
        {1015, 2, std::vector<uint8_t>(300, 0xEE), 0x90},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> out = {0x55}; // frames are appended behind what is queued
        AppendServerFrame(out, r.kind, r.code, r.payload.data(), uint32_t(r.payload.size()), r.key);
        std::vector<uint8_t> want = {0x55};
        std::vector<uint8_t> frame = TestServerFrame(r.kind, r.code, r.payload, r.key);
        want.insert(want.end(), frame.begin(), frame.end());
        EXPECT_EQ(out, want) << r.kind;
    }
}

namespace {
// Joins frames end to end with nothing between them, as they follow each other in a stream.
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace

TEST(LobbyServerWire, GathersFramesCutAnywhere) {
    const uint8_t key = 0x42;
    std::vector<uint8_t> chat(281, 'x');
    std::vector<uint8_t> stream =
        Cat({TestClientFrame(1024, {}, key), TestClientFrame(1009, TestU32(77), key),
             TestClientFrame(1020, chat, key)});
    // A step of 1 delivers every byte alone, 9 stops right behind the first frame's header (bytes
    // 1 to 8), and 4096 brings all three frames in one piece.
    for (size_t step : {size_t(1), size_t(2), size_t(9), size_t(10), size_t(13), size_t(4096)}) {
        FrameGatherer g;
        std::vector<ClientFrame> got;
        for (size_t at = 0; at < stream.size(); at += step) {
            size_t n = std::min(step, stream.size() - at);
            GathererAdd(&g, stream.data() + at, n);
            ClientFrame f;
            GatherResult r;
            // One piece may complete several frames, so frames are taken until none is whole; a
            // single take would leave the rest waiting.
            while ((r = TakeClientFrame(&g, key, &f)) == GATHER_FRAME)
                got.push_back(f);
            ASSERT_EQ(r, GATHER_NEED_MORE) << step;
        }
        ASSERT_EQ(got.size(), 3u) << step;
        EXPECT_EQ(got[0].kind, 1024);
        EXPECT_TRUE(got[0].payload.empty());
        EXPECT_EQ(got[1].kind, 1009);
        EXPECT_EQ(got[1].payload, TestU32(77));
        EXPECT_EQ(got[2].payload, chat);
        // Taken frames must leave the buffer, or it would grow for as long as the connection
        // lasts.
        EXPECT_TRUE(g.pending.empty());
    }
}

TEST(LobbyServerWire, BrokenStreamsAreRefused) {
    const uint8_t key = 0x42;
    std::vector<uint8_t> good = TestClientFrame(1009, TestU32(5), key);
    // Rewrites only the header of a good frame, low byte first, so kind 1009 (0x03F1) goes in as
    // F1 03. Each byte is scrambled with its table entry and the header key, without which the
    // codec would read other values than the ones meant here.
    auto withHeader = [&](uint16_t sub, uint32_t length) {
        std::vector<uint8_t> f = good;
        const uint8_t header[8] = {uint8_t(1009 & 0xFF),  uint8_t(1009 >> 8),   uint8_t(sub),
                                   uint8_t(sub >> 8),     uint8_t(length),      uint8_t(length >> 8),
                                   uint8_t(length >> 16), uint8_t(length >> 24)};
        for (int i = 0; i < 8; ++i)
            f[size_t(1 + i)] = header[i] ^ kLobbyPositionTable[i] ^ kLobbyHeaderKey;
        return f;
    };
    std::vector<uint8_t> noStart = good;
    noStart[0] = 0x00;
    std::vector<uint8_t> noEnd = good;
    noEnd.back() = 0x02;
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"no start marker", noStart},
        {"no end marker", noEnd},
        {"a sub-code", withHeader(1, 4)},
        {"a length past the cap", withHeader(0, kMaxClientPayload + 1)},
        {"a negative length", withHeader(0, 0xFFFFFFF0u)},
    };
    for (const Row& r : rows) {
        FrameGatherer g;
        GathererAdd(&g, r.bytes.data(), r.bytes.size());
        ClientFrame f;
        // The answer must be broken and not a wait for more. For the two bad lengths this means
        // judging the header before the payload is there: 0xFFFFFFF0 is -16 when read as signed,
        // and waiting for that many bytes would stall the stream.
        EXPECT_EQ(TakeClientFrame(&g, key, &f), GATHER_BROKEN) << r.name;
    }
}
