/*
 * Builds small object trees by hand, runs one frame on them and compares the composed world state,
 * or the quads caught by a recording device, with numbers worked out beforehand. A frame has a
 * fixed order: Update samples the tracks at the object's time, ComposeTransform merges them with
 * the base state and the state above, and Draw uses that result. Changing a base value therefore
 * shows only after another frame. The remaining tests cover what passes through the tree without a
 * frame: name lookup, texture assignment and cloning.
 */
#include "ui/scene_object.h"

#include "tests/support/ui_recording_device.h"
#include "ui/texture.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// A default state has scale 1, no offset and full colour, so world values composed under it equal
// the object's own.
CSpriteState Identity() {
    return CSpriteState();
}

// Updates and composes a top-level object as its scene does.
void Frame(CSceneObject& o, const CSpriteState& scene, uint32_t scaleToScreen = 1, uint32_t keepAspect = 0) {
    // Update has to come first, since the transform is composed from the values it samples.
    // Passing 0 leaves block.time where the test put it.
    o.Update(0);
    // A top-level object has no parent object, so the scene state is passed for both pointers.
    o.ComposeTransform(&scene, &scene, scaleToScreen, keepAspect);
}

// The child is never deleted by the tests: the parent's list owns its items. EXPECT is used
// because ASSERT cannot return from a function that yields a value.
CSceneObject* Child(CSceneObject& parent, const char* name) {
    auto* c = new CSceneObject(name, nullptr);
    EXPECT_TRUE(parent.AppendChild(c));
    return c;
}

TEST(SceneObject, DefaultsOfANewObject) {
    CSceneObject o;
    EXPECT_STREQ(o.GetClassName(), "CSceneObject");
    EXPECT_EQ(o.GetClassSize(), 616u);
    // New objects start hidden, so a test that counts draws must set visible itself.
    EXPECT_EQ(o.block.visible, 0u);
    // Scale and colour are multiplied into the result, so their neutral value is 1; a default of 0
    // would make a new object vanish.
    EXPECT_EQ(o.block.base.scale.x, 1.0f);
    EXPECT_EQ(o.block.base.colour.w, 1.0f);
    struct Row {
        const CResourceBase* track;
        const char* name;
        uint32_t interpolate;
    } rows[] = {{&o.position, "Position", 1},
                {&o.rotation, "Rotation", 1},
                {&o.scaling, "Scaling", 0},
                {&o.colour, "Color", 0},
                {&o.rect, "Rect", 0}};
    for (const Row& row : rows)
        EXPECT_STREQ(row.track->GetName(), row.name);
    // Position eases between its keys by default while scaling does not; the position track also
    // gets its own curve function.
    EXPECT_EQ(o.position.interpolate, 1u);
    EXPECT_EQ(o.scaling.interpolate, 0u);
    EXPECT_EQ(o.position.interpolator, InterpolateLineCurve);
    EXPECT_EQ(o.scaling.currentValue.x, 1.0f);
    EXPECT_EQ(o.colour.currentValue.w, 1.0f);
    ASSERT_NE(o.children, nullptr);
    EXPECT_EQ(o.children->count, 0u);
    EXPECT_EQ(o.children->ownsItems, 1u);
}

