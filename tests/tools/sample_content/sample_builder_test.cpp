// The sample data builder against the game's own readers: every fixed resource in its pack,
// and every file in a form its reader takes.
#include "battle/battle_resources.h"
#include "battle/effect_file.h"
#include "battle/effect_table.h"
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/helpers/file_name.h"
#include "engine/sound/mem_file.h"
#include "engine/sound/ogg_stream.h"
#include "engine/sound/sound.h"
#include "engine/sound/wave_reader.h"
#include "engine/token_reader.h"
#include "fighter/chara_record.h"
#include "modes/battle_reset.h"
#include "modes/battle_setup.h"
#include "modes/mission_file_head.h"
#include "modes/story_script.h"
#include "modes/story_syntax.h"
#include "platform/formats/image.h"
#include "platform/sys/sys.h"
#include "platform/formats/xfile.h"
#include "shell/index_files.h"
#include "shell/resource_catalogue_table.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/sample_content/sample_data_suite.h"
#include "tools/sample_content/sample_builder.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {
// For buffers that must go back through free: a plain unique_ptr would call delete on them. The
// pointer skips the call when it is null.
struct FreeBytes {
    void operator()(uint8_t* p) const { free(p); }
};
using EntryBytes = std::unique_ptr<uint8_t, FreeBytes>;

