// The modules that hold device objects, joined to the device: at shut-down every one of them
// lets its objects go while the device still exists.
#include "engine/app_window.h"
#include "engine/graphics/app_window_create.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/graphics_modules.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "platform/window/window.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/xfile_writer.h"

#include <gtest/gtest.h>

TEST(GraphicsModulesShutdown, EveryTableTargetTextAndEffectGoesWithTheDevice) {
    // Copied by value, since InstallGraphicsModules puts other hooks in place and the earlier ones
    // have to go back afterwards.
    const CGraphicsResourceHooks before = *GetGraphicsResourceHooks();
    AppWindow.windowed = 1;
    ASSERT_EQ(CreateAppWindow(&AppWindow, nullptr, "QZV", 320, 240, 101, nullptr), 1);
    ASSERT_EQ(InitGraphics(&AppWindow, 8, 8, 8), 1);
    // The modules are joined to the device before anything is loaded, so the shut-down reaches
    // every object made below.
    InstallGraphicsModules();
    const std::string png = WriteTempFile("modules.png", WritePng32(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0}));
    const std::string model = WriteTempFile("modules.x", XWriteText(XSampleModel()));
    // One object of each kind is created, and each load is asserted. Without that, an empty table
    // after the shut-down would prove nothing.
    ASSERT_TRUE(LoadTextureFile(png.c_str(), 3));
    ASSERT_TRUE(LoadMeshFile(model.c_str(), 2));
    ASSERT_TRUE(LoadSkinFile(model.c_str(), 1));
    ASSERT_EQ(CreateRenderTarget(64, 64, GetFullscreenFormat(), 0), 1);
    ASSERT_EQ(InitTextTexture(256, 256, "SIMHEI", 22), 1);
    ASSERT_EQ(LoadBuiltinEffect(0), 1);
    CkldVector3 eye = CkldVector3::Make(0, 0, -1), at, up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);

    // No module is freed by hand: this one call has to empty the tables through the installed
    // hooks. The lookups that follow must return null rather than pointers to freed objects.
    ShutdownGraphics();
    EXPECT_EQ(GetDevice(), nullptr);
    EXPECT_EQ(GetTextureTableCount(), 0u);
    EXPECT_EQ(GetMeshTableCount(), 0u);
    EXPECT_EQ(GetSkinTableCount(), 0u);
    EXPECT_EQ(GetTexture(3), nullptr);
    EXPECT_EQ(GetMesh(2), nullptr);
    EXPECT_EQ(GetSkin(1), nullptr);
    EXPECT_EQ(GetRenderTarget(0), nullptr);
    EXPECT_EQ(GetTextTexture(), nullptr);
    EXPECT_EQ(GetBuiltinEffect(0), nullptr);
    EXPECT_EQ(GetCameraCount(), 0);

    // Hooks and queue sources are global and would otherwise carry over into later tests. The
    // window goes last, after the device that was created on it.
    SetGraphicsResourceHooks(&before);
    SetRenderQueueSources(nullptr);
    WindowDestroy();
}
