// Frames split and glued any way arrive whole and in order; a frame announcing too much, or one
// refused, stops the scan.
#include "net/net_frame.h"
#include "tests/support/net_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// What one or more scans delivered, in order. A refuseKind of -1 equals no 16-bit kind, so by
// default nothing is refused.
struct Seen {
    std::vector<std::pair<uint16_t, std::string>> frames;
    int refuseKind = -1;
};

// The refusal comes before the recording, so a refused frame never shows in the list. An empty
// frame may come with a null payload and is stored as an empty string.
bool Collect(void* context, uint16_t kind, const uint8_t* payload, int32_t size) {
    Seen* seen = static_cast<Seen*>(context);
    if (kind == seen->refuseKind) return false;
    seen->frames.emplace_back(
        kind, payload ? std::string(reinterpret_cast<const char*>(payload), size_t(size)) : "");
    return true;
}

// Feeds the stream in pieces the way the receive thread does: unconsumed tails wait for the
// next piece.
std::vector<std::pair<uint16_t, std::string>> FeedInPieces(const std::string& stream,
                                                           const std::vector<size_t>& cuts) {
    Seen seen;
    std::string pending;
    size_t at = 0;
    std::vector<size_t> ends = cuts;
    // The end of the stream closes the last piece. Cuts are rising offsets: {1} on this stream
    // gives the bytes [0, 1) and then the rest.
    ends.push_back(stream.size());
    for (size_t end : ends) {
        pending += stream.substr(at, end - at);
        at = end;
        int32_t consumed = 0;
        int32_t r = ScanNetFrames(reinterpret_cast<const uint8_t*>(pending.data()), int32_t(pending.size()),
                                  &consumed, Collect, &seen);
        EXPECT_GE(r, 0);
        // A positive result means bytes are missing, so only the consumed whole frames go and the
        // tail stays for the next piece. With 0 nothing is left over and all of it goes.
        pending.erase(0, r > 0 ? size_t(consumed) : pending.size());
    }
    EXPECT_TRUE(pending.empty());
    return seen.frames;
}

// The frames take 31, 4 and 98 bytes, so they start at offsets 0, 31 and 35 of a 133-byte stream;
// the cuts below are chosen against these numbers.
TEST(NetFrame, FramesCutAnywhereArriveWholeAndInOrder) {
    const std::string a = NetFrameBytes(7, std::string(27, 'a'));
    const std::string b = NetFrameBytes(0x1234, "");
    const std::string c = NetFrameBytes(1, std::string(94, 'c'));
    const std::string stream = a + b + c;
    struct Row {
        const char* name;
        std::vector<size_t> cuts;
    };
    std::vector<Row> rows = {
        {"one piece", {}},
        {"inside the first header", {1}},
        {"between size and kind", {2}},
        {"inside a payload", {10}},
        {"on a frame boundary", {a.size()}},
        {"inside the empty frame's header", {a.size() + 3}},
        {"several cuts", {3, 31, 33, 40, 100}},
    };
    // Cuts at 1 to 132 make 133 pieces of one byte, so the scan has to cope with every possible
    // partial header and payload.
    Row bytewise{"byte by byte", {}};
    for (size_t i = 1; i < stream.size(); ++i)
        bytewise.cuts.push_back(i);
    rows.push_back(bytewise);
    for (const Row& r : rows) {
        auto frames = FeedInPieces(stream, r.cuts);
        ASSERT_EQ(frames.size(), 3u) << r.name;
        EXPECT_EQ(frames[0], std::make_pair(uint16_t(7), std::string(27, 'a'))) << r.name;
        EXPECT_EQ(frames[1], std::make_pair(uint16_t(0x1234), std::string())) << r.name;
        EXPECT_EQ(frames[2], std::make_pair(uint16_t(1), std::string(94, 'c'))) << r.name;
    }
}