// The length test comes first so that the subtraction cannot wrap below zero: "ogg" against ".ogg"
// is 3 against 4 and stops there. For "a.wav" the compare starts at 5 - 4 = 1, sets ".wav" against
// ".ogg" and gives false.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One folder of sample data for the whole suite, built once, with the packs open.
class SampleContentTest : public testing::Test {
  protected:
    // Runs once before the suite's first test and leaves its outcome in the static flags. The
    // packs are opened only after a successful build, so opened_ covers both steps.
    static void SetUpTestSuite() {
        folder_ = new TempFolder(true);
        std::string reason;
        built_ = BuildSampleContent(folder_->Path(), &reason) == 1;
        EXPECT_TRUE(built_) << reason;
        opened_ = built_ && OpenDataPacks() == 1;
    }
    // The packs read from files inside the folder, so they are closed before the folder goes.
    static void TearDownTestSuite() {
        CloseDataPacks();
        delete folder_;
        folder_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so the tests can use the packs
    // without checking that they opened.
    void SetUp() override { ASSERT_TRUE(opened_); }

    // Looks a name up in one pack and hands its bytes to the caller, who must keep the pointer
    // alive while a reader works on them. An unknown name gives null and size 0. Judge success by
    // the pointer, since the size comes from the directory entry before anything is read.
    static EntryBytes Read(uint8_t pack, const char* name, uint32_t* size) {
        const tag_KLDPACKENTRY* e = GetPackFiles()[pack].FindEntry(name);
        *size = e ? e->size : 0;
        return EntryBytes(e ? GetPackFiles()[pack].ReadEntry(e) : nullptr);
    }

    // Static because googletest makes a new fixture object for each test, while the built folder
    // has to outlive them all.
    static TempFolder* folder_;
    static bool built_, opened_;
};
TempFolder* SampleContentTest::folder_ = nullptr;
bool SampleContentTest::built_ = false;
bool SampleContentTest::opened_ = false;

// A failed decode returns from this helper only; the calling test is marked failed but carries on.
// A minSide of 1 just rules out an empty picture.
void CheckPicture(const char* name, const uint8_t* bytes, uint32_t size, uint32_t minSide) {
    ImageData image;
    ASSERT_EQ(ImageDecode(bytes, size, &image), 1) << name;
    EXPECT_GE(image.info.width, minSide) << name;
    EXPECT_GE(image.info.height, minSide) << name;
}

// Takes the catalogue as the list of what must exist and puts each entry through the reader for
// its kind. The ASSERTs inside the loop end the whole test at the first entry that fails one, so
// later entries then go unchecked.
TEST_F(SampleContentTest, EveryCatalogueEntryIsInItsPackAndReadable) {
    const CatalogueEntry* entries = GetCatalogueEntries();
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
        const CatalogueEntry& e = entries[i];
        SCOPED_TRACE(e.name);
        uint32_t size = 0;
        EntryBytes bytes = Read(e.pack, e.name, &size);
        ASSERT_TRUE(bytes) << "missing from pack " << int(e.pack);
        switch (e.kind) {
        case CAT_TEXTURE: {
            // The shell cuts atlas areas up to x and y 1023 from these.
            const bool atlas = e.slot == 0 || e.slot == 2 || e.slot == 22;
            // Coordinates count from 0, so a cut that reaches 1023 needs a side of at least 1024.
            CheckPicture(e.name, bytes.get(), size, atlas ? 1024 : 1);
            break;
        }
        // Skins share every mesh check and then go through the skin-only ones below.
        case CAT_MESH:
        case CAT_SKIN: {
            XFileData model;
            std::string error;
            ASSERT_EQ(XFileRead(bytes.get(), size, model, &error), 1) << error;
            ASSERT_FALSE(model.meshes.empty());
            for (const XMaterial& m : model.meshes[0].materials) {
                // A material may go without a texture, but one it names must lie in the same pack
                // as the model.
                EXPECT_TRUE(m.textureFile.empty() || GetPackFiles()[e.pack].FindEntry(m.textureFile.c_str()));
            }
            // A skin also needs animation, and weights whose bone names match frames of the same
            // model. Frame 0 is a valid answer, hence the test for >= 0.
            if (e.kind == CAT_SKIN) {
                EXPECT_FALSE(model.animationSets.empty());
                EXPECT_FALSE(model.meshes[0].skinWeights.empty());
                for (const XSkinWeights& w : model.meshes[0].skinWeights)
                    EXPECT_GE(XFileFindFrame(model, w.boneName.c_str()), 0) << w.boneName;
            }
            // The hit spheres of this slot come from a fixed table that names bones, so its model
            // has to contain every one of them.
            if (e.kind == CAT_SKIN && e.slot == 1) {
                for (const CatalogueHitSphere& s : Skin1HitSpheres)
                    EXPECT_GE(XFileFindFrame(model, s.bone), 0) << s.bone;
            }
            break;
        }
        case CAT_SOUND: {
            WaveFormat format;
            // One catalogue kind covers both sound formats; the file ending alone picks the
            // reader.
            if (EndsWith(e.name, ".ogg")) {
                std::vector<uint8_t> pcm;
                ASSERT_EQ(DecodeOggWhole(MemFileOpen(bytes.get(), size), &format, &pcm), 1);
                EXPECT_FALSE(pcm.empty());
            } else {
                WaveFile wave;
                ASSERT_EQ(WaveOpenMemory(&wave, bytes.get(), size), 1);
                EXPECT_EQ(ReadWaveHeader(&wave, &format), 1);
                // Looked at after the header is read, when dataLeft tells whether any samples
                // follow it.
                EXPECT_GT(wave.dataLeft, 0u);
                WaveClose(&wave);
            }
            break;
        }
        case CAT_EFFECT: {
            CEffectData data{};
            ASSERT_EQ(ParseEffectData(bytes.get(), size, &data), 1);
            // Start-up's effects are drawn: each has emitters, each on an effect sprite.
            EXPECT_GT(data.emitterCount, 0);
            for (uint8_t k = 0; k < data.emitterCount; ++k) {
                EXPECT_EQ(data.emitters[k].kind, EFC_KIND_TEXTURE);
                // rfind with position 0 can match only at the start, so this is a prefix test:
                // "Effect\\A.dds" gives 0, a name in another folder gives npos.
                EXPECT_EQ(std::string(data.emitters[k].file).rfind("Effect\\", 0), 0u)
                    << data.emitters[k].file;
            }
            // The cards of the sealing spell show the card of their roster entry where there is one.
            const std::string name = e.name, card = "Data\\Efc_torven_sp5_";
            // The emitter count is tested again because the EXPECT above does not stop the test,
            // and emitters[0] is read below.
            if (e.slot >= 119 && e.slot <= 136 && name.rfind(card, 0) == 0 && data.emitterCount > 0) {
                // Cuts off the prefix and a four-character ending. With "07" between them the name
                // has 20 + 2 + 4 = 26 characters, and 26 - 20 - 4 = 2 keeps "07", which leads to
                // the picture "Effect\\Efc_torven_card_07.dds".
                const std::string entry = name.substr(card.size(), name.size() - card.size() - 4);
                const std::string picture = "Effect\\Efc_torven_card_" + entry + ".dds";
                bool listed = false;
                for (size_t j = 0; j < GetCatalogueEntryCount(); ++j)
                    listed = listed || picture == GetCatalogueEntries()[j].name;
                // A card whose picture is not in the catalogue is let through; its sprite has
                // already passed the folder check above.
                if (listed) {
                    EXPECT_EQ(std::string(data.emitters[0].file), picture);
                }
            }
            FreeEffectData(&data);
            break;
        }
        }
    }
}

