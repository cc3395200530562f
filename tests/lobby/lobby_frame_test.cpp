/*
 * Checks the lobby's byte format at three levels: the scrambling, the building of client frames,
 * and the gathering of server frames from a stream cut at chosen places. Gather plays the
 * receiver: it feeds the pieces to a queue, takes out the whole frames and unscrambles their
 * payloads, so the tests can compare plain values. A server frame is an 8-byte header and a
 * payload, while a client frame also has a marker byte at each end.
 */
#include "lobby/lobby_frame.h"

#include "lobby_test_frames.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

TEST(LobbyScramble, TwiceGivesTheBytesBackAndTheTableRestartsEvery256) {
    std::vector<uint8_t> bytes(600);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    std::vector<uint8_t> original = bytes;
    ScramblePacket(bytes.data(), uint32_t(bytes.size()), 0x3C);
    EXPECT_NE(bytes, original);
    // Positions 256 and 512 use the table's first entry again.
    EXPECT_EQ(bytes[256] ^ original[256], bytes[0] ^ original[0]);
    EXPECT_EQ(bytes[513] ^ original[513], bytes[1] ^ original[1]);
    ScramblePacket(bytes.data(), uint32_t(bytes.size()), 0x3C);
    EXPECT_EQ(bytes, original);
}

TEST(LobbyClientFrame, HasItsExactBytes) {
    // Kind 1009 asking for room 7 under session key 0x33: markers as they are, the header
    // under the header key, the payload under the session key.
    const uint8_t expected[] = {0x02, 0x1F, 0xAA, 0x3E, 0x39, 0xA4, 0xCF,
                                0xA3, 0x36, 0x80, 0xC0, 0x57, 0x50, 0x03};
    const uint8_t payload[4] = {7, 0, 0, 0};
    uint8_t out[14] = {};
    // A start marker, 8 header bytes, 4 of payload and an end marker make 14; without a payload 10
    // are left.
    ASSERT_EQ(BuildLobbyClientFrame(1009, payload, 4, 0x33, out), 14u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 14), std::vector<uint8_t>(expected, expected + 14));

    uint8_t empty[10] = {};
    ASSERT_EQ(BuildLobbyClientFrame(1024, nullptr, 0, 0x33, empty), 10u);
    EXPECT_EQ(empty[0], kLobbyStartMarker);
    EXPECT_EQ(empty[9], kLobbyEndMarker);
}

namespace {
struct Gathered {
    int16_t kind;
    int16_t code;
    std::vector<uint8_t> payload;
};

// Feeds the stream cut at the given offsets; returns the whole frames, payloads unscrambled.
std::vector<Gathered> Gather(const std::vector<uint8_t>& stream, const std::vector<size_t>& cuts, uint8_t key,
                             int* result, uint32_t* left = nullptr) {
    CFrameQueue queue;
    size_t from = 0;
    *result = 1;
    std::vector<size_t> ends = cuts;
    // The stream's end closes the last piece: a single cut at 3 gives bytes 0 to 2 and then the
    // rest.
    ends.push_back(stream.size());
    for (size_t end : ends) {
        if (end < from) continue;
        if (!GatherFrames(&queue, stream.data() + from, int32_t(end - from))) {
            *result = 0;
            break;
        }
        from = end;
    }
    std::vector<Gathered> out;
    // Stops at a frame that is still filling, which stays in the queue and is counted in left.
    while (queue.oldest && queue.oldest->filled >= queue.oldest->total) {
        CFrameBlock* b = queue.PopFront();
        // The payload starts after the 8 header bytes, and total counts both. Each payload is
        // unscrambled from its own first byte, so the result doesn't depend on the frames before
        // it.
        std::vector<uint8_t> p(b->bytes + 8, b->bytes + b->total);
        ScramblePacket(p.data(), uint32_t(p.size()), key);
        out.push_back({FrameBlockKind(b), FrameBlockCode(b), p});
        FreeFrameBlock(b);
    }
    if (left) *left = queue.count;
    return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace

TEST(LobbyGather, ChunkingTable) {
    const uint8_t key = 0x61;
    std::vector<uint8_t> big(5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    // The three frames take 11, 8 and 5008 bytes, so a cut at a.size() + 5 falls at byte 16,
    // inside the header of the empty second frame.
    const auto a = TestServerFrame(1010, 0, {1, 2, 3}, key);
    const auto b = TestServerFrame(1024, 0, {}, key);
    const auto c = TestServerFrame(1015, 1, big, key);
    const auto stream = Concat({a, b, c});
    struct Row {
        const char* name;
        std::vector<size_t> cuts;
    } rows[] = {
        {"all in one chunk", {}},
        {"a chunk per frame", {a.size(), a.size() + b.size()}},
        {"header split after three bytes", {3}},
        {"header split in the second frame", {a.size() + 5}},
        {"every byte its own chunk", {}},
        {"payload split over chunks", {a.size() + b.size() + 100, a.size() + b.size() + 4200}},
    };
    for (Row& row : rows) {
        // These cuts are filled in here because the stream's length decides their number: 5026 for
        // its 5027 bytes.
        if (std::string(row.name) == "every byte its own chunk")
            for (size_t i = 1; i < stream.size(); ++i)
                row.cuts.push_back(i);
        int result;
        auto frames = Gather(stream, row.cuts, key, &result);
        ASSERT_EQ(result, 1) << row.name;
        ASSERT_EQ(frames.size(), 3u) << row.name;
        EXPECT_EQ(frames[0].kind, 1010) << row.name;
        EXPECT_EQ(frames[0].payload, (std::vector<uint8_t>{1, 2, 3})) << row.name;
        EXPECT_EQ(frames[1].kind, 1024) << row.name;
        EXPECT_TRUE(frames[1].payload.empty()) << row.name;
        EXPECT_EQ(frames[2].code, 1) << row.name;
        EXPECT_EQ(frames[2].payload, big) << row.name;
    }
}

TEST(LobbyGather, IncompleteFramesWaitAndHostileLengthsEndTheStream) {
    int result;
    uint32_t left = 0;
    // The whole frame would be 8 + 281 = 289 bytes, but 100 arrive. The first piece of 4 ends just
    // before the length field, so the size isn't known until the second.
    auto half = TestServerFrame(1020, 0, std::vector<uint8_t>(281, 'x'), 1);
    half.resize(100);
    EXPECT_TRUE(Gather(half, {4}, 1, &result, &left).empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(left, 1u); // the frame keeps filling from later chunks

    // A length past the cap, and one that is negative as a signed number.
    for (uint32_t length : {kLobbyMaxPayload + 1, 0xFFFFFFF8u, 0x7FFFFFFFu}) {
        // Only the header is sent, for the length has to be refused before any payload arrives.
        // 0xFFFFFFF8 is -8 as a signed number, so header and payload together would come to 0;
        // 0x7FFFFFFF plus 8 passes the largest signed value.
        uint8_t header[8] = {0xF2,
                             0x03,
                             0,
                             0,
                             uint8_t(length),
                             uint8_t(length >> 8),
                             uint8_t(length >> 16),
                             uint8_t(length >> 24)};
        ScramblePacket(header, 8, kLobbyHeaderKey);
        auto good = TestServerFrame(1013, 0, TestU32(5), 1);
        std::vector<uint8_t> stream = good;
        stream.insert(stream.end(), header, header + 8);
        auto frames = Gather(stream, {}, 1, &result);
        EXPECT_EQ(result, 0) << length;
        ASSERT_EQ(frames.size(), 1u) << length; // what came before is kept
        EXPECT_EQ(frames[0].kind, 1013);
    }
}
