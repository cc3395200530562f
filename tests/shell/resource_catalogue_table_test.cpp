/*
 * Checks the start-up load catalogue, a flat array of rows that each give a phase, kind, slot,
 * pack, name, copy count and stream flag, against expectations written out by hand. Every test
 * walks the same array through GetCatalogueEntries and GetCatalogueEntryCount and changes nothing,
 * so the tests can run in any order. The earlier tests hold general rules such as unique slots,
 * empty slots and phase order, plus a few sampled rows. The last one fixes the complete sequence,
 * so adding, moving or repacking a row means editing its run table and usually the counts in the
 * first test too.
 */
#include "shell/resource_catalogue_table.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace {
TEST(ResourceCatalogueTableTest, EverySlotOnceBelowItsFirstFreeSlot) {
    struct KindRow {
        uint8_t kind;
        size_t loaded;
        uint16_t firstFree;
    };
    // The loaded count and the first free slot are separate limits because a kind may have gaps.
    // Textures fill 159 slots yet reach slot 176, while meshes fill 0 to 141 without a gap, which
    // makes 142.
    const KindRow kinds[] = {{CAT_TEXTURE, 159, FIRST_FREE_TEXTURE},
                             {CAT_MESH, 142, FIRST_FREE_MESH},
                             {CAT_SKIN, 3, FIRST_FREE_SKIN},
                             {CAT_SOUND, 141, FIRST_FREE_SOUND},
                             {CAT_EFFECT, 459, FIRST_FREE_EFFECT}};
    const CatalogueEntry* e = GetCatalogueEntries();
    for (const KindRow& k : kinds) {
        std::set<uint16_t> slots;
        for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
            if (e[i].kind != k.kind) continue;
            // insert reports false in second when the slot is already in the set, so a duplicate
            // fails here with its kind and slot. The same slot number under another kind is no
            // clash, since the set is new for each kind.
            EXPECT_TRUE(slots.insert(e[i].slot).second)
                << "slot twice: kind " << int(k.kind) << " slot " << e[i].slot;
            EXPECT_LT(e[i].slot, k.firstFree);
            EXPECT_LT(e[i].pack, DATA_PACK_COUNT);
            EXPECT_NE(e[i].name, nullptr);
        }
        // The set holds distinct slots, so a repeated slot cannot make up for a missing one in
        // this count.
        EXPECT_EQ(slots.size(), k.loaded) << "kind " << int(k.kind);
    }
}

TEST(ResourceCatalogueTableTest, SceneSlotsAreLeftEmpty) {
    // These pairs must have no row in the catalogue. They sit in gaps of the load order: texture
    // runs go from slot 2 straight to 20, and sound 104 lies between the runs 102 to 103 and 105
    // to 108.
    const std::set<std::pair<int, int>> sceneSlots = {{CAT_TEXTURE, 1}, {CAT_TEXTURE, 3}, {CAT_TEXTURE, 19},
                                                      {CAT_SOUND, 1},   {CAT_SOUND, 3},   {CAT_SOUND, 7},
                                                      {CAT_SOUND, 104}};
    const CatalogueEntry* e = GetCatalogueEntries();
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i)
        EXPECT_EQ(sceneSlots.count({e[i].kind, e[i].slot}), 0u) << e[i].name;
}