TEST_F(SampleContentTest, BattleAndSceneResourcesArePresent) {
    // Shared by all reads in this test and overwritten by each, so a picture has to be checked
    // before the next Read.
    uint32_t size = 0;
    for (uint8_t i = 0; i < LOADING_PICTURE_COUNT; ++i) {
        const LoadingPicture p = GetLoadingPicture(i);
        EntryBytes bytes = Read(p.pack, p.entry, &size);
        ASSERT_TRUE(bytes) << p.entry;
        CheckPicture(p.entry, bytes.get(), size, 1024);
    }
    for (const BattleTrack& t : BattleTracks) {
        EntryBytes bytes = Read(PACK_SOUNDDATA, t.entry, &size);
        ASSERT_TRUE(bytes) << t.entry;
        WaveFormat format;
        std::vector<uint8_t> pcm;
        EXPECT_EQ(DecodeOggWhole(MemFileOpen(bytes.get(), size), &format, &pcm), 1) << t.entry;
    }
    const struct {
        uint8_t pack;
        const char* name;
    } named[] = {
        {PACK_GAMEDATA, "Texture\\Title\\Title_01.dds"}, {PACK_GAMEDATA, "Texture\\Battle\\Select_07.dds"},
        {PACK_GAMEDATA, "Shader\\QZVEffects.fx"},        {PACK_SOUNDDATA, "Sound\\Title\\Bgm_Title.ogg"},
        {PACK_LOADING, "Illust\\Illust01.bmp"},          {PACK_LOADING, "Illust\\Illust18.bmp"}};
    // Only presence is tested here; two of these pictures are decoded afterwards.
    for (const auto& n : named)
        EXPECT_TRUE(GetPackFiles()[n.pack].FindEntry(n.name)) << n.name;
    EntryBytes title = Read(PACK_GAMEDATA, "Texture\\Title\\Title_01.dds", &size);
    CheckPicture("title", title.get(), size, 1024);
    EntryBytes illust = Read(PACK_LOADING, "Illust\\Illust18.bmp", &size);
    CheckPicture("illust", illust.get(), size, 1);
    // The movie is looked for as a loose file, not as a pack entry.
    EXPECT_TRUE(SysFileExists("Movie/Op.mpg"));
}

TEST_F(SampleContentTest, IndexFilesLoadWithEnoughCharactersAndStages) {
    ASSERT_EQ(LoadCharaUnity(), 1);
    ASSERT_EQ(LoadStageUnity(), 1);
    ASSERT_EQ(LoadMissionUnity(), 1);
    // The partner and form tables name characters up to 26; stage packs go up to stage 11.
    EXPECT_TRUE(GetCharaRecord(26));
    // Asking for the highest number is enough to show the list is long enough: numbers start at 0,
    // so stage 11 needs twelve stages and character 26 needs twenty-seven characters.
    EXPECT_TRUE(GetStage(11));
    ReleaseIndexFiles();
}

