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

// The same, with the atlas decoded.
void BuildDecoded(const TempFolder& folder, ImageData* atlas) {
    std::vector<uint8_t> bytes;
    ASSERT_NO_FATAL_FAILURE(Build(folder, &bytes));
    ASSERT_EQ(ImageDecode(bytes.data(), bytes.size(), atlas), IMAGE_OK);
}

TEST(LobbyContent, EveryScreenFindsItsObjectsOverTheAtlas) {
    TempFolder folder;
    ImageData atlas;
    ASSERT_NO_FATAL_FAILURE(BuildDecoded(folder, &atlas));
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

uint32_t Gap(uint32_t a, uint32_t b) {
    uint32_t gap = 0;
    for (int shift : {16, 8, 0})
        gap = std::max(gap, uint32_t(std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF))));
    return gap;
}

// Screens and messages are told apart by their fills: each window and message strip shows its
// own shade, far from every other's, the backdrop's and the buttons'.
TEST(LobbyContent, EveryWindowAndMessageShowsAShadeOfItsOwn) {
    TempFolder folder;
    ImageData atlas;
    ASSERT_NO_FATAL_FAILURE(BuildDecoded(folder, &atlas));
    struct Case {
        const char* file;
        const char* object;
        const char* shade;
        bool window;
    };
    static const Case cases[] = {
        {"Data/Network03.sce", "login_panel", "LOGIN", true},
        {"Data/Network04.sce", "Base", "MAIN LOBBY", true},
        {"Data/Network05.sce", "Base", "ROOM", true},
        {"Data/Network08.sce", "user_panel", "USER INFORMATION", true},
        {"Data/Network09.sce", "create_panel", "ROOM FORM", true},
        {"Data/Network10.sce", "info_panel", "ROOM INFORMATION", true},
        {"Data/Network06.sce", "ServerText", "CONNECTING TO THE SERVER", false},
        {"Data/Network06.sce", "LoginText", "LOGGING IN", false},
        {"Data/Network06.sce", "AservText", "THE SERVER REFUSED", false},
        {"Data/Network06.sce", "AninsyoText", "LOGIN REFUSED", false},
        {"Data/Network06.sce", "RoomInformationErrorText", "NO DETAILS", false},
        {"Data/Network06.sce", "RoomConnectText", "JOINING THE ROOM", false},
        {"Data/Network06.sce", "AninzuText", "NOT ENOUGH PLAYERS", false},
        {"Data/Network06.sce", "BattleStartText", "START THE BATTLE", false},
        {"Data/Network06.sce", "RoomQuitText", "LEAVE THE ROOM", false},
        {"Data/Network06.sce", "SelectLobbyText", "LOBBY MENU", false},
    };
    std::vector<uint32_t> shades = {LobbyBackdropColour(), LobbyButtonColour(false), LobbyButtonColour(true)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shade);
        CSceneResource scene;
        ASSERT_EQ(scene.LoadSceneFile(folder.File(c.file).c_str()), 1u);
        CSceneObject* o = scene.FindObject(c.object);
        ASSERT_NE(o, nullptr);
        const CRect& r = o->rect.currentValue;
        // A window's fill inside its border; a strip's at its corner, clear of its text.
        const size_t x = size_t(c.window ? r.left + (r.right - r.left) / 10 : r.left + 1);
        const size_t y = size_t(c.window ? r.bottom - (r.bottom - r.top) / 10 : r.top + 1);
        EXPECT_EQ(atlas.pixels[y * 1024 + x], LobbyPanelColour(c.shade));
        for (uint32_t other : shades)
            EXPECT_GE(Gap(LobbyPanelColour(c.shade), other), 32u) << std::hex << other;
        shades.push_back(LobbyPanelColour(c.shade));
    }
}
} // namespace
