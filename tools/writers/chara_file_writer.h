// Character definition files for tests and sample data: the fixed block as bytes set at their
// offsets, then the counted lists, written field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestCharaHitSphere {
    std::string bone;
    float radius = 10;
    uint8_t mask = 1;
    float centre[3] = {0, 0, 0};
};

struct TestCharaAttachPoint {
    uint8_t bone = 0;
    float offset[3] = {0, 0, 0};
};

struct TestCharaWeapon {
    std::string model;
    uint8_t handBone = 0, secondHandBone = 255;
    float grip[3] = {0, 0, 0}, gripAngles[3] = {0, 0, 0}, attachAngles[3] = {0, 0, 0};
    uint32_t animated = 0;
};

struct TestCharaBit {
    std::string bone;
    float aimOffset[3] = {0, 0, 0}, angleOffset[3] = {0, 0, 0};
    float speed = 100, turnRate = 90;
    uint8_t shotType = 0;
    float fireTime = 1;
};

struct TestCharaVoice {
    std::string file;
    float priority = 1;
    uint8_t expression[3] = {0, 0, 0};
    uint8_t partnerVoice = 0;
};

struct TestCharaKey {
    uint8_t entry = 0;
    float time = 0;
};

struct TestChara {
    std::string fixed = std::string(1300, '\0'); // the fixed block; see the setters below
    std::vector<std::string> variants[7];
    std::vector<TestCharaHitSphere> hitSpheres;
    std::vector<TestCharaAttachPoint> attachPoints;
    std::vector<TestCharaWeapon> weapons;
    std::vector<TestCharaBit> bits;
    std::vector<TestCharaVoice> voices;
    uint8_t motionTable[100] = {};
    // Written as given, one array per part; the reader takes the counts from the fixed block.
    std::vector<std::vector<uint8_t>> partMotions;
    std::vector<std::vector<TestCharaKey>> expressions[3]; // per table, its items' keys
};

// Fixed-block fields by offset, little-endian; names are copied whole, NUL-padded to size
// (a name of size characters fills its field without a NUL).
void SetCharaU8(TestChara* c, size_t at, uint8_t v);
void SetCharaU16(TestChara* c, size_t at, uint16_t v);
void SetCharaU32(TestChara* c, size_t at, uint32_t v);
void SetCharaF32(TestChara* c, size_t at, float v);
void SetCharaName(TestChara* c, size_t at, size_t size, const std::string& name);
// Name at 0, model file at 32, roster index at 292, part and part-motion counts at 295 and
// 296 (the part motion tables are sized to match).
void SetCharaHead(TestChara* c, const std::string& name, const std::string& model, uint8_t rosterIndex);
void SetCharaParts(TestChara* c, uint8_t parts, uint8_t motions);

std::string MakeCharaFile(const TestChara& c);
