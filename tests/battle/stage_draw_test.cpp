// Stages drawn on the offscreen device: visible objects where they stand, hidden ones not at
// all, the skill darkening over everything, and the shaded mesh through the stage shader.
#include "battle/effect_draw.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/pack_file.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "shell/scene_draw.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/stage_writer.h"
#include "tools/writers/triangle_mesh_writer.h"

#include <string>

namespace {
using StageOnScreen = GraphicsTest;

std::string Image(uint32_t argb) {
    ImageBytes b = WriteBmp24(4, 4, std::vector<uint32_t>(16, argb));
    return std::string(b.begin(), b.end());
}
// A triangle of no size: a mesh that loads and covers nothing.
std::string NoMesh() {
    return MakeTriangleMeshX({0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2});
}

// Opens a pack of the entries and the stage model "Stage\m.x".
bool OpenStagePack(TempFolder& dir, CPackFile* pack, std::vector<TestPackEntry> entries) {
    entries.push_back({"Stage\\m.x", NoMesh()});
    return WriteTestPack(dir.File("s.gdp"), entries) && pack->Open("s.gdp");
}

// A stage of that model whose fog begins far beyond what the camera sees.
TestStage FarFogStage() {
    TestStage t;
    t.model = "Stage\\m.x";
    t.fog[0] = 500;
    t.fog[1] = 1000;
    return t;
}

// Reads the stage's file and loads its resources from the pack into slots from 40 on.
bool ReadAndLoad(CStage* s, const TestStage& t, const CPackFile* pack) {
    std::string bytes = MakeStage(t);
    uint16_t textures = 40, meshes = 40, effects = 40;
    return s->ReadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == 1 &&
           s->LoadResources(pack, &textures, &meshes, &effects, 1) == 1;
}
} // namespace

TEST_F(StageOnScreen, ObjectsStandWhereTheFileSays) {
    TempFolder dir(true);
    CPackFile pack;
    ASSERT_TRUE(OpenStagePack(
        dir, &pack, {{"Stage\\red.bmp", Image(0xFFFF0000)}, {"Stage\\blue.bmp", Image(0xFF0000FF)}}));
    TestStage t = FarFogStage();
    TestStageObject red;
    red.file = "Stage\\red.bmp";
    red.position[0] = -3;
    TestStageObject blue;
    blue.file = "Stage\\blue.bmp";
    blue.position[0] = 3;
    blue.visible = 0;
    t.objects = {red, blue};
    CStage s{};
    ASSERT_TRUE(ReadAndLoad(&s, t, &pack));

    LookAtOriginFrom(-10);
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

TEST_F(StageOnScreen, ShadedMeshTakesTheStageTechniqueWithItsOwnFog) {
    TempFolder dir(true);
    CPackFile pack;
    ASSERT_TRUE(OpenStagePack(dir, &pack, {{"Stage\\sh.x", NoMesh()}}));
    TestStage t = FarFogStage();
    t.shaded = "Stage\\sh.x";
    t.fogColour = 0xFF0000F0;
    CStage s{};
    ASSERT_TRUE(ReadAndLoad(&s, t, &pack));
    ASSERT_NE(s.shadedSlot, STAGE_NO_SLOT);
    // The shaded slot gets a red quad over the middle of the view.
    ASSERT_TRUE(WriteFileBytes(dir.File("red.bmp"), Image(0xFFFF0000)));
    ASSERT_TRUE(WriteFileBytes(dir.File("quad.x"), MakeTexturedQuadX(3, 3, {"red.bmp"})));
    ASSERT_TRUE(LoadMeshFile(dir.File("quad.x").c_str(), s.shadedSlot));
    const char text[] = "technique Stage {}";
    ASSERT_EQ(LoadPackEffect(text, "QZVEffects.fx", uint32_t(sizeof text - 1), 0), 1);
    ShaderFx* fx = GetPackEffect(0);

    LookAtOriginFrom(-10);
    SetModelShaderConstants();
    struct Row {
        uint8_t shaderLevel;
        float fogStart, fogEnd; // the shaded mesh's own
        bool fogged;            // 10 units away: beyond its fog, within the stage's
    };
    const Row rows[] = {{0, 1, 2, true}, {2, 1, 2, false}, {0, 0, 2, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.shaderLevel) << " " << r.fogStart);
        s.shadedFogStart = r.fogStart;
        s.shadedFogEnd = r.fogEnd;
        FxSetTechnique(fx, "StageBox");
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0, 1.0f, 0);
        s.Draw(0, r.shaderLevel);
        uint32_t middle = PixelAt(ReadFrame(), int(kWidth) / 2, int(kHeight) / 2);
        EXPECT_EQ(Blue(middle) > 128, r.fogged) << std::hex << middle;
        EXPECT_EQ(Red(middle) > 128, !r.fogged) << std::hex << middle;
        EXPECT_STREQ(FxGetTechnique(fx), r.fogged ? "Stage" : "StageBox");
    }
    float range = 0;
    ASSERT_EQ(FxGetFloatArray(fx, "g_FogEnd", &range, 1), 1);
    EXPECT_EQ(range, 1.0f);
    s.Destroy();
    FreeEffects();
    FreeAllTextures();
    FreeAllMeshes();
}

TEST_F(StageOnScreen, MeshObjectsScrollTheirTexture) {
    TempFolder dir(true);
    CPackFile pack;
    ASSERT_TRUE(OpenStagePack(dir, &pack, {{"Stage\\o.x", NoMesh()}}));
    TestStage t = FarFogStage();
    TestStageObject mesh;
    mesh.file = "Stage\\o.x";
    mesh.kind = 1;
    mesh.scroll[0] = 0.25f; // half the texture in two seconds
    t.objects = {mesh};
    CStage s{};
    ASSERT_TRUE(ReadAndLoad(&s, t, &pack));
    // The object's slot gets a quad whose texture is red on the left and green on the right.
    ImageBytes b = WriteBmp24(2, 2, {0xFFFF0000, 0xFF00F000, 0xFFFF0000, 0xFF00F000});
    ASSERT_TRUE(WriteFileBytes(dir.File("rg.bmp"), std::string(b.begin(), b.end())));
    ASSERT_TRUE(WriteFileBytes(dir.File("quad.x"), MakeTexturedQuadX(2, 2, {"rg.bmp"})));
    ASSERT_TRUE(LoadMeshFile(dir.File("quad.x").c_str(), s.objects[0].slot));
    ASSERT_EQ(LoadBuiltinEffect(FX_EFFECTS), 1);

    LookAtOriginFrom(-10);
    SetEffectShaderConstants();
    const CkldVector3 quarter = CkldVector3::Make(-1, 0, 0);
    float x, y, depth;
    GetCurrentCamera()->ProjectToScreen(&quarter, &x, &y, &depth);
    for (bool scrolled : {false, true}) {
        SCOPED_TRACE(scrolled);
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0, 1.0f, 0);
        s.Draw(0, 0);
        uint32_t pixel = PixelAt(ReadFrame(), int(x), int(y));
        // Lit by the stage's ambient light alone.
        EXPECT_GT(Red(pixel) + Green(pixel), 32) << std::hex << pixel;
        EXPECT_EQ(Green(pixel) > Red(pixel), scrolled) << std::hex << pixel;
        FrameSeconds = 1.0f;
        s.Update();
        s.Update();
    }
    s.Destroy();
    FreeEffects();
    FreeAllTextures();
    FreeAllMeshes();
}