// Positions, rotations and rectangle edges add, while colours and scales multiply. For example x
// is 10 + 5 = 15, scale x is 2 * 4 = 8 and the right edge is 3 + 10 = 13. With no keys on a track,
// Update leaves the hand-set currentValue alone.
TEST(SceneObject, BaseStateCombinesWithTheTracks) {
    CSceneObject o;
    o.block.base.position = CkldVector3::Make(10, 20, 0);
    // The position track holds a line, and it is the end point that moves the object.
    o.position.currentValue.end = CkldVector3::Make(5, 5, 0);
    o.block.base.colour = CkldVector4::Make(1, 0.5f, 1, 1);
    o.colour.currentValue = CkldVector4::Make(0.5f, 1, 1, 0.5f);
    o.block.base.scale = CkldVector2::Make(2, 3);
    o.scaling.currentValue = CkldVector3::Make(4, 5, 6);
    o.block.base.rect = CRect::Make(1, 2, 3, 4);
    o.rect.currentValue = CRect::Make(10, 10, 10, 10);
    o.rotation.currentValue = CkldVector3::Make(0, 0, 30);
    Frame(o, Identity());
    EXPECT_FLOAT_EQ(o.world.position.x, 15);
    EXPECT_FLOAT_EQ(o.world.position.y, 25);
    EXPECT_FLOAT_EQ(o.world.colour.x, 0.5f);
    EXPECT_FLOAT_EQ(o.world.colour.y, 0.5f);
    EXPECT_FLOAT_EQ(o.world.colour.w, 0.5f);
    EXPECT_FLOAT_EQ(o.world.scale.x, 8);
    EXPECT_FLOAT_EQ(o.world.scale.y, 15);
    EXPECT_FLOAT_EQ(o.world.rect.right, 13);
    EXPECT_FLOAT_EQ(o.world.rotation, 30);
    EXPECT_FLOAT_EQ(o.animated.rotation, 30);

    // The tracks are read at the object's time; positions follow the curve whose control
    // point is the earlier key's start (here at 0), a quarter of the way at half time.
    o.position.SetAt({0, 0, CkldLine::Make(CkldVector3(), CkldVector3())}, 0);
    // Time 5 is halfway between the keys. With the control point at 0, the quadratic curve gives
    // 0.5 * 0.5 * 10 = 2.5, and the base 10 makes 12.5; a straight blend would give 15.
    o.position.SetAt({10, 0, CkldLine::Make(CkldVector3::Make(10, 0, 0), CkldVector3::Make(10, 0, 0))}, 1);
    o.block.time = 5;
    Frame(o, Identity());
    EXPECT_FLOAT_EQ(o.world.position.x, 12.5f);
}

// The child's offset is scaled, then turned, then moved by the parent: (10, 0) becomes (20, 0), a
// turn of 90 makes it (0, 20), and adding (100, 100) gives (100, 120). Depths add to 1 + 2 = 3 and
// scales multiply to 3 and 2.
TEST(SceneObject, ChildrenComposeThroughTheirParent) {
    CSceneObject parent("Parent", nullptr);
    parent.block.base.position = CkldVector3::Make(100, 100, 1);
    parent.block.base.rotation = 90;
    parent.block.base.scale = CkldVector2::Make(2, 2);
    CSceneObject* child = Child(parent, "Child");
    child->block.base.position = CkldVector3::Make(10, 0, 2);
    child->block.base.scale = CkldVector2::Make(1.5f, 1);
    Frame(parent, Identity());
    EXPECT_NEAR(child->world.position.x, 100, 1e-4);
    EXPECT_NEAR(child->world.position.y, 120, 1e-4);
    EXPECT_FLOAT_EQ(child->world.position.z, 3);
    EXPECT_FLOAT_EQ(child->world.scale.x, 3);
    EXPECT_FLOAT_EQ(child->world.scale.y, 2);
    EXPECT_FLOAT_EQ(child->world.rotation, 90);
    // Each object points back to the list that holds it, not to the parent object.
    EXPECT_EQ(child->ownerList, parent.children);
    CSpriteState none;
    // Composing without the first state is refused with 0.
    EXPECT_EQ(parent.ComposeTransform(nullptr, &none, 1, 0), 0u);
}

// The scaled screen is 500 by 480. At authored size, alignment shifts by the room left over:
// centred is (500 - 1000) / 2 = -250 and bottom is 480 - 600 = -120. When aspect is kept, both
// axes take 0.5, the smaller scale, so the picture is 500 by 300: right leaves no gap and middle
// adds (480 - 300) / 2 = 90. Stretching fills the screen, so alignment has no effect there.
TEST(SceneObject, SceneScaleFittingAndAlignment) {
    CSpriteState scene;
    scene.scale = CkldVector2::Make(0.5f, 0.8f);
    scene.rect = CRect::Make(0, 0, 1000, 600);
    struct Row {
        const char* name;
        uint32_t scaleToScreen, keepAspect;
        uint8_t alignment;
        float x, y, scaleX;
    } rows[] = {
        {"stretched to the screen", 1, 0, ANCHOR_CENTRE | ANCHOR_BOTTOM, 50, 80, 0.5f},
        {"authored size", 0, 0, 0, 100, 100, 1},
        {"authored size, centred and at the bottom", 0, 0, ANCHOR_CENTRE | ANCHOR_BOTTOM, 100 - 250,
         100 - 120, 1},
        {"aspect kept", 1, 1, 0, 50, 50, 0.5f},
        {"aspect kept, right and middle", 1, 1, ANCHOR_RIGHT | ANCHOR_MIDDLE, 50, 50 + 90, 0.5f},
    };
    for (const Row& row : rows) {
        CSceneObject o;
        o.block.base.position = CkldVector3::Make(100, 100, 0);
        o.block.alignment = row.alignment;
        Frame(o, scene, row.scaleToScreen, row.keepAspect);
        EXPECT_FLOAT_EQ(o.world.position.x, row.x) << row.name;
        EXPECT_FLOAT_EQ(o.world.position.y, row.y) << row.name;
        EXPECT_FLOAT_EQ(o.world.scale.x, row.scaleX) << row.name;
    }
}

