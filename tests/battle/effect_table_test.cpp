// The effect definition table: growth, reloads, lookups, frees and resource binding.
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "engine/graphics/resource_tables.h"
#include "engine/pack_file.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/efc_writer.h"
#include "tools/writers/stage_writer.h"
#include "tools/writers/triangle_mesh_writer.h"

#include <gtest/gtest.h>

namespace {
// Loads effect definitions from a test pack into numbered slots and checks how the table grows,
// shrinks, finds names and binds files to loaded resources. Write builds and opens the pack and
// must run before any load that reads from it. The instance list is set up too, because
// definitions are spawned from and freeing one ends the instances that use it. TearDown therefore
// releases the instances first, then the definitions, then the meshes.
struct EffectTable : ::testing::Test {
    TempFolder dir{true};
    CPackFile pack;
    void Write(const std::vector<TestPackEntry>& entries) {
        ASSERT_TRUE(WriteTestPack(dir.File("e.gdp"), entries));
        ASSERT_TRUE(pack.Open("e.gdp"));
    }
    void SetUp() override { InitEffectList(); }
    void TearDown() override {
        ReleaseEffectList();
        FreeAllEffectDefinitions();
        FreeAllMeshes();
    }
};

// The end time doubles as a mark of which definition a slot holds, since it can be read back after
// loading.
std::string OneEmitter(float end, const std::string& file = "", uint8_t kind = 2) {
    TestEfc f;
    TestEfcEmitter e;
    e.file = file;
    e.kind = kind;
    e.end = end;
    e.keys = {TestEfcKey{}};
    f.emitters = {e};
    return MakeEfc(f);
}
} // namespace

TEST_F(EffectTable, LoadsGrowFreeAndFind) {
    Write(
        {{"Data\\Efc_a.efc", OneEmitter(1)}, {"Data\\Efc_b.efc", OneEmitter(2)}, {"Data\\bad.efc", "junk"}});
    ResizeEffectTable(459);
    // Loading past the end grows the table to the slot number plus one, 501, and leaves the slots
    // in between empty.
    ASSERT_TRUE(LoadEffectDefinition("Data\\Efc_a.efc", 500, 1, "Effect\\", &pack));
    EXPECT_EQ(GetEffectTableCount(), 501);
    for (uint16_t i = 459; i < 500; ++i)
        ASSERT_EQ(GetEffectDefinition(i), nullptr);
    ASSERT_TRUE(LoadEffectDefinition("Data\\Efc_a.efc", 3, 1, "Effect\\", &pack));
    ASSERT_TRUE(LoadEffectDefinition("Data\\Efc_a.efc", 7, 1, "Effect\\", &pack));
    // Slots 3 and 7 hold the same name and the lowest one wins. The match is case-sensitive, as
    // the next line shows.
    EXPECT_EQ(FindEffectDefinition("Data\\Efc_a.efc"), 3);
    EXPECT_EQ(FindEffectDefinition("data\\efc_a.efc"), 0xFFFF);
    // Loading a slot again replaces its definition.
    ASSERT_TRUE(LoadEffectDefinition("Data\\Efc_b.efc", 3, 1, "Effect\\", &pack));
    EXPECT_EQ(GetEffectDefinition(3)->data.emitters[0].end, 2.0f);
    EXPECT_EQ(FindEffectDefinition("Data\\Efc_a.efc"), 7);
    // A failed load leaves the slot empty, so nothing spawns from it.
    EXPECT_FALSE(LoadEffectDefinition("Data\\bad.efc", 7, 1, "Effect\\", &pack));
    EXPECT_FALSE(LoadEffectDefinition("Data\\none.efc", 8, 1, "Effect\\", &pack));
    EXPECT_EQ(GetEffectDefinition(7), nullptr);
    EXPECT_EQ(SpawnEffect(nullptr, nullptr, 0, 7), nullptr);
    // An empty name must not match the empty slots.
    EXPECT_EQ(FindEffectDefinition(""), 0xFFFF);
    // Shrinking drops slot 500 and keeps the ones below 10. Looking up or freeing a number past
    // the end is allowed and does nothing.
    ResizeEffectTable(10);
    EXPECT_EQ(GetEffectTableCount(), 10);
    EXPECT_EQ(GetEffectDefinition(500), nullptr);
    EXPECT_NE(GetEffectDefinition(3), nullptr);
    FreeEffectDefinition(3);
    FreeEffectDefinition(600);
    EXPECT_EQ(GetEffectDefinition(3), nullptr);
}