// Phases may repeat or rise from row to row but never fall. Within one phase, once an effect has
// appeared, only effects may follow, so textures, meshes, skins and sounds all come before them.
TEST(ResourceCatalogueTableTest, PhasesRunInOrderAndEffectsFollowTheirGroupsTexturesAndMeshes) {
    const CatalogueEntry* e = GetCatalogueEntries();
    uint8_t phase = 0;
    bool effectsStarted = false;
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
        // An assertion that stops the test, because the effect tracking below has meaning only
        // while the phases are in order.
        ASSERT_GE(e[i].phase, phase) << e[i].name;
        // A new phase starts a new group, so its textures and meshes may load again after the
        // previous group's effects. This must run before phase takes the new value, or the change
        // would go unnoticed.
        if (e[i].phase != phase) effectsStarted = false;
        phase = e[i].phase;
        if (e[i].kind == CAT_EFFECT) effectsStarted = true;
        if (effectsStarted) {
            EXPECT_EQ(e[i].kind, CAT_EFFECT) << "loaded after the effects of its group: " << e[i].name;
        }
        // Sound copies and streaming only on sounds; every sound has at least one copy.
        if (e[i].kind == CAT_SOUND) {
            EXPECT_GE(e[i].copies, 1) << e[i].name;
        } else {
            EXPECT_EQ(e[i].copies + e[i].stream, 0) << e[i].name;
        }
    }
}

// Spot checks of fields that the load order test leaves out: the name, the copies and the stream
// flag.
TEST(ResourceCatalogueTableTest, SampledRowsMatchTheirPacksAndNames) {
    struct Row {
        uint8_t kind;
        uint16_t slot;
        uint8_t pack;
        const char* name;
        uint8_t copies, stream;
    };
    // Texture slots 145 and 161 name the same file on purpose: a slot is unique within its kind,
    // but a name need not be.
    const Row rows[] = {
        {CAT_TEXTURE, 0, PACK_GAMEDATA, "Texture\\Title\\Message_01.dds", 0, 0},
        {CAT_TEXTURE, 145, PACK_EXDATA02, "Texture\\Shot\\Efc_colmar_shot_03.dds", 0, 0},
        {CAT_TEXTURE, 161, PACK_EXDATA02, "Texture\\Shot\\Efc_colmar_shot_03.dds", 0, 0},
        {CAT_MESH, 141, PACK_GAMEDATA, "Effect\\Efc_beem_01.x", 0, 0},
        {CAT_SKIN, 1, PACK_EXDATA01, "Model\\Chara08\\Golem.x", 0, 0},
        {CAT_SOUND, 2, PACK_SOUNDDATA, "Sound\\Title\\Bgm_Option.ogg", 1, 1},
        {CAT_SOUND, 37, PACK_SOUNDDATA, "Effect\\se_explotion_01.wav", 20, 0},
        {CAT_EFFECT, 0, PACK_EFFECTDATA, "Data\\Efc_aura.efc", 0, 0},
        {CAT_EFFECT, 458, PACK_EFFECTDATA, "Data\\Efc_shoot_15.efc", 0, 0},
    };
    const CatalogueEntry* e = GetCatalogueEntries();
    for (const Row& r : rows) {
        const CatalogueEntry* found = nullptr;
        for (size_t i = 0; i < GetCatalogueEntryCount(); ++i)
            if (e[i].kind == r.kind && e[i].slot == r.slot) found = &e[i];
        // Stops here when the slot has no row, since the checks below read through found.
        ASSERT_NE(found, nullptr) << r.name;
        EXPECT_EQ(found->pack, r.pack) << r.name;
        // Wrapping one side in std::string compares the characters; two plain pointers would be
        // compared by address.
        EXPECT_EQ(std::string(found->name), r.name);
        EXPECT_EQ(found->copies, r.copies) << r.name;
        EXPECT_EQ(found->stream, r.stream) << r.name;
    }
}
} // namespace