// Builds twice into separate folders and compares the packs byte for byte, so anything that varies
// between runs, such as a time stamp or an unseeded random value, shows up as a difference.
TEST(SampleContentBuild, TheSameDataEveryTime) {
    TempFolder one, two;
    std::string reason;
    ASSERT_EQ(BuildSampleContent(one.Path(), &reason), 1) << reason;
    ASSERT_EQ(BuildSampleContent(two.Path(), &reason), 1) << reason;
    for (const char* pack : DataPackPaths) {
        std::string a, b, path = pack;
        for (char& c : path)
            if (c == '\\') c = '/';
        ASSERT_TRUE(ReadFileBytes(one.File(path), &a)) << pack;
        ASSERT_TRUE(ReadFileBytes(two.File(path), &b)) << pack;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print the contents of both packs on
        // a mismatch.
        EXPECT_TRUE(a == b) << pack;
    }
}

// The sample data loaded the way the game loads it, on a device.
class SampleContentLoads : public SampleDataSuite {};

TEST_F(SampleContentLoads, EveryCharacterLoadsWithAllItsResources) {
    ASSERT_TRUE(StartTestSound(FIRST_FREE_SOUND));
    ASSERT_EQ(LoadCharaUnity(), 1);
    // Character resources take slots from these counters. Starting them at the first free slot of
    // each kind keeps the characters clear of the slots the catalogue uses.
    uint16_t* counters = GetGameProfile()->ResourceSlotCounters;
    counters[1] = FIRST_FREE_MESH;
    counters[2] = FIRST_FREE_SKIN;
    counters[4] = FIRST_FREE_SOUND;
    for (uint32_t c = 0; c < GetGameProfile()->CharaCount; ++c) {
        SCOPED_TRACE("character " + std::to_string(c));
        ASSERT_EQ(LoadCharaResources(c), 1);
        const CCharaRecord* r = GetCharaRecord(c);
        ASSERT_EQ(r->resourcesLoaded, 1u);
        // Every list entry has its texture, every bit its bone, every row its slot.
        for (int k = 0; k < 7; ++k)
            for (uint8_t i = 0; i < r->textureVariantCounts[k]; ++i)
                EXPECT_NE(r->textureVariants[k][i].texture, nullptr) << k << " " << i;
        for (uint8_t i = 0; i < r->bitCount; ++i)
            EXPECT_NE(r->bitDefs[i].bone, nullptr) << r->bitDefs[i].boneName;
        EXPECT_EQ(r->modelHasBits, 1u);
        ASSERT_GT(r->weaponCount, 0);
        EXPECT_EQ(r->weapons[0].hasBones, 1u);
        // modelId is a skin slot for an animated weapon and a mesh slot otherwise. The casts give
        // both branches one pointer type, which the conditional needs.
        for (uint8_t i = 0; i < r->weaponCount; ++i)
            EXPECT_NE(r->weapons[i].animated ? (void*)GetSkin(r->weapons[i].modelId)
                                             : (void*)GetMesh(r->weapons[i].modelId),
                      nullptr);
        // With no voices the loop below would check nothing and still pass.
        ASSERT_GT(r->voiceCount, 0);
        for (uint16_t i = 0; i < r->voiceCount; ++i)
            EXPECT_NE(GetSoundRecord(r->voices[i].soundId), nullptr);
        ASSERT_NE(GetSkin(r->skinId), nullptr);
        EXPECT_EQ(GetSkin(r->skinId)->hitSphereCount, r->hitSphereCount);
    }
    // The reset must both empty the character slots and wind the counters back; a counter left
    // advanced would make the next load start higher. It is checked before the FreeAll calls,
    // which would hide a skin left behind.
    ResetBattleResources();
    EXPECT_EQ(GetSkin(FIRST_FREE_SKIN), nullptr);
    EXPECT_EQ(GetSoundRecord(FIRST_FREE_SOUND), nullptr);
    EXPECT_EQ(counters[2], FIRST_FREE_SKIN);
    ReleaseIndexFiles();
    FreeAllSkins();
    FreeAllMeshes();
    StopTestSound();
}