TEST_F(EffectTable, EmittersBindToTheFolderAndFilePart) {
    std::string mesh = MakeTriangleMeshX({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    Write({{"Effect\\ring.x", mesh},
           {"Data\\Efc_ring.efc", OneEmitter(1, "C:\\tools\\work\\ring.x", 1)},
           {"Data\\Efc_miss.efc", OneEmitter(1, "gone.x", 1)},
           {"Data\\Efc_long.efc", OneEmitter(1, std::string(255, 'n'), 1)}});
    // The mesh has to be in its table first, because binding searches the loaded meshes and
    // doesn't load any.
    ASSERT_TRUE(LoadMeshPack(&pack, "Effect\\ring.x", 40));
    // The folders stored in the emitter's path are dropped and the given one is put in front of
    // "ring.x", which gives the name mesh 40 was loaded under.
    ASSERT_TRUE(LoadEffectDefinition("Data\\Efc_ring.efc", 1, 1, "Effect\\", &pack));
    EXPECT_EQ(GetEffectDefinition(1)->data.emitters[0].resourceId, 40);
    EXPECT_FALSE(LoadEffectDefinition("Data\\Efc_miss.efc", 2, 1, "Effect\\", &pack));
    // The name alone has 255 characters and the folder adds 7, 262 in all; the load has to fail
    // cleanly.
    EXPECT_FALSE(LoadEffectDefinition("Data\\Efc_long.efc", 2, 1, "Effect\\", &pack));
    // Without the check nothing is looked up.
    EXPECT_TRUE(LoadEffectDefinition("Data\\Efc_miss.efc", 2, 0, "Effect\\", &pack));

    // Copies the structure but not its arrays, which still belong to the table, so this copy must
    // not be freed.
    CEffectData d = GetEffectDefinition(2)->data;
    char message[64] = "";
    int index = -1;
    EXPECT_EQ(ResolveEffectReferences(&d, 1, "Effect\\", message, sizeof(message), &index), 0);
    // The index changes from -1 to the position of the emitter whose file wasn't found.
    EXPECT_EQ(index, 0);
    // "菜单[Effect\gone.x]找不到"
    EXPECT_STREQ(message, "\xB2\xCB\xB5\xA5[Effect\\gone.x]\xD5\xD2\xB2\xBB\xB5\xBD");
}

TEST_F(EffectTable, FreeingADefinitionEndsItsInstances) {
    Write({{"Data\\Efc_a.efc", OneEmitter(1)}});
    ASSERT_TRUE(LoadEffectDefinition("Data\\Efc_a.efc", 0, 0, nullptr, &pack));
    ASSERT_TRUE(LoadEffectDefinition("Data\\Efc_a.efc", 1, 0, nullptr, &pack));
    ASSERT_NE(SpawnEffect(nullptr, nullptr, 0, 0), nullptr);
    ASSERT_NE(SpawnEffect(nullptr, nullptr, 0, 1), nullptr);
    EXPECT_EQ(CountEffects(), 2u);
    // Only slot 0's instance may go, even though both slots were loaded from the same file.
    FreeEffectDefinition(0);
    EXPECT_EQ(CountEffects(), 1u);
    // Instances point straight at the data in their table slot, which is why they can't outlive
    // their definition.
    EXPECT_EQ(GetFirstEffect()->definition, &GetEffectDefinition(1)->data);
}