// Visibility and alpha cut off a whole subtree, while hideOwnQuad drops just the object's own
// quad. Draw still returns 1 when nothing reaches the device, so the draw count is what tells the
// rows apart.
TEST(SceneObject, DrawingRules) {
    UiRecordingDevice rec;
    CTexture texture;
    texture.width = texture.height = 64;
    struct Row {
        const char* name;
        uint32_t parentVisible, parentHide, childVisible;
        float parentAlpha;
        size_t draws;
    } rows[] = {
        {"both drawn", 1, 0, 1, 1, 2},
        {"a hidden parent hides its subtree", 0, 0, 1, 1, 0},
        {"a group draws only its children", 1, 1, 1, 1, 1},
        {"a hidden child", 1, 0, 0, 1, 1},
        {"alpha 0 draws nothing below", 1, 0, 1, 0, 0},
    };
    for (const Row& row : rows) {
        CSceneObject parent;
        parent.block.visible = row.parentVisible;
        parent.block.hideOwnQuad = row.parentHide;
        parent.block.base.colour.w = row.parentAlpha;
        parent.block.base.rect = CRect::Make(0, 0, 8, 8);
        Child(parent, "c")->block.visible = row.childVisible;
        // The texture is set after the child is attached because the call passes it down the tree;
        // a child added later would have none and draw nothing.
        parent.SetTexture(&texture);
        Frame(parent, Identity());
        // The recorder is shared by the rows, so earlier draws have to be dropped before counting.
        rec.draws.clear();
        EXPECT_EQ(parent.Draw(nullptr), 1u) << row.name;
        EXPECT_EQ(rec.draws.size(), row.draws) << row.name;
    }
    // Without a texture nothing is drawn.
    CSceneObject bare;
    bare.block.visible = 1;
    Frame(bare, Identity());
    rec.draws.clear();
    bare.Draw(nullptr);
    EXPECT_TRUE(rec.draws.empty());
}

// The scene scale of 2 puts the object at (20, 40), and the offset (3, 4) grows to (6, 8), giving
// (26, 48). The offset's own scale then acts on the size: 8 * 2 * 1 = 16 wide and 4 * 2 * 0.5 = 4
// high. The colour packs as alpha, red, green, blue, with 0.5 becoming 0x7F.
TEST(SceneObject, DrawnQuadWithOffsetColourAndRotation) {
    UiRecordingDevice rec;
    CTexture texture;
    texture.width = texture.height = 64;
    CSceneObject o;
    o.block.visible = 1;
    o.block.anchor = ANCHOR_LEFT | ANCHOR_TOP;
    o.block.base.position = CkldVector3::Make(10, 20, 0);
    o.block.base.rect = CRect::Make(0, 0, 8, 4);
    o.block.base.colour = CkldVector4::Make(1, 0.5f, 0, 0.5f);
    o.SetTexture(&texture);
    CSpriteState scene;
    scene.scale = CkldVector2::Make(2, 2);
    Frame(o, scene);
    CSpriteState offset;
    offset.position = CkldVector3::Make(3, 4, 0);
    offset.scale = CkldVector2::Make(1, 0.5f);
    ASSERT_EQ(o.Draw(&offset), 1u);
    const RecordedDraw& d = rec.draws.at(0);
    // World (20, 40) scaled 2; the offset is scaled by the fitted scale.
    EXPECT_FLOAT_EQ(d.textured[0].x, 26);
    EXPECT_FLOAT_EQ(d.textured[0].y, 48);
    EXPECT_FLOAT_EQ(d.textured[2].x, 26 + 16);
    EXPECT_FLOAT_EQ(d.textured[2].y, 48 + 4);
    EXPECT_EQ(d.textured[0].colour, 0x7FFF7F00u);

    // A rotated object is drawn turned about its anchor.
    o.block.base.rotation = 90;
    // Draw reads the composed state, so the new rotation needs another frame first.
    Frame(o, Identity());
    rec.draws.clear();
    o.Draw(nullptr);
    const RecordedDraw& r = rec.draws.at(0);
    // Corner 1 is the top right, 8 to the right of the anchor at (10, 20). A quarter turn carries
    // it 8 down instead, to (10, 28).
    EXPECT_NEAR(r.textured[1].x, 10, 1e-4);
    EXPECT_NEAR(r.textured[1].y, 28, 1e-4);
}