TEST_F(SampleContentLoads, EveryStartupEffectFindsItsEmitterTextures) {
    const CatalogueEntry* entries = GetCatalogueEntries();
    CPackFile* packs = GetPackFiles();
    ResizeEffectTable(FIRST_FREE_EFFECT);
    // The catalogue's groups in their load order, textures and effects only.
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
        const CatalogueEntry& e = entries[i];
        if (e.phase < PHASE_C1 || e.phase > PHASE_C4) continue;
        SCOPED_TRACE(e.name);
        if (e.kind == CAT_TEXTURE) {
            ASSERT_TRUE(LoadTexturePack(&packs[e.pack], e.name, e.slot));
        }
        if (e.kind != CAT_EFFECT) continue;
        ASSERT_TRUE(LoadEffectDefinition(e.name, e.slot, 1, "Effect\\", &packs[e.pack]));
        const CEffectDefinition* def = GetEffectDefinition(e.slot);
        ASSERT_NE(def, nullptr);
        for (uint8_t k = 0; k < def->data.emitterCount; ++k) {
            const tag_KLDEFCEMITTER& m = def->data.emitters[k];
            // Rebuilt from the folder given to the loader and the bare file name, so a folder
            // already stored in the emitter is not doubled.
            const std::string sprite = std::string("Effect\\") + GetFileName(m.file);
            // Equality alone could also hold for a sprite that neither side found; the next check
            // asks for a real texture in that slot.
            EXPECT_EQ(m.resourceId, FindTexture(sprite.c_str()));
            EXPECT_NE(GetTexture(m.resourceId), nullptr) << sprite;
        }
    }
    FreeAllEffectDefinitions();
    FreeAllTextures();
}
TEST_F(SampleContentLoads, EveryStoryReadsWithItsPicturesMusicAndEvents) {
    ASSERT_TRUE(StartTestSound(FIRST_FREE_SOUND));
    ASSERT_EQ(LoadCharaUnity(), 1);
    ASSERT_EQ(LoadStageUnity(), 1);
    for (uint32_t k = 0; k < STORY_SCRIPT_COUNT; ++k) {
        SCOPED_TRACE(StoryScriptTable[k]);
        const CPackFile& pack = GetPackFiles()[PACK_STORYDATA];
        const tag_KLDPACKENTRY* entry = pack.FindEntry(StoryScriptTable[k]);
        ASSERT_NE(entry, nullptr);
        // Declared before the reader and so destroyed after it: the bytes stay valid for as long
        // as the reader is used.
        EntryBytes bytes(pack.ReadEntry(entry));
        CTokenReader r;
        ASSERT_TRUE(r.LoadMemory(bytes.get(), entry->size));
        // Each script is read under three fixed seeds, so whatever the reader draws from the
        // random generator is tried several ways and still repeats from run to run.
        for (uint32_t seed : {1u, 2u, 3u}) {
            SysSrand(seed);
            CStoryScript script{};
            ASSERT_EQ(ReadStoryScript(&r, &script), 1) << int(script.fault);
            EXPECT_NE(GetTexture(STORY_PICTURE_A_SLOT), nullptr);
            EXPECT_NE(GetTexture(STORY_PICTURE_B_SLOT), nullptr);
            EXPECT_NE(GetSoundRecord(STORY_MUSIC_SLOT), nullptr);
            EXPECT_GE(script.stageCount, 2);
            EXPECT_GT(script.prologueCount, 0);
            EXPECT_GT(script.endingCount, 0);
            // Each stage has its fighters, stands on a stage of the list, and its events hold
            // texts, moves, camera keys and voices before the battle and its end after it.
            uint32_t ends = 0, battles = 0, texts = 0, moves = 0, cameras = 0, voices = 0;
            for (uint32_t i = 0; i < script.events.count; ++i) {
                const uint32_t op = script.events.events[i].operation;
                // Each comparison adds 0 or 1, so one pass counts all the kinds.
                ends += op == STORY_NEXT_STAGE;
                battles += op == STORY_BATTLE_START;
                texts += op == STORY_TEXT_OUT;
                moves += op == STORY_MOVE_CHARA || op == STORY_MOVE_CHARAS;
                cameras += op == STORY_SET_CAMERA || op == STORY_MOVE_CAMERA;
                voices += op == STORY_PLAY_VOICE;
            }
            // The totals cover the whole script. With three stages there must be exactly three
            // battle starts and three stage ends, but three or more texts, moves, camera steps and
            // voices, wherever they fall.
            EXPECT_EQ(ends, script.stageCount);
            EXPECT_EQ(battles, script.stageCount);
            EXPECT_GE(texts, script.stageCount);
            EXPECT_GE(moves, script.stageCount);
            EXPECT_GE(cameras, script.stageCount);
            EXPECT_GE(voices, script.stageCount);
            for (uint32_t s = 0; s < script.stageCount; ++s) {
                const CStoryStage& stage = script.stages[s];
                EXPECT_GE(stage.fighterCount, 2) << s;
                EXPECT_LT(int(stage.stageId), int(GetGameProfile()->StageCount)) << s;
                // The script's place in the table is also its character's number, and that
                // character must come first in every stage.
                EXPECT_EQ(stage.entries[0].charaId, k) << s;
                for (uint32_t i = 0; i < stage.fighterCount; ++i)
                    EXPECT_NE(GetCharaRecord(stage.entries[i].charaId), nullptr) << s << " " << i;
            }
            StoryReleaseScript(&script);
            // The picture slot must be empty again, or the next seed's check could pass on a
            // picture left from this one.
            EXPECT_EQ(GetTexture(STORY_PICTURE_A_SLOT), nullptr);
            // The same reader serves all three seeds, so it goes back to the start of the script
            // for the next one.
            r.position = 0;
        }
    }
    ReleaseIndexFiles();
    StopTestSound();
}

