// The lobby's sample screens: every scene file loads, every object its screen binds is in it
// and shows a cell of the atlas; every question shows its yes and no, every menu its choices.
#include "tools/sample_content/lobby_content.h"

#include "platform/formats/image.h"
#include "tests/support/temp_folder.h"
#include "lobby/lobby_scene_message.h"
#include "ui/scene.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {
// The lobby's files under the folder's Data, and the atlas.
void Build(const TempFolder& folder, std::vector<uint8_t>* atlas) {
    std::filesystem::create_directories(folder.File("Data"));
    std::string reason;
    ASSERT_EQ(BuildLobbyContent(folder.Path(), atlas, &reason), 1) << reason;
}

TEST(LobbyContent, EveryScreenFindsItsObjectsOverTheAtlas) {
    TempFolder folder;
    std::vector<uint8_t> atlasBytes;
    ASSERT_NO_FATAL_FAILURE(Build(folder, &atlasBytes));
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
            // A group draws only its children; every other object's cell shows something,
            // never the colour key.
            if (o->block.hideOwnQuad) continue;
            size_t shown = 0, key = 0;
            for (int32_t y = int32_t(r.top); y < int32_t(r.bottom); ++y)
                for (int32_t x = int32_t(r.left); x < int32_t(r.right); ++x) {
                    const uint32_t p = atlas.pixels[size_t(y) * 1024 + size_t(x)];
                    shown += p >> 24 ? 1 : 0;
                    key += p == 0xFF00FF00u ? 1 : 0;
                }
            EXPECT_GT(shown, 0u) << name;
            EXPECT_EQ(key, 0u) << name;
        }
    }
}

TEST(LobbyContent, TheDigitsShowTheirDigits) {
    TempFolder folder;
    std::vector<uint8_t> atlasBytes;
    ASSERT_NO_FATAL_FAILURE(Build(folder, &atlasBytes));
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

namespace {
bool Holds(CSceneObject* parent, CSceneObject* child) {
    if (!parent || !parent->children) return false;
    for (uint32_t i = 0; i < parent->children->count; ++i)
        if (parent->children->items[i] == child || Holds(parent->children->items[i], child)) return true;
    return false;
}

// The message box draws a message's base and its message layer only: its dots, choices, yes
// and no show because they are that layer's children.
TEST(LobbyContent, EveryMessageCarriesItsDotsChoicesAndAnswers) {
    TempFolder folder;
    std::vector<uint8_t> atlasBytes;
    ASSERT_NO_FATAL_FAILURE(Build(folder, &atlasBytes));
    CSceneResource scene;
    ASSERT_EQ(scene.LoadSceneFile(folder.File("Data/Network06.sce").c_str()), 1u);
    size_t answers = 0;
    for (const CLobbyMessageLayout& m : kLobbyMessageLayouts) {
        if (!m.names[LOBBY_LAYER_MESSAGE]) continue;
        CSceneObject* message = scene.FindObject(m.names[LOBBY_LAYER_MESSAGE]);
        ASSERT_NE(message, nullptr) << m.names[LOBBY_LAYER_MESSAGE];
        for (uint32_t k = LOBBY_LAYER_DOT; k < LOBBY_LAYER_COUNT; ++k) {
            if (!m.names[k]) continue;
            CSceneObject* part = scene.FindObject(m.names[k]);
            ASSERT_NE(part, nullptr) << m.names[k];
            EXPECT_TRUE(Holds(message, part)) << m.names[k] << " outside " << m.names[LOBBY_LAYER_MESSAGE];
            answers += k >= LOBBY_LAYER_YES ? 1 : 0;
        }
    }
    EXPECT_EQ(answers, 10u); // five questions, each a yes and a no
}
} // namespace
