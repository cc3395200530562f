// Writes settings files of any version, laid out by the version's own rules, for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TestMissionRecord {
    uint8_t rank;
    uint32_t value;
    float time;
};

struct TestChatMacro {
    std::string text; // at most 40 bytes; longer texts fill all 41 bytes with no end mark
    uint8_t destination;
};

struct TestConfigFile {
    uint16_t version = 293;
    // The 23 words of the settings block; the key maps are words 12-16 as bytes.
    std::array<uint32_t, 23> block{};
    std::string playerName; // at most 16 bytes; 17 fills the field with no end mark
    uint16_t port = 14500;
    uint32_t upnp = 1;
    std::array<uint8_t, 96> connectList{};
    uint32_t unlockBits = 0;
    uint32_t useAllowList = 0;
    std::vector<std::array<uint16_t, 4>> allowList;
    std::vector<std::array<uint16_t, 4>> denyList;
    std::vector<TestMissionRecord> missions;
    uint32_t survivalBest = 0;
    std::vector<TestChatMacro> macros; // up to eight; the rest are zero
    // When set, the count written instead of the list's size.
    int allowCountOverride = -1;
};

// How many block bytes a version stores, and which field groups it holds.
size_t TestBlockBytes(uint16_t version);
bool TestHasPort(uint16_t version);
bool TestHasLists(uint16_t version);
bool TestHasMissions(uint16_t version);

std::vector<uint8_t> WriteTestConfigFile(const TestConfigFile& file);
// Sets the key map byte of player p, logical button i in the block words.
void SetTestKeyMap(TestConfigFile* file, int player, int button, uint8_t value);
// Writes bytes to a path (creating nothing else); true when all were written.
bool WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadTestFile(const std::string& path);
