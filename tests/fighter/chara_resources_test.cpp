// A character's battle resources: what a load takes and shares, what a release and a failed
// load give back, and the partners loaded with a character.
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/pack_file.h"
#include "engine/sound/sound.h"
#include "fighter/chara_record.h"
#include "shell/index_files.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/chara_file_writer.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/triangle_mesh_writer.h"
#include "tools/writers/xfile_writer.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {
// Pack entries hold their content as a string, so binary data is carried byte for byte, zero bytes
// included.
std::string Str(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

std::string Png(uint32_t argb) {
    return Str(WritePng32(4, 4, std::vector<uint32_t>(16, argb)));
}

// The sample skinned model (bones "Body" and "Arm") with its bone "Arm" renamed and one
// texture per material.
std::string SkinModel(const std::vector<std::string>& textures, const std::string& arm = "Arm") {
    // Frames, skin weights and animations refer to a bone by its name. All three are renamed
    // together, because one left behind would point at a bone the model no longer has.
    XFileData d = XSampleModel();
    for (XFrame& f : d.frames)
        if (f.name == "Arm") f.name = arm;
    for (XSkinWeights& w : d.meshes[0].skinWeights)
        if (w.boneName == "Arm") w.boneName = arm;
    for (XAnimationSet& s : d.animationSets)
        for (XAnimation& a : s.animations)
            if (a.frameName == "Arm") a.frameName = arm;
    std::vector<XMaterial>& m = d.meshes[0].materials;
    // Added materials are copies of the first one, and the loop then gives each its own texture
    // name. Two names therefore make a model with two materials.
    m.resize(textures.size(), m[0]);
    for (size_t i = 0; i < textures.size(); ++i)
        m[i].textureFile = textures[i];
    return Str(XWriteText(d));
}

std::string Mesh() {
    return MakeTriangleMeshX({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
}

// Gives null when the slot is empty or has no mesh container, so a check on a missing model fails
// without a crash. The texture still belongs to the model.
GfxTexture* MaterialTexture(uint16_t skin, uint32_t material) {
    CSkinMeshRecord* s = GetSkin(skin);
    return s && s->GetMeshContainers()[0] ? s->GetMeshContainers()[0]->textures[material] : nullptr;
}

// One character record is loaded against slot counters that the test owns, so that each slot taken
// or given back can be counted. The helpers go in the order OpenPack, Read, Load.
struct CharaResources : GraphicsTest {
    TempFolder dir{true};
    CPackFile pack;
    // Zeroed from the start, since Read frees the record before it fills it for the first time.
    CCharaRecord record{};
    // The next free slot of each kind. The starts differ so that a mixed-up counter shows in the
    // ids, and they lie above the catalogue slots 2, 3 and 5.
    uint16_t skins = 10, meshes = 20, sounds = 30;
    std::vector<TestPackEntry> entries;

    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(StartTestSound(64));
        // absent.png, none.png, none.x and none.wav are left out on purpose. bad.png is there but
        // holds plain text, so it is found and then fails to load as a picture or a sound.
        entries = {
            {"Chara\\body.x", SkinModel({"Chara\\m0.png", "Chara\\m1.png"})},
            {"Chara\\m0.png", Png(0xFF800000)},
            {"Chara\\m1.png", Png(0xFF008000)},
            {"Chara\\v01.png", Png(0xFF000080)},
            {"Chara\\v11.png", Png(0xFF808000)},
            {"Chara\\v21.png", Png(0xFF008080)},
            {"Chara\\gun.x", SkinModel({"Chara\\g0.png", ""}, "Gun")},
            {"Chara\\g0.png", Png(0xFF404040)},
            {"Chara\\v61.png", Png(0xFFC0C0C0)},
            {"Chara\\shield.x", Mesh()},
            {"Chara\\staff.x", Mesh()},
            {"Chara\\fixedgun.x", SkinModel({"Chara\\g0.png", ""}, "Spare")},
            {"Chara\\v1.wav", Str(RampWave(64))},
            {"Chara\\fixed.wav", Str(RampWave(32))},
            {"Chara\\bad.png", "not a picture"},
        };
    }
    // The record goes first, while the slots it refers to still exist. The tables follow, and
    // sound and graphics stop last.
    void TearDown() override {
        FreeCharaRecord(&record);
        FreeAllSkins();
        FreeAllMeshes();
        FreeAllSounds();
        StopTestSound();
        GraphicsTest::TearDown();
    }

    // The pack, and the catalogue slots a character may share by name.
    void OpenPack() {
        // staff.x goes to mesh slot 5, fixedgun.x to skinned slot 2 and fixed.wav to sound slot 3.
        // These stand for things loaded before the character, which it may use but must not free.
        ASSERT_TRUE(WriteTestPack(dir.File("c.gdp"), entries));
        ASSERT_TRUE(pack.Open("c.gdp"));
        ASSERT_TRUE(LoadMeshPack(&pack, "Chara\\staff.x", 5));
        ASSERT_TRUE(LoadSkinPack(&pack, "Chara\\fixedgun.x", 2));
        ASSERT_EQ(LoadSoundPack(&pack, "Chara\\fixed.wav", 0, 3, 1), 1);
    }

    // The complete good character. The gun and the voice v1.wav are listed twice to test sharing
    // within one character, and the staff, fixed gun and fixed voice test sharing with the
    // catalogue.
    static TestChara Standard() {
        TestChara c;
        SetCharaHead(&c, "Test", "Chara\\body.x", 0);
        c.variants[0] = {"Chara\\m0.png", "Chara\\v01.png", "Chara\\absent.png"};
        c.variants[1] = {"Chara\\m1.png", "Chara\\v11.png"};
        // The model has two materials: lists 2 to 5 get no textures.
        c.variants[2] = {"Chara\\none.png", "Chara\\v21.png"};
        // List 6 belongs to the gun's material and not to the model.
        c.variants[6] = {"Chara\\g0.png", "Chara\\v61.png"};
        // The second sphere names a bone the model does not have. The load must accept that and
        // still count both spheres.
        c.hitSpheres = {TestCharaHitSphere{"Body", 12, 3, {}}, TestCharaHitSphere{"Missing", 5, 1, {}}};
        TestCharaWeapon gun{"Chara\\gun.x"}, staff{"Chara\\staff.x"}, shield{"Chara\\shield.x"},
            fixed{"Chara\\fixedgun.x"};
        // Animated weapons are loaded as skinned models and the others as plain meshes, so the two
        // kinds draw on different counters.
        gun.animated = fixed.animated = 1;
        c.weapons = {gun, staff, shield, gun, fixed};
        c.bits = {TestCharaBit{"Arm"}, TestCharaBit{"Gun"}, TestCharaBit{"Nowhere"}, TestCharaBit{""}};
        c.voices = {TestCharaVoice{"Chara\\v1.wav"}, TestCharaVoice{"Chara\\fixed.wav"},
                    TestCharaVoice{"Chara\\v1.wav"}};
        return c;
    }

    void Read(const TestChara& c) {
        // Read runs several times in one test, so what the record held before is freed first.
        FreeCharaRecord(&record);
        std::string b = MakeCharaFile(c);
        ASSERT_EQ(ReadCharaRecordBytes(&record, reinterpret_cast<const uint8_t*>(b.data()), b.size(), 0), 1);
    }
    // The counters go in by address: a load moves them on, and a failed one has to set them back.
    // The -600 shows up again as the voice's master volume.
    int Load() { return LoadCharaModels(&record, &pack, &skins, &meshes, &sounds, -600); }
};
} // namespace

TEST_F(CharaResources, LoadTakesSlotsSharesByNameAndReleasesOnlyItsOwn) {
    OpenPack();
    Read(Standard());
    // Remembered before the load, to compare after the release.
    GfxTexture* fixedGunTexture = MaterialTexture(2, 0);
    ASSERT_NE(fixedGunTexture, nullptr);
    ASSERT_EQ(Load(), 1);
    const CCharaRecord& r = record;
    EXPECT_EQ(r.resourcesLoaded, 1u);
    // The model and the gun take skinned slots; the shield a mesh slot; one voice a sound slot.
    EXPECT_EQ(r.skinId, 10);
    // Five weapons and a model cost only two skinned slots: 10 for the model and 11 for the gun.
    // The second gun reuses 11 and the fixed gun is found in slot 2.
    EXPECT_EQ(skins, 12);
    EXPECT_EQ(meshes, 21);
    EXPECT_EQ(sounds, 31);
    // Skinned and plain models are numbered in separate tables: 11 and 2 are skinned slots, 5 and
    // 20 mesh slots.
    const uint16_t modelIds[] = {11, 5, 20, 11, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.weapons[i].modelId, modelIds[i]) << i;
    EXPECT_EQ(r.voices[0].soundId, 30);
    EXPECT_EQ(r.voices[1].soundId, 3);
    EXPECT_EQ(r.voices[2].soundId, 30);
    EXPECT_EQ(GetSoundRecord(30)->masterVolume, -600);
    EXPECT_EQ(GetSoundRecord(30)->copyCount, 4);

    CSkinMeshRecord* skin = GetSkin(10);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetInstance(0)->inUse, 1u);
    ASSERT_EQ(skin->hitSphereCount, 2u);
    EXPECT_EQ(skin->hitSpheres[0].radius, 12.0f);
    EXPECT_EQ(skin->hitSpheres[0].flag, 3);

    // Entry 0 is the material's own texture; an absent file leaves its entry empty.
    EXPECT_EQ(r.textureVariants[0][0].texture, MaterialTexture(10, 0));
    EXPECT_NE(r.textureVariants[0][1].texture, nullptr);
    EXPECT_EQ(r.textureVariants[0][2].texture, nullptr);
    EXPECT_EQ(r.textureVariants[1][0].texture, MaterialTexture(10, 1));
    EXPECT_NE(r.textureVariants[1][1].texture, nullptr);
    EXPECT_EQ(r.textureVariants[2][0].texture, nullptr);
    // v21.png does exist in the pack, so an empty entry here shows that the list was skipped and
    // not that a file was missing.
    EXPECT_EQ(r.textureVariants[2][1].texture, nullptr);
    EXPECT_EQ(r.textureVariants[6][0].texture, MaterialTexture(11, 0));
    EXPECT_NE(r.textureVariants[6][1].texture, nullptr);

    // Bits: in the model, in the first animated weapon that has the bone, or nowhere.
    EXPECT_EQ(r.bitDefs[0].model, skin);
    EXPECT_EQ(r.bitDefs[0].bone, skin->FindBone("Arm"));
    EXPECT_EQ(r.modelHasBits, 1u);
    EXPECT_EQ(r.bitDefs[1].model, GetSkin(11));
    EXPECT_NE(r.bitDefs[1].bone, nullptr);
    EXPECT_EQ(r.weapons[0].hasBones, 1u);
    // Weapon 3 uses the same model as weapon 0, but the search stops at the first weapon with the
    // bone, so only that one is marked.
    EXPECT_EQ(r.weapons[3].hasBones, 0u);
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(r.bitDefs[i].bone, nullptr);
        EXPECT_EQ(r.bitDefs[i].model, nullptr);
    }

    // Loading again costs nothing.
    ASSERT_EQ(Load(), 1);
    // Still 12 after the second load, so a record that is already loaded takes no new slots.
    EXPECT_EQ(skins, 12);

    // The drawing points materials at variant textures, also on the shared catalogue model.
    skin->GetMeshContainers()[0]->textures[0] = r.textureVariants[0][1].texture;
    // The release now meets a model whose materials hold a borrowed variant texture and a null,
    // neither of them its own.
    skin->GetMeshContainers()[0]->textures[1] = nullptr;
    GetSkin(11)->GetMeshContainers()[0]->textures[0] = r.textureVariants[6][1].texture;
    // Slot 2 outlives the character. Without its own texture put back, it would keep pointing at a
    // variant that goes away with the release.
    GetSkin(2)->GetMeshContainers()[0]->textures[0] = r.textureVariants[6][1].texture;

    ReleaseCharaModels(&record);
    EXPECT_EQ(r.resourcesLoaded, 0u);
    EXPECT_EQ(GetSkin(10), nullptr);
    EXPECT_EQ(GetSkin(11), nullptr);
    EXPECT_EQ(GetMesh(20), nullptr);
    EXPECT_EQ(GetSoundRecord(30), nullptr);
    // What was only found by name stays, with its own texture back.
    EXPECT_NE(GetMesh(5), nullptr);
    EXPECT_NE(GetSoundRecord(3), nullptr);
    EXPECT_EQ(MaterialTexture(2, 0), fixedGunTexture);
    for (int k = 0; k < 7; ++k)
        for (uint8_t i = 0; i < r.textureVariantCounts[k]; ++i)
            EXPECT_EQ(r.textureVariants[k][i].texture, nullptr);
    EXPECT_EQ(r.bitDefs[1].bone, nullptr);
    // A second release finds nothing left to free and must do no harm.
    ReleaseCharaModels(&record);

    // The next battle takes the same slots again.
    skins = 10, meshes = 20, sounds = 30;
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(r.skinId, 10);
    EXPECT_EQ(skins, 12);
}

