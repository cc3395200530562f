// A stage's battle life: slots taken and given back, object updates, the quake and the shaken
// camera.
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/resource_tables.h"
#include "engine/pack_file.h"
#include "engine/sound/sound.h"
#include "fighter/battle_camera.h"
#include "platform/formats/byte_order.h"
#include "tests/support/dmf_writer.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/efc_writer.h"
#include "tools/writers/stage_writer.h"
#include "tools/writers/triangle_mesh_writer.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {
std::string Triangle() {
    return MakeTriangleMeshX({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
}

// Builds the smallest effect these tests need: one emitter that ends at 0.5 with a single key.
std::string Smoke() {
    TestEfc f;
    TestEfcEmitter e;
    e.end = 0.5f;
    e.keys = {TestEfcKey{}};
    f.emitters = {e};
    return MakeEfc(f);
}

// Gives each test an empty stage, a pack with two meshes and one effect, and slot counters
// starting at 700. A resource in slot 700 was therefore taken by the stage, while the tests put
// preloaded ones in slot 5.
struct StageLife : ::testing::Test {
    TempFolder dir{true};
    CPackFile pack;
    CStage stage{};
    uint16_t textures = 700, meshes = 700, effects = 700;
    void SetUp() override {
        InitEffectList();
        // Updates advance by this global step, so the expected timers and angles below are
        // multiples of 0.1 s unless a test changes it.
        FrameSeconds = 0.1f;
        ASSERT_TRUE(WriteTestPack(
            dir.File("s.gdp"),
            {{"Stage\\m.x", Triangle()}, {"Stage\\spin.x", Triangle()}, {"Data\\Efc_smoke.efc", Smoke()}}));
        ASSERT_TRUE(pack.Open("s.gdp"));
    }
    void TearDown() override {
        // The stage goes first, while the effect list, definitions and meshes that its slots refer
        // to still exist.
        stage.Destroy();
        ReleaseEffectList();
        FreeAllEffectDefinitions();
        FreeAllMeshes();
    }
    // Passes the test description through the real writer and reader, so the stage under test has
    // the same form as one read from disk. It may be called again on a stage that was read before.
    void Read(const TestStage& t) {
        std::string b = MakeStage(t);
        ASSERT_EQ(stage.ReadBytes(reinterpret_cast<const uint8_t*>(b.data()), b.size()), 1);
    }
    static TestStageObject Object(const char* file, uint8_t kind, float rate) {
        TestStageObject o;
        o.file = file;
        o.kind = kind;
        o.rate = rate;
        return o;
    }
};
} // namespace

TEST_F(StageLife, ObjectsShareLoadedResourcesAndReleaseOnlyTheirOwn) {
    // A catalogue mesh of the same name already loaded: the stage uses it and leaves it.
    ASSERT_TRUE(LoadMeshPack(&pack, "Stage\\spin.x", 5));
    TestStage t;
    t.model = "Stage\\m.x";
    // A mesh that is already in slot 5, two objects naming the same effect file, and an object of
    // kind 9 without a file, which must take no mesh or effect slot.
    t.objects = {Object("Stage\\spin.x", STAGE_OBJECT_SPINNING_MESH, 90),
                 Object("Data\\Efc_smoke.efc", STAGE_OBJECT_EFFECT, 0.25f),
                 Object("Data\\Efc_smoke.efc", STAGE_OBJECT_EFFECT, 0), Object("", 9, 0)};
    Read(t);
    ASSERT_EQ(stage.LoadResources(&pack, &textures, &meshes, &effects, 1), 1);
    EXPECT_EQ(stage.loaded, 1u);
    EXPECT_EQ(stage.modelSlot, 700);
    EXPECT_EQ(stage.objects[0].slot, 5);
    EXPECT_EQ(stage.objects[1].slot, 700);
    // The second object with the same file reuses the first one's slot, so the effect counter
    // moves by only one.
    EXPECT_EQ(stage.objects[2].slot, 700);
    EXPECT_EQ(effects, 701);
    // The timer starts at the full rate instead of zero, which is why the very first update
    // already spawns.
    EXPECT_EQ(stage.objects[1].timer, 0.25f);
    // Loading again only resets the run-time state.
    stage.quake = 3;
    ASSERT_EQ(stage.LoadResources(&pack, &textures, &meshes, &effects, 0), 1);
    EXPECT_EQ(stage.quake, 0.0f);
    // Still 701: the stage was marked as loaded, so the second call took no new slots.
    EXPECT_EQ(meshes, 701);

    // The first update spawns from both emitters; rate 0 spawns every update.
    stage.Update();
    EXPECT_EQ(CountEffects(), 2u);
    stage.Update();
    // Only 0.1 s has passed since the first spawn, short of the 0.25 rate, so just the rate 0
    // object adds one: 2 + 1 = 3.
    EXPECT_EQ(CountEffects(), 3u);
    // For a spinning mesh the rate is degrees per second: 90 x 2 updates x 0.1 s = 18.
    EXPECT_NEAR(stage.objects[0].rotation.y, 18.0f, 1e-4f);
    EXPECT_NEAR(stage.clock, 0.2f, 1e-6f);

    stage.ReleaseResources();
    EXPECT_EQ(stage.loaded, 0u);
    // Slot 5 was filled before the stage loaded, so the stage does not own it and must not free
    // it.
    EXPECT_NE(GetMesh(5), nullptr);
    EXPECT_EQ(GetMesh(700), nullptr);
    EXPECT_EQ(GetEffectDefinition(700), nullptr);
    // The stage's effects went with their definition.
    EXPECT_EQ(CountEffects(), 0u);
}

TEST_F(StageLife, AFailedLoadGivesBackWhatItTook) {
    TestStage t;
    t.model = "Stage\\m.x";
    t.collision = "Stage\\none.x";
    t.collisionFlag = 1;
    Read(t);
    // The model loads into slot 700 before the missing collision file is noticed, so this failure
    // has something to undo.
    EXPECT_EQ(stage.LoadResources(&pack, &textures, &meshes, &effects, 1), 0);
    EXPECT_EQ(stage.loaded, 0u);
    EXPECT_EQ(GetMesh(700), nullptr);
    EXPECT_EQ(stage.collisionVertices.positions, nullptr);
    TestStage empty;
    empty.model = "Stage\\m.x";
    // The same record is read again after the failed load, which shows that the failure left it
    // usable. With no objects the array stays null, and Update must accept that.
    Read(empty);
    EXPECT_EQ(stage.objects, nullptr);
    EXPECT_EQ(stage.LoadResources(&pack, &textures, &meshes, &effects, 1), 1);
    stage.Update();
    EXPECT_EQ(CountEffects(), 0u);
}

TEST_F(StageLife, TextModelStagesLoadWhatTheirModelNames) {
    // A text model that lists two meshes and an effect of its own. The stage file below names only
    // the model, so these resources can be found only by following the model's object list.
    std::string model = DmfWriter()
                            .Vertex(1, {"P 0 0 0", "P 1 0 0", "P 0 1 0"})
                            .MaterialList(1)
                            .Material("D 1 1 1 1", {{0, 1, 2}})
                            .ObjectList(3, 30)
                            .Object("Stage\\spin.x", {"P 0 0 0"})
                            .Object("Stage\\m.x", {"P 0 0 0"})
                            .Object("Data\\Efc_smoke.efc", {"P 0 0 0"})
                            .Text();
    ASSERT_TRUE(WriteTestPack(dir.File("t.gdp"), {{"Stage\\t.dmf", model},
                                                  {"Stage\\spin.x", Triangle()},
                                                  {"Stage\\m.x", Triangle()},
                                                  {"Data\\Efc_smoke.efc", Smoke()}}));
    CPackFile textPack;
    ASSERT_TRUE(textPack.Open("t.gdp"));
    ASSERT_TRUE(LoadMeshPack(&textPack, "Stage\\m.x", 5)); // already loaded: shared, kept
    TestStage t;
    t.model = "Stage\\t.dmf";
    t.collisionFlag = 1;
    Read(t);
    ASSERT_EQ(stage.LoadResources(&textPack, &textures, &meshes, &effects, 1), 1);
    EXPECT_NE(stage.textModel, nullptr);
    // The file set this flag to 1, yet it is 0 after the load; the downward ray below accordingly
    // reports no hit.
    EXPECT_EQ(stage.collisionFlag, 0u);
    // Two meshes are named, but m.x was already in slot 5, so only spin.x takes a new slot.
    EXPECT_EQ(meshes, 701);
    EXPECT_EQ(effects, 701);
    EXPECT_NE(GetMesh(700), nullptr);
    CkldVector3 eye = CkldVector3::Make(0, 0, 0), dir = CkldVector3::Make(0, -1, 0);
    EXPECT_EQ(stage.Intersect(&eye, &dir), 0u);
    stage.ReleaseResources();
    EXPECT_EQ(stage.textModel, nullptr);
    EXPECT_EQ(GetMesh(700), nullptr);
    EXPECT_EQ(GetEffectDefinition(700), nullptr);
    EXPECT_NE(GetMesh(5), nullptr);
    // A model that does not parse fails the load and leaves nothing behind.
    TestStage bad;
    // The pack has no entry of this name, so there is no text to parse at all.
    bad.model = "Stage\\none.dmf";
    Read(bad);
    EXPECT_EQ(stage.LoadResources(&textPack, &textures, &meshes, &effects, 1), 0);
    EXPECT_EQ(stage.loaded, 0u);
    EXPECT_NE(GetMesh(5), nullptr);
}

TEST_F(StageLife, QuakesGrowNeverShrinkAndDecay) {
    ASSERT_TRUE(StartTestSound(20));
    std::vector<uint8_t> wave = RampWave(44100);
    ASSERT_TRUE(LoadSoundMemory("rumble", wave.data(), uint32_t(wave.size()), 0, kStageRumbleSound, 2));
    stage.StartQuake(0.2f);
    EXPECT_EQ(stage.quake, 0.2f);
    EXPECT_TRUE(IsSoundPlaying(kStageRumbleSound, 0));
    // A weaker quake neither lowers the running one nor starts a second rumble.
    stage.StartQuake(0.1f);
    EXPECT_EQ(stage.quake, 0.2f);
    EXPECT_FALSE(IsSoundPlaying(kStageRumbleSound, 1));
    // A stronger quake replaces the strength and starts another rumble while the first may still
    // sound, hence the check on index 1.
    stage.StartQuake(0.3f);
    EXPECT_EQ(stage.quake, 0.3f);
    EXPECT_TRUE(IsSoundPlaying(kStageRumbleSound, 1));
    // Zero is the exception to the rule that a quake does not shrink: it ends the quake at once
    // and stops both rumbles.
    stage.StartQuake(0);
    EXPECT_EQ(stage.quake, 0.0f);
    EXPECT_FALSE(IsSoundPlaying(kStageRumbleSound, 0));
    EXPECT_FALSE(IsSoundPlaying(kStageRumbleSound, 1));
    stage.StartQuake(0);
    // 0.25 lasts 0.5 s: four frames of 0.125 s.
    FrameSeconds = 0.125f;
    stage.StartQuake(0.25f);
    int frames = 0;
    // Strength falls by 0.5 per second, 0.0625 a frame: 0.25, 0.1875, 0.125, 0.0625, 0. These
    // values are exact in binary, so the frame count cannot drift. The limit of 100 keeps a quake
    // that never decays from hanging the test.
    while (stage.quake > 0.0f && frames < 100) {
        stage.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    // Decaying to zero silences the rumble just as an explicit zero does.
    EXPECT_FALSE(IsSoundPlaying(kStageRumbleSound, 0));
    StopTestSound();
}

// Calls the quake camera twelve times with a fixed strength. Update is not called in between, so
// the quake does not decay and only the shake step changes from call to call.
TEST_F(StageLife, TheShakeMovesOnlyTheTargetAndCycles) {
    CBattleCamera cam{};
    cam.eye = CkldVector3::Make(0, 0, -10);
    cam.lookAt = CkldVector3::Make(0, 0, 10);
    cam.up = CkldVector3::Make(0, 1, 0);
    stage.screenShake = 1;
    stage.quake = 0.2f;
    float largest = 0;
    uint32_t steps[12];
    for (uint32_t& s : steps) {
        stage.SetQuakeCamera(&cam, nullptr);
        s = stage.shakeStep;
        const CCameraRecord* c = GetCurrentCamera();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->eye.z, -10.0f);
        // The undisturbed target lies on the line from eye to lookAt, 12 units ahead of the eye:
        // -10 + 12 = 2. What is left after the subtraction is the shake alone.
        CkldVector3 off = c->target - CkldVector3::Make(0, 0, 2);
        largest = std::fmax(largest, std::fmax(std::fabs(off.x), std::fabs(off.y)));
        EXPECT_NEAR(off.z, 0.0f, 1e-5f);
    }
    EXPECT_LE(largest, 0.2f + 1e-6f);
    // The upper bound is the quake strength. This lower bound makes sure that the target really
    // moved, since a shake of zero would pass the other check.
    EXPECT_GT(largest, 0.1f);
    // The step advances before it is read back: 1 to 10, then 0, then 1. Twelve calls are the
    // fewest that show both the wrap and the restart.
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(steps[i], (i + 1) % 11) << i;
    // With shaking off the step stays and the target is straight ahead.
    stage.screenShake = 0;
    stage.SetQuakeCamera(&cam, nullptr);
    EXPECT_EQ(stage.shakeStep, steps[11]);
    EXPECT_EQ(GetCurrentCamera()->target.x, 0.0f);
    EXPECT_EQ(GetCurrentCamera()->target.y, 0.0f);

    // The network record: eye, unit direction and up x 10000, the override's darkening.
    CCameraOverride over{};
    over.darkening = 150;
    uint8_t rec[25];
    // Fills the record with a marker so that a byte left unwritten cannot pass for a real value.
    memset(rec, 0xEE, sizeof(rec));
    stage.ShakeEyeAndTarget(rec, &cam, &over, 0);
    // The eye is three floats at 0, 4 and 8. Direction follows as 16-bit values at 12, 14 and 16,
    // up at 18, 20 and 22, and darkening is the last byte. Both vectors have length 1 along one
    // axis, hence 10000.
    EXPECT_EQ(GetLeF32(rec + 8), -10.0f);
    EXPECT_EQ(int16_t(GetLe16(rec + 16)), 10000);
    EXPECT_EQ(int16_t(GetLe16(rec + 20)), 10000);
    EXPECT_EQ(rec[24], 150);
    // A null record, override or camera must simply be tolerated; nothing is checked beyond
    // returning.
    stage.ShakeEyeAndTarget(nullptr, &cam, nullptr, 1);
    stage.SetQuakeCamera(nullptr, nullptr);
}