// The result is 0 when the bytes end on a frame boundary, the number of bytes still missing when
// they do not, and -1 for a refused frame.
TEST(NetFrame, ScanResultsCountMissingBytesAndRefuseOversizedFrames) {
    struct Row {
        const char* name;
        std::string bytes;
        int32_t result;
        int32_t consumed;
        size_t frames;
    };
    const std::string whole = NetFrameBytes(3, "abcdef");
    // With one header byte the scan can only ask for the other 3; once the header is whole it asks
    // for the payload, here 6. Eighteen bytes give one frame of 10 and a second lacking 2.
    // Literals with zero bytes need their explicit length. Sizes from 0x8000 up would be negative
    // as signed 16-bit numbers and must be refused as well.
    const Row rows[] = {
        {"empty", "", 0, 0, 0},
        {"whole frame", whole, 0, 10, 1},
        {"one header byte", whole.substr(0, 1), 3, 0, 0},
        {"header only", whole.substr(0, 4), 6, 0, 0},
        {"two bytes missing", whole + whole.substr(0, 8), 2, 10, 1},
        {"largest payload, cut", NetFrameBytes(5, std::string(NET_MAX_PAYLOAD, 'x')).substr(0, 100),
         NET_MAX_PAYLOAD + 4 - 100, 0, 0},
        {"size past the largest", std::string("\xFD\x0F\x01\x00", 4), -1, 0, 0},
        {"size 0xFFFC", std::string("\xFC\xFF\x01\x00", 4), -1, 0, 0},
        {"size 0x8000", std::string("\x00\x80\x01\x00", 4), -1, 0, 0},
        {"bad frame after a good one", whole + std::string("\x00\x90\x01\x00", 4), -1, 10, 1},
    };
    for (const Row& r : rows) {
        Seen seen;
        int32_t consumed = 0;
        int32_t result = ScanNetFrames(reinterpret_cast<const uint8_t*>(r.bytes.data()),
                                       int32_t(r.bytes.size()), &consumed, Collect, &seen);
        EXPECT_EQ(result, r.result) << r.name;
        EXPECT_EQ(consumed, r.consumed) << r.name;
        EXPECT_EQ(seen.frames.size(), r.frames) << r.name;
    }
}

TEST(NetFrame, ARefusedFrameStopsTheScanBeforeLaterFrames) {
    Seen seen;
    seen.refuseKind = 2;
    std::string bytes = NetFrameBytes(1, "a") + NetFrameBytes(2, "b") + NetFrameBytes(3, "c");
    int32_t consumed = 0;
    EXPECT_EQ(ScanNetFrames(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), &consumed,
                            Collect, &seen),
              -1);
    ASSERT_EQ(seen.frames.size(), 1u);
    // Only the first frame, 4 + 1 bytes, counts as consumed; the refused one does not, and the
    // third never reaches the callback.
    EXPECT_EQ(consumed, 5);
}

TEST(NetFrame, BuiltMessagesCarryTheHeaderAndRefuseOversizedPayloads) {
    // The size goes in as the payload's length and comes back as the whole frame's, header
    // included: 3 becomes 7.
    int32_t size = 3;
    uint8_t* frame = BuildNetMessage("xyz", &size, 0x0102);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(size, 7);
    // Size first, then kind, both low byte first: 0x0102 is written 02 01.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), 7), std::string("\x03\x00\x02\x01xyz", 7));
    // The caller owns the built frame and releases it with free.
    free(frame);
    // A null payload of size 0 is valid and gives a bare 4-byte header.
    size = 0;
    frame = BuildNetMessage(nullptr, &size, 9);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(size, 4);
    free(frame);
    // One byte over the limit gives null and leaves the size as it was, not turned into a frame
    // length.
    size = NET_MAX_PAYLOAD + 1;
    EXPECT_EQ(BuildNetMessage(nullptr, &size, 9), nullptr);
    EXPECT_EQ(size, NET_MAX_PAYLOAD + 1);
}
} // namespace