TEST_F(CharaResources, AFailedLoadGivesBackExactlyWhatItTook) {
    OpenPack();
    struct Row {
        const char* what;
        std::function<void(TestChara*)> damage;
    };
    // The faults are spread over the model, weapons, texture variants and voices. Both a file that
    // is missing and one that cannot be read are tried.
    const Row rows[] = {
        {"model missing", [](TestChara* c) { SetCharaName(c, 32, 260, "Chara\\none.x"); }},
        {"weapon missing", [](TestChara* c) { c->weapons[2].model = "Chara\\none.x"; }},
        {"weapon without a name", [](TestChara* c) { c->weapons[0].model = ""; }},
        {"variant not a texture", [](TestChara* c) { c->variants[1][1] = "Chara\\bad.png"; }},
        {"voice missing", [](TestChara* c) { c->voices[2].file = "Chara\\none.wav"; }},
        {"voice not a sound", [](TestChara* c) { c->voices[0].file = "Chara\\bad.png"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row damages a new copy of the good character, so faults do not add up.
        TestChara c = Standard();
        row.damage(&c);
        Read(c);
        EXPECT_EQ(Load(), 0);
        EXPECT_EQ(record.resourcesLoaded, 0u);
        EXPECT_EQ(record.skinId, kNoResource);
        // All three counters are back at their start, or slots would be lost with every failed
        // load.
        EXPECT_EQ(skins, 10);
        EXPECT_EQ(meshes, 20);
        EXPECT_EQ(sounds, 30);
        // 10 and 11 are the slots a full load would take, and 12 is the one after them.
        for (uint16_t id = 10; id < 13; ++id)
            EXPECT_EQ(GetSkin(id), nullptr) << id;
        EXPECT_EQ(GetMesh(20), nullptr);
        EXPECT_EQ(GetSoundRecord(30), nullptr);
        // Undoing a load must stop at what it took itself: the catalogue entries were only found
        // by name.
        EXPECT_NE(GetMesh(5), nullptr);
        EXPECT_NE(GetSkin(2), nullptr);
        EXPECT_NE(GetSoundRecord(3), nullptr);
        for (int k = 0; k < 7; ++k)
            for (uint8_t i = 0; i < record.textureVariantCounts[k]; ++i)
                EXPECT_EQ(record.textureVariants[k][i].texture, nullptr);
    }
    // Nothing of a failed load lingers in the record.
    Read(Standard());
    // The counters still stand at 10, 20 and 30 after six failures, so this load starts from the
    // same state as a first one.
    EXPECT_EQ(Load(), 1);
}

namespace {
// Twenty-seven characters with their models in the packs the game reads them from.
struct CharaPartners : ::testing::Test {
    TempFolder dir{true};
    // Characters in neither set have their model in CharaData.
    std::set<int> exData01 = {5, 6, 7, 15, 17, 18, 19, 22, 23, 24, 25, 26};
    std::set<int> exData02 = {11, 12, 13, 14, 20, 21};

    void SetUp() override {
        std::vector<TestPackEntry> packs[3];
        const std::string model = SkinModel({"", ""});
        for (int i = 0; i < 27; ++i) {
            const int p = exData01.count(i) ? 1 : exData02.count(i) ? 2 : 0;
            packs[p].push_back({"Chara\\c" + std::to_string(i) + ".x", model});
        }
        // The order must match the pack numbers chosen above: 0 for CharaData, 1 for ExData01 and
        // 2 for ExData02.
        const DataPackIndex index[3] = {PACK_CHARADATA, PACK_EXDATA01, PACK_EXDATA02};
        for (int p = 0; p < 3; ++p) {
            ASSERT_TRUE(WriteTestPack(dir.File("p" + std::to_string(p) + ".gdp"), packs[p]));
            ASSERT_TRUE(GetPackFiles()[index[p]].Open(("p" + std::to_string(p) + ".gdp").c_str()));
        }
        CGameProfile* g = GetGameProfile();
        // The records hang on the global profile and not on the fixture, so they would outlive the
        // test if TearDown did not release the index files.
        g->CharaRecords = static_cast<CCharaRecord*>(calloc(27, sizeof(CCharaRecord)));
        g->CharaCount = 27;
        for (int i = 0; i < 27; ++i) {
            TestChara c;
            SetCharaHead(&c, "C", "Chara\\c" + std::to_string(i) + ".x", 0);
            std::string b = MakeCharaFile(c);
            ASSERT_EQ(ReadCharaRecordBytes(&g->CharaRecords[i], reinterpret_cast<const uint8_t*>(b.data()),
                                           b.size(), uint8_t(i)),
                      1);
        }
        g->ResourceSlotCounters[1] = 142;
        // This counter gives out the skinned slots. The tests read from it how many models a load
        // took, one for each character.
        g->ResourceSlotCounters[2] = 3;
        g->ResourceSlotCounters[4] = 148;
    }
    void TearDown() override {
        ReleaseIndexFiles();
        FreeAllSkins();
        CloseDataPacks();
    }
    static std::set<int> Loaded() {
        std::set<int> out;
        // The walk ends at the first index for which GetCharaRecord gives null, so it follows
        // CharaCount when a test lowers it.
        for (uint32_t i = 0; CCharaRecord* r = GetCharaRecord(i); ++i)
            if (r->resourcesLoaded) out.insert(int(i));
        return out;
    }
};
} // namespace

TEST_F(CharaPartners, PartnersComeWithTheirCharacterOnce) {
    uint16_t* counters = GetGameProfile()->ResourceSlotCounters;
    // Valid indexes run from 0 to 26. An index past the end fails without loading anything.
    EXPECT_EQ(LoadCharaResources(27), 0);
    EXPECT_TRUE(Loaded().empty());

    ASSERT_EQ(LoadCharaResources(22), 1);
    EXPECT_EQ(Loaded(), (std::set<int>{15, 22, 23, 24, 25, 26}));
    // Character 22 brings five partners, so six models are taken: 3 + 6 = 9.
    EXPECT_EQ(counters[2], 9);
    ASSERT_EQ(LoadCharaResources(15), 1);
    // Character 15 came in as a partner, so asking for it by itself succeeds and takes no slot.
    EXPECT_EQ(counters[2], 9);

    // Character 11 lives in ExData02; its partners come from CharaData.
    ASSERT_EQ(LoadCharaResources(11), 1);
    ASSERT_EQ(LoadCharaResources(5), 1);
    EXPECT_EQ(Loaded(), (std::set<int>{0, 1, 5, 11, 15, 16, 22, 23, 24, 25, 26}));
    // Five characters are new, 0, 1, 5, 11 and 16, so the counter goes from 9 to 14.
    EXPECT_EQ(counters[2], 14);
}

TEST_F(CharaPartners, EveryCharacterLoadsFromItsOwnPack) {
    // Each model lies only in its character's pack, so a wrong choice fails the load.
    CGameProfile* g = GetGameProfile();
    for (uint32_t c = 0; c < 27; ++c) {
        EXPECT_EQ(LoadCharaResources(c), 1) << "character " << c;
        EXPECT_TRUE(GetCharaRecord(c)->resourcesLoaded) << "character " << c;
        // Partners were loaded along with the character. They are released as well, or a later
        // round would find them loaded and never try their pack.
        for (uint32_t i = 0; i < 27; ++i)
            if (GetCharaRecord(i)->resourcesLoaded) ReleaseCharaModels(GetCharaRecord(i));
        FreeAllSkins();
        g->ResourceSlotCounters[1] = 142;
        // Each round starts from the same slots, so the counters do not climb over 27 loads.
        g->ResourceSlotCounters[2] = 3;
        g->ResourceSlotCounters[4] = 148;
    }
}

TEST_F(CharaPartners, PartnersTheIndexDoesNotHoldAreLeftOut) {
    // The index now ends at 11, which is still a valid character. Partners beyond the end are
    // passed over and the load succeeds.
    GetGameProfile()->CharaCount = 12;
    ASSERT_EQ(LoadCharaResources(11), 1);
    EXPECT_EQ(Loaded(), (std::set<int>{0, 1, 11}));
    // Set back so that the teardown sees all 27 records again.
    GetGameProfile()->CharaCount = 27;
}

TEST_F(CharaPartners, APartnerThatFailsFailsTheLoad) {
    CCharaRecord* partner = GetCharaRecord(4);
    // Character 4 is a partner of 3. Its model name now points at a file that no pack holds.
    snprintf(partner->modelFile, sizeof partner->modelFile, "Chara\\none.x");
    EXPECT_EQ(LoadCharaResources(3), 0);
    // The load reports failure, yet character 3 itself stays loaded and keeps its slot.
    EXPECT_EQ(Loaded(), std::set<int>{3});
    // Only character 3 took a slot, 3 + 1 = 4, and the failed partner used up none.
    EXPECT_EQ(GetGameProfile()->ResourceSlotCounters[2], 4);
}
