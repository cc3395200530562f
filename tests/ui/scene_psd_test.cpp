/*
 * Builds scenes from two layered pictures made in memory: a layout, which says where things stand
 * and how they are grouped, and an atlas, which says where each picture sits in the texture.
 * Layers are matched by name; the layout gives position and nesting, the atlas gives the source
 * rectangle, and the ratio of the two sizes gives the scale. One shared check runs on the scene
 * built from loaded readers and on the one built from files. Failed builds are expected to return
 * 0, both for absent input and for groups nested too deep.
 */
#include "ui/psd_reader.h"
#include "ui/scene.h"

#include "tests/support/temp_folder.h"
#include "tools/writers/psd_writer.h"
#include "ui/texture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {
// A group takes two markers around its members: first one with the opening name, last one carrying
// the group's own name and flags. So a hidden group is marked on its last marker.
PsdLayerSpec Marker(const std::string& name, uint8_t flags = PSD_LAYER_GROUP_MARKER) {
    PsdLayerSpec l;
    l.name = name;
    l.flags = flags;
    return l;
}

// Edges are given, not sizes: 100, 50, 164, 82 is a picture 64 wide and 32 high.
PsdLayerSpec Picture(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     uint8_t flags = 0) {
    PsdLayerSpec l = FlatPsdLayer(name, left, top, right, bottom, {0, 1, 2, -1});
    l.flags = flags;
    return l;
}

// The layout: a hidden group "menu" with a button and a nested group "inner" holding an
// icon, then a hidden title. The atlas: where each picture sits in the texture.
PsdDocSpec Layout() {
    PsdDocSpec doc;
    doc.width = 256;
    doc.height = 128;
    doc.layers = {Marker(kPsdGroupOpening),
                  Picture("button", 100, 50, 164, 82),
                  Marker(kPsdGroupOpening),
                  Picture("icon", 10, 10, 26, 26),
                  Marker("inner"),
                  Marker("menu", PSD_LAYER_GROUP_MARKER | PSD_LAYER_HIDDEN),
                  Picture("title", 0, 0, 200, 40, PSD_LAYER_HIDDEN)};
    return doc;
}

PsdDocSpec Atlas() {
    PsdDocSpec doc;
    doc.width = 128;
    doc.height = 64;
    // Sizes differ from the layout on purpose: the button is 32 by 16 here and 64 by 32 there, so
    // it must be scaled by 2. The icon has the same size in both and stays at 1.
    doc.layers = {Picture("button", 0, 0, 32, 16), Picture("icon", 32, 0, 48, 16), Picture("title", 0, 16, 100, 36),
                  Marker("folder"), Picture("extra", 0, 40, 8, 48)};
    return doc;
}

void Load(CPSDReader& reader, const PsdDocSpec& doc) {
    std::vector<uint8_t> bytes = WritePsd(doc);
    ASSERT_EQ(reader.LoadBytes(bytes.data(), bytes.size()), 1u);
}

