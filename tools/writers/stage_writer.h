// Stage files for tests, written field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One object record; MakeStage writes file into a fixed 260-byte field and the numbers after it,
// with runs of zeros between some of them.
struct TestStageObject {
    std::string file;
    uint8_t kind = 0;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    uint32_t blendMode = 1;
    uint32_t colour = 0xFFFFFFFF;
    float scroll[2] = {0, 0};
    float rate = 0;
    uint32_t visible = 1;
};

struct TestStage {
    std::string model, collision, shaded;
    uint32_t collisionFlag = 0;
    std::vector<TestStageObject> objects;
    float halfExtents[3] = {100, 50, 100};
    uint32_t fogColour = 0xFF808080;
    float fog[2] = {10, 1000};
    float shadedFog[2] = {0, 0};
    float lightDirection[3] = {0, -1, 0};
    uint32_t light[3] = {0xFFFFFFFF, 0xFF000000, 0xFF404040}; // diffuse, specular, ambient
    // Both arrays are written whole, 32 entries each, and the entries a test leaves alone are zero
    // vectors.
    float starts[32][3] = {};
    float startDirections[32][3] = {};
};

std::string MakeStage(const TestStage& stage);
