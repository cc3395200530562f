// Effect objects of a dmf model: binding to effect definitions through the hooks, placing,
// timing and stepping the instance when drawn, and releasing instance and definition.
#include "battle/dmf_effect_hooks.h"
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "engine/model/dmf_effect.h"
#include "engine/model/dmf_model.h"
#include "engine/token_reader.h"
#include "tests/support/dmf_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/efc_writer.h"

#include <gtest/gtest.h>

namespace {

struct DmfEffectTest : GraphicsTest {
    TempFolder dir{true};
    void SetUp() override {
        GraphicsTest::SetUp();
        InstallDmfEffectHooks();
    }
    void TearDown() override {
        FreeAllEffectDefinitions();
        SetDmfEffectHooks(nullptr);
        GraphicsTest::TearDown();
    }
    // One emitter running from 0 to 4, written as a loose file and loaded into slot n.
    void Define(const char* name, uint16_t n) {
        TestEfc f;
        TestEfcEmitter e;
        e.start = 0;
        e.end = 4;
        TestEfcKey k0, k1;
        k1.time = 4;
        e.keys = {k0, k1};
        f.emitters = {e};
        ASSERT_TRUE(WriteFileBytes(dir.File(name), MakeEfc(f)));
        ASSERT_TRUE(LoadEffectDefinitionFile(name, n, 0, nullptr));
    }
    bool Parse(const std::string& text, CDmfModel& m) {
        CTokenReader r;
        return r.LoadMemory(text.data(), uint32_t(text.size())) && ReadDmfModel(&r, &m, "stage");
    }
};

} // namespace

TEST_F(DmfEffectTest, BindsDrawsAndReleases) {
    Define("aura.efc", 2);
    Define("aura.efc", 5);
    CDmfModel m;
    ASSERT_TRUE(Parse(DmfWriter()
                          .ObjectList(2, 2)
                          .Object("aura.efc", {"KEYS 2 KEYFRAME 0 0 0 0 0 0 0 1 1 1 1 1 1 1 "
                                               "KEYFRAME 20 20 0 0 0 90 0 1 1 1 1 1 1 1"})
                          .Object("gone.efc", {"P 0 0 0"})
                          .Text(),
                      m));
    ASSERT_TRUE(m.Build()); // the missing definition only leaves its object unbound
    ASSERT_EQ(m.resources.size(), 2u);
    EXPECT_EQ(m.resources[0].kind, 4u);
    EXPECT_EQ(m.resources[0].slotId, 2u); // the lowest slot of that name
    ASSERT_NE(m.resources[0].object, nullptr);
    EXPECT_EQ(m.resources[1].kind, 4u);
    EXPECT_EQ(m.resources[1].slotId, 0xFFFFu);
    EXPECT_EQ(m.resources[1].object, nullptr);
    // The instance is the model's own, not a live effect of the world.
    EXPECT_EQ(CountEffects(), 0u);
    char error[40];
    int failing = -1;
    EXPECT_FALSE(LoadDmfResources(&m, error, sizeof error, &failing, -1));
    EXPECT_EQ(failing, 1);
    EXPECT_STREQ(error, "\xCF\xE0\xB9\xD8\xCB\xD8\xB2\xC4[gone.efc]\xCE\xB4\xD5\xD2\xB5\xBD");
    ASSERT_TRUE(LoadDmfResources(&m, nullptr, 0, nullptr, 1)); // rebinding replaces the instance

    // Frame 2 x 5 = 10: half way between the keys, placed through the world matrix; the
    // instance time wraps at its length 4.
    CkldMatrix world;
    world.SetTranslationXYZ(1, 2, 3);
    EXPECT_EQ(m.Draw(&world, 5.0f), 1);
    CEffectInstance* inst = static_cast<CEffectInstance*>(m.resources[0].object);
    EXPECT_NEAR(inst->GetPosition()->x, 11.0f, 1e-4);
    EXPECT_NEAR(inst->GetPosition()->y, 2.0f, 1e-4);
    EXPECT_NEAR(inst->GetPosition()->z, 3.0f, 1e-4);
    EXPECT_NEAR(inst->GetDirection()->y, 45.0f, 1e-4);
    EXPECT_NEAR(inst->GetTime(), 2.0f, 1e-4);
    EXPECT_EQ(inst->IsFinished(), 0u); // its emitters were stepped at that time

    // Freeing the resources ends the instance and frees the definition's slot.
    m.FreeResources();
    EXPECT_EQ(m.resources[0].object, nullptr);
    EXPECT_EQ(GetEffectDefinition(2), nullptr);
    EXPECT_NE(GetEffectDefinition(5), nullptr);
    m.Free();
}

TEST_F(DmfEffectTest, FreeingDeviceObjectsEndsInstancesAndKeepsDefinitions) {
    Define("spark.efc", 1);
    CDmfModel m;
    ASSERT_TRUE(Parse(DmfWriter().ObjectList(1, 30).Object("spark.efc", {"P 0 0 0"}).Text(), m));
    ASSERT_TRUE(m.Build());
    ASSERT_NE(m.resources[0].object, nullptr);
    m.Free(); // the instance is destroyed (ASan sees a leak otherwise), the slot stays
    EXPECT_TRUE(m.resources.empty());
    EXPECT_NE(GetEffectDefinition(1), nullptr);
    // Without hooks an effect object stays unbound.
    SetDmfEffectHooks(nullptr);
    CDmfModel plain;
    ASSERT_TRUE(Parse(DmfWriter().ObjectList(1, 30).Object("spark.efc", {"P 0 0 0"}).Text(), plain));
    ASSERT_TRUE(plain.Build());
    EXPECT_EQ(plain.resources[0].kind, 4u);
    EXPECT_EQ(plain.resources[0].slotId, 0xFFFFu);
    EXPECT_EQ(plain.resources[0].object, nullptr);
    plain.Free();
}
