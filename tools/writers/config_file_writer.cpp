// Settings files of every version for tests.
#include "tools/writers/config_file_writer.h"
#include "platform/formats/byte_order.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {
void U8(std::vector<uint8_t>& out, uint8_t v) {
    out.push_back(v);
}
void U16(std::vector<uint8_t>& out, uint16_t v) {
    AppendLe16(&out, v);
}
void U32(std::vector<uint8_t>& out, uint32_t v) {
    AppendLe32(&out, v);
}
// Writes exactly field bytes, cutting a longer text and filling a shorter one with zeros, so the
// fields behind it keep their places.
void Text(std::vector<uint8_t>& out, const std::string& text, size_t field) {
    for (size_t i = 0; i < field; ++i)
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
void Filters(std::vector<uint8_t>& out, const std::vector<std::array<uint16_t, 4>>& list) {
    for (const auto& f : list)
        for (uint16_t octet : f)
            U16(out, octet);
}
} // namespace

// Each limit is the last version of its size: 261 stores 80 bytes, 262 already 84. The largest
// result, 92, is the whole block of 23 words, so the writer's cut stays within it.
size_t TestBlockBytes(uint16_t v) {
    if (v <= 259) return 68;
    if (v == 260) return 76;
    if (v == 261) return 80;
    if (v <= 276) return 84;
    if (v <= 289) return 88;
    return 92;
}
bool TestHasPort(uint16_t v) {
    return v >= 277;
}
bool TestHasLists(uint16_t v) {
    return v >= 260;
}
bool TestHasMissions(uint16_t v) {
    return v >= 272;
}

void SetTestKeyMap(TestConfigFile* file, int player, int button, uint8_t value) {
    // Each player has ten bytes from byte 48 on. Player 1, button 3 is byte 61, which is word 15
    // with a shift of 8; the mask clears the old value before the new one goes in.
    int byte = 48 + player * 10 + button;
    uint32_t& word = file->block[byte / 4];
    int shift = 8 * (byte % 4);
    word = (word & ~(0xFFu << shift)) | (uint32_t(value) << shift);
}

std::vector<uint8_t> WriteTestConfigFile(const TestConfigFile& f) {
    std::vector<uint8_t> out;
    U16(out, f.version);
    std::vector<uint8_t> block;
    for (uint32_t word : f.block)
        U32(block, word);
    // The block is laid out in full as little-endian words first, then cut, so a shorter version
    // loses words from the end.
    out.insert(out.end(), block.begin(), block.begin() + static_cast<long>(TestBlockBytes(f.version)));
    Text(out, f.playerName, 17);
    if (TestHasPort(f.version)) {
        U16(out, f.port);
        U32(out, f.upnp);
    }
    out.insert(out.end(), f.connectList.begin(), f.connectList.end());
    U32(out, f.unlockBits);
    if (TestHasLists(f.version)) {
        U32(out, f.useAllowList);
        // The override changes the count alone; the whole list still follows, so the two can be
        // made to disagree.
        U16(out,
            static_cast<uint16_t>(f.allowCountOverride >= 0 ? f.allowCountOverride : f.allowList.size()));
        Filters(out, f.allowList);
        U16(out, static_cast<uint16_t>(f.denyList.size()));
        Filters(out, f.denyList);
    }
    if (TestHasMissions(f.version)) {
        U8(out, static_cast<uint8_t>(f.missions.size()));
        for (const TestMissionRecord& m : f.missions) {
            U8(out, m.rank);
            // Three zero bytes pad the rank to four, making a record of 12 bytes.
            U8(out, 0);
            U8(out, 0);
            U8(out, 0);
            U32(out, m.value);
            AppendLeF32(&out, m.time);
        }
        U32(out, f.survivalBest);
        // Eight macros of 42 bytes are written whatever the list holds; entries after the eighth
        // are left out.
        for (size_t i = 0; i < 8; ++i) {
            TestChatMacro m = i < f.macros.size() ? f.macros[i] : TestChatMacro{"", 0};
            Text(out, m.text, 41);
            U8(out, m.destination);
        }
    }
    return out;
}

bool WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a state where the write does nothing, so it shows up here
    // too.
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
