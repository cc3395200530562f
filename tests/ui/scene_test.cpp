/*
 * Saves, loads and damages scene files, then draws and clones scenes in memory. Scenes filled with
 * values unlike the defaults go through a file and back and are compared field by field, and saved
 * bytes are also compared with those of a separate writer, so that a mistake shared by saving and
 * loading would still show. Loading is all or nothing: a refused stream leaves the old objects in
 * place. The last test covers the memory stream reader, whose partial reads decide how a cut is
 * noticed.
 */
#include "ui/scene.h"

#include "tests/support/temp_folder.h"
#include "tests/support/ui_recording_device.h"
#include "tools/writers/sce_writer.h"
#include "ui/memory_stream.h"
#include "ui/texture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// A missing file gives an empty vector, the same as an empty file, so callers assert that the save
// succeeded before comparing.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    // An int is needed here: in a char, the byte 0xFF could not be told from EOF.
    int c;
    while ((c = fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    fclose(f);
    return out;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    // A failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

uint32_t LoadBytes(CSceneResource& scene, const std::vector<uint8_t>& bytes) {
    // The stream points into the vector and starts at position 0, so the vector must outlive the
    // load.
    tag_KLDMEMORYSTREAM stream{bytes.data(), uint32_t(bytes.size()), 0};
    return scene.LoadSceneFromMemory(&stream);
}

// The scene's list takes the object over, so tests keep the pointer for access and don't delete
// it.
CSceneObject* Add(CSceneResource& scene, const char* name) {
    auto* o = new CSceneObject(name, nullptr);
    EXPECT_TRUE(scene.AppendObject(o));
    return o;
}

CSceneObject* AddChild(CSceneObject* parent, const char* name) {
    auto* o = new CSceneObject(name, nullptr);
    EXPECT_TRUE(parent->AppendChild(o));
    return o;
}

// A scene with every kind of field set: names, blocks, a texture name, keys and flags on
// every track, children two deep.
void FillScene(CSceneResource& scene) {
    scene.SetName("Lobby");
    CSceneObject* a = Add(scene, "Frame");
    a->block.visible = 1;
    a->block.orientation = 3;
    a->block.anchor = 18;
    // Even the reserved field gets a value, since the whole block is compared as raw bytes and
    // must survive unchanged.
    a->block.reserved = 9;
    a->block.alignment = 64;
    a->block.mode = 2;
    a->block.time = 1.5f;
    a->block.base.position = CkldVector3::Make(1, 2, 3);
    a->block.base.rect = CRect::Make(4, 5, 6, 7);
    // Just the name is set, with no texture object, because a scene file stores textures by name.
    a->textureName.Set("Texture\\Lobby.dds");
    a->position.SetAt({0, 0.5f, CkldLine::Make(CkldVector3::Make(1, 2, 3), CkldVector3::Make(4, 5, 6))}, 0);
    a->rotation.SetAt({1, 0, CkldVector3::Make(0, 0, 45)}, 0);
    a->scaling.SetAt({2, 0, CkldVector3::Make(2, 2, 1)}, 0);
    a->colour.SetAt({3, -1, CkldVector4::Make(1, 0, 0, 1)}, 0);
    a->rect.SetAt({4, 0, CRect::Make(0, 0, 32, 32)}, 0);
    a->rect.loop = 1;
    // This flag is off and the loop flag above is not set in the other tracks, so a loader that
    // kept its defaults would be caught.
    a->colour.interpolate = 1;
    // Differs from the key's value, which shows that the current value is stored on its own and
    // not sampled from the keys.
    a->rect.currentValue = CRect::Make(1, 1, 2, 2);
    CSceneObject* b = AddChild(a, "Button");
    AddChild(b, "Label")->block.visible = 1;
    // A child without a name checks that null comes back as null.
    AddChild(a, nullptr);
    Add(scene, "Backdrop")->rotation.SetName("Turn");
}

void ExpectSameTracks(const CSceneObject& x, const CSceneObject& y) {
    // The tracks have different key types, so one generic lambda serves all five. The interpolator
    // is left out because it isn't stored in the file.
    auto same = [](const auto& a, const auto& b) {
        // The counts must match before the keys are compared, or the comparison could run past the
        // shorter array.
        ASSERT_EQ(a.count, b.count);
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.interpolate, b.interpolate);
        EXPECT_EQ(a.loop, b.loop);
        EXPECT_EQ(memcmp(&a.currentValue, &b.currentValue, sizeof a.currentValue), 0);
        // A track without keys may have no array, and memcmp must not be given a null pointer even
        // for zero bytes.
        if (a.count) {
            EXPECT_EQ(memcmp(a.items, b.items, sizeof(a.items[0]) * a.count), 0);
        }
    };
    same(x.position, y.position);
    same(x.rotation, y.rotation);
    same(x.scaling, y.scaling);
    same(x.colour, y.colour);
    same(x.rect, y.rect);
}

// Walks both trees in step. The composed world state isn't compared, as it is worked out anew from
// these fields on each frame.
void ExpectSameTree(const CSceneObject& x, const CSceneObject& y) {
    EXPECT_STREQ(x.GetName(), y.GetName());
    EXPECT_EQ(memcmp(&x.block, &y.block, sizeof x.block), 0);
    EXPECT_STREQ(x.textureName.text, y.textureName.text);
    ExpectSameTracks(x, y);
    // Stops here on unequal counts, since the loop indexes both lists by the first one's count.
    ASSERT_EQ(x.children->count, y.children->count);
    for (uint32_t i = 0; i < x.children->count; i++)
        ExpectSameTree(*x.children->items[i], *y.children->items[i]);
}

TEST(SceneFile, SavedScenesLoadBackTheSame) {
    TempFolder folder;
    CSceneResource scene;
    FillScene(scene);
    const std::string path = folder.File("lobby.sce");
    ASSERT_EQ(scene.SaveSceneFile(path.c_str()), 1u);
    CSceneResource loaded;
    ASSERT_EQ(loaded.LoadSceneFile(path.c_str()), 1u);
    EXPECT_STREQ(loaded.GetName(), "Lobby");
    ASSERT_EQ(loaded.objects->count, 2u);
    for (uint32_t i = 0; i < 2; i++)
        ExpectSameTree(*scene.objects->items[i], *loaded.objects->items[i]);
    // The position curve is the constructor's, not stored.
    EXPECT_EQ(loaded.objects->items[0]->position.interpolator, InterpolateLineCurve);
    // Owner pointers can't come from the file; loading has to set them to the new lists.
    EXPECT_EQ(loaded.objects->items[0]->children->items[0]->ownerList, loaded.objects->items[0]->children);

    // The same bytes load from memory, and save again byte for byte.
    std::vector<uint8_t> bytes = ReadBytes(path);
    CSceneResource fromMemory;
    ASSERT_EQ(LoadBytes(fromMemory, bytes), 1u);
    const std::string again = folder.File("again.sce");
    ASSERT_EQ(fromMemory.SaveSceneFile(again.c_str()), 1u);
    // Equal bytes after loading and saving again show that nothing stored was lost or altered on
    // the way, including fields the tree comparison doesn't look at.
    EXPECT_EQ(ReadBytes(again), bytes);
}

TEST(SceneFile, BytesFollowTheFormat) {
    TempFolder folder;
    CSceneResource scene;
    scene.SetName("S");
    Add(scene, "A");
    const std::string path = folder.File("s.sce");
    ASSERT_EQ(scene.SaveSceneFile(path.c_str()), 1u);
    std::string name = "S";
    std::vector<uint8_t> expected = WriteSceScene(&name, {SceObject("A")});
    // Fixes the length of the smallest named scene, so a change to both writers that alters the
    // record size still fails here.
    EXPECT_EQ(expected.size(), 301u);
    EXPECT_EQ(ReadBytes(path), expected);

    // A texture name is stored with its NUL; an empty one as length 0 alone.
    CSceneResource textured;
    Add(textured, nullptr)->textureName.Set("T");
    // An empty texture name is written just like a missing one, so the two can't be told apart
    // after loading.
    Add(textured, "B")->textureName.Set("");
    ASSERT_EQ(textured.SaveSceneFile(path.c_str()), 1u);
    SceObject first;
    first.named = false;
    first.texture = "T";
    EXPECT_EQ(ReadBytes(path), WriteSceScene(nullptr, {first, SceObject("B")}));
}

// A scene with no list and a scene with an empty list behave differently: Init, Update and Draw
// return 0 for the first and 1 for the second.
TEST(SceneFile, EmptyAndMissingObjectLists) {
    TempFolder folder;
    const std::string path = folder.File("empty.sce");
    CSceneResource none;
    EXPECT_EQ(none.Init(0), 0u);
    EXPECT_EQ(none.Update(0), 0u);
    EXPECT_EQ(none.Draw(nullptr), 0u);
    // Without a list the scene saves a count of 0, which loads as an empty list.
    ASSERT_EQ(none.SaveSceneFile(path.c_str()), 1u);
    EXPECT_EQ(ReadBytes(path), WriteSceScene(nullptr, {}));
    CSceneResource empty;
    ASSERT_EQ(empty.LoadSceneFile(path.c_str()), 1u);
    ASSERT_NE(empty.objects, nullptr);
    EXPECT_EQ(empty.objects->count, 0u);
    EXPECT_EQ(empty.Init(0), 1u);
    EXPECT_EQ(empty.Update(0), 1u);
    EXPECT_EQ(empty.Draw(nullptr), 1u);
    EXPECT_EQ(empty.OnNotify(3, nullptr), 1u);
}

TEST(SceneFile, AFailedLoadKeepsTheSceneThatWasLoaded) {
    TempFolder folder;
    CSceneResource scene;
    FillScene(scene);
    // A missing file and a null path are both refused before anything in the scene changes, its
    // name included.
    EXPECT_EQ(scene.LoadSceneFile((folder.File("missing.sce")).c_str()), 0u);
    EXPECT_EQ(scene.LoadSceneFile(nullptr), 0u);
    ASSERT_NE(scene.objects, nullptr);
    EXPECT_EQ(scene.objects->count, 2u);
    EXPECT_STREQ(scene.GetName(), "Lobby");

    // Every cut of a good file is refused whole.
    CSceneResource source;
    FillScene(source);
    const std::string path = folder.File("good.sce");
    ASSERT_EQ(source.SaveSceneFile(path.c_str()), 1u);
    const std::vector<uint8_t> good = ReadBytes(path);
    // Tries each length from 0 up to one byte short of the whole. Even that last cut must keep
    // "Old", so the new objects may replace the old ones only after the final byte has been read.
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        CSceneResource target;
        Add(target, "Old");
        ASSERT_EQ(LoadBytes(target, cut), 0u) << n;
        ASSERT_EQ(target.objects->count, 1u) << n;
        EXPECT_STREQ(target.objects->items[0]->GetName(), "Old") << n;
    }
    // Repeats the one-byte cut through a file, on a scene that already holds two objects.
    WriteBytes(path, std::vector<uint8_t>(good.begin(), good.end() - 1));
    EXPECT_EQ(scene.LoadSceneFile(path.c_str()), 0u);
    EXPECT_EQ(scene.objects->count, 2u);
}

