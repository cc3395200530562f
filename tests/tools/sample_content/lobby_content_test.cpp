// The lobby's sample screens: every scene file loads, every object its screen binds is in it
// and shows a labelled cell of the atlas.
#include "tools/sample_content/lobby_content.h"

#include "platform/formats/image.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/placeholder_art.h"
#include "ui/scene.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {
TEST(LobbyContent, EveryScreenFindsItsObjectsOverTheAtlas) {
    TempFolder folder;
    std::filesystem::create_directories(folder.File("Data"));
    std::vector<uint8_t> atlasBytes;
    std::string reason;
    ASSERT_EQ(BuildLobbyContent(folder.Path(), &atlasBytes, &reason), 1) << reason;
    ImageData atlas;
    ASSERT_EQ(ImageDecode(atlasBytes.data(), atlasBytes.size(), &atlas), IMAGE_OK);
    ASSERT_EQ(atlas.info.width, 1024u);
    ASSERT_EQ(atlas.info.height, 1024u);
    ASSERT_EQ(LobbyScenes().size(), 10u);
    for (const LobbySceneSpec& spec : LobbyScenes()) {
        std::string path = folder.Path() + spec.file;
        for (char& c : path)
            if (c == '\\') c = '/';
        CSceneResource scene;
        ASSERT_EQ(scene.LoadSceneFile(path.c_str()), 1u) << spec.file;
        for (const std::string& name : spec.names) {
            CSceneObject* o = scene.FindObject(name.c_str());
            ASSERT_NE(o, nullptr) << spec.file << " " << name;
            EXPECT_EQ(o->block.visible, 1u) << name;
            const CRect& r = o->rect.currentValue;
            ASSERT_GT(r.right, r.left) << name;
            ASSERT_LE(r.right, 1024.0f) << name;
            ASSERT_LE(r.bottom, 1024.0f) << name;
            // The cell's corner is its label's border: never the colour key, never empty.
            const uint32_t corner = atlas.pixels[size_t(r.top) * 1024 + size_t(r.left)];
            EXPECT_NE(corner, 0xFF00FF00u) << name;
            EXPECT_EQ(corner >> 24, 0xFFu) << name;
        }
    }
}

TEST(LobbyContent, TheDigitsShowTheirDigits) {
    TempFolder folder;
    std::filesystem::create_directories(folder.File("Data"));
    std::vector<uint8_t> atlasBytes;
    std::string reason;
    ASSERT_EQ(BuildLobbyContent(folder.Path(), &atlasBytes, &reason), 1) << reason;
    CSceneResource scene;
    ASSERT_EQ(scene.LoadSceneFile(folder.File("Data/Network02.sce").c_str()), 1u);
    // Ten glyphs of ten different pictures; the address digits sit in their group.
    std::vector<float> lefts;
    for (int d = 0; d < 10; d++) {
        const std::string name = "n" + std::to_string(d);
        CSceneObject* o = scene.FindObject(name.c_str());
        ASSERT_NE(o, nullptr);
        lefts.push_back(o->rect.currentValue.left + 1024 * o->rect.currentValue.top);
    }
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(std::unique(lefts.begin(), lefts.end()), lefts.end());
    CSceneObject* address = scene.FindObject("ClientIP");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->children->count, 12u);
    EXPECT_EQ(address->block.hideOwnQuad, 1u);
}
} // namespace