// Channels are multiplied by 255 and truncated, so 0.5 gives 127 from 127.5. Without the clamp,
// 1.004 would give 256, whose low byte is 0, and an overbright object would turn transparent.
TEST(SceneObject, ColourBytesAreClampedNotWrapped) {
    struct Row {
        float channel;
        uint32_t byte;
    } rows[] = {{0.5f, 127}, {1.0f, 255}, {1.004f, 255}, {-0.1f, 0}, {0.0f, 0}, {7.0f, 255}};
    // Alpha is the top byte, so the shift isolates it from the three colour bytes.
    for (const Row& row : rows)
        EXPECT_EQ(SceneColourToArgb(CkldVector4::Make(0, 0, 0, row.channel)) >> 24, row.byte) << row.channel;
    EXPECT_EQ(SceneColourToArgb(CkldVector4::Make(1, 0.5f, 0.25f, 1)), 0xFFFF7F3Fu);
}

// The search goes down into "first" before moving on to its sibling, so the deeper "shared" wins
// over the direct child of the same name.
TEST(SceneObject, FindByNameLooksIntoSubtreesFirst) {
    CSceneObject root;
    CSceneObject* first = Child(root, "first");
    CSceneObject* grandchild = Child(*first, "shared");
    CSceneObject* direct = Child(root, "shared");
    // A nameless child must neither break the search nor match a null name.
    Child(root, nullptr);
    EXPECT_EQ(root.FindByName("shared"), grandchild);
    EXPECT_EQ(root.FindByName("first"), first);
    EXPECT_EQ(root.FindByName("missing"), nullptr);
    EXPECT_EQ(root.FindByName(nullptr), nullptr);
    EXPECT_EQ(first->FindByName("first"), nullptr); // never the object itself
    (void)direct;
}

// Both the pointer and the name derived from it are set on the whole tree; passing null clears
// both.
TEST(SceneObject, SetTextureReachesEveryDescendant) {
    CTexture texture;
    texture.SetName("Lobby");
    CSceneObject root;
    CSceneObject* grandchild = Child(*Child(root, "a"), "b");
    root.SetTexture(&texture);
    EXPECT_EQ(grandchild->texture, &texture);
    EXPECT_STREQ(grandchild->textureName.text, "Lobby");
    root.SetTexture(nullptr);
    EXPECT_EQ(grandchild->texture, nullptr);
    EXPECT_EQ(grandchild->textureName.text, nullptr);
}

// A clone gets its own child objects at each level, and their owner pointers must lead to the new
// lists. If they still led to the old ones, destroying either tree would leave the other with
// dangling pointers.
TEST(SceneObject, CopiesCloneTheirChildren) {
    CSceneObject root("Root", nullptr);
    Child(*Child(root, "a"), "b");
    root.position.SetAt({1, 0, CkldLine()}, 0);
    auto* copy = static_cast<CSceneObject*>(root.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Root");
    ASSERT_EQ(copy->children->count, 1u);
    CSceneObject* a = copy->children->items[0];
    EXPECT_NE(a, root.children->items[0]);
    EXPECT_EQ(a->ownerList, copy->children);
    EXPECT_STREQ(a->children->items[0]->GetName(), "b");
    EXPECT_EQ(a->children->items[0]->ownerList, a->children);
    EXPECT_EQ(copy->position.count, 1u);
    EXPECT_EQ(copy->position.interpolator, InterpolateLineCurve);
    DestroyObject(copy);
    // A missing name stays null in the copy and does not become an empty string.
    CSceneObject nameless;
    CSceneObject nameCopy(nameless);
    EXPECT_EQ(nameCopy.GetName(), nullptr);
}
} // namespace
