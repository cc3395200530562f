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
            EXPECT_TRUE(slots.insert(e[i].slot).second)
                << "slot twice: kind " << int(k.kind) << " slot " << e[i].slot;
            EXPECT_LT(e[i].slot, k.firstFree);
            EXPECT_LT(e[i].pack, DATA_PACK_COUNT);
            EXPECT_NE(e[i].name, nullptr);
        }
        EXPECT_EQ(slots.size(), k.loaded) << "kind " << int(k.kind);
    }
}

TEST(ResourceCatalogueTableTest, SceneSlotsAreLeftEmpty) {
    const std::set<std::pair<int, int>> sceneSlots = {{CAT_TEXTURE, 1}, {CAT_TEXTURE, 3}, {CAT_TEXTURE, 19},
                                                      {CAT_SOUND, 1},   {CAT_SOUND, 3},   {CAT_SOUND, 7},
                                                      {CAT_SOUND, 104}};
    const CatalogueEntry* e = GetCatalogueEntries();
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i)
        EXPECT_EQ(sceneSlots.count({e[i].kind, e[i].slot}), 0u) << e[i].name;
}

TEST(ResourceCatalogueTableTest, PhasesRunInOrderAndEffectsFollowTheirGroupsTexturesAndMeshes) {
    const CatalogueEntry* e = GetCatalogueEntries();
    uint8_t phase = 0;
    bool effectsStarted = false;
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
        ASSERT_GE(e[i].phase, phase) << e[i].name;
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

TEST(ResourceCatalogueTableTest, SampledRowsMatchTheirPacksAndNames) {
    struct Row {
        uint8_t kind;
        uint16_t slot;
        uint8_t pack;
        const char* name;
        uint8_t copies, stream;
    };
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
        ASSERT_NE(found, nullptr) << r.name;
        EXPECT_EQ(found->pack, r.pack) << r.name;
        EXPECT_EQ(std::string(found->name), r.name);
        EXPECT_EQ(found->copies, r.copies) << r.name;
        EXPECT_EQ(found->stream, r.stream) << r.name;
    }
}
} // namespace
