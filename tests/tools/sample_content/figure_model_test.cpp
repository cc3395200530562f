// The sample figures through the game's own readers: every bone their motions, hit spheres,
// muzzles, weapon rows, trails and bits name is in their models; each is a figure with a body
// on its visible skeleton; every motion of every character plays to its end; and no model or
// stage names a picture that shows only its own name.
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "modes/battle_reset.h"
#include "platform/formats/xfile.h"
#include "shell/index_files.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/sample_content/sample_data_suite.h"
#include "tools/sample_content/figure_model.h"
#include "tools/sample_content/sample_builder.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>

namespace {
// The sample data with its characters' and stages' index files read.
class FigureContent : public SampleDataSuite {
  protected:
    // The base suite must open the data first: the && skips the index files when it did not. The
    // outcome is kept in indexed_ rather than asserted here, so that SetUp fails each test on its
    // own.
    static void SetUpTestSuite() {
        SampleDataSuite::SetUpTestSuite();
        indexed_ = opened_ && LoadCharaUnity() == 1 && LoadStageUnity() == 1;
    }
    // Undone in the reverse order of the set-up: the index files go before the data they were read
    // from.
    static void TearDownTestSuite() {
        ReleaseIndexFiles();
        SampleDataSuite::TearDownTestSuite();
    }
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests can use
    // the character and stage records without asking whether they were loaded.
    void SetUp() override {
        SampleDataSuite::SetUp();
        ASSERT_TRUE(indexed_);
    }
    // A model of a pack as the .x reader gives it.
    static bool ReadModel(const char* entry, XFileData* out) {
        // The first pack that has the entry decides: when its bytes cannot be read or parsed the
        // answer is false, and later packs are not tried. An entry in no pack gives false too.
        for (int p = 0; p < DATA_PACK_COUNT; ++p) {
            CPackFile& pack = GetPackFiles()[p];
            const tag_KLDPACKENTRY* e = pack.FindEntry(entry);
            if (!e) continue;
            uint8_t* bytes = pack.ReadEntry(e);
            std::string error;
            // When ReadEntry gives null the && skips the parser, and the free below does nothing.
            // Otherwise the buffer belongs to this function and is freed whether or not the parse
            // succeeded.
            const bool read = bytes && XFileRead(bytes, e->size, *out, &error) == 1;
            free(bytes);
            return read;
        }
        return false;
    }
    static inline bool indexed_ = false;
};

// The bones named by the skin weights of all meshes, each once. A bone listed without any vertices
// still counts as present; whether it carries a part of the body is tested separately.
std::set<std::string> SkinBones(const XFileData& d) {
    std::set<std::string> names;
    for (const XMeshData& m : d.meshes)
        for (const XSkinWeights& w : m.skinWeights)
            names.insert(w.boneName);
    return names;
}

// The limit for bones given by number rather than by name; only the first mesh's list counts. A
// file without meshes gives 0, so that every "less than" check against it fails.
size_t SkinBoneCount(const XFileData& d) {
    return d.meshes.empty() ? 0 : d.meshes[0].skinWeights.size();
}

// Every animation of every set drives a frame of the file.
void ExpectAnimationsOnFrames(const XFileData& d, const std::string& what) {
    // A fatal failure here leaves only this helper; the calling test goes on with its other
    // checks.
    ASSERT_FALSE(d.animationSets.empty()) << what;
    for (const XAnimationSet& set : d.animationSets) {
        EXPECT_GT(set.lastKeyTime, 0u) << what << " " << set.name;
        for (const XAnimation& a : set.animations)
            EXPECT_GE(XFileFindFrame(d, a.frameName.c_str()), 0)
                << what << " " << set.name << " " << a.frameName;
    }
}

// Names are compared as exact strings, so the material must spell the picture as the builder's
// list does for a match to be found.
void ExpectNoLabelledTexture(const XFileData& d, const std::set<std::string>& labelled,
                             const std::string& what) {
    for (const XMeshData& m : d.meshes)
        for (const XMaterial& mat : m.materials)
            EXPECT_EQ(labelled.count(mat.textureFile), 0u) << what << " shows " << mat.textureFile;
}

TEST_F(FigureContent, EveryBoneTheFiguresNameIsInTheirModelsAndEachHasABody) {
    const std::vector<std::string> names = LastBuildLabelledPictures();
    const std::set<std::string> labelled(names.begin(), names.end());
    for (uint32_t c = 0; c < GetGameProfile()->CharaCount; ++c) {
        SCOPED_TRACE("character " + std::to_string(c));
        const CCharaRecord* r = GetCharaRecord(c);
        ASSERT_NE(r, nullptr);
        XFileData model;
        ASSERT_TRUE(ReadModel(r->modelFile, &model)) << r->modelFile;
        ExpectAnimationsOnFrames(model, r->modelFile);
        ExpectNoLabelledTexture(model, labelled, r->modelFile);
        const std::set<std::string> bones = SkinBones(model);
        const size_t boneCount = SkinBoneCount(model);
        for (uint8_t i = 0; i < r->hitSphereCount; ++i)
            EXPECT_EQ(bones.count(r->hitSpheres[i].boneName), 1u) << "hit sphere " << int(i);
        // Attachment points, trails and weapon rows give a bone's number, hit spheres and bits its
        // name; hence the two kinds of check. With 30 bones the numbers 0 to 29 pass.
        for (uint8_t i = 0; i < r->attachPointCount; ++i)
            EXPECT_LT(r->attachPoints[i].bone, boneCount) << "attachment point " << int(i);
        // A trail definition with no points is an empty place in the table, so its bone numbers
        // are not looked at.
        for (const tag_KLDTRAILDEF& t : r->trailDefs)
            if (t.pointCount) {
                EXPECT_LT(t.firstBone, boneCount);
                EXPECT_LT(t.secondBone, boneCount);
            }
        // Filled by the weapon loop and read by the bit loop after it, so the order matters: a bit
        // may hang on a bone of an animated weapon instead of one of the body.
        std::set<std::string> weaponBones;
        for (uint8_t w = 0; w < r->weaponCount; ++w) {
            const tag_KLDWEAPON& row = r->weapons[w];
            EXPECT_LT(row.handBone, boneCount) << "weapon row " << int(w);
            XFileData weapon;
            ASSERT_TRUE(ReadModel(row.modelFile, &weapon)) << row.modelFile;
            ExpectNoLabelledTexture(weapon, labelled, row.modelFile);
            // A weapon that is not animated needs no animation sets, and its bones are not offered
            // to the bits.
            if (!row.animated) continue;
            ExpectAnimationsOnFrames(weapon, row.modelFile);
            for (const std::string& b : SkinBones(weapon))
                weaponBones.insert(b);
        }
        for (uint8_t i = 0; i < r->bitCount; ++i)
            EXPECT_TRUE(bones.count(r->bitDefs[i].boneName) || weaponBones.count(r->bitDefs[i].boneName))
                << "bit " << r->bitDefs[i].boneName;
        // A body: vertices on every bone of the visible skeleton, taller than it is wide.
        ASSERT_FALSE(model.meshes.empty());
        const XMeshData& mesh = model.meshes[0];
        // The bones of this table are exempt from the check below: they may be in the skin without
        // moving a vertex. Every other skin bone must have at least one.
        std::set<std::string> battle;
        for (const FigureBoneRow& b : CharaBattleBones())
            battle.insert(b.name);
        for (const XSkinWeights& w : mesh.skinWeights)
            if (!battle.count(w.boneName)) {
                EXPECT_FALSE(w.vertices.empty()) << "no part on " << w.boneName;
            }
        // The box starts inside out, so the first vertex sets both ends of each axis. Positions
        // are a flat list of x, y, z, with y (index 1) the height.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (size_t p = 0; p + 2 < mesh.positions.size(); p += 3)
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], mesh.positions[p + size_t(k)]),
                hi[k] = std::max(hi[k], mesh.positions[p + size_t(k)]);
        EXPECT_NEAR(lo[1], 0.0f, 0.3f) << "the feet on the ground";
        EXPECT_GT(hi[1] - lo[1], 8.0f);
        // Width is taken along x only; the depth along z is measured but not compared. A figure
        // from y = 0 to 10 may be up to just under 10 wide.
        EXPECT_LT(hi[0] - lo[0], hi[1] - lo[1]);
    }
    // Stages are checked only for their pictures; the bone, animation and body checks are for the
    // characters.
    for (uint32_t s = 0; s < GetGameProfile()->StageCount; ++s) {
        const CStage* stage = GetStage(s);
        ASSERT_NE(stage, nullptr);
        XFileData model;
        ASSERT_TRUE(ReadModel(stage->modelFile, &model)) << stage->modelFile;
        ExpectNoLabelledTexture(model, labelled, stage->modelFile);
    }
}

