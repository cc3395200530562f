// Scene file bytes for tests and fuzz seeds, written field by field from the format
// (little-endian): a scene name, top-level object records, each with its name, block,
// texture name, five tracks and children. Defaults are those of a new scene object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SceTrack {
    std::string name;
    uint32_t keyCount = 0;
    std::vector<float> keyFloats; // keyCount keys of (time, ease, value...)
    uint32_t interpolate = 0, loop = 0;
    std::vector<float> current;
};

struct SceObject {
    SceObject() = default;
    explicit SceObject(std::string objectName) : name(std::move(objectName)) {}

    bool named = true;
    std::string name;
    uint32_t blockSize = 76;
    std::vector<uint8_t> block; // empty: the default block
    std::string texture;
    std::vector<SceTrack> tracks; // empty: the five default tracks
    std::vector<SceObject> children;
    int32_t childCountOverride = -1; // a stored count that differs from the children written
};

// The five tracks of a new object: Position, Rotation, Scaling, Color, Rect.
std::vector<SceTrack> DefaultSceTracks();
// The 76-byte block of a new object (scale 1, colour 1), with visible and the time set.
std::vector<uint8_t> SceBlock(uint32_t visible, float time);

std::vector<uint8_t> WriteSceObject(const SceObject& object);
std::vector<uint8_t> WriteSceScene(const std::string* name, const std::vector<SceObject>& objects);