TEST_F(SampleContentTest, EveryMissionReadsBothBattles) {
    ASSERT_EQ(LoadCharaUnity(), 1);
    ASSERT_EQ(LoadStageUnity(), 1);
    ASSERT_EQ(LoadMissionUnity(), 1);
    const CGameProfile* p = GetGameProfile();
    ASSERT_GT(p->MissionCount, 0);
    std::set<int> kinds;
    for (uint32_t m = 0; m < p->MissionCount; ++m) {
        const CMissionInfo& info = p->MissionInfos[m];
        SCOPED_TRACE(info.fileName);
        EXPECT_NE(info.caption, nullptr);
        for (const char* detail : info.detailTexts)
            EXPECT_NE(detail, nullptr);
        uint32_t size = 0;
        EntryBytes bytes = Read(PACK_MISSIONDATA, info.fileName, &size);
        ASSERT_TRUE(bytes);
        CBattleSetup setup{};
        setup.missionIndex = m;
        // Both battles are read into the same setup, which is freed once after them. Each gets a
        // fresh reader at the start of the file, so the second read has to find its own block past
        // the first.
        for (int block = 0; block < 2; ++block) {
            CTokenReader r;
            ASSERT_TRUE(r.LoadMemory(bytes.get(), size));
            ASSERT_EQ(block == 0 ? ReadFirstBattleSetup(&r, &setup) : ReadSecondBattleSetup(&r, &setup), 1)
                << block;
            // The scoring kind is held in both the mission file and the index, and the two must
            // agree for both battles.
            EXPECT_EQ(setup.scoringKind, info.scoringKind) << block;
            EXPECT_GE(setup.entryCount, 1) << block;
            EXPECT_LT(int(setup.stageId), int(p->StageCount)) << block;
            for (uint32_t i = 0; i < setup.entryCount; ++i)
                EXPECT_LT(int(setup.entries[i].charaId), int(p->CharaCount)) << block << " " << i;
        }
        FreeBattleSetup(&setup);
        kinds.insert(info.scoringKind);
    }
    // One mission of each kind the mission mode needs.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 6, 7, 8, 10}));
    ReleaseIndexFiles();
}
} // namespace