TEST(SceneFile, DamagedRecords) {
    // Wraps a single object depth times, so the result is depth + 1 levels: nested(63) has 64 and
    // is the deepest that loads, nested(64) has 65 and is refused.
    auto nested = [](int depth) {
        SceObject o("n");
        for (int i = 0; i < depth; i++) {
            SceObject parent("n");
            parent.children.push_back(o);
            o = parent;
        }
        return o;
    };
    SceObject longBlock("long");
    // The stored size, not the size of the block in memory, decides how far to read. If the
    // surplus bytes weren't consumed, the fields after the block would be read from the wrong
    // place.
    longBlock.blockSize = 90;
    longBlock.block = SceBlock(1, 2.5f);
    SceObject shortBlock("short");
    shortBlock.blockSize = 60;
    shortBlock.block = SceBlock(1, 2.5f);
    SceObject hugeKeys("keys");
    hugeKeys.tracks = DefaultSceTracks();
    // Such a count can overflow a size check: even at 16 bytes a key the total is 0x100000000,
    // which is 0 in 32 bits. The default tracks are filled in first so that there is an entry to
    // alter.
    hugeKeys.tracks[1].keyCount = 0x10000000;
    SceObject hugeChildren("children");
    // The record claims this many children but holds none, so a loader must not reserve room on
    // the count's word.
    hugeChildren.childCountOverride = 0x7FFFFFFF;
    std::vector<uint8_t> hugeBlock = WriteSceScene(nullptr, {SceObject("block")});
    // The offset is 4 for the empty scene name, 4 for the object count, 4 for the name length and
    // 6 for "block" with its NUL, 18 in all; another name would move it. The size becomes
    // 0xFFFFFFF0, and added to the position 22 after it in 32 bits it wraps to 6, which would look
    // as if it fitted.
    hugeBlock[18] = 0xF0, hugeBlock[19] = hugeBlock[20] = hugeBlock[21] = 0xFF; // the block size
    std::vector<uint8_t> noNul = WriteSceScene(nullptr, {SceObject("abc")});
    noNul[4 + 4 + 3] = 'x'; // the name's NUL
    std::vector<uint8_t> hugeName = WriteSceScene(nullptr, {SceObject("abc")});
    // Bytes 8 to 11 hold the object's name length, low byte first, so this makes it 0x7FFFFFFF.
    hugeName[8] = 0xFF, hugeName[9] = 0xFF, hugeName[10] = 0xFF, hugeName[11] = 0x7F;
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t loads;
    } rows[] = {
        {"a longer block is read to its own size", WriteSceScene(nullptr, {longBlock}), 1},
        {"a shorter block fills the start", WriteSceScene(nullptr, {shortBlock}), 1},
        {"64 levels of children", WriteSceScene(nullptr, {nested(63)}), 1},
        {"65 levels of children", WriteSceScene(nullptr, {nested(64)}), 0},
        {"more keys than the file holds", WriteSceScene(nullptr, {hugeKeys}), 0},
        {"more children than the file holds", WriteSceScene(nullptr, {hugeChildren}), 0},
        {"a block larger than the file", hugeBlock, 0},
        {"a name without its NUL", noNul, 0},
        {"a name larger than the file", hugeName, 0},
        {"more objects than the file holds", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
    };
    for (const Row& row : rows) {
        CSceneResource scene;
        EXPECT_EQ(LoadBytes(scene, row.bytes), row.loads) << row.name;
    }
    CSceneResource scene;
    // The rows are picked by index, so the two block rows must stay first in the table.
    ASSERT_EQ(LoadBytes(scene, rows[0].bytes), 1u);
    EXPECT_EQ(scene.objects->items[0]->block.visible, 1u);
    EXPECT_EQ(scene.objects->items[0]->block.time, 2.5f);
    ASSERT_EQ(LoadBytes(scene, rows[1].bytes), 1u);
    EXPECT_EQ(scene.objects->items[0]->block.visible, 1u);
    // The 60 stored bytes end before the time, so it keeps its default of 0. The 2.5 of the
    // previous load must not show through, as each load makes new objects.
    EXPECT_EQ(scene.objects->items[0]->block.time, 0.0f);
}