TEST_F(FigureContent, EveryMotionOfEveryCharacterPlaysToItsEnd) {
    ASSERT_TRUE(StartTestSound(FIRST_FREE_SOUND));
    uint16_t* counters = GetGameProfile()->ResourceSlotCounters;
    // Set before the first character loads, and not set back between characters, so the loop does
    // not restart the numbering for each one.
    counters[1] = FIRST_FREE_MESH;
    counters[2] = FIRST_FREE_SKIN;
    counters[4] = FIRST_FREE_SOUND;
    // One frame at 60 a second, in both forms the game keeps: 17 is 1/60 s rounded to whole
    // milliseconds. The frame cap below counts on the same rate.
    FrameMs = 17;
    FrameSeconds = 1.0f / 60.0f;
    for (uint32_t c = 0; c < GetGameProfile()->CharaCount; ++c) {
        SCOPED_TRACE("character " + std::to_string(c));
        ASSERT_EQ(LoadCharaResources(c), 1);
        // A fighter ends with Destroy, as the battles end theirs.
        CPlayerChara& f = *new CPlayerChara();
        // Copies only the record part of the fighter; what CPlayerChara adds keeps the state its
        // constructor gave it. The record comes first, then the reset and the animation
        // controllers, and only then is the model asked for.
        static_cast<CCharaRecord&>(f) = *GetCharaRecord(c);
        f.ResetForBattle(1, 0, 0);
        f.CreateAnimControllers();
        CSkinMeshRecord* skin = f.GetModel();
        ASSERT_NE(skin, nullptr);
        const uint32_t sets = skin->animationSetCount;
        // The motion table holds numbers of the model's animation sets, so each role must name one
        // the model has.
        for (int role = 0; role < CHARA_MOTION_ROLES; ++role)
            EXPECT_LT(f.motionTable[role], sets) << "role " << role;
        for (uint32_t s = 0; s < sets; ++s) {
            f.SetMotion(uint8_t(s), 1, 1);
            const float length = f.GetMotionLength();
            ASSERT_GT(length, 0.0f) << "set " << s;
            int frames = 0;
            // The cap keeps a motion that never finishes from hanging the test. A motion of 1.5 s
            // needs about 90 frames and gets at most 95, the five spare ones allowing for rounding
            // in the summed frame times.
            while (!f.IsMotionFinished() && frames < int(length * 60.0f) + 5) {
                f.AdvanceAnimation(1.0f);
                f.UpdatePose();
                ++frames;
            }
            EXPECT_TRUE(f.IsMotionFinished()) << "set " << s << " after " << frames << " frames";
            // Finishing must leave the time at the motion's length, neither run past it nor
            // wrapped back to the start; a whole frame too far, about 0.017 s, would fail.
            EXPECT_NEAR(f.motionTime, length, 0.001f) << "set " << s;
        }
        f.Destroy();
    }
    // Released only after the last fighter has been destroyed, with the sound, started first,
    // stopped last.
    ResetBattleResources();
    FreeAllSkins();
    FreeAllMeshes();
    StopTestSound();
}
} // namespace
