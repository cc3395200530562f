// The catalogue loader over a small table and packs: order, phases, one locked step per load
// and the end of the list at the first failed load.
#include "shell/resource_catalogue.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"
#include "engine/pack_file.h"
#include "engine/sound/sound.h"
#include "shell/loading_lock.h"
#include "shell/loading_screens.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/wave_writer.h"
#include "tools/writers/xfile_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Both fakes append to this one list, so a test can check the order of resize and load calls
// against each other. SetUp empties it before each test.
std::vector<std::string> Calls;
void FakeResize(uint16_t n) {
    Calls.push_back("resize " + std::to_string(n));
}
// The call is logged before the outcome is decided, so a load that fails still leaves its line in
// Calls.
bool FakeLoad(const char* name, uint16_t number, uint32_t check, const char* folder, const CPackFile* pack) {
    Calls.push_back(std::string(name) + " " + std::to_string(number) + " " + std::to_string(check) + " " +
                    folder);
    // A definition needs its texture loaded first, as the real loader does.
    return pack->FindEntry(name) && GetTexture(200) != nullptr;
}

std::string Str(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

class Catalogue : public GraphicsTest {
  protected:
    // Pack 0 gets the two textures and pack 1 the sound and the effect definition, matching the
    // third field of the rows in the tests. The hooks and times replaced here are globals, so
    // their old values are kept for TearDown.
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(StartTestSound());
        CreateLoadingLock();
        const std::string bmp = Str(WriteBmp24(4, 4, std::vector<uint32_t>(16, 0xFF336699)));
        WaveSpec wave;
        wave.data = Pcm16Bytes(std::vector<int16_t>(200, 5));
        const std::string wav = Str(WriteWave(wave));
        ASSERT_TRUE(WriteTestPack(dir.File("p0.gdp"), {{"Tex\\a.bmp", bmp}, {"Tex\\c.bmp", bmp}}));
        ASSERT_TRUE(WriteTestPack(dir.File("p1.gdp"), {{"Snd\\s.wav", wav}, {"Data\\e.efc", "x"}}));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(packs[i].Open(dir.File("p" + std::to_string(i) + ".gdp").c_str()));
        saved = CatalogueEffects;
        CatalogueEffects = {FakeResize, FakeLoad};
        savedTimes = LoadingTimes;
        LoadingTimes = {20, 2, 20};
        Calls.clear();
    }
    void TearDown() override {
        CatalogueEffects = saved;
        LoadingTimes = savedTimes;
        // All three ids are freed whichever of them a test loaded, so the tests need no texture
        // clean-up of their own. Id 202 names a missing file in the tests and stays empty
        // throughout.
        for (uint16_t id : {200, 201, 202})
            FreeTexture(id);
        StopTestSound();
        GraphicsTest::TearDown();
    }
    TempFolder dir;
    // Indexed by a row's pack field. SetUp opens only 0 and 1; a test that needs another pack has
    // to write and open it first.
    CPackFile packs[DATA_PACK_COUNT];
    CatalogueEffectLoader saved{};
    LoadingScreenTimes savedTimes{};
};
} // namespace

TEST_F(Catalogue, LoadsTheChosenPhasesInTableOrder) {
    const CatalogueEntry rows[] = {
        {CAT_TEXTURE, PHASE_C1, 0, 0, 0, 200, "Tex\\a.bmp"},
        {CAT_SOUND, PHASE_C1, 1, 3, 0, 149, "Snd\\s.wav"},
        {CAT_EFFECT, PHASE_C1, 1, 0, 0, 460, "Data\\e.efc"},
        {CAT_TEXTURE, PHASE_I1, 0, 0, 0, 202, "Tex\\missing.bmp"},
        {CAT_TEXTURE, PHASE_C2, 0, 0, 0, 201, "Tex\\c.bmp"},
        {CAT_EFFECT, PHASE_C2, 1, 0, 0, 461, "Data\\e.efc"},
    };
    // One bit per phase. PHASE_I1 is left out, so the row with the missing texture is skipped, not
    // tried, and the whole load can still return 1.
    uint32_t mask = 1u << PHASE_C1 | 1u << PHASE_C2;
    EXPECT_EQ(LoadCatalogueRows(rows, 6, mask, packs), 1);
    EXPECT_NE(GetTexture(200), nullptr);
    EXPECT_NE(GetTexture(201), nullptr);
    EXPECT_EQ(GetTexture(202), nullptr);
    ASSERT_NE(GetSoundRecord(149), nullptr);
    // Three copies: three plays at once.
    for (uint8_t copy = 0; copy < 3; ++copy)
        EXPECT_EQ(PlaySound(149, copy, 0, 1), 1);
    // The resize comes once, ahead of the first definition, although the two effects belong to
    // different phases. The texture and sound rows leave nothing here because only the effect
    // hooks are faked.
    const std::vector<std::string> expected = {"resize 459", "Data\\e.efc 460 1 Effect\\",
                                               "Data\\e.efc 461 1 Effect\\"};
    EXPECT_EQ(Calls, expected);

    // Without the battle world's loader every definition fails.
    CatalogueEffects = {nullptr, nullptr};
    // The state is set before the thread starts, and the failed load must have brought it to
    // LOADER_ANSWERED by the time it returns.
    SetLoaderState(LOADER_LOADING);
    ASSERT_EQ(StartLoadingThread(LoadingScreenThread), 1);
    // Picks out the row for effect 460 alone. Its phase is in the mask, its pack entry exists and
    // texture 200 is still loaded, so the null loader is the only difference from the call that
    // succeeded.
    EXPECT_EQ(LoadCatalogueRows(rows + 2, 1, mask, packs), 0);
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_ANSWERED));
}