// Objects keep the order of the layout's layers, and atlas pictures the layout doesn't use follow
// at the end.
void ExpectBuilt(CSceneResource& scene, CTexture* texture) {
    ASSERT_NE(scene.objects, nullptr);
    ASSERT_EQ(scene.objects->count, 3u);
    CSceneObject* menu = scene.objects->items[0];
    EXPECT_STREQ(menu->GetName(), "menu");
    EXPECT_EQ(menu->block.visible, 0u);
    // A group has no picture of its own, so it hides its own quad and draws just its children.
    EXPECT_EQ(menu->block.hideOwnQuad, 1u);
    ASSERT_EQ(menu->children->count, 2u);
    CSceneObject* button = menu->children->items[0];
    EXPECT_STREQ(button->GetName(), "button");
    // Hiding "menu" doesn't change the flag of its members; the button stays visible in itself and
    // is held back by its parent when drawn.
    EXPECT_EQ(button->block.visible, 1u);
    EXPECT_EQ(button->texture, texture);
    EXPECT_EQ(button->ownerList, menu->children);
    // The position track holds a line, and both of its ends are placed at the layer's left top
    // corner; one coordinate of each is checked.
    EXPECT_FLOAT_EQ(button->position.currentValue.end.x, 100);
    EXPECT_FLOAT_EQ(button->position.currentValue.start.y, 50);
    // The rectangle comes from the atlas, so its right edge is 32 and not the layout's 164.
    EXPECT_FLOAT_EQ(button->rect.currentValue.right, 32);
    EXPECT_FLOAT_EQ(button->scaling.currentValue.x, 2);
    EXPECT_FLOAT_EQ(button->scaling.currentValue.y, 2);
    CSceneObject* inner = menu->children->items[1];
    EXPECT_STREQ(inner->GetName(), "inner");
    EXPECT_EQ(inner->block.visible, 1u);
    EXPECT_EQ(inner->block.hideOwnQuad, 1u);
    ASSERT_EQ(inner->children->count, 1u);
    CSceneObject* icon = inner->children->items[0];
    EXPECT_FLOAT_EQ(icon->position.currentValue.end.x, 10);
    EXPECT_FLOAT_EQ(icon->scaling.currentValue.x, 1);
    EXPECT_FLOAT_EQ(inner->scaling.currentValue.x, 1); // a group without a rectangle
    CSceneObject* title = scene.objects->items[1];
    EXPECT_STREQ(title->GetName(), "title");
    EXPECT_EQ(title->block.visible, 0u);
    // 200 / 100 across and 40 / 20 down both give 2.
    EXPECT_FLOAT_EQ(title->scaling.currentValue.x, 2);
    EXPECT_FLOAT_EQ(title->scaling.currentValue.y, 2);
    CSceneObject* extra = scene.objects->items[2];
    EXPECT_STREQ(extra->GetName(), "extra");
    // "extra" has no place in the layout, so it is added hidden with its atlas rectangle. The
    // atlas's group marker makes no object.
    EXPECT_EQ(extra->block.visible, 0u);
    EXPECT_FLOAT_EQ(extra->rect.currentValue.top, 40);
    EXPECT_EQ(scene.FindObject("folder"), nullptr);
}

TEST(ScenePsd, LayoutPlacesAtlasPictures) {
    CPSDReader layout, atlas;
    Load(layout, Layout());
    Load(atlas, Atlas());
    CTexture texture;
    CSceneResource scene;
    ASSERT_EQ(scene.BuildFromPSD(&layout, &atlas, &texture), 1u);
    ExpectBuilt(scene, &texture);
    EXPECT_EQ(scene.BuildFromPSD(nullptr, &atlas, &texture), 0u);
    CSceneObject group;
    uint32_t index = 0;
    // Building from a single object likewise needs the atlas and refuses a null one.
    EXPECT_EQ(group.BuildFromPSD(&layout, nullptr, &texture, &index), 0u);
}

TEST(ScenePsd, FromFiles) {
    TempFolder folder;
    auto save = [&](const char* name, const PsdDocSpec& doc) {
        std::vector<uint8_t> bytes = WritePsd(doc);
        // Binary mode matters: text mode on Windows would expand each 0x0A byte and damage the
        // file.
        FILE* f = fopen(folder.File(name).c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return folder.File(name);
    };
    const std::string layout = save("layout.psd", Layout()), atlas = save("atlas.psd", Atlas());
    CTexture texture;
    CSceneResource scene;
    // Both refusals run on the scene that is then built properly. Its count of 3 shows that the
    // failed attempts left no objects behind.
    EXPECT_EQ(scene.BuildFromPSDFiles(layout.c_str(), folder.File("none.psd").c_str(), &texture), 0u);
    EXPECT_EQ(scene.BuildFromPSDFiles(nullptr, atlas.c_str(), &texture), 0u);
    ASSERT_EQ(scene.BuildFromPSDFiles(layout.c_str(), atlas.c_str(), &texture), 1u);
    ExpectBuilt(scene, &texture);
}

TEST(ScenePsd, GroupsNestedTooDeepAreRefused) {
    PsdDocSpec deep;
    // Each opening marker asks for one more level and none is closed, so the build has to stop
    // with 0 and not keep descending.
    for (int i = 0; i < 70; i++)
        deep.layers.push_back(Marker(kPsdGroupOpening));
    CPSDReader layout, atlas;
    Load(layout, deep);
    Load(atlas, Atlas());
    CSceneResource scene;
    EXPECT_EQ(scene.BuildFromPSD(&layout, &atlas, nullptr), 0u);
}
} // namespace