// Two objects share the name "Inner", one of them a child. FindObject searches subtrees and meets
// the child first, while DrawObjectByName looks at top-level objects alone.
TEST(Scene, FindObjectLooksDeeperThanDrawObjectByName) {
    UiRecordingDevice rec;
    CTexture texture;
    texture.width = texture.height = 16;
    CSceneResource scene;
    CSceneObject* top = Add(scene, "Top");
    CSceneObject* inner = AddChild(top, "Inner");
    CSceneObject* topNamedInner = Add(scene, "Inner");
    top->block.visible = inner->block.visible = topNamedInner->block.visible = 1;
    // Set after the objects are attached, so that the child gets the texture too and can be drawn.
    scene.SetTexture(&texture);
    ASSERT_EQ(scene.Init(0), 1u);
    EXPECT_EQ(scene.FindObject("Inner"), inner);
    EXPECT_EQ(scene.FindObject("Top"), top);
    EXPECT_EQ(scene.FindObject("None"), nullptr);
    rec.draws.clear();
    EXPECT_EQ(scene.DrawObjectByName("Inner", nullptr), 1u);
    EXPECT_EQ(rec.draws.size(), 1u); // the top-level one, not the child
    EXPECT_EQ(scene.DrawObjectByName("None", nullptr), 0u);
    EXPECT_EQ(scene.DrawObjectByName(nullptr, nullptr), 0u);
    rec.draws.clear();
    EXPECT_EQ(scene.DrawObjectAt(0, nullptr), 1u);
    // "Top" and its child make two draws. Index 2 is one past the last object and is refused.
    EXPECT_EQ(rec.draws.size(), 2u);
    EXPECT_EQ(scene.DrawObjectAt(2, nullptr), 0u);
    rec.draws.clear();
    EXPECT_EQ(scene.Draw(nullptr), 1u);
    EXPECT_EQ(rec.draws.size(), 3u);

    // The scene state scales the whole screen.
    scene.state.scale = CkldVector2::Make(0.5f, 0.5f);
    top->block.base.position = CkldVector3::Make(100, 200, 0);
    ASSERT_EQ(scene.Update(0), 1u);
    EXPECT_FLOAT_EQ(top->world.position.x, 50);
    // The child sits at its parent's origin and so lands on 50 as well. Its scale is 0.5 and not
    // 0.25: the scene's scale reaches it once, through the parent.
    EXPECT_FLOAT_EQ(inner->world.position.x, 50);
    EXPECT_FLOAT_EQ(inner->world.scale.x, 0.5f);

    auto* copy = static_cast<CSceneResource*>(scene.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->objects->items[0], top);
    // The copied objects must point to the copy's own list, or destroying the copy would touch the
    // original scene.
    EXPECT_EQ(copy->objects->items[0]->ownerList, copy->objects);
    EXPECT_STREQ(copy->GetClassName(), "CSceneResource");
    EXPECT_EQ(copy->GetClassSize(), 84u);
    DestroyObject(copy);
}

