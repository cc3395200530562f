// The sample stages as places: each a walled arena with its own ground (tiles, grids,
// panels), walls and sky or ceiling, pillars where the stage's collision has them, a light and
// a fog that suit it; the picture the select screens show of it; and the stage wall the
// barrier glow is drawn on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arena model of stage `stage` for the box of half extents h: the floor (material 0 and,
// in its middle, material 4), the four walls (1), the sky or ceiling (2) and the pillars (3),
// the pillars where the collision model puts them.
std::vector<uint8_t> StageModel(int stage, const std::string& name, const float h[3]);
constexpr uint32_t kStageMaterials = 5;
// The picture of material k of the stage's model.
std::vector<uint8_t> StagePicture(int stage, uint32_t material);
// The stage's light (direction, diffuse, ambient) and fog colour.
struct StageWeather {
    float lightDirection[3];
    uint32_t diffuse, ambient, fog;
};
StageWeather StageLight(int stage);
// The stage as the select screens show it: its sky over its walls over its ground.
void PaintStageView(std::vector<uint32_t>& pixels, uint32_t width, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1, int stage);

// The stage wall the barrier glows on: a box of half size 1 seen from inside, drawn scaled to
// the stage, with a grid of light on a clear ground; and its picture.
std::vector<uint8_t> StageWallModel(const std::string& name);
std::vector<uint8_t> StageWallPicture();
