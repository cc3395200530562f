#include "tests/support/scene_draw_fixture.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "shell/config_store.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/xfile_writer.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {
void LoadFlat(uint16_t slot, uint32_t colour) {
    const std::vector<uint32_t> pixels(1024 * 1024, colour);
    const std::string name = "title_slot" + std::to_string(slot) + ".png";
    ASSERT_TRUE(LoadTextureFile(WriteTempFile(name, WritePng32(1024, 1024, pixels)).c_str(), slot));
}
} // namespace

void SceneDrawTest::SetUpTestSuite() {
    GraphicsTest::SetUpTestSuite();
    LoadFlat(0, kMessage);
    LoadFlat(1, kTitle);
    LoadFlat(2, kSelect);
    LoadFlat(6, kFrame);
    LoadFlat(20, kDecor);
    LoadFlat(21, kDecor);
    LoadFlat(22, kConsole);
}

void SceneDrawTest::TearDownTestSuite() {
    FreeAllTextures();
    GraphicsTest::TearDownTestSuite();
}

void SceneDrawTest::SetUp() {
    GraphicsTest::SetUp();
    *GetConfig() = tag_KLDCONFIG{}; // 640x480
    // The device's projection record starts at zero and a reset sends it again as it is: a
    // world-space draw then collapses to nothing. The game's start-up sets this projection
    // before any scene draws; the scenes' own draws rely on it.
    SetProjection(60, -1.0f, 0.1f, 20000.0f, 0);
}

bool SceneDrawTest::Near(uint32_t pixel, uint32_t colour, int tolerance) {
    return std::abs(Red(pixel) - Red(colour)) <= tolerance &&
           std::abs(Green(pixel) - Green(colour)) <= tolerance &&
           std::abs(Blue(pixel) - Blue(colour)) <= tolerance;
}

uint32_t SceneDrawTest::Scaled(uint32_t colour, uint32_t numerator, uint32_t denominator) {
    uint32_t out = 0xFF000000;
    for (int shift : {16, 8, 0})
        out |= (((colour >> shift) & 0xFF) * numerator / denominator) << shift;
    return out;
}