TEST_F(Catalogue, FailedLoadEndsTheListAndTheLoadingScreen) {
    const CatalogueEntry rows[] = {
        {CAT_TEXTURE, PHASE_C1, 0, 0, 0, 200, "Tex\\a.bmp"},
        {CAT_TEXTURE, PHASE_C1, 0, 0, 0, 202, "Tex\\missing.bmp"},
        {CAT_TEXTURE, PHASE_C1, 0, 0, 0, 201, "Tex\\c.bmp"},
        {CAT_EFFECT, PHASE_C1, 1, 0, 0, 460, "Data\\e.efc"},
    };
    SetLoaderState(LOADER_LOADING);
    ASSERT_EQ(StartLoadingThread(LoadingScreenThread), 1);
    // Row 0 loads, row 1 fails and the list stops there. Texture 200 therefore stays loaded, while
    // 201 and the effect are not reached even though their pack entries exist.
    EXPECT_EQ(LoadCatalogueRows(rows, 4, 1u << PHASE_C1, packs), 0);
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_ANSWERED));
    EXPECT_NE(GetTexture(200), nullptr);
    EXPECT_EQ(GetTexture(201), nullptr);
    // Not even the resize ran, so it is not done up front for a list that fails before its first
    // effect.
    EXPECT_TRUE(Calls.empty());

    // An effect definition ahead of the texture it names fails the same way.
    FreeTexture(200);
    // The first list left texture 200 loaded, which would have let FakeLoad succeed; that is why
    // it is freed first. The definition itself is in pack 1, so the absent texture is the only
    // cause of failure.
    const CatalogueEntry early[] = {
        {CAT_EFFECT, PHASE_C1, 1, 0, 0, 460, "Data\\e.efc"},
        {CAT_TEXTURE, PHASE_C1, 0, 0, 0, 200, "Tex\\a.bmp"},
    };
    // The first list left the state at LOADER_ANSWERED, so it is set back before a new thread
    // starts; otherwise the check below could pass on the old value.
    SetLoaderState(LOADER_LOADING);
    ASSERT_EQ(StartLoadingThread(LoadingScreenThread), 1);
    EXPECT_EQ(LoadCatalogueRows(early, 2, 1u << PHASE_C1, packs), 0);
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_ANSWERED));
    EXPECT_EQ(GetTexture(200), nullptr);
}

TEST_F(Catalogue, SkinnedModelOneGetsItsHitSpheres) {
    // A skinned model whose nine bones carry the names of the hit spheres.
    XFileData model = XGridModel(8, 9);
    // The search at position 0 matches only names that begin with "Bone", and the digits after it
    // pick the sphere: "Bone3" takes the name of entry 3. Other frames keep their names.
    for (auto& frame : model.frames)
        if (frame.name.rfind("Bone", 0) == 0)
            frame.name = Skin1HitSpheres[std::stoi(frame.name.substr(4))].bone;
    // Weights and animations refer to frames by name, so they are renamed by the same rule or they
    // would point at bones that no longer exist. There is no prefix check here: std::stoi throws
    // if a weight's bone name has no number after its fourth character.
    for (auto& weights : model.meshes[0].skinWeights)
        weights.boneName = Skin1HitSpheres[std::stoi(weights.boneName.substr(4))].bone;
    for (auto& set : model.animationSets)
        for (auto& a : set.animations)
            if (a.frameName.rfind("Bone", 0) == 0)
                a.frameName = Skin1HitSpheres[std::stoi(a.frameName.substr(4))].bone;
    ASSERT_TRUE(WriteTestPack(dir.File("p2.gdp"), {{"Model\\golem.x", Str(XWriteBinary(model))}}));
    ASSERT_TRUE(packs[2].Open(dir.File("p2.gdp").c_str()));
    const CatalogueEntry rows[] = {
        {CAT_SKIN, PHASE_I2, 2, 0, 0, 1, "Model\\golem.x"},
        {CAT_TEXTURE, PHASE_I2, 0, 0, 0, 200, "Tex\\a.bmp"},
    };
    ASSERT_EQ(LoadCatalogueRows(rows, 2, 1u << PHASE_I2, packs), 1);
    CSkinMeshRecord* skin = GetSkin(1);
    ASSERT_NE(skin, nullptr);
    // This has to stop the test on a wrong count, because the loop below reads nine spheres.
    ASSERT_EQ(skin->hitSphereCount, 9u);
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_STREQ(skin->GetHitSpheres()[i].boneName, Skin1HitSpheres[i].bone);
        EXPECT_FLOAT_EQ(skin->GetHitSpheres()[i].radius, Skin1HitSpheres[i].radius);
        EXPECT_EQ(skin->GetHitSpheres()[i].flag, 0);
    }
    // TearDown frees textures only, so the skin is released here.
    FreeSkin(1);
}
