// The resource tables: growth by id, reloads, lookups by name, frees and the skin front.
#include "engine/graphics/resource_tables.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/xfile_writer.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture, so both files are written anew every time. They hold the same
// sample model, as text for the mesh and as binary for the skin.
struct Tables : ::testing::Test {
    std::string mesh = WriteTempFile("table_mesh.x", XWriteText(XSampleModel()));
    std::string skin = WriteTempFile("table_skin.x", XWriteBinary(XSampleModel()));
    void TearDown() override {
        FreeAllResourceTables();
        // Checked after every test: freeing must bring all three tables back to length zero, not
        // just empty their slots.
        EXPECT_EQ(GetMeshTableCount() + GetSkinTableCount() + GetTextureTableCount(), 0);
    }
};

} // namespace

TEST_F(Tables, LoadsGrowTheTableToTheId) {
    // Id 500 in an empty table makes 501 slots, with the 500 below it null.
    ASSERT_TRUE(LoadMeshFile(mesh.c_str(), 500));
    EXPECT_EQ(GetMeshTableCount(), 501);
    for (uint16_t i = 0; i < 500; ++i)
        ASSERT_EQ(GetMesh(i), nullptr);
    EXPECT_NE(GetMesh(500), nullptr);
    EXPECT_EQ(GetMesh(501), nullptr);
    EXPECT_EQ(GetMesh(kNoResource), nullptr);
    // A failed texture load still grows the table and leaves an empty record.
    EXPECT_FALSE(LoadTextureFile("/nonexistent/t.png", 9));
    EXPECT_EQ(GetTextureTableCount(), 10);
    // Unlike a slot that was never loaded, this one is not null, so a non-null record does not
    // prove that a texture is there.
    ASSERT_NE(GetTexture(9), nullptr);
    EXPECT_STREQ(GetTexture(9)->name, "");
}

TEST_F(Tables, ReloadReplacesTheOldRecordEvenWhenTheLoadFails) {
    ASSERT_TRUE(LoadMeshFile(mesh.c_str(), 4));
    ASSERT_TRUE(LoadSkinFile(skin.c_str(), 4));
    // The slot is occupied, so the failed load must discard the old mesh. What remains is a blank
    // record that a search by name no longer finds.
    EXPECT_FALSE(LoadMeshFile("/nonexistent/m.x", 4));
    EXPECT_FALSE(LoadSkinFile("/nonexistent/s.x", 4));
    ASSERT_NE(GetMesh(4), nullptr);
    EXPECT_EQ(GetMesh(4)->mesh, nullptr);
    EXPECT_STREQ(GetMesh(4)->name, "");
    EXPECT_EQ(FindMesh(mesh.c_str()), kNoResource);
    EXPECT_EQ(GetSkin(4)->frameCount, 0u);
    EXPECT_EQ(FindSkin(skin.c_str()), kNoResource);
}

TEST_F(Tables, LookupsByNameGiveTheLowestId) {
    // The higher id is loaded first, so that finding 3 shows the search goes by id and not by load
    // order.
    ASSERT_TRUE(LoadMeshFile(mesh.c_str(), 7));
    ASSERT_TRUE(LoadMeshFile(mesh.c_str(), 3));
    EXPECT_EQ(FindMesh(mesh.c_str()), 3);
    FreeMesh(3);
    EXPECT_EQ(GetMeshTableCount(), 8);
    EXPECT_EQ(FindMesh(mesh.c_str()), 7);
    // Freeing an empty slot, or an id far beyond the table, does nothing.
    FreeMesh(3);
    FreeMesh(900);
    EXPECT_EQ(FindMesh(nullptr), kNoResource);
    // Names compare exactly.
    std::string upper = mesh;
    // Changes the extension from .x to .X, a difference in case alone.
    upper.back() = 'X';
    EXPECT_EQ(FindMesh(upper.c_str()), kNoResource);
}

TEST_F(Tables, ResizeKeepsTheFirstSlotsAndDestroysTheRest) {
    for (uint16_t id : {2, 12, 19})
        ASSERT_TRUE(LoadMeshFile(mesh.c_str(), id));
    // Id 19 had grown the table to 20 slots. Cutting it to 10 destroys 12 and 19; growing it to 30
    // later adds empty slots and does not bring them back.
    ResizeMeshTable(10);
    EXPECT_EQ(GetMeshTableCount(), 10);
    EXPECT_NE(GetMesh(2), nullptr);
    EXPECT_EQ(FindMesh(mesh.c_str()), 2);
    ResizeMeshTable(30);
    EXPECT_EQ(GetMesh(12), nullptr);
    EXPECT_NE(GetMesh(2), nullptr);
    FreeAllMeshes();
    EXPECT_EQ(GetMeshTableCount(), 0);
}

TEST_F(Tables, SkinInstanceFront) {
    ASSERT_TRUE(LoadSkinFile(skin.c_str(), 1));
    // The result is the new number of instances, 1 and then 2, not the index of the one added,
    // which is 0 and then 1.
    EXPECT_EQ(AddSkinInstance(1), 1);
    EXPECT_EQ(AddSkinInstanceEx(-1, -1, 5, -1, 1), 2);
    // The arguments are the flag, the instance and the skin id. With instance 0 taken, the first
    // free one is index 1.
    SetSkinInstanceInUse(1, 0, 1);
    EXPECT_EQ(FindFreeSkinInstance(1), 1);
    EXPECT_EQ(SetSkinInstanceAnimation(0, 1, 1), 1);
    // Setting the animation that already plays changes nothing and returns 0, just as a bad id
    // does below.
    EXPECT_EQ(SetSkinInstanceAnimation(0, 1, 1), 0);
    CkldMatrix world;
    world.SetIdentity();
    // Drawing also advances the instance's clock by the time passed in, here from 0 to 0.5.
    DrawSkinMesh(&world, 0, 0.5, 1);
    EXPECT_DOUBLE_EQ(GetSkin(1)->GetInstance(0)->time, 0.5);
    ResetSkinInstanceTime(0, 1);
    EXPECT_DOUBLE_EQ(GetSkin(1)->GetInstance(0)->time, 0.0);
    // Bad ids and empty slots.
    for (uint16_t id : {uint16_t(0), uint16_t(7), kNoResource}) {
        // Failure is -1 because 0 is a valid instance index. The functions without a result only
        // have to return quietly for id 0 (an empty slot), 7 (past the table) and kNoResource.
        EXPECT_EQ(AddSkinInstance(id), -1);
        EXPECT_EQ(AddSkinInstanceEx(1, 1, 1, 1, id), -1);
        EXPECT_EQ(FindFreeSkinInstance(id), -1);
        EXPECT_EQ(SetSkinInstanceAnimation(0, 0, id), 0);
        SetSkinInstanceInUse(1, 0, id);
        ResetSkinInstanceTime(0, id);
        DrawSkinMesh(&world, 0, 0.1, id);
    }
}