// The load order of the whole catalogue, run by run: each row is a run of slots of one kind
// read from one pack in one phase, in the order start-up loads them.
TEST(ResourceCatalogueTableTest, EveryPhaseLoadsItsRunsOfSlotsFromTheirPacks) {
    // Both ends are inclusive, so a single slot has first equal to last, and {100, 101} stands for
    // two loads.
    struct Run {
        uint8_t phase, kind, pack;
        uint16_t first, last;
    };
    enum : uint8_t { G = PACK_GAMEDATA, SD = PACK_SOUNDDATA, ED = PACK_EFFECTDATA, X1 = PACK_EXDATA01,
                     X2 = PACK_EXDATA02 };
    // The order of the rows matters as much as their content. A run ends at a gap in the slots and
    // also where the pack changes: in PHASE_C2, texture 136 comes from G and loads after 163 to
    // 169 from X2, so it has its own row. Expanded, the runs give 904 loads, the sum of the five
    // counts in the first test.
    const Run runs[] = {
        {PHASE_S1, CAT_TEXTURE, G, 0, 0},
        // The base packs.
        {PHASE_C1, CAT_TEXTURE, G, 31, 96}, {PHASE_C1, CAT_TEXTURE, G, 100, 101},
        {PHASE_C1, CAT_TEXTURE, G, 104, 116}, {PHASE_C1, CAT_TEXTURE, G, 171, 171},
        {PHASE_C1, CAT_MESH, G, 17, 77}, {PHASE_C1, CAT_MESH, G, 141, 141},
        {PHASE_C1, CAT_SOUND, SD, 24, 24}, {PHASE_C1, CAT_SOUND, SD, 35, 47}, {PHASE_C1, CAT_SOUND, SD, 52, 61},
        {PHASE_C1, CAT_EFFECT, ED, 0, 48}, {PHASE_C1, CAT_EFFECT, ED, 50, 129},
        {PHASE_C1, CAT_EFFECT, ED, 133, 134}, {PHASE_C1, CAT_EFFECT, ED, 137, 213},
        // The ExData02 group.
        {PHASE_C2, CAT_MESH, X2, 105, 129},
        {PHASE_C2, CAT_TEXTURE, X2, 97, 99}, {PHASE_C2, CAT_TEXTURE, X2, 102, 102},
        {PHASE_C2, CAT_TEXTURE, X2, 132, 135}, {PHASE_C2, CAT_TEXTURE, X2, 137, 143},
        {PHASE_C2, CAT_TEXTURE, X2, 147, 150}, {PHASE_C2, CAT_TEXTURE, X2, 152, 153},
        {PHASE_C2, CAT_TEXTURE, X2, 163, 169}, {PHASE_C2, CAT_TEXTURE, G, 136, 136},
        {PHASE_C2, CAT_SOUND, X2, 25, 27}, {PHASE_C2, CAT_SOUND, X2, 48, 51},
        {PHASE_C2, CAT_EFFECT, X2, 49, 49}, {PHASE_C2, CAT_EFFECT, X2, 130, 132},
        {PHASE_C2, CAT_EFFECT, X2, 135, 135}, {PHASE_C2, CAT_EFFECT, X2, 301, 303},
        {PHASE_C2, CAT_EFFECT, X2, 305, 419},
        // The ExData01 group.
        {PHASE_C3, CAT_TEXTURE, X1, 103, 103}, {PHASE_C3, CAT_TEXTURE, X1, 117, 131},
        {PHASE_C3, CAT_TEXTURE, X1, 170, 170}, {PHASE_C3, CAT_TEXTURE, X1, 172, 176},
        {PHASE_C3, CAT_MESH, X1, 78, 95}, {PHASE_C3, CAT_MESH, X1, 97, 104}, {PHASE_C3, CAT_MESH, X1, 130, 140},
        {PHASE_C3, CAT_MESH, G, 96, 96},
        {PHASE_C3, CAT_SOUND, X1, 62, 74},
        {PHASE_C3, CAT_EFFECT, X1, 136, 136}, {PHASE_C3, CAT_EFFECT, X1, 214, 300},
        {PHASE_C3, CAT_EFFECT, X1, 304, 304}, {PHASE_C3, CAT_EFFECT, X1, 420, 456},
        // The last definitions.
        {PHASE_C4, CAT_EFFECT, ED, 457, 458},
        // The initialisation's own lists: the base packs, ExData01, ExData02.
        {PHASE_I1, CAT_MESH, G, 0, 6},
        {PHASE_I1, CAT_TEXTURE, G, 2, 2}, {PHASE_I1, CAT_TEXTURE, G, 20, 22}, {PHASE_I1, CAT_TEXTURE, X2, 23, 23},
        {PHASE_I1, CAT_TEXTURE, G, 24, 30},
        {PHASE_I1, CAT_SOUND, SD, 0, 0}, {PHASE_I1, CAT_SOUND, SD, 2, 2}, {PHASE_I1, CAT_SOUND, SD, 8, 23},
        {PHASE_I1, CAT_SOUND, SD, 28, 34}, {PHASE_I1, CAT_SOUND, SD, 75, 81}, {PHASE_I1, CAT_SOUND, SD, 92, 98},
        {PHASE_I1, CAT_SOUND, SD, 102, 103}, {PHASE_I1, CAT_SOUND, SD, 112, 118},
        {PHASE_I1, CAT_SOUND, SD, 128, 136}, {PHASE_I1, CAT_SOUND, SD, 146, 147},
        {PHASE_I2, CAT_MESH, X1, 7, 7},
        {PHASE_I2, CAT_SOUND, X1, 82, 82}, {PHASE_I2, CAT_SOUND, X1, 99, 99}, {PHASE_I2, CAT_SOUND, X1, 119, 119},
        {PHASE_I2, CAT_SOUND, X1, 137, 137},
        {PHASE_I2, CAT_MESH, X1, 8, 11}, {PHASE_I2, CAT_MESH, X1, 16, 16},
        {PHASE_I2, CAT_SKIN, X1, 0, 2},
        {PHASE_I2, CAT_SOUND, X1, 83, 86}, {PHASE_I2, CAT_SOUND, X1, 100, 101}, {PHASE_I2, CAT_SOUND, X1, 109, 111},
        {PHASE_I2, CAT_SOUND, X1, 120, 123}, {PHASE_I2, CAT_SOUND, X1, 138, 141},
        {PHASE_I3, CAT_TEXTURE, X2, 144, 146}, {PHASE_I3, CAT_TEXTURE, X2, 151, 151},
        {PHASE_I3, CAT_TEXTURE, X2, 154, 161}, {PHASE_I3, CAT_TEXTURE, G, 162, 162},
        {PHASE_I3, CAT_MESH, X2, 12, 15},
        {PHASE_I3, CAT_SOUND, X2, 87, 91}, {PHASE_I3, CAT_SOUND, X2, 105, 108}, {PHASE_I3, CAT_SOUND, X2, 124, 127},
        {PHASE_I3, CAT_SOUND, X2, 142, 145},
    };
    // Indexed by the kind's numeric value, so the words must stay in the order of the CAT_
    // constants.
    const char* const kinds[] = {"texture", "mesh", "skin", "sound", "effect"};
    // Expected and actual loads both become text through this one function, so equal strings mean
    // equal phase, kind, slot and pack path, and a mismatch prints in readable form.
    auto text = [&](uint8_t phase, uint8_t kind, uint8_t pack, uint16_t slot) {
        return "phase " + std::to_string(phase) + " " + kinds[kind] + " " + std::to_string(slot) + " from " +
               DataPackPaths[pack];
    };
    std::vector<std::string> want;
    for (const Run& r : runs)
        for (uint16_t slot = r.first; slot <= r.last; ++slot)
            want.push_back(text(r.phase, r.kind, r.pack, slot));
    std::vector<std::string> got;
    const CatalogueEntry* e = GetCatalogueEntries();
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i)
        got.push_back(text(e[i].phase, e[i].kind, e[i].pack, e[i].slot));
    // Equal sizes are required first, so that indexing got by want's range stays in bounds.
    ASSERT_EQ(got.size(), want.size());
    // Stops at the first difference, because one missing or extra row shifts those after it and
    // would bury the cause in repeated failures.
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "load " << i;
}