// The result counts whole elements, yet the position moves over the bytes of a partial one too.
// With six bytes left and elements of four, one is reported and the position still goes to 10, so
// a caller must compare the result with the count it asked for.
TEST(MemoryStream, ReadRows) {
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Row {
        const char* name;
        uint32_t position, elementSize, count;
        int32_t result;
        uint32_t after;
    } rows[] = {
        {"all there", 0, 2, 3, 3, 6},
        {"ten of four bytes with six left", 4, 4, 10, 1, 10},
        {"exactly to the end", 6, 2, 2, 2, 10},
        {"at the end", 10, 1, 1, 0, 10},
    };
    for (const Row& row : rows) {
        tag_KLDMEMORYSTREAM s{bytes, 10, row.position};
        uint8_t out[64] = {};
        EXPECT_EQ(ReadMemoryStream(&s, out, row.elementSize, row.count), row.result) << row.name;
        EXPECT_EQ(s.position, row.after) << row.name;
        // The guard also keeps the last row from indexing bytes[10], one past the array.
        if (row.after > row.position) {
            EXPECT_EQ(out[0], bytes[row.position]) << row.name;
        }
    }
    tag_KLDMEMORYSTREAM s{bytes, 10, 0};
    // A null destination gives -1, which differs from the 0 returned at the end of the data.
    EXPECT_EQ(ReadMemoryStream(&s, nullptr, 1, 1), -1);
}
} // namespace
