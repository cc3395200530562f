// Effect definition files (.efc) for tests, each record cut to the size of its version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestEfcKey {
    float time = 0;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    uint8_t alpha = 255, red = 255, green = 255, blue = 255;
    uint8_t textureMap[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    float uv[2] = {0, 0};
};

struct TestEfcEmitter {
    std::string file;
    uint8_t kind = 2;
    uint8_t flags = 0;
    uint32_t queue = 0, billboard = 0, blendMode = 1;
    float start = 0, end = 1;
    uint32_t particleFlag = 0;
    uint16_t particleCount = 0;
    float spawnMin = 0, spawnMax = 0;
    uint32_t planar = 0;
    uint8_t motion = 0;
    float speed = 0, spinRate = 0, acceleration = 0;
    uint32_t frameListFlag = 0;
    std::vector<int32_t> frames; // four per frame
    uint8_t segments = 0;
    float trailScale = 1, trailAlpha = 1, trailInterval = 0;
    float pathEnd[3] = {0, 0, 0};
    float jitter[3] = {0, 0, 0};
    float bendAmplitude = 0;
    float bendPoint[3] = {0, 0, 0};
    uint8_t ribbonCount = 1, pathMode = 0;
    uint16_t resourceId = 0;
    std::vector<TestEfcKey> keys;
    // Overrides the stored key count when set (damaged files).
    int64_t keyCountField = -1;
};

struct TestEfcSound {
    std::string file;
    float start = 0;
    uint32_t playFlags = 0;
    float stop = 0;
    int32_t startVolume = 0, fade = 0, volume = 0;
};

struct TestEfc {
    float version = 1.09f;
    std::vector<TestEfcEmitter> emitters;
    std::vector<TestEfcSound> sounds;
};

// The record sizes the writer cuts to for a version: emitter, sound, key.
void EfcSizesFor(float version, uint32_t* emitter, uint32_t* sound, uint32_t* key);
std::string MakeEfc(const TestEfc& efc);
