// Stages drawn on the offscreen device: visible objects where they stand, hidden ones not at
// all, and the skill darkening over everything.
#include "battle/stage_file.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "shell/pack_file.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/image_writer.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/stage_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/triangle_mesh_writer.h"

#include <string>

namespace {
using StageOnScreen = GraphicsTest;

std::string Image(uint32_t argb) {
    ImageBytes b = WriteBmp24(4, 4, std::vector<uint32_t>(16, argb));
    return std::string(b.begin(), b.end());
}
} // namespace

TEST_F(StageOnScreen, ObjectsStandWhereTheFileSays) {
    TempFolder dir(true);
    ASSERT_TRUE(WriteTestPack(dir.File("s.gdp"),
                              {{"Stage\\m.x", MakeTriangleMeshX({0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2})},
                               {"Stage\\red.bmp", Image(0xFFFF0000)},
                               {"Stage\\blue.bmp", Image(0xFF0000FF)}}));
    CPackFile pack;
    ASSERT_TRUE(pack.Open("s.gdp"));
    TestStage t;
    t.model = "Stage\\m.x";
    TestStageObject red;
    red.file = "Stage\\red.bmp";
    red.position[0] = -3;
    TestStageObject blue;
    blue.file = "Stage\\blue.bmp";
    blue.position[0] = 3;
    blue.visible = 0;
    t.objects = {red, blue};
    t.fog[0] = 500;
    t.fog[1] = 1000;
    std::string bytes = MakeStage(t);
    CStage s{};
    ASSERT_EQ(s.ReadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1);
    uint16_t textures = 40, meshes = 40, effects = 40;
    ASSERT_EQ(s.LoadResources(&pack, &textures, &meshes, &effects, 1), 1);

    Set3DMode();
    SetProjection(60, -1.0f, 0.1f, 100.0f, 0);
    CkldVector3 eye = CkldVector3::Make(0, 0, -10), at, up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
    s.Draw(0, 2);
    float rx, ry, bx, by, depth;
    CkldVector3 redAt = CkldVector3::Make(-3, 0, 0), blueAt = CkldVector3::Make(3, 0, 0);
    GetCurrentCamera()->ProjectToScreen(&redAt, &rx, &ry, &depth);
    GetCurrentCamera()->ProjectToScreen(&blueAt, &bx, &by, &depth);
    std::vector<uint32_t> frame = ReadFrame();
    EXPECT_GT(Red(PixelAt(frame, int(rx), int(ry))), 128);
    EXPECT_EQ(PixelAt(frame, int(bx), int(by)) & 0xFFFFFF, 0u);

    // Half darkening over the whole window.
    s.Draw(128, 2);
    frame = ReadFrame();
    int dimmed = Red(PixelAt(frame, int(rx), int(ry)));
    EXPECT_GT(dimmed, 0);
    EXPECT_LT(dimmed, 200);
    s.Destroy();
    FreeAllTextures();
    FreeAllMeshes();
}
